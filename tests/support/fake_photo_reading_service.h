#pragma once

#include "support/https_fake_server.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class FakeGameServer;

// The photo reservation RPCs and the photo reading service over TLS on
// 127.0.0.1 (certificate from the per-run test authority), checking what
// the real ones check. A reservation needs the bearer token of a session
// the game server accepts (else Nakama's 401 with code 16) and a payload for
// its path's feature; it grants a fresh one-time ticket for that feature.
// A reading needs "PhotoTextTicket" (label) or "IngredientTicket" (fridge)
// with an unused ticket granted for that feature (else 401); by default it
// reads every photo as one line of text. A handler per test may script the
// whole answer instead, raw bytes included (repeated headers, chunked or
// gzip bodies, wrong lengths, redirects, stalls), for the wire's own tests.
// Every request is recorded with its exact bytes.
class FakePhotoReadingService : public HttpsFakeServer {
    Q_OBJECT
public:
    using Handler = std::function<LoopbackHttpServer::Reply(const RecordedRequest &)>;
    // The answer ("result" and "usage") to an accepted reading.
    using Reading = std::function<OrderedJson(bool fridge, const Json &metadata)>;

    explicit FakePhotoReadingService(QObject *parent = nullptr);

    // Reservations are granted to the sessions `server` accepts.
    void acceptSessionsOf(const FakeGameServer &server);
    // ... or to this access token, for `userId`.
    void acceptToken(const QString &token, const QString &userId);

    // Scripts every answer whole, unchecked; null: the checked answers.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // What an accepted reading answers; null: `readingAnswer`.
    void setReading(Reading reading) { m_reading = std::move(reading); }

    // A ticket of the right form that no reservation granted.
    static constexpr const char *kTicket = "tkt_0123456789abcdefghijklmnopqrstuvwxyzABC";
    QString policyRevision = QStringLiteral("food-assistance-v1:") + QString(64, QLatin1Char('a'));
    // Grants a fresh one-time ticket for the label or the fridge feature, as
    // a reservation of `userId` does.
    QString grantTicket(bool fridge, const QString &userId = QStringLiteral("photo-user"));
    // Tickets granted so far, in order.
    QStringList grantedTickets() const { return m_granted; }
    // Requests refused for their credentials, as "<path> <why>".
    QStringList refusals;

    // The reservation document for `feature`, as a JSON text.
    std::string reservationDocument(const std::string &feature, const QString &ticket = QLatin1String(kTicket)) const;
    // A settled reading of `requestId` for a photo of that size.
    static OrderedJson readingAnswer(bool fridge, const std::string &requestId, qint64 width, qint64 height);
    // The metadata part of a recorded upload, or null.
    static Json uploadMetadata(const RecordedRequest &request);

private:
    struct Ticket {
        QString feature;
        QString userId;
        bool used = false;
    };

    void onRequest(QSslSocket *socket, const RecordedRequest &request) override;
    LoopbackHttpServer::Reply checkedAnswer(const RecordedRequest &request);
    LoopbackHttpServer::Reply reserve(const RecordedRequest &request, bool fridge);
    LoopbackHttpServer::Reply read(const RecordedRequest &request, bool fridge);
    LoopbackHttpServer::Reply refuse(const RecordedRequest &request, const QString &why,
                                     const LoopbackHttpServer::Reply &reply);

    Handler m_handler;
    Reading m_reading;
    std::function<std::optional<QString>(const QString &token)> m_sessions;
    QHash<QString, Ticket> m_tickets;
    QStringList m_granted;
    // Account, idempotency key and feature -> the ticket that reservation holds.
    QHash<QString, QString> m_reservations;
};
