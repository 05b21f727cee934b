#pragma once

#include "support/fake_game_server.h"

#include "utils/json_util.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Clock;

// The game server's "tamsel_referrals" RPC. It answers from a small model of
// each account's referral state (three slots, the received invitation and
// its quiz), kept per caller (the user of the session that called), the way
// the server decides eligibility, expiry and qualification: an invitation is
// accepted only when another account issued it and it is still open. A test
// can queue exact replies ahead of the model, edit the model's answers, act
// as a call arrives, or call it as another account over a session of its
// own. Every payload is recorded as sent, text and decoded, with its caller.
class FakeReferralRpcs {
public:
    using RpcReply = FakeGameServer::RpcReply;
    static constexpr const char *kId = "tamsel_referrals";

    struct Slot {
        qint64 generation = 0;
        QString milestone = QStringLiteral("empty");
        std::optional<QString> invitationId;
        std::optional<QString> expiresOn;
        std::optional<QString> activity;
    };
    struct Received {
        QString milestone = QStringLiteral("joined");
        bool quizCompleted = false;
        bool waitingForReturn = false;
    };
    struct IssuedQuestion {
        qint64 id = 0;
        QString text;
        QStringList options;
        int correct = 0;
        QString type = QStringLiteral("mcq");
    };
    struct Attempt {
        QString id;
        QDateTime expiresAt;
        QList<IssuedQuestion> questions;
    };

    // One account's referral state.
    struct Account {
        std::array<Slot, 3> slotStates;
        bool recipientEligible = true;
        bool activityOptIn = false;
        std::optional<Received> received;
        std::optional<Attempt> attempt;
    };

    FakeReferralRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock);

    // The state the server keeps for `userId`; a new account's the first time.
    Account &account(const QString &userId) { return m_accounts[userId]; }
    // False: every answer reports the programme unavailable and refuses.
    bool available = true;
    // How long an issued attempt lives.
    qint64 attemptLifetimeSeconds = 900;

    // Calls the RPC as `userId`, from a session of its own over HTTP, and
    // gives the decoded answer (null when there was none).
    Json callAs(const QString &userId, const Json &request);
    // `userId` invites from its first slot; the invitation's code.
    QString inviteAs(const QString &userId);

    // The five questions every new attempt gets.
    static QList<IssuedQuestion> standardQuestions();
    // An envelope of this contract: version 1, "tamsel", policy 1.
    static Json envelope(bool ok, bool available = true);
    static Json refusal(const QString &cause, bool available = true);
    static Json stateObject(const Account &account);

    // Answers the next call before the model does.
    void queue(RpcReply reply) { m_queued.push_back(std::move(reply)); }
    void queueJson(const Json &answer) { queue(RpcReply::ok(QString::fromStdString(answer.dump()))); }
    // Rewrites the model's answers as they go out.
    std::function<void(Json &answer, const Json &request)> edit;
    // Runs as a call arrives, before it is answered.
    std::function<void(const Json &request)> onCall;

    const QStringList &payloads() const { return m_payloads; }
    QList<Json> requests() const;
    QStringList actions() const;
    // The user id of each call's session, in order.
    const QStringList &callers() const { return m_callers; }
    int calls() const { return int(m_payloads.size()); }

private:
    RpcReply answer(const FakeGameServer::RpcCall &call);
    Json modelAnswer(const QString &caller, const Json &request);
    Json accept(const QString &caller, const QString &code);
    static Json attemptAnswer(const Attempt &attempt);
    QString nextCode();

    FakeGameServer &m_server;
    std::shared_ptr<Clock> m_clock;
    // By user id; a map, so an account's reference stays valid as others come.
    std::map<QString, Account> m_accounts;
    std::deque<RpcReply> m_queued;
    QStringList m_payloads;
    QStringList m_callers;
    int m_counter = 0;
};
