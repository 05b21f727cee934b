#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <qqmlregistration.h>

#include <memory>

class Clock;

// The one queue of snack bars: one message shows at a time, for its
// duration or until dismissed, then the next. The duration is counted on
// the app's clock, so a clock that stands still keeps the message up.
class SnackBarQueue : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool showing READ isShowing NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(int pending READ pending NOTIFY currentChanged)
    Q_PROPERTY(int defaultDurationMs READ defaultDurationMs WRITE setDefaultDurationMs NOTIFY defaultDurationMsChanged)
public:
    explicit SnackBarQueue(QObject *parent = nullptr);
    ~SnackBarQueue() override;

    // Made by QML, the queue counts on the clock of its engine's services
    // (the system's when there is none); made in C++, on the system's
    // unless given one here.
    void setClock(std::shared_ptr<Clock> clock);
    void classBegin() override;
    void componentComplete() override {}

    bool isShowing() const { return m_current.has_value(); }
    QString message() const { return m_current ? m_current->message : QString(); }
    QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    int pending() const { return m_queue.size(); }
    int defaultDurationMs() const { return m_defaultDurationMs; }
    void setDefaultDurationMs(int ms);

    // durationMs 0 or less: the default (4 s).
    Q_INVOKABLE void show(const QString &message, const QString &actionLabel = {}, int durationMs = 0);
    Q_INVOKABLE void dismiss();
    // The user pressed the action: reports it, then dismisses.
    Q_INVOKABLE void triggerAction();

signals:
    void currentChanged();
    void actionTriggered(const QString &message, const QString &actionLabel);
    void defaultDurationMsChanged();

private:
    struct Entry {
        QString message;
        QString actionLabel;
        int durationMs = 0;
    };
    void showNext();
    // Dismisses the message once the clock has reached its end; until then
    // looks again when it should have.
    void lookAtClock();

    QQueue<Entry> m_queue;
    std::optional<Entry> m_current;
    QTimer m_timer;
    std::shared_ptr<Clock> m_clock;
    qint64 m_endsAt = 0;
    int m_defaultDurationMs = 4000;
};
