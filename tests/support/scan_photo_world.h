#pragma once

// The loopback world a photo scan reads against: the game server with a
// signed-in account, the photo reading service over TLS (reserving only for
// that server's sessions), and a file chooser (the file selection channel)
// that hands over a picked photo file.

#include "channel_names.h"
#include "config/build_config.h"
#include "message_channel.h"
#include "services/account/account_service.h"
#include "services/backend/nakama_service.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_photo_reading_service.h"
#include "support/fixed_day_clock.h"
#include "support/photo_fixtures.h"
#include "support/task_wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

class ScanPhotoWorld {
public:
    ScanPhotoWorld()
    {
        m_photoService.policyRevision =
            QStringLiteral("food-assistance-v1:") + QString::fromLatin1(BuildConfig::photoPolicySha256);
        m_photoService.acceptSessionsOf(m_gameServer);
    }

    // Points the services at the loopback peers.
    std::function<void(AppServices::RootOptions &)> options()
    {
        return [this](AppServices::RootOptions &options) {
            options.session.endpoint = m_gameServer.endpoint();
            options.session.serverKey = m_gameServer.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = m_clock;
            options.account.redirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
            options.contentSync.cacheFolder = m_dir.filePath(QStringLiteral("cache"));
            options.syncContent = []() -> QCoro::Task<bool> { co_return false; };
            const QString origin = m_photoService.url(QString()).toString();
            options.photoOrigins = AppServices::RootOptions::PhotoOrigins{origin, origin};
        };
    }

    // The file chooser answers with the last picked file.
    void chooseFilesWith(ChannelRegistry &channels)
    {
        channels.setHandler(QString::fromLatin1(Channels::fileSelector),
                            [this](QString, QVariant) -> QCoro::Task<QVariant> {
                                ++dialogs;
                                co_return QVariantMap{{QStringLiteral("path"), m_picked}};
                            });
    }

    // The session's player is an account at the identity provider.
    void signIn(AppServices &services)
    {
        auto session = services.get<NakamaService>();
        const QString userId = waitForTask(session->ensureGuestSession()).userId;
        m_userId = userId;
        m_accountRpcs.setKind(userId, QStringLiteral("oidc"));
        // A load the app started before the kind changed answers "guest" to
        // whoever joins it: load again until the account reads signed in.
        const auto account = services.get<AccountService>();
        for (int attempt = 0; attempt < 10 && !account->signedIn(); ++attempt)
            waitForTask(account->refresh());
    }

    void pick()
    {
        m_picked = m_dir.filePath(QStringLiteral("photo.jpg"));
        QFile file(m_picked);
        if (file.open(QIODevice::WriteOnly))
            file.write(photo_fixtures::jpeg(photo_fixtures::quadrants(32, 24)));
    }

    // Every label photo reads as `lines`, every fridge photo finds `foods`.
    void answer(QStringList lines, QStringList foods)
    {
        m_photoService.setReading([lines, foods](bool fridge, const Json &metadata) {
            const std::string requestId = metadata["request_id"].get<std::string>();
            const qint64 width = metadata["image"]["width"].get<qint64>();
            const qint64 height = metadata["image"]["height"].get<qint64>();
            OrderedJson answer = FakePhotoReadingService::readingAnswer(fridge, requestId, width, height);
            OrderedJson result;
            result["kind"] = "result";
            result["contract_version"] = 1;
            result["operation"] = fridge ? "ingredient_observation" : "text_read";
            result["request_id"] = requestId;
            result["outcome"] = "completed";
            OrderedJson observation = {{"provider", "ollama_local"},
                                       {"model", "qwen3-vl"},
                                       {"model_version", "4b-instruct-q4_K_M"}};
            if (fridge) {
                observation["observed_at"] = "2026-03-14T09:26:53.589Z";
                observation["image"] = {{"width", width}, {"height", height}};
                OrderedJson candidates = OrderedJson::array();
                int n = 0;
                for (const QString &food : foods)
                    candidates.push_back({{"id", "c" + std::to_string(++n)}, {"name", food.toStdString()},
                                          {"uncertain", false}});
                observation["candidates"] = candidates;
            } else {
                observation["image"] = {{"width", width}, {"height", height}};
                observation["completeness"] = "complete";
                observation["truncation"] = "none";
                observation["geometry"] = "complete";
                OrderedJson box = OrderedJson::array({{{"x", 0.1}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.1}},
                                                      {{"x", 0.9}, {"y", 0.2}}, {{"x", 0.1}, {"y", 0.2}}});
                OrderedJson read = OrderedJson::array();
                int n = 0;
                for (const QString &line : lines)
                    read.push_back({{"id", "l" + std::to_string(++n)}, {"text", line.toStdString()}, {"box", box}});
                observation["lines"] = read;
            }
            result["observation"] = observation;
            answer["result"] = result;
            answer["usage"]["extraction_outcome"] = "completed";
            return answer;
        });
    }

    // The signed-in account's sessions end at the game server, as a
    // sign-out on another device ends them.
    void endSessionElsewhere() { m_gameServer.endSessionsOf(m_userId); }

    const FakePhotoReadingService &photoService() const { return m_photoService; }

    int dialogs = 0;

private:
    QTemporaryDir m_dir;
    // A fixed day for the server's tokens and the app alike.
    std::shared_ptr<Clock> m_clock = std::make_shared<FixedDayClock>();
    FakeGameServer m_gameServer{m_clock};
    FakeAccountRpcs m_accountRpcs{m_gameServer, m_clock};
    FakePhotoReadingService m_photoService;
    QString m_picked;
    QString m_userId;
};
