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
#include <memory>
#include <optional>

class Clock;

// The game server's "tamsel_referrals" RPC. It answers from a small model of
// one account's referral state (three slots, the received invitation and
// its quiz), the way the server decides eligibility, expiry and
// qualification; a test can queue exact replies ahead of the model, edit
// the model's answers, or act as a call arrives. Every payload is recorded
// as sent, text and decoded.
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

    FakeReferralRpcs(FakeGameServer &server, std::shared_ptr<Clock> clock);

    // The model.
    std::array<Slot, 3> slotStates;
    bool recipientEligible = true;
    bool activityOptIn = false;
    std::optional<Received> received;
    std::optional<Attempt> attempt;
    // False: every answer reports the programme unavailable and refuses.
    bool available = true;
    // How long an issued attempt lives.
    qint64 attemptLifetimeSeconds = 900;
    // Codes that invitations of other accounts carry; accepting one joins.
    QStringList foreignCodes;

    // The five questions every new attempt gets.
    static QList<IssuedQuestion> standardQuestions();
    // An envelope of this contract: version 1, "tamsel", policy 1.
    static Json envelope(bool ok, bool available = true);
    static Json refusal(const QString &cause, bool available = true);
    Json stateObject() const;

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
    int calls() const { return int(m_payloads.size()); }

private:
    RpcReply answer(const FakeGameServer::RpcCall &call);
    Json modelAnswer(const Json &request);
    Json attemptAnswer() const;
    QString nextCode();

    std::shared_ptr<Clock> m_clock;
    std::deque<RpcReply> m_queued;
    QStringList m_payloads;
    int m_counter = 0;
};
