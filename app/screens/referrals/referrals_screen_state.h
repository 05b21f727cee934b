#pragma once

#include "links/referrals_link.h"
#include "services/platform/app_lifecycle.h"
#include "services/referrals/referral_controller.h"
#include "utils/completion.h"
#include "utils/value_list_model.h"
#include "widgets/question/question_ref.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <qqmlregistration.h>

#include <chrono>
#include <optional>

class PublicReferralConsentController;

// One invitation slot as its card shows it.
struct ReferralSlotRow {
    Q_GADGET
    Q_PROPERTY(int slot MEMBER slot)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString milestone MEMBER milestone)
    Q_PROPERTY(QString iconName MEMBER iconName)
    // "invited", "joined", "qualified" or "empty": the card picks its colour.
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(QString expiryLine MEMBER expiryLine)
    Q_PROPERTY(QString activityLine MEMBER activityLine)
    // "Create invitation", "Replace invitation" or empty (qualified).
    Q_PROPERTY(QString changeLabel MEMBER changeLabel)
    Q_PROPERTY(bool revocable MEMBER revocable)
    // The invitation code; empty: nothing to copy or share.
    Q_PROPERTY(QString code MEMBER code)
public:
    int slot = 0;
    QString title;
    QString milestone;
    QString iconName;
    QString tone;
    QString expiryLine;
    QString activityLine;
    QString changeLabel;
    bool revocable = false;
    QString code;
    bool operator==(const ReferralSlotRow &) const = default;
};

// One question of the invitation's quiz: the question for the question
// view and the option chosen so far.
struct ReferralQuestionRow {
    Q_GADGET
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QuestionRef question MEMBER question)
    // The chosen option's index, or undefined.
    Q_PROPERTY(QVariant chosen MEMBER chosen)
public:
    int position = 0;
    QString heading;
    QuestionRef question;
    QVariant chosen;
    bool operator==(const ReferralQuestionRow &other) const
    {
        return position == other.position && heading == other.heading && question == other.question
               && chosen == other.chosen;
    }
};

// The referral programme's page: three invitation slots, activity sharing,
// entering and accepting a code, and the accepted invitation's quiz. Every
// referral state lives in the controller; the page keeps the code field's
// text, a notice of its own, whether a sign-in it started runs, and a
// repaint timer while a quiz attempt is open.
class ReferralsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReferralController *referrals READ referrals WRITE setReferrals NOTIFY servicesChanged)
    Q_PROPERTY(ReferralsLink *link READ link WRITE setLink NOTIFY servicesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY servicesChanged)

    // "unavailable", "signedIn", "signIn" or "noSignIn".
    Q_PROPERTY(QString accountMode READ accountMode NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

    Q_PROPERTY(bool showsErrorArea READ showsErrorArea NOTIFY changed)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed)
    Q_PROPERTY(bool showsStaleLine READ showsStaleLine NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel NOTIFY changed)
    Q_PROPERTY(bool pendingRequest READ pendingRequest NOTIFY changed)

    Q_PROPERTY(bool showsProgramme READ showsProgramme NOTIFY changed)
    Q_PROPERTY(bool showsLoadButton READ showsLoadButton NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(ValueListModelBase *slotRows READ slotRows CONSTANT)
    Q_PROPERTY(bool activityOptIn READ activityOptIn NOTIFY changed)
    Q_PROPERTY(bool showsIneligible READ showsIneligible NOTIFY changed)

    Q_PROPERTY(bool showsReceived READ showsReceived NOTIFY changed)
    Q_PROPERTY(QString receivedStatus READ receivedStatus NOTIFY changed)
    Q_PROPERTY(QString recordedLine READ recordedLine NOTIFY changed)
    Q_PROPERTY(bool showsQuizControls READ showsQuizControls NOTIFY changed)
    Q_PROPERTY(bool hasAttempt READ hasAttempt NOTIFY changed)
    Q_PROPERTY(QString deadlineLine READ deadlineLine NOTIFY changed)
    Q_PROPERTY(ValueListModelBase *questionRows READ questionRows CONSTANT)
    Q_PROPERTY(bool attemptExpired READ attemptExpired NOTIFY changed)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)
    // True while the repaint timer runs.
    Q_PROPERTY(bool ticking READ ticking NOTIFY changed)
    // The prompt the view shows while one is asked.
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY promptRequested)
    Q_PROPERTY(QStringList promptTexts READ promptTexts NOTIFY promptRequested)
    Q_PROPERTY(QString promptConfirm READ promptConfirm NOTIFY promptRequested)
public:
    explicit ReferralsScreenState(QObject *parent = nullptr);
    ~ReferralsScreenState() override;

    ReferralController *referrals() const { return m_controller; }
    void setReferrals(ReferralController *controller);
    ReferralsLink *link() const { return m_link; }
    void setLink(ReferralsLink *link);
    AppLifecycle *lifecycle() const { return m_lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);
    // How often the page repaints while an attempt is open.
    void setTickInterval(std::chrono::milliseconds interval) { m_clock.setInterval(int(interval.count())); }

    // Once the services are set: subscribes, schedules both initialisations
    // and syncs the repaint timer.
    Q_INVOKABLE void start();

    QString accountMode() const;
    QString accountLine() const;
    bool signingIn() const { return m_signingIn; }
    QString notice() const { return m_notice.value_or(QString()); }
    bool busy() const { return m_controller && m_controller->busy(); }
    bool locked() const;
    bool signedIn() const { return m_controller && m_controller->signedIn(); }

    bool showsErrorArea() const;
    QString errorLine() const;
    bool showsStaleLine() const;
    QString retryLabel() const;
    bool pendingRequest() const { return m_controller && m_controller->awaitingConfirmation(); }

    bool showsProgramme() const { return signedIn() && m_controller->available(); }
    bool showsLoadButton() const;
    bool hasSnapshot() const { return m_controller && m_controller->snapshot().has_value(); }
    ValueListModelBase *slotRows() { return &m_slots; }
    const QList<ReferralSlotRow> &slotList() const { return m_slots.items(); }
    bool activityOptIn() const { return hasSnapshot() && m_controller->snapshot()->activityOptIn(); }
    bool showsIneligible() const;

    bool showsReceived() const;
    QString receivedStatus() const;
    QString recordedLine() const;
    bool showsQuizControls() const;
    bool hasAttempt() const { return m_controller && m_controller->attempt().has_value(); }
    QString deadlineLine() const;
    ValueListModelBase *questionRows() { return &m_questions; }
    const QList<ReferralQuestionRow> &questions() const { return m_questions.items(); }
    bool attemptExpired() const { return m_controller && m_controller->attemptExpired(); }
    bool optionsEnabled() const { return !locked() && !attemptExpired(); }
    bool canSubmit() const { return m_controller && m_controller->canSubmit() && !locked(); }

    QString codeText() const { return m_codeText; }
    void setCodeText(const QString &text);
    bool ticking() const { return m_clock.isActive(); }

    QString promptTitle() const { return m_promptTitle; }
    QStringList promptTexts() const { return m_promptTexts; }
    QString promptConfirm() const { return m_promptConfirm; }

    // What the code field keeps of a typed or pasted text: hexadecimal
    // digits, at most 64.
    Q_INVOKABLE static QString filterCode(const QString &text);

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    // The slot card's change button: an empty slot is invited at once, any
    // other after the replace dialog.
    Q_INVOKABLE void changeSlot(int slot);
    Q_INVOKABLE void revokeSlot(int slot);
    Q_INVOKABLE void setActivity(bool optIn);
    Q_INVOKABLE void copyCode(const QString &code);
    // `anchor`: the share button's box in window coordinates; empty: none.
    Q_INVOKABLE void shareCode(const QString &code, const QRectF &anchor);
    Q_INVOKABLE void reviewInvitation();
    Q_INVOKABLE void startQuiz();
    Q_INVOKABLE void answer(int question, int option);
    Q_INVOKABLE void submitQuiz();
    // The view's answer to the prompt: true for its confirm button only.
    Q_INVOKABLE void answerPrompt(bool confirmed);

    // The page's algorithms, awaitable for tests.
    QCoro::Task<> replaceSlot(int slot);
    QCoro::Task<> confirmClaim();
    QCoro::Task<> share(QString code, std::optional<QRectF> anchor);
    QCoro::Task<> signInFlow();
    // One repaint tick.
    void tick();

signals:
    void servicesChanged();
    void changed();
    void noticeChanged();
    void codeTextChanged();
    // The view opens its dialog with the prompt's title, texts and buttons.
    void promptRequested();
    // The page put a code on the clipboard.
    void copied();

private:
    void _changed();
    void _syncClock();
    void _rebuild();
    void _setNotice(std::optional<QString> notice);
    void _onLifecycle(AppLifecycleState state);
    QCoro::Task<bool> _ask(QString title, QStringList texts, QString confirm);
    void _subscribe();

    QPointer<ReferralController> m_controller;
    QPointer<ReferralsLink> m_link;
    QPointer<PublicReferralConsentController> m_consent;
    QPointer<AppLifecycle> m_lifecycle;
    bool m_started = false;
    QTimer m_clock;
    bool m_signingIn = false;
    std::optional<QString> m_notice;
    QString m_codeText;
    ValueListModel<ReferralSlotRow> m_slots;
    ValueListModel<ReferralQuestionRow> m_questions;
    // Question views keep their question by identity: one record per
    // question id of the held attempt.
    QHash<qint64, QuestionPtr> m_questionRecords;

    QString m_promptTitle;
    QStringList m_promptTexts;
    QString m_promptConfirm;
    std::optional<Completion<bool>> m_prompt;
};
