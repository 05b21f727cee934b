#pragma once

#include "services/account/account_deletion_flow.h"
#include "services/platform/app_lifecycle.h"
#include "utils/engine_services.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

// What both deletion controls follow: the returns to the app.
struct AccountDeletionDeps {
    QPointer<AppLifecycle> lifecycle;
};

// Shows the deletion controls only while the server says it supports
// account deletion; asks when made and again on each return to the app
// while the answer was no.
class AccountDeletionGateState : public QObject,
                                 public ResolvedFromEngine<AccountDeletionGateState, AccountDeletionDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
public:
    using SupportCheck = std::function<QCoro::Task<bool>()>;
    using QObject::QObject;

    static AccountDeletionDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    bool supported() const { return m_supported; }
    bool asking() const { return m_asking; }
    // Set by the hosting screen; asks at once when the view is already made.
    void setIsSupported(SupportCheck check);

    // Once the view is made: asks (as soon as there is a check).
    Q_INVOKABLE void start();
    // Skipped while an ask runs; a failure counts as not supported.
    QCoro::Task<> ask();

signals:
    void supportedChanged();

private:
    void onLifecycle(AppLifecycleState state);

    SupportCheck m_isSupported;
    bool m_supported = false;
    bool m_asking = false;
    bool m_started = false;
};

// The deletion controls: "Finish deletion" while a request is pending, and
// "Delete account" / "Open account page again". Finishes a pending request
// by itself when made and on each return to the app, without repeating a
// message it already showed.
class AccountDeletionTileState : public QObject,
                                 public ResolvedFromEngine<AccountDeletionTileState, AccountDeletionDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AccountDeletionFlow *flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(SnackBarQueue *snackBars READ snackBars WRITE setSnackBars NOTIFY snackBarsChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool available READ available NOTIFY flowChanged)
public:
    using QObject::QObject;

    static AccountDeletionDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    AccountDeletionFlow *flow() const { return m_flow; }
    void setFlow(AccountDeletionFlow *flow);
    SnackBarQueue *snackBars() const { return m_snackBars; }
    void setSnackBars(SnackBarQueue *queue);
    bool pending() const { return m_pending; }
    bool busy() const { return m_busy; }
    bool available() const { return m_flow && m_flow->available(); }
    // Runs after a deletion and is awaited; its failure is ignored.
    void setOnDeleted(std::function<QCoro::Task<>()> onDeleted) { m_onDeleted = std::move(onDeleted); }

    // Once the view is made: finishes a pending request by itself.
    Q_INVOKABLE void start();
    // "Finish deletion".
    Q_INVOKABLE void finishDeletion();
    // The user confirmed "Open account page".
    Q_INVOKABLE void openAccountPage();

    void refresh();
    QCoro::Task<> finishAutomatically();
    QCoro::Task<> runManual();
    QCoro::Task<> startDeletion();

signals:
    void pendingChanged();
    void busyChanged();
    void flowChanged();
    void snackBarsChanged();
    // After a deletion, beside the awaited callback.
    void deleted();

private:
    QCoro::Task<> _run(bool automatic);
    void _finishLater();
    void onLifecycle(AppLifecycleState state);

    QPointer<AccountDeletionFlow> m_flow;
    QPointer<SnackBarQueue> m_snackBars;
    std::function<QCoro::Task<>()> m_onDeleted;
    bool m_pending = false;
    bool m_busy = false;
    bool m_started = false;
    std::optional<AccountDeletionOutcome> m_lastAutomaticOutcome;
};
