// A label photo and a fridge photo, each from the file the person picks to
// the food input review: the composed app's photo assistance, the real
// preparation, the game server's session and account, and the photo
// reservation and reading service over TLS. Only the file dialog is scripted.

#include "composition/app_services.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "channel_names.h"
#include "config/build_config.h"
#include "message_channel.h"
#include "services/account/account_service.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/food/food_input_review.h"
#include "services/photo/photo_assistance_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/shell/onboarding_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_photo_reading_service.h"
#include "support/memory_secure_storage.h"
#include "support/photo_fixtures.h"
#include "support/task_wait.h"
#include "support/fixed_day_clock.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both canned observations below carry these three values, so a change here reaches the label
// answer and the fridge answer together.
const char *const kProvider = "ollama_local";
const char *const kModel = "qwen3-vl";
const char *const kModelVersion = "4b-instruct-q4_K_M";

// Fixture for both photo journeys, built anew for each test. Member order matters: the clock and
// the channels stand above the fakes whose initializers take them, and the composed app and its
// assistance come last, so they are destroyed before the servers they talk to.
class PhotoReadingJourney : public testing::Test {
public:
    // The order is fixed: the channel handler first, then the app, then the account, then the
    // assistance that works on that app. A fatal failure in here, also one inside a helper, makes
    // the test framework skip the test body but still run TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The handler reads m_picked when the dialog is asked for, not now, so a test has to call
        // pick() before it starts a reading.
        m_channels->setHandler(QString::fromLatin1(Channels::fileSelector),
                               [this](QString, QVariant) -> QCoro::Task<QVariant> {
                                   ++m_dialogs;
                                   co_return QVariantMap{{QStringLiteral("path"), m_picked}};
                               });
        // The hash comes from the build configuration, so the fake service follows the policy this
        // build was made with and needs no edit when the hash changes.
        m_photoService.policyRevision =
            QStringLiteral("food-assistance-v1:") + QString::fromLatin1(BuildConfig::photoPolicySha256);
        m_photoService.acceptSessionsOf(m_gameServer);
        compose();
        signInWithAnAccount();
        // The assistance gets the address of m_review, which therefore has to outlive it; the
        // callback that always answers true is its first argument.
        m_assistance = m_services->get<PhotoAssistanceService>()->install([] { return true; }, &m_review);
    }

    void TearDown() override
    {
        // SetUp may have stopped before the assistance was installed, hence the null check. It is
        // disposed of before the services go, since it was installed by one of them.
        if (m_assistance)
            m_assistance->dispose();
        m_services.reset();
    }

    // Builds the app in two stages: the foundation goes to the constructor, then the root options
    // and the prepared services go to compose(). Both server fakes must exist by now, because
    // their addresses are read here.
    void compose()
    {
        // One store in memory serves the foundation, the analytics, the device id and the
        // onboarding, so they all see the same preferences and nothing carries over to the next
        // test.
        auto preferences = PreferencesStore::inMemory();
        m_services = std::make_unique<AppServices>(AppServices::Foundation{
            .preferences = preferences,
            .assets = std::make_shared<AssetStore>(QStringLiteral("/nonexistent")),
            .channels = m_channels,
            .lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed),
            .appearance = std::make_shared<SystemAppearance>(),
        });
        AppServices::RootOptions options;
        options.session.endpoint = m_gameServer.endpoint();
        options.session.serverKey = m_gameServer.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
        options.clock = m_clock;
        options.account.redirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
        options.contentSync.cacheFolder = m_dir.filePath(QStringLiteral("cache"));
        // Stands in for the content sync with a coroutine that ends at once with false, so it
        // fetches nothing.
        options.syncContent = []() -> QCoro::Task<bool> { co_return false; };
        const QString origin = m_photoService.url(QString()).toString();
        // Both origins point at the one fake, which is why a test can find the reservation and the
        // upload in the same list of requests.
        options.photoOrigins = AppServices::RootOptions::PhotoOrigins{origin, origin};
        auto analytics = waitForTask(AnalyticsService::create({.preferences = preferences, .clock = m_clock, .random = RandomSource::secure()}));
        m_services->compose({.deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure()),
                             .analytics = analytics,
                             .onboarding = std::make_shared<OnboardingService>(preferences)},
                            std::move(options));
    }

    // The session's player is an account at the identity provider.
    void signInWithAnAccount()
    {
        // The guest session comes first because it yields the user id that the account fake needs.
        // The kind is set before refresh(), so that the refresh can pick it up and the service
        // reports a signed-in account.
        auto session = m_services->get<NakamaService>();
        const QString userId = waitForTask(session->ensureGuestSession()).userId;
        m_accountRpcs.setKind(userId, QStringLiteral("oidc"));
        auto account = m_services->get<AccountService>();
        waitForTask(account->refresh());
        ASSERT_TRUE(account->signedIn());
    }

    void pick(const QByteArray &bytes)
    {
        // The name is the same each time and opening for write truncates, so a second pick
        // replaces the first. The file is closed on return, which puts the bytes on disk before
        // the dialog hands out the path.
        m_picked = m_dir.filePath(QStringLiteral("photo.jpg"));
        QFile file(m_picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads every photo with the profile's first model; `result` fills in
    // the result for the request id and the uploaded size.
    void answerReadings(std::function<OrderedJson(bool fridge, const std::string &, qint64, qint64)> result)
    {
        // `result` is captured by value because the reading runs long after this call has
        // returned. The id and the size are taken from the upload's own metadata, so the answer
        // always matches the request, and only then is the ready-made answer's result replaced.
        m_photoService.setReading([result](bool fridge, const Json &metadata) {
            const std::string requestId = metadata["request_id"].get<std::string>();
            const qint64 width = metadata["image"]["width"].get<qint64>();
            const qint64 height = metadata["image"]["height"].get<qint64>();
            OrderedJson answer = FakePhotoReadingService::readingAnswer(fridge, requestId, width, height);
            answer["result"] = result(fridge, requestId, width, height);
            answer["usage"]["extraction_outcome"] = "completed";
            return answer;
        });
    }

    // Gives the first request whose path matches exactly, or null when there was none, so callers
    // assert on the pointer before using it.
    const RecordedRequest *requestTo(const QString &path) const
    {
        for (const RecordedRequest &request : m_photoService.requests()) {
            if (request.path() == path)
                return &request;
        }
        return nullptr;
    }

    // Reads the token at the moment of the call, so the comparison with a recorded header holds
    // only while the session has not been renewed in between.
    QString bearer() const
    {
        return QStringLiteral("Bearer ") + m_services->get<NakamaService>()->currentSession()->token;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ChannelRegistry> m_channels = std::make_shared<ChannelRegistry>();
    MemorySecureStorage m_secureStorage{m_channels};
    // A fixed day for the server's tokens and the app alike.
    std::shared_ptr<Clock> m_clock = std::make_shared<FixedDayClock>();
    FakeGameServer m_gameServer{m_clock};
    FakeAccountRpcs m_accountRpcs{m_gameServer, m_clock};
    FakePhotoReadingService m_photoService;
    std::unique_ptr<AppServices> m_services;
    FoodInputReviewController m_review;
    std::unique_ptr<ProductionAssistance> m_assistance;
    QString m_picked;
    int m_dialogs = 0;
};

// The fields both kinds of result share; the caller adds "observation". The flag changes nothing
// but the operation, and the request id is passed through as received.
OrderedJson observationHead(bool fridge, const std::string &requestId)
{
    OrderedJson result;
    result["kind"] = "result";
    result["contract_version"] = 1;
    result["operation"] = fridge ? "ingredient_observation" : "text_read";
    result["request_id"] = requestId;
    result["outcome"] = "completed";
    return result;
}

} // namespace

TEST_F(PhotoReadingJourney, APickedLabelPhotoIsReadAndItsTextImportedIntoTheReview)
{
    // A sideways photo: EXIF orientation 6 stands it upright as 16 x 32.
    pick(photo_fixtures::withExifOrientation(photo_fixtures::jpeg(photo_fixtures::quadrants(32, 16)), 6));
    answerReadings([](bool, const std::string &requestId, qint64 width, qint64 height) {
        OrderedJson result = observationHead(false, requestId);
        // The corners run from top left to top right, bottom right and bottom left, with y growing
        // downwards.
        OrderedJson box = OrderedJson::array({{{"x", 0.1}, {"y", 0.1}}, {{"x", 0.9}, {"y", 0.1}},
                                              {{"x", 0.9}, {"y", 0.2}}, {{"x", 0.1}, {"y", 0.2}}});
        result["observation"] = {
            {"provider", kProvider},
            {"model", kModel},
            {"model_version", kModelVersion},
            {"image", {{"width", width}, {"height", height}}},
            {"completeness", "complete"},
            {"truncation", "none"},
            {"geometry", "complete"},
            {"lines", {{{"id", "l1"}, {"text", "INGREDIENTS: oats, sugar, whey"}, {"box", box}}}},
        };
        return result;
    });

    PhotoTextReviewController &label = *m_assistance->label();
    ASSERT_TRUE(label.isAvailable());
    // This one call covers the dialog, the preparation, the reservation and the upload, so
    // everything checked below has happened once it returns.
    waitForTask(label.start());
    ASSERT_EQ(label.status(), PhotoTextReviewStatus::candidate) << toString(label.status()).toStdString();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(label.candidateText(), QStringLiteral("INGREDIENTS: oats, sugar, whey"));

    const RecordedRequest *reservation = requestTo(QStringLiteral("/v2/rpc/tamsel_photo_text_reserve"));
    ASSERT_TRUE(reservation);
    EXPECT_EQ(QString::fromLatin1(reservation->header("authorization")), bearer());
    const RecordedRequest *upload = requestTo(QStringLiteral("/photo-text/v1/read"));
    ASSERT_TRUE(upload);
    const Json metadata = FakePhotoReadingService::uploadMetadata(*upload);
    EXPECT_EQ(QString::fromStdString(metadata["request_id"].get<std::string>()), label.requestId());
    // The stored pixels are 32 x 16; orientation 6 is a quarter turn, which swaps the sides to 16
    // x 32. An upload that ignored the tag would report 32 here.
    EXPECT_EQ(metadata["image"]["width"], 16) << "the upright PNG";
    EXPECT_EQ(metadata["image"]["height"], 32);
    EXPECT_EQ(metadata["image"]["media_type"], "image/png");
    // Looks for the PNG signature anywhere in the body, since the body carries the metadata as
    // well as the image. It shows that the picked JPEG was converted, not just labelled as PNG.
    EXPECT_TRUE(upload->body.contains("\x89PNG\r\n\x1a\n"));

    ASSERT_TRUE(label.importCandidate());
    EXPECT_EQ(m_review.draft().labelText(), QStringLiteral("INGREDIENTS: oats, sugar, whey"));
    ASSERT_TRUE(m_review.draft().provenance());
}

TEST_F(PhotoReadingJourney, APickedFridgePhotoIsReadAndItsFoodsImportedIntoTheReview)
{
    // This photo has no orientation tag added, so its 48 x 24 should arrive unturned in the
    // upload's metadata.
    pick(photo_fixtures::jpeg(photo_fixtures::quadrants(48, 24)));
    answerReadings([](bool, const std::string &requestId, qint64 width, qint64 height) {
        OrderedJson result = observationHead(true, requestId);
        // One food is certain and one is not; both are expected in the review, so an import that
        // dropped uncertain foods would fail the last check.
        result["observation"] = {
            {"provider", kProvider},
            {"model", kModel},
            {"model_version", kModelVersion},
            {"observed_at", "2026-03-14T09:26:53.589Z"},
            {"image", {{"width", width}, {"height", height}}},
            {"candidates",
             {{{"id", "c1"}, {"name", "Tofu"}, {"uncertain", false}},
              {{"id", "c2"}, {"name", "Oat milk"}, {"uncertain", true}}}},
        };
        return result;
    });

    IngredientReviewController &fridge = *m_assistance->fridge();
    ASSERT_TRUE(fridge.isAvailable());
    waitForTask(fridge.start());
    ASSERT_EQ(fridge.status(), IngredientReviewStatus::candidate) << toString(fridge.status()).toStdString();

    const RecordedRequest *reservation = requestTo(QStringLiteral("/v2/rpc/tamsel_ingredient_reserve"));
    ASSERT_TRUE(reservation);
    EXPECT_EQ(QString::fromLatin1(reservation->header("authorization")), bearer());
    const RecordedRequest *upload = requestTo(QStringLiteral("/ingredient-observation/v1/read"));
    ASSERT_TRUE(upload);
    const Json image = FakePhotoReadingService::uploadMetadata(*upload)["image"];
    EXPECT_EQ(image["width"], 48);
    EXPECT_EQ(image["height"], 24);

    // The import takes the very offer that was read from the controller, so it is held here and
    // checked for null before it is handed back.
    const std::shared_ptr<const FridgeImportOffer> offer = fridge.offer();
    ASSERT_TRUE(offer);
    ASSERT_TRUE(fridge.importCandidate(offer));
    QStringList names;
    for (const IngredientEntry &entry : m_review.draft().ingredients()) {
        names.append(entry.name());
        EXPECT_TRUE(entry.isFromPhoto());
    }
    // Compares the order as well as the names. The extra parentheses keep the macro from splitting
    // the list at its comma.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tofu"), QStringLiteral("Oat milk")}));
}
