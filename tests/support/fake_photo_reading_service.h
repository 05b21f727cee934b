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
#include <QUrl>

#include <functional>

// The photo reservation RPCs and the photo reading service over TLS on
// 127.0.0.1 (certificate from the per-run test authority). By default it
// grants every reservation and reads every photo as one line of text; a
// handler per test scripts any other answer, raw bytes included (repeated
// headers, chunked or gzip bodies, wrong lengths, redirects, stalls). Every
// request is recorded with its exact bytes.
class FakePhotoReadingService : public HttpsFakeServer {
    Q_OBJECT
public:
    using Handler = std::function<LoopbackHttpServer::Reply(const RecordedRequest &)>;

    explicit FakePhotoReadingService(QObject *parent = nullptr);

    // Null: the default answers below.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // What the defaults answer.
    static constexpr const char *kTicket = "tkt_0123456789abcdefghijklmnopqrstuvwxyzABC";
    QString policyRevision = QStringLiteral("food-assistance-v1:") + QString(64, QLatin1Char('a'));
    LoopbackHttpServer::Reply defaultAnswer(const RecordedRequest &request) const;
    // The reservation document for `feature`, as a JSON text.
    std::string reservationDocument(const std::string &feature) const;
    // A settled reading of `requestId` for a photo of that size.
    static OrderedJson readingAnswer(bool fridge, const std::string &requestId, qint64 width, qint64 height);
    // The metadata part of a recorded upload, or null.
    static Json uploadMetadata(const RecordedRequest &request);

private:
    void onRequest(QSslSocket *socket, const RecordedRequest &request) override;

    Handler m_handler;
};
