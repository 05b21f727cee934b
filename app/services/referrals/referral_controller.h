#pragma once

// The app's one referral service: the signed-in account's three invitation
// slots, issuing and revoking codes, accepting one invitation, and the
// five-question participation quiz. It runs one exchange at a time, keeps a
// change the server has neither confirmed nor refused so that only that
// same request (idempotency key included) can be sent again, and applies an
// answer only while the account stamp and generation noted before sending
// still hold. Failures never reach callers: they become `error`.

#include "models/referral/referral_records.h"
#include "services/forum/account_stamp.h"
#include "services/referrals/referral_transport.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class RandomSource;

// Where the controller takes its time, its keys and its limit from.
struct ReferralControllerOptions {
    // Both required: the device clock and a secure source in the app.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // One exchange, from the request to its answer.
    std::chrono::milliseconds requestLimit{15000};
};

class ReferralController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY canSignInChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool awaitingConfirmation READ awaitingConfirmation NOTIFY awaitingConfirmationChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    using Options = ReferralControllerOptions;

    ReferralController(bool ownsTransport, std::shared_ptr<ReferralTransport> transport, Options options,
                       QObject *parent = nullptr);
    ~ReferralController() override;

    // Prepares the account state (its failure is ignored), then loads.
    QCoro::Task<> initialize();
    // Loads the state when signed in and idle.
    QCoro::Task<> refresh();
    // Sends the unconfirmed change again unchanged, or loads.
    QCoro::Task<> retry();
    QCoro::Task<> invite(ReferralSlot slot);
    QCoro::Task<> revoke(ReferralSlot slot);
    QCoro::Task<> consent(bool activityOptIn);
    QCoro::Task<> accept(QString code);
    QCoro::Task<> startQuiz();
    // Chooses an option of the held attempt's question.
    void answer(int questionIndex, int optionIndex);
    QCoro::Task<> submitQuiz();
    QCoro::Task<> signIn();
    void dispose();

    bool busy() const { return m_busy; }
    bool available() const { return m_available; }
    const std::optional<ReferralSnapshot> &snapshot() const { return m_snapshot; }
    const std::optional<ReferralAttempt> &attempt() const { return m_attempt; }
    // Question index to chosen option index.
    const QMap<int, int> &answers() const { return m_answers; }
    const std::optional<int> &correctCount() const { return m_correctCount; }
    const std::optional<QString> &error() const { return m_error; }
    // A copy of the change awaiting confirmation.
    std::optional<OrderedJson> pendingMutation() const { return m_pendingMutation; }
    bool isDisposed() const { return _disposed; }

    bool signedIn() const { return _transport->isSignedIn(); }
    bool canSignIn() const { return _transport->canSignIn(); }
    AccountStamp identity() const { return _transport->identity(); }
    // From the deadline instant on, on the device clock.
    bool attemptExpired() const;
    bool canSubmit() const;
    bool awaitingConfirmation() const { return m_pendingMutation.has_value(); }

signals:
    // Notifying listeners emits the signals of the values that moved since
    // the last notification.
    void busyChanged();
    void availableChanged();
    void signedInChanged();
    void canSignInChanged();
    void errorChanged();
    void awaitingConfirmationChanged();
    void canSubmitChanged();
    void snapshotChanged();
    // The held attempt, the chosen answers and the result, which move together.
    void quizChanged();

private:
    QString errorText() const { return m_error.value_or(QString()); }

    void _notify();
    void _accountChanged();
    QCoro::Task<> _mutation(const char *action, OrderedJson fields);
    QCoro::Task<> _run(OrderedJson request, bool change = true);
    QCoro::Task<Json> _exchange(OrderedJson request, qint64 generation, AccountStamp stamp);
    void _check(qint64 generation, const AccountStamp &stamp) const;
    bool _current(qint64 generation, const AccountStamp &stamp) const;
    void _applyQuizStart(const Json &answer);
    void _applyState(const Json &value);
    void _dropAttempt();

    std::shared_ptr<ReferralTransport> _transport;
    bool _ownsTransport;
    Options m_options;
    AccountStamp _identity;
    bool _disposed = false;
    bool m_busy = false;
    bool m_available = true;
    qint64 _generation = 0;
    qint64 _signInGeneration = 0;
    std::optional<ReferralSnapshot> m_snapshot;
    std::optional<ReferralAttempt> m_attempt;
    QMap<int, int> m_answers;
    std::optional<int> m_correctCount;
    std::optional<QString> m_error;
    std::optional<OrderedJson> m_pendingMutation;
    // What listeners last heard.
    struct Notified {
        bool busy = false;
        bool available = true;
        bool signedIn = false;
        bool canSignIn = false;
        std::optional<QString> error;
        bool awaitingConfirmation = false;
        bool canSubmit = false;
        std::optional<ReferralSnapshot> snapshot;
        std::optional<ReferralAttempt> attempt;
        QMap<int, int> answers;
        std::optional<int> correctCount;
    };
    Notified m_notified;
};

// The text an invitation is shared with: the browser link and the code.
// Throws ReferralArgumentError "Invalid invitation code." for a malformed code.
QString referralShareText(const QString &code);
