/*
 * Checks how the label and fridge readings are put together: which features a profile admits, what
 * the disclosure says, how long a session counts and which server a request goes to. The first
 * half calls the profile, the admission, the limits and the session fence on their own. The
 * fixture then installs the whole over scripted ports: a test captures a photo through a port,
 * answers the capture itself, passes the photo to `observe`, and reads from the wire's endpoints
 * how far the reading got. Account, session and scan state are asked for through callbacks, so a
 * test can change them after `install`.
 */
#include "services/photo/production_assistance.h"

#include "config/build_config.h"
#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/forum/account_stamp.h"
#include "services/platform/app_lifecycle.h"
#include "support/fake_account.h"
#include "support/scripted_photo_ports.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <stdexcept>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using Kind = AccountPort::Kind;

const QString kLabel = QStringLiteral("label_text_read");
const QString kFridge = QStringLiteral("fridge_ingredient_read");
const QString kRedirect = QStringLiteral("http://127.0.0.1:17745/callback");
// Sixteen characters repeated four times give 64 lowercase hex digits, and ten repeated four times
// give the 40 of the commit. The profile is strict about both: the first test below breaks the
// lengths by one and the letter case, and expects a throw.
const QString kDigest = QStringLiteral("0123456789abcdef").repeated(4);
const QString kCommit = QStringLiteral("0123456789").repeated(4);

OrderedJson profile()
{
    return productionAssistanceProfile(kCommit, kDigest);
}

// The expected disclosures depend on `provider` alone, so the other fields are the same in every
// entry.
OrderedJson entry(const char *provider)
{
    return {{"feature", "label_text_read"}, {"provider", provider}, {"model", "m"}, {"model_version", "1"}};
}

// The user id is the same for all sessions, so sessions in these tests differ by token and expiry.
// That matters to the fence tests, where a new token of the same user must get a deadline of its
// own.
BackendSession sessionNamed(const QString &token, const QDateTime &expiresAt)
{
    BackendSession session;
    session.token = token;
    session.userId = QStringLiteral("user-1");
    session.expiresAt = expiresAt;
    return session;
}

// A session the test can replace or remove at any time through `current`. With none set,
// `current.value()` throws inside the coroutine, so asking for a guest session then ends in an
// exception and not in an empty session.
class ScriptedSession final : public SessionPort {
public:
    std::optional<BackendSession> currentSession() const override { return current; }
    QCoro::Task<BackendSession> ensureGuestSession() override
    {
        co_return current.value();
    }
    std::optional<BackendSession> current;
};

// Records each exchange and answers none, or what the test gives while `hold` is set.
class SilentWire final : public NativePhotoTextWire {
public:
    QCoro::Task<std::optional<SecureBytes>> post(QList<QByteArrayView>, TextObservationCancellation, QUrl endpoint,
                                                 HttpHeaders, qsizetype, std::chrono::milliseconds) override
    {
        // Recorded before the `hold` check, so the list also counts exchanges that get no answer.
        endpoints.append(endpoint);
        if (!hold)
            co_return std::nullopt;
        // The copy put into `held` shares its state with this one: when the test calls `setValue`
        // on the held copy, the wait below resumes. Each held post gets its own completion, so the
        // size of `held` tells how many posts have arrived since it was last cleared.
        Completion<QByteArray> answer;
        held.append(answer);
        const QByteArray bytes = co_await answer.wait();
        co_return SecureBytes::copyOf(bytes);
    }
    QList<QUrl> endpoints;
    bool hold = false;
    QList<Completion<QByteArray>> held;
};

// Whether a reading answered bytes (they are move-only, so not waited on themselves).
bool answered(QCoro::Task<std::optional<SecureBytes>> reading)
{
    // The task is passed as a parameter and not captured, so it lives in the coroutine's own frame
    // for as long as the wait lasts. What comes out is a plain bool, which can be copied out of
    // the wait.
    auto wrap = [](QCoro::Task<std::optional<SecureBytes>> task) -> QCoro::Task<bool> {
        const std::optional<SecureBytes> bytes = co_await std::move(task);
        co_return bytes.has_value();
    };
    return waitForTask(wrap(std::move(reading)));
}

} // namespace

TEST(ProductionProfile, HoldsThePolicyTheFeaturesTheModelsAndTheLimitsInOrder)
{
    // OrderedJson keeps keys in the order of insertion, where the plain JSON type would sort them,
    // so the comparison below also pins the order.
    const OrderedJson shipped = profile();
    std::vector<std::string> keys;
    for (auto it = shipped.begin(); it != shipped.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"docs_commit", "source_admission", "policy_sha256", "policy_revision",
                                              "features", "models", "overall_ms", "image"}));
    // The revision is derived from the digest, so a profile with another policy digest cannot
    // carry the same revision.
    EXPECT_EQ(shipped["policy_revision"], "food-assistance-v1:" + kDigest.toStdString());
    EXPECT_EQ(shipped["overall_ms"], 30000);
    const OrderedJson &models = shipped["models"];
    ASSERT_EQ(models.size(), 4u);
    // Comparing the dumped text pins the values, the key order and the absence of further keys in
    // one go.
    EXPECT_EQ(models[0].dump(),
              R"({"feature":"label_text_read","provider":"ollama_local","model":"qwen3-vl","model_version":"4b-instruct-q4_K_M"})");
    EXPECT_EQ(models[3].dump(),
              R"({"feature":"fridge_ingredient_read","provider":"google","model":"gemini-3.5-flash-lite","model_version":"gemini-3.5-flash-lite"})");
    const NativeAssistanceImageLimits limits = NativeAssistanceImageLimits::fromProfile(shipped["image"]);
    // In round figures: 2 MiB encoded, 4096 x 4096 pixels, a side of 8192 and 256 KiB of output.
    // The first three equal the bounds that `isWithinSourceLimits` applies to a captured image, so
    // the shipped profile does not narrow them.
    EXPECT_EQ(limits.maxEncodedBytes, 2097152);
    EXPECT_EQ(limits.maxDecodedPixels, 16777216);
    EXPECT_EQ(limits.maxImageSide, 8192);
    EXPECT_EQ(limits.maxOutputBytes, 262144);

    // The build's own policy identifiers make a valid profile.
    EXPECT_TRUE(shippedProductionAssistanceProfile()["policy_revision"].get<std::string>().starts_with(
        "food-assistance-v1:"));
    // One commit digit short, a digest in capitals and a digest of 65 digits: each pair has
    // exactly one bad half, so neither check can hide behind the other.
    for (const auto &[commit, digest] : std::vector<std::pair<QString, QString>>{
             {kCommit.left(39), kDigest}, {kCommit, kDigest.toUpper()}, {kCommit, kDigest + QLatin1Char('0')}}) {
        EXPECT_THROW(productionAssistanceProfile(commit, digest), std::invalid_argument) << commit.toStdString();
    }
}

TEST(ProductionAssistanceAdmission, OffersExactlyTheTwoFeaturesOfTheProfileWhenSignInExists)
{
    struct Case {
        const char *name;
        QString feature;
        QString redirect;
        // May be empty, which means the profile is used as it is. Calling an empty std::function
        // throws, hence the test before the call in the loop.
        std::function<void(OrderedJson &)> edit;
        bool admitted;
    };
    // Admission needs the exact feature name, a redirect, an admitted source and the feature's own
    // switch. A switched-off fridge reading leaves the label reading on offer, and the number 1
    // does not pass for `true`.
    const std::vector<Case> cases{
        {"label", kLabel, kRedirect, {}, true},
        {"fridge", kFridge, kRedirect, {}, true},
        {"another letter case", QStringLiteral("Label_text_read"), kRedirect, {}, false},
        {"another feature", QStringLiteral("barcode_read"), kRedirect, {}, false},
        {"no sign-in redirect, label", kLabel, QString(), {}, false},
        {"no sign-in redirect, fridge", kFridge, QString(), {}, false},
        {"source not admitted", kLabel, kRedirect, [](OrderedJson &p) { p["source_admission"] = false; }, false},
        {"feature switched off", kFridge, kRedirect, [](OrderedJson &p) { p["features"][kFridge.toStdString()] = false; },
         false},
        {"the other one switched off", kLabel, kRedirect,
         [](OrderedJson &p) { p["features"][kFridge.toStdString()] = false; }, true},
        {"admission not a boolean", kLabel, kRedirect, [](OrderedJson &p) { p["source_admission"] = 1; }, false},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so an edit cannot leak into the next one.
        OrderedJson edited = profile();
        if (c.edit)
            c.edit(edited);
        EXPECT_EQ(ProductionAssistance::admits(c.feature, c.redirect, edited), c.admitted) << c.name;
    }
    // Both are offered exactly when the build offers sign-in; the tests'
    // default build has no identity provider.
    const bool offersSignIn = !std::string_view(BuildConfig::identityProviderOrigin).empty();
    EXPECT_EQ(ProductionAssistance::admits(kLabel), offersSignIn);
    EXPECT_EQ(ProductionAssistance::admits(kFridge), offersSignIn);
}

TEST(ProductionAssistanceDisclosure, NamesWhoReadsThePhoto)
{
    struct Case {
        const char *name;
        OrderedJson models;
        QString text;
    };
    // Also the text for an empty model list: with no outside provider to name, the wording falls
    // back to the servers' own service and is never blank.
    const QString onOurServers = QStringLiteral(
        "Your photo is read by our AI photo-reading service, which runs on Tamsel servers, and is not saved.");
    // The wording follows the mix of providers: local and outside together describe a fallback,
    // local alone names the servers, outside alone lists names. In the sorted case six entries
    // give five names, as the repeated `openai` counts once. `Zeta` has no display name and
    // appears as given; it comes last, although a bytewise sort of the raw ids would put its
    // capital first. An entry whose provider is a number, or which is no object at all, is passed
    // over without an exception.
    const std::vector<Case> cases{
        {"shipped", profile()["models"],
         QStringLiteral("Your photo is read by our AI photo-reading service on Tamsel servers. If that service is "
                        "unavailable, it is sent to Google's AI service instead. Tamsel does not save it.")},
        {"only local", OrderedJson::array({entry("ollama_local"), entry("vllm_local")}), onOurServers},
        {"nothing", OrderedJson::array(), onOurServers},
        {"only outside, sorted and joined",
         OrderedJson::array({entry("openai"), entry("mistral"), entry("anthropic"), entry("Zeta"), entry("google"),
                             entry("openai")}),
         QStringLiteral("Your photo is read by an AI photo-reading service from Anthropic and Google and Mistral AI "
                        "and OpenAI and Zeta. Tamsel does not save it.")},
        {"providers that are not texts are skipped",
         OrderedJson::array({{{"provider", 7}}, entry("google"), OrderedJson("openai")}),
         QStringLiteral("Your photo is read by an AI photo-reading service from Google. Tamsel does not save it.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(assistanceDisclosure(c.models), c.text) << c.name;
}

TEST(NativeAssistanceImageLimits, ReadsFourIntegersAndAdmitsPhotosWithinThem)
{
    // Four ways to miss the format: a fraction type even though 1.0 is whole, an absent key, a
    // number in quotes, and 2^64 - 1, which does not fit a signed 64-bit integer and would turn
    // negative if it were simply converted.
    for (const char *image : {R"({"max_encoded_bytes":1.0,"max_decoded_pixels":1,"max_image_side":1,"max_output_bytes":1})",
                              R"({"max_decoded_pixels":1,"max_image_side":1,"max_output_bytes":1})",
                              R"({"max_encoded_bytes":"1","max_decoded_pixels":1,"max_image_side":1,"max_output_bytes":1})",
                              R"({"max_encoded_bytes":18446744073709551615,"max_decoded_pixels":1,"max_image_side":1,"max_output_bytes":1})"}) {
        EXPECT_THROW(NativeAssistanceImageLimits::fromProfile(OrderedJson::parse(image)), std::invalid_argument)
            << image;
    }
    // Small limits that differ from each other, so the cases below can exceed them one at a time.
    // 50 x 20 gives exactly 1000 pixels with 100 bytes and passes, so every bound it touches is
    // inclusive. 51 x 10 has just 510 pixels and fails on the side; 40 x 40 has short sides and
    // fails on its 1600 pixels.
    const NativeAssistanceImageLimits limits = NativeAssistanceImageLimits::fromProfile(
        OrderedJson::parse(R"({"max_encoded_bytes":100,"max_decoded_pixels":1000,"max_image_side":50,"max_output_bytes":9})"));
    struct Case {
        const char *name;
        qint64 width;
        qint64 height;
        qsizetype bytes;
        bool admitted;
    };
    for (const Case &c : std::vector<Case>{{"within", 50, 20, 100, true},
                                           {"too many bytes", 20, 20, 101, false},
                                           {"too wide", 51, 10, 10, false},
                                           {"too tall", 10, 51, 10, false},
                                           {"too many pixels", 40, 40, 10, false},
                                           {"outside the source limits", 0, 10, 10, false}}) {
        // The case of width 0 lies below all the maxima of the profile, so its refusal has to come
        // from the image's own source limits, which are checked as well.
        EXPECT_EQ(limits.admits(*scripted_photo::image(c.width, c.height, QByteArray(c.bytes, 'p'))), c.admitted)
            << c.name;
    }
}

TEST(NativeAssistanceSessionFence, AdmitsASessionOnlyUntilItFirstExpiresByEitherClock)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    struct Case {
        const char *name;
        // Runs between the two calls to `admit`. `advance` moves the wall clock and the monotonic
        // clock together, `setNow` moves the wall clock alone, and the difference is what the
        // cases are about.
        std::function<void(FakeClock &)> meanwhile;
        bool reportsExpired;
        bool admitted;
    };
    // The session has 600 seconds. Ten minutes use up exactly that and are already too late, while
    // nine minutes leave 60 seconds. A wall clock at 601 seconds closes the session although no
    // monotonic time has passed, so either clock is enough to end it.
    const std::vector<Case> cases{
        {"nothing changed", [](FakeClock &) {}, false, true},
        {"reports itself expired", [](FakeClock &) {}, true, false},
        {"ten minutes passed on both clocks", [](FakeClock &c) { c.advance(10min); }, false, false},
        {"ten minutes passed, wall clock set back an hour",
         [&](FakeClock &c) {
             // After both steps the wall clock stands 4200 seconds before the expiry, so a check
             // against the wall clock alone would admit the session again.
             c.advance(10min);
             c.setNow(start.addSecs(-3600));
         },
         false, false},
        {"wall clock set forward past the expiry", [&](FakeClock &c) { c.setNow(start.addSecs(601)); }, false, false},
        {"nine minutes passed", [](FakeClock &c) { c.advance(9min); }, false, true},
    };
    for (const Case &c : cases) {
        auto clock = std::make_shared<FakeClock>(start);
        NativeAssistanceSessionFence fence(clock);
        const BackendSession session = sessionNamed(QStringLiteral("token-a"), start.addSecs(600));
        // The first call is where the fence meets the session and can fix its deadline. It is an
        // ASSERT because a refusal here would make a refusal in the second call meaningless.
        ASSERT_TRUE(fence.admit(session, session.expiresAt, false)) << c.name;
        c.meanwhile(*clock);
        EXPECT_EQ(fence.admit(session, session.expiresAt, c.reportsExpired), c.admitted) << c.name;
    }
}

TEST(NativeAssistanceSessionFence, AClosedSessionStaysClosedAndOtherSessionsAreFencedApart)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    auto clock = std::make_shared<FakeClock>(start);
    NativeAssistanceSessionFence fence(clock);
    // Expired by one second when the fence first sees it. The fence has to remember that: with the
    // wall clock an hour back, the same session would seem to have 3599 seconds left.
    const BackendSession past = sessionNamed(QStringLiteral("token-past"), start.addSecs(-1));
    EXPECT_FALSE(fence.admit(past, past.expiresAt, false));
    clock->setNow(start.addSecs(-3600));
    EXPECT_FALSE(fence.admit(past, past.expiresAt, false)) << "setting the wall clock back admits nothing";

    clock->setNow(start);
    const BackendSession fresh = sessionNamed(QStringLiteral("token-fresh"), start.addSecs(600));
    EXPECT_TRUE(fence.admit(fresh, fresh.expiresAt, false));
    const BackendSession refreshed = sessionNamed(QStringLiteral("token-refreshed"), start.addSecs(3600));
    // Eleven minutes are 660 seconds, past the 600 of the first session. The second one is first
    // shown to the fence after the jump, when 2940 of its 3600 seconds remain. Both belong to the
    // same user, so remembering closed sessions by user would wrongly shut it out.
    clock->advance(11min);
    EXPECT_FALSE(fence.admit(fresh, fresh.expiresAt, false));
    EXPECT_TRUE(fence.admit(refreshed, refreshed.expiresAt, false)) << "a new session has a deadline of its own";
}

namespace {

// One installation over a scripted account, session and capture, the real
// controllers and a wire that records where it would have sent.
class ProductionAssistanceTest : public testing::Test {
public:
    // The starting point is a signed-in player: a recoverable account with nothing running and a
    // session with an hour left. Tests take away the one thing they are about.
    ProductionAssistanceTest()
    {
        account.set(Kind::recoverable, false, false);
        session.current = sessionNamed(QStringLiteral("token-1"), clock->nowUtc().addSecs(3600));
    }

    // Returns a new value on each call, so a test can change a field before it passes the
    // environment to `install`. The shared pointers in it still lead to the fixture's own objects,
    // through which the test watches and steers the installation. The fixed seed keeps random
    // values repeatable.
    ProductionAssistance::Environment environment()
    {
        ProductionAssistance::Environment e;
        e.redirectUri = kRedirect;
        e.backendOrigin = QStringLiteral("https://game.example");
        e.photoReadingOrigin = QStringLiteral("https://read.example");
        e.profile = profile();
        e.lifecycle = lifecycle;
        e.clock = clock;
        e.random = std::make_shared<SeededRandom>(5);
        e.erasure = erasure;
        // Logs what the installation asked for, then gives both features the same capture. Photos
        // for the label and the fridge therefore land in one `calls` list, and `calls.last()` is
        // the newest request of either.
        e.capture = [this](const QString &feature, const QString &disclosure) {
            captureRequests.append(feature + QLatin1Char('|') + disclosure);
            return capture;
        };
        e.wire = [this] { return wire; };
        return e;
    }

    void install(ProductionAssistance::Environment e)
    {
        // The old installation has to go before the new one is made. A plain assignment would
        // build the new one first, and for a moment two would be tied to the same review, erasure
        // and account.
        assistance.reset();
        assistance = ProductionAssistance::install(
            ProductionAssistance::Inputs{
                .account = [this]() -> AccountPort * { return withAccount ? &account : nullptr; },
                .activeScan = [this] { return activeScan; },
                .session = [this]() -> SessionPort * { return withSession ? &session : nullptr; },
                .review = &review,
            },
            std::move(e));
    }
    void install() { install(environment()); }

    FoodInputReviewController review;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<FoodReviewGameplayErasure> erasure = std::make_shared<FoodReviewGameplayErasure>();
    std::shared_ptr<scripted_photo::Capture> capture = std::make_shared<scripted_photo::Capture>();
    std::shared_ptr<SilentWire> wire = std::make_shared<SilentWire>();
    FakeAccount account;
    ScriptedSession session;
    bool withAccount = true;
    bool withSession = true;
    bool activeScan = true;
    QStringList captureRequests;
    // Declared last so that it is destroyed first: it holds plain pointers and callbacks into the
    // members above, which have to outlive it.
    std::unique_ptr<ProductionAssistance> assistance;
};

} // namespace

TEST_F(ProductionAssistanceTest, WithoutSignInNothingIsOfferedAndNothingIsAsked)
{
    ProductionAssistance::Environment e = environment();
    e.redirectUri.clear();
    install(std::move(e));
    // Without a redirect nothing is admitted, so there are no ports, no disclosure and no request
    // for a capture. `requiresSignIn` is false as well, since there is no reading that signing in
    // would open.
    EXPECT_TRUE(assistance->disclosure().isEmpty());
    EXPECT_FALSE(assistance->requiresSignIn());
    EXPECT_FALSE(assistance->label()->isAvailable());
    EXPECT_FALSE(assistance->fridge()->isAvailable());
    EXPECT_FALSE(assistance->labelPort());
    EXPECT_FALSE(assistance->fridgePort());
    EXPECT_TRUE(captureRequests.isEmpty());
    // The controllers exist even when nothing is admitted. Starting one ends at once as
    // unavailable, so callers need no null check for them.
    waitForTask(assistance->label()->start());
    waitForTask(assistance->fridge()->start());
    EXPECT_EQ(assistance->label()->status(), PhotoTextReviewStatus::unavailable);
    EXPECT_EQ(assistance->fridge()->status(), IngredientReviewStatus::unavailable);
    EXPECT_TRUE(capture->calls.isEmpty());
}

TEST_F(ProductionAssistanceTest, BothFeaturesAreOfferedToASignedInAccountWithTheSharedDisclosure)
{
    install();
    const QString disclosure = assistanceDisclosure(profile()["models"]);
    EXPECT_EQ(assistance->disclosure(), disclosure);
    // One capture is requested for each feature, the label first, and both get the very text that
    // `disclosure` returns.
    EXPECT_EQ(captureRequests, (QStringList{kLabel + QLatin1Char('|') + disclosure, kFridge + QLatin1Char('|') + disclosure}));
    EXPECT_TRUE(assistance->label()->isAvailable());
    EXPECT_TRUE(assistance->fridge()->isAvailable());
    EXPECT_EQ(assistance->labelPort()->session()->feature(), kLabel);
    EXPECT_EQ(assistance->fridgePort()->session()->feature(), kFridge);
    EXPECT_FALSE(assistance->requiresSignIn());
}

TEST_F(ProductionAssistanceTest, AFeatureWithoutAUsableOriginIsNotAvailable)
{
    struct Case {
        const char *name;
        QString backend;
        QString reading;
    };
    // A reading needs both servers, one for the reservation and one for the photo, so a bad origin
    // on either side turns both features off. Besides a missing origin, plain http, a path and
    // user-info are refused: the origin has to be https and bare.
    for (const Case &c : std::vector<Case>{{"no game server", QString(), QStringLiteral("https://read.example")},
                                           {"plain game server", QStringLiteral("http://game.example"),
                                            QStringLiteral("https://read.example")},
                                           {"game server with a path", QStringLiteral("https://game.example/api"),
                                            QStringLiteral("https://read.example")},
                                           {"no photo reading service", QStringLiteral("https://game.example"), QString()},
                                           {"photo reading service with user-info", QStringLiteral("https://game.example"),
                                            QStringLiteral("https://me@read.example")}}) {
        ProductionAssistance::Environment e = environment();
        e.backendOrigin = c.backend;
        e.photoReadingOrigin = c.reading;
        install(std::move(e));
        EXPECT_FALSE(assistance->labelPort()) << c.name;
        EXPECT_FALSE(assistance->label()->isAvailable()) << c.name;
        EXPECT_FALSE(assistance->fridge()->isAvailable()) << c.name;
        // Still admitted: the disclosure is there, only the features are unavailable.
        EXPECT_FALSE(assistance->disclosure().isEmpty()) << c.name;
        waitForTask(assistance->label()->start());
        EXPECT_EQ(assistance->label()->status(), PhotoTextReviewStatus::unavailable) << c.name;
    }
}

TEST_F(ProductionAssistanceTest, SignedInNeedsARecoverableIdleAccountAndALiveSession)
{
    struct Case {
        const char *name;
        std::function<void(ProductionAssistanceTest &)> set;
        bool available;
        bool requiresSignIn;
    };
    // The two flags are not opposites. While a sign-in or sign-out runs, or when a service is
    // missing, the features are unavailable and yet no sign-in is asked for. A guest, an unknown
    // account, a missing session and an expired one do ask for it.
    const std::vector<Case> cases{
        {"signed in", [](auto &) {}, true, false},
        {"a guest", [](auto &t) { t.account.set(Kind::guest, false); }, false, true},
        {"not known yet", [](auto &t) { t.account.set(Kind::unknown, false); }, false, true},
        {"a sign-in runs", [](auto &t) { t.account.set(Kind::guest, true); }, false, false},
        {"a sign-out runs", [](auto &t) { t.account.set(Kind::recoverable, true); }, false, false},
        {"no session", [](auto &t) { t.session.current.reset(); }, false, true},
        {"an expired session", [](auto &t) { t.session.current->expiresAt = t.clock->nowUtc().addSecs(-1); }, false,
         true},
        {"no account service", [](auto &t) { t.withAccount = false; }, false, false},
        {"no session service", [](auto &t) { t.withSession = false; }, false, false},
    };
    for (const Case &c : cases) {
        account.set(Kind::recoverable, false, false);
        // The address difference is the index of the case, as `c` refers into the vector. It gives
        // each case a token of its own, so no case can meet a session that an earlier one let
        // expire.
        session.current = sessionNamed(QStringLiteral("token-%1").arg(&c - cases.data()), clock->nowUtc().addSecs(3600));
        withAccount = withSession = true;
        install();
        // Applied after `install` on purpose: the answers must follow the present state and not
        // the state at installation.
        c.set(*this);
        EXPECT_EQ(assistance->label()->isAvailable(), c.available) << c.name;
        EXPECT_EQ(assistance->fridge()->isAvailable(), c.available) << c.name;
        EXPECT_EQ(assistance->requiresSignIn(), c.requiresSignIn) << c.name;
    }
}

TEST_F(ProductionAssistanceTest, ASessionPastItsMonotonicDeadlineIsNotSignedInAgainWhenTheWallClockGoesBack)
{
    session.current->expiresAt = clock->nowUtc().addSecs(600);
    install();
    // This look comes while the full 600 seconds remain, so the session's monotonic deadline is
    // known before the clocks are moved.
    EXPECT_TRUE(assistance->label()->isAvailable());
    const QDateTime then = clock->nowUtc();
    clock->advance(10min);
    // Puts the wall clock back to where it was. By that clock the session has 600 seconds again,
    // and only the monotonic clock still knows that they have been spent.
    clock->setNow(then);
    EXPECT_FALSE(assistance->label()->isAvailable());
    EXPECT_TRUE(assistance->requiresSignIn());
    clock->setNow(then.addSecs(-3600));
    EXPECT_FALSE(assistance->label()->isAvailable());
}

TEST_F(ProductionAssistanceTest, APhotoBeyondTheProfilesLimitsIsReleasedAndItsTokenCancelled)
{
    ProductionAssistance::Environment e = environment();
    // Far below the shipped 8192, so that an ordinary 640 x 480 photo is too wide for the profile
    // while it is still within the source limits.
    e.profile["image"]["max_image_side"] = 600;
    install(std::move(e));
    TextObservationCancellation token;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> captured = assistance->labelPort()->capture(token);
    // The capture has been called although nobody has waited on the task yet: the coroutine runs
    // up to its first suspension by itself. The size can be judged only after the photo arrives,
    // so the refusal comes later, together with the wipe and the cancelled token.
    ASSERT_EQ(capture->calls.size(), 1);
    auto photo = scripted_photo::image(640, 480);
    capture->calls.last().answer.setValue(photo);
    EXPECT_FALSE(waitForTask(std::move(captured)));
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(photo->bytes().view(), QByteArray(64, '\0'));

    TextObservationCancellation second;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> within = assistance->labelPort()->capture(second);
    // A width of 600 equals the limit and passes. The caller then gets the same object, not a
    // copy, and its token is left alone.
    auto small = scripted_photo::image(600, 400);
    capture->calls.last().answer.setValue(small);
    EXPECT_EQ(waitForTask(std::move(within)), small);
    EXPECT_FALSE(second.isCancelled());
}

TEST_F(ProductionAssistanceTest, AnErasureEndsTheCapturesAndReadingsBegunBeforeIt)
{
    install();
    // The generation is compared with this starting value, so the test does not depend on where
    // the count begins.
    const qint64 before = assistance->erasureGeneration();

    // A capture waiting in the file dialog.
    TextObservationCancellation waiting;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> pending = assistance->labelPort()->capture(waiting);
    // The erasure comes while the capture is open. The photo that arrives afterwards belongs to
    // the old generation, so it is wiped and the caller gets null.
    erasure->notifyListeners();
    EXPECT_EQ(assistance->erasureGeneration(), before + 1);
    auto late = scripted_photo::image();
    capture->calls.last().answer.setValue(late);
    EXPECT_FALSE(waitForTask(std::move(pending)));
    EXPECT_EQ(late->bytes().view(), QByteArray(64, '\0'));

    // A photo captured before, read after.
    TextObservationCancellation token;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> captured = assistance->fridgePort()->capture(token);
    auto photo = scripted_photo::image();
    capture->calls.last().answer.setValue(photo);
    ASSERT_EQ(waitForTask(std::move(captured)), photo);
    // This photo was captured in the current generation and handed over as usual; the notice makes
    // it stale before it is read. `observe` has to compare generations before its first request,
    // since the wire must not see even a reservation.
    erasure->notifyListeners();
    EXPECT_FALSE(answered(assistance->fridgePort()->observe(
        TextObservationRequest{QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098"), photo, 20s}, token)));
    EXPECT_TRUE(wire->endpoints.isEmpty()) << "nothing was sent";

    // After dispose an erasure no longer reaches it.
    assistance->dispose();
    erasure->notifyListeners();
    // Two and not three: the notice after `dispose` is no longer counted.
    EXPECT_EQ(assistance->erasureGeneration(), before + 2);
}

TEST_F(ProductionAssistanceTest, APhotoIsTakenOnlyDuringAScanInTheForeground)
{
    install();
    struct Case {
        const char *name;
        std::function<void(ProductionAssistanceTest &)> set;
    };
    for (const Case &c : std::vector<Case>{{"no scan runs", [](auto &t) { t.activeScan = false; }},
                                           {"in the background", [](auto &t) { t.lifecycle->setState(AppLifecycleState::hidden); }},
                                           {"signed out", [](auto &t) { t.account.set(Kind::guest, false); }}}) {
        // One installation serves all cases, so each round first restores the scan, the foreground
        // and the account and then spoils one of them.
        activeScan = true;
        lifecycle->setState(AppLifecycleState::resumed);
        account.set(Kind::recoverable, false, false);
        c.set(*this);
        // The list of calls is not cleared between rounds, so the count from before is what shows
        // that the capture was not asked.
        const qsizetype calls = capture->calls.size();
        EXPECT_FALSE(waitForTask(assistance->labelPort()->capture(TextObservationCancellation())).get()) << c.name;
        EXPECT_EQ(capture->calls.size(), calls) << c.name << ": the dialog never opened";
    }
}

TEST_F(ProductionAssistanceTest, ReservationsGoToTheGameServerAndPhotosToTheReadingService)
{
    install();
    // Each port is paired with the reservation address it must use. Both lie on the game server
    // and differ in the last part of the path.
    for (const auto &[port, reserve] :
         std::vector<std::pair<std::shared_ptr<ConsentedSession>, QString>>{
             {assistance->labelPort(), QStringLiteral("https://game.example/v2/rpc/tamsel_photo_text_reserve")},
             {assistance->fridgePort(), QStringLiteral("https://game.example/v2/rpc/tamsel_ingredient_reserve")}}) {
        // Cleared so that the comparison below covers this round's exchanges alone.
        wire->endpoints.clear();
        TextObservationCancellation token;
        QCoro::Task<std::shared_ptr<CapturedTextImage>> captured = port->capture(token);
        capture->calls.last().answer.setValue(scripted_photo::image());
        auto photo = waitForTask(std::move(captured));
        ASSERT_TRUE(photo);
        EXPECT_FALSE(answered(port->observe(
            TextObservationRequest{QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098"), photo, 20s}, token)));
        // The wire gives no answer, so the reading ends at the reservation and exactly one address
        // is recorded. The photo is wiped all the same: `observe` releases it when the reading
        // fails too.
        EXPECT_EQ(wire->endpoints, QList<QUrl>{QUrl(reserve)});
        EXPECT_EQ(photo->bytes().view(), QByteArray(64, '\0')) << "released once read";
    }
}

TEST_F(ProductionAssistanceTest, DisposeDisposesBothControllersOnce)
{
    install();
    assistance->dispose();
    // The second call must do nothing. Starting a controller afterwards has to end quietly without
    // asking for a photo.
    assistance->dispose();
    waitForTask(assistance->label()->start());
    waitForTask(assistance->fridge()->start());
    EXPECT_TRUE(capture->calls.isEmpty());
}

TEST_F(ProductionAssistanceTest, AReadingWaitingForItsReservationEndsWithoutUploadAfterAnErasure)
{
    install();
    wire->hold = true;
    // A reservation as the game server grants it. Feature and policy revision match the profile,
    // which is built from the same `kDigest`. The whole object later travels as a string inside
    // `payload`, so it is JSON within JSON and has to be parsed twice.
    const std::string granted = R"({"contract_version":1,"app_id":"tamsel","feature":"label_text_read",)"
                                R"("ticket":"tkt_0123456789abcdefghijklmnopqrstuvwxyzABC",)"
                                R"("expires_at":"2030-01-01T00:00:00Z","policy_revision":"food-assistance-v1:)"
        + kDigest.toStdString() + R"("})";
    // Unlike `answered`, this does not wait. It hands back the running task, so the test can step
    // in between the reservation and the upload.
    auto wrap = [](QCoro::Task<std::optional<SecureBytes>> task) -> QCoro::Task<bool> {
        const std::optional<SecureBytes> bytes = co_await std::move(task);
        co_return bytes.has_value();
    };
    // The round without an erasure is the control: it proves that the grant is good enough to lead
    // to an upload. The single exchange of the second round is then due to the erasure and not to
    // a refused reservation.
    for (const bool erased : {false, true}) {
        wire->endpoints.clear();
        wire->held.clear();
        TextObservationCancellation token;
        QCoro::Task<std::shared_ptr<CapturedTextImage>> captured = assistance->labelPort()->capture(token);
        auto photo = scripted_photo::image();
        capture->calls.last().answer.setValue(photo);
        ASSERT_EQ(waitForTask(std::move(captured)), photo);
        QCoro::Task<bool> reading = wrap(assistance->labelPort()->observe(
            TextObservationRequest{QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098"), photo, 20s}, token));
        // At this point `observe` has sent the reservation and is suspended on its answer, which
        // is the gap in which the erasure has to strike.
        ASSERT_EQ(wire->held.size(), 1);
        if (erased)
            erasure->notifyListeners();
        wire->held.last().setValue(QByteArray::fromStdString(Json{{"payload", granted}}.dump()));
        if (!erased) {
            // The upload need not follow within `setValue` itself, so the test spins until the
            // second post arrives. Without an erasure that post must go to the reading service.
            ASSERT_TRUE(spinUntil([&] { return wire->held.size() == 2; }));
            EXPECT_EQ(wire->endpoints.last(), QUrl(QStringLiteral("https://read.example/photo-text/v1/read")));
            wire->held.last().setValue(QByteArray("{}"));
        }
        // False in both rounds: after the erasure there is no upload to answer, and without it
        // `{}` is not accepted as a reading. The number of endpoints is what tells the rounds
        // apart, one against two. The photo is wiped either way.
        EXPECT_FALSE(waitForTask(std::move(reading))) << erased;
        EXPECT_EQ(wire->endpoints.size(), erased ? 1 : 2) << erased;
        EXPECT_EQ(photo->bytes().view(), QByteArray(64, '\0')) << erased;
    }
}

TEST_F(ProductionAssistanceTest, APhotoBeyondTheProfilesLimitsEndsTheScanAsARefusedPhoto)
{
    // The two controllers have different status types, so the cases wrap the start and the status
    // in functions and compare the statuses by name.
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(ProductionAssistance &)> start;
        std::function<QString(ProductionAssistance &)> status;
        QString refused;
    };
    const std::vector<Case> cases{
        {"label", [](auto &a) { return a.label()->start(); }, [](auto &a) { return toString(a.label()->status()); },
         toString(PhotoTextReviewStatus::inputRefused)},
        {"fridge", [](auto &a) { return a.fridge()->start(); }, [](auto &a) { return toString(a.fridge()->status()); },
         toString(IngredientReviewStatus::inputRefused)},
    };
    for (const Case &c : cases) {
        ProductionAssistance::Environment e = environment();
        e.profile["image"]["max_image_side"] = 600;
        install(std::move(e));
        QCoro::Task<> started = c.start(*assistance);
        // The capture is asked before the photo's size is known, so the scan gets this far even
        // with a limit of 600.
        ASSERT_FALSE(capture->calls.isEmpty()) << c.name;
        auto photo = scripted_photo::image(640, 480);
        capture->calls.last().answer.setValue(photo);
        waitForTask(std::move(started));
        // The port answers null and cancels the token for a photo that is too large. The
        // controller must still report a refused photo, not a capture that was cancelled or
        // unavailable.
        EXPECT_EQ(c.status(*assistance).toStdString(), c.refused.toStdString()) << c.name;
        EXPECT_EQ(photo->bytes().view(), QByteArray(64, '\0')) << c.name;
    }
}
