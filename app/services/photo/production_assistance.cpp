/*
 * Builds the label and fridge photo reading features from a profile and ties them to the account,
 * the session and the food review. install checks which features the profile admits, creates one
 * shared Installation and asks it for a port per admitted feature, then hands the ports to the two
 * review controllers. A port passes capture and reading on to a photo session, which calls back
 * into the Installation for the sign-in state, the access token and a snapshot of the current
 * state. Those callbacks hold weak references, so they answer as signed out once the Installation
 * is gone. An erasure raises a counter that goes into later snapshots, and dispose ends that link
 * before it stops the controllers.
 */
#include "services/photo/production_assistance.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/forum/account_stamp.h"
#include "services/photo/desktop_photo_capture.h"
#include "services/photo/photo_reservation.h"
#include "services/photo/photo_text_transport.h"
#include "services/platform/app_lifecycle.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// These texts must equal both the keys under "features" and the "feature" of the model entries in
// the profile; otherwise a feature is not admitted or finds no models.
const QString kLabelFeature = QStringLiteral("label_text_read");
const QString kFridgeFeature = QStringLiteral("fridge_ingredient_read");

OrderedJson modelEntry(const char *feature, const char *provider, const char *model, const char *version)
{
    OrderedJson entry;
    entry["feature"] = feature;
    entry["provider"] = provider;
    entry["model"] = model;
    entry["model_version"] = version;
    return entry;
}

// An unknown provider comes back unchanged, so the disclosure still names it and does not leave it
// out.
QString providerName(const QString &provider)
{
    if (provider == QLatin1String("openai"))
        return QStringLiteral("OpenAI");
    if (provider == QLatin1String("anthropic"))
        return QStringLiteral("Anthropic");
    if (provider == QLatin1String("google"))
        return QStringLiteral("Google");
    if (provider == QLatin1String("mistral"))
        return QStringLiteral("Mistral AI");
    return provider;
}

// A missing key counts as false, so admission needs an explicit true.
bool isTrue(const OrderedJson &object, const std::string &key)
{
    return json_util::optBool(object, key).value_or(false);
}

} // namespace

// Throws std::invalid_argument unless the commit is 40 and the digest 64 lowercase hex digits.
OrderedJson productionAssistanceProfile(const QString &docsCommit, const QString &policySha256)
{
    static const QRegularExpression commit(QStringLiteral("^[0-9a-f]{40}$"));
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!commit.match(docsCommit).hasMatch() || !digest.match(policySha256).hasMatch())
        throw std::invalid_argument("Photo assistance policy identifiers required.");
    OrderedJson profile;
    profile["docs_commit"] = docsCommit.toStdString();
    profile["source_admission"] = true;
    profile["policy_sha256"] = policySha256.toStdString();
    // The revision contains the digest and is copied into each binding, so a new policy digest
    // also makes new bindings differ from old ones.
    profile["policy_revision"] = "food-assistance-v1:" + policySha256.toStdString();
    profile["features"] = OrderedJson::object();
    profile["features"]["label_text_read"] = true;
    profile["features"]["fridge_ingredient_read"] = true;
    // featureModels keeps this order. The "_local" ending of a provider is what
    // assistanceDisclosure looks for, so renaming one changes the text shown to the user.
    profile["models"] = OrderedJson::array({
        modelEntry("label_text_read", "ollama_local", "qwen3-vl", "4b-instruct-q4_K_M"),
        modelEntry("label_text_read", "google", "gemini-3.5-flash-lite", "gemini-3.5-flash-lite"),
        modelEntry("fridge_ingredient_read", "ollama_local", "qwen3-vl", "4b-instruct-q4_K_M"),
        modelEntry("fridge_ingredient_read", "google", "gemini-3.5-flash-lite", "gemini-3.5-flash-lite"),
    });
    // Becomes the time budget of both review policies and equals the longest budget the wire
    // accepts for one POST.
    profile["overall_ms"] = 30000;
    // The pixel limit is tighter than the side limit: 8192 by 8192 is 67,108,864 pixels and fails,
    // 4096 by 4096 is exactly 16,777,216 and passes. The output limit is the largest that the
    // transport's factories take.
    profile["image"] = OrderedJson::object();
    profile["image"]["max_encoded_bytes"] = 2097152;
    profile["image"]["max_decoded_pixels"] = 16777216;
    profile["image"]["max_image_side"] = 8192;
    profile["image"]["max_output_bytes"] = 262144;
    return profile;
}

// Built on the first call and then shared. If the build's identifiers are malformed that call
// throws, and the next call tries again, since a static whose initializer throws stays
// uninitialized.
const OrderedJson &shippedProductionAssistanceProfile()
{
    static const OrderedJson profile = productionAssistanceProfile(QString::fromUtf8(BuildConfig::photoDocsCommit),
                                                                   QString::fromUtf8(BuildConfig::photoPolicySha256));
    return profile;
}

// Picks one of three texts by who may read the photo. The shipped models list a local provider and
// google twice each, so local is true, the set holds just "Google", and the text says that the
// photo goes to Google's AI service if Tamsel's own is unavailable.
QString assistanceDisclosure(const OrderedJson &models)
{
    bool local = false;
    // A set, since a provider appears once per feature but should be named once; it also makes the
    // order independent of the profile's.
    std::set<QString> names;
    if (models.is_array()) {
        for (const OrderedJson &entry : models) {
            const std::optional<QString> provider = json_util::optQString(entry, "provider");
            if (!provider)
                continue;
            if (provider->endsWith(QLatin1String("_local")))
                local = true;
            else
                names.insert(providerName(*provider));
        }
    }
    // QString orders by UTF-16 code unit.
    QStringList sorted(names.begin(), names.end());
    const QString joined = sorted.join(QStringLiteral(" and "));
    // Also the answer for an empty or missing model list, not just for one with local providers
    // alone.
    if (sorted.isEmpty())
        return QStringLiteral("Your photo is read by our AI photo-reading service, which runs on Tamsel servers, and is "
                              "not saved.");
    if (local)
        return QStringLiteral("Your photo is read by our AI photo-reading service on Tamsel servers. If that service "
                              "is unavailable, it is sent to ")
            + joined + QStringLiteral("'s AI service instead. Tamsel does not save it.");
    return QStringLiteral("Your photo is read by an AI photo-reading service from ") + joined
        + QStringLiteral(". Tamsel does not save it.");
}

// All four limits must be present, or std::invalid_argument is thrown; there are no defaults to
// fall back on.
NativeAssistanceImageLimits NativeAssistanceImageLimits::fromProfile(const OrderedJson &image)
{
    auto read = [&image](const char *key) {
        const std::optional<std::int64_t> value = json_util::optInteger(image, key);
        if (!value)
            throw std::invalid_argument("Photo assistance image limits required.");
        return qint64(*value);
    };
    NativeAssistanceImageLimits limits;
    limits.maxEncodedBytes = read("max_encoded_bytes");
    limits.maxDecodedPixels = read("max_decoded_pixels");
    limits.maxImageSide = read("max_image_side");
    limits.maxOutputBytes = read("max_output_bytes");
    return limits;
}

// With the shipped limits, 8192 by 2048 is exactly 16,777,216 pixels and passes, while 8192 by
// 2049 fails although each side is allowed. The source limit check must stay first, as the product
// relies on it.
bool NativeAssistanceImageLimits::admits(const CapturedTextImage &image) const
{
    // Within the source limits, both sides are at most 8,192, so the product cannot overflow.
    return image.isWithinSourceLimits() && image.bytes().size() <= maxEncodedBytes && image.width() <= maxImageSide
        && image.height() <= maxImageSide && image.width() * image.height() <= maxDecodedPixels;
}

// Stands for the session in the fence and in bindings without keeping the token there. A renewed
// token gives a new identity, even for the same account.
QByteArray backendSessionIdentity(const BackendSession &session)
{
    return QCryptographicHash::hash(session.token.toUtf8(), QCryptographicHash::Sha256);
}

NativeAssistanceSessionFence::NativeAssistanceSessionFence(std::shared_ptr<Clock> clock)
    : m_clock(requireService(std::move(clock), "Clock"))
{
}

// Admits a session while both the wall clock and a monotonic deadline allow it. The deadline is
// set when the token is first seen: with 60,000 ms left at monotonic 5,000 it is 65,000, and
// setting the system clock back later does not extend it. Once refused, a token stays refused.
bool NativeAssistanceSessionFence::admit(const BackendSession &session, const QDateTime &expiresAt, bool expired)
{
    const QDateTime now = m_clock->nowUtc();
    // An invalid expiry leaves no time, so the session is closed on its first check.
    const qint64 left = expiresAt.isValid() ? now.msecsTo(expiresAt) : 0;
    const qint64 monotonic = m_clock->monotonicMs();
    const QByteArray key = backendSessionIdentity(session);
    auto found = m_deadlines.find(key);
    // Only the first sighting sets a deadline; a later expiry reported for the same token does not
    // move it.
    if (found == m_deadlines.end())
        found = m_deadlines.emplace(key, SessionDeadline{monotonic + std::max<qint64>(left, 0), false}).first;
    SessionDeadline &deadline = found->second;
    if (!expired && expiresAt.isValid() && now < expiresAt && monotonic < deadline.deadline)
        return !deadline.closed;
    // Kept in the map, so this token is turned down even if a later call reports it as unexpired.
    deadline.closed = true;
    return false;
}

ConsentedSession::ConsentedSession(NativeAssistanceImageLimits limits, std::shared_ptr<NativePhotoTextSession> session,
                                   std::function<bool()> available)
    : m_limits(limits), m_session(requireService(std::move(session), "NativePhotoTextSession")),
      m_available(std::move(available))
{
}

// Without a callback the port counts as unavailable. Otherwise the callback is asked on each call,
// so the answer follows the current sign-in state.
bool ConsentedSession::isAvailable() const
{
    return m_available && m_available();
}

QCoro::Task<std::shared_ptr<CapturedTextImage>> ConsentedSession::capture(TextObservationCancellation cancellation)
{
    // Kept here: this port may go while the file dialog is open.
    const std::shared_ptr<NativePhotoTextSession> session = m_session;
    // Copied for the same reason as the session: after the co_await, members of this port may no
    // longer exist.
    const NativeAssistanceImageLimits limits = m_limits;
    std::shared_ptr<CapturedTextImage> image = co_await session->capture(cancellation);
    // A picture over the limits is released here and the token is cancelled, so other work sharing
    // the token stops too. A null image, when nothing was captured, is passed on without
    // cancelling.
    if (image && !limits.admits(*image)) {
        image->release();
        cancellation.cancel();
        co_return std::shared_ptr<CapturedTextImage>();
    }
    co_return image;
}

// Hands on the session's own task without another size check; the limits are applied in capture.
QCoro::Task<std::optional<SecureBytes>> ConsentedSession::observe(TextObservationRequest request,
                                                                  TextObservationCancellation cancellation)
{
    return m_session->observe(std::move(request), std::move(cancellation));
}

// What the operations of one installation share.
struct ProductionAssistance::Installation : std::enable_shared_from_this<Installation> {
    // The members are initialized in the order they are declared: review reads the member inputs,
    // not the moved-from parameter, and fence needs environment to be set. Reordering the fields
    // would break this.
    Installation(Inputs in, Environment env)
        : inputs(std::move(in)), review(inputs.review), environment(std::move(env)), fence(environment.clock)
    {
    }

    // Asked anew on each use and not stored, so a replaced account or session is noticed; null
    // when no getter was given.
    AccountPort *account() const { return inputs.account ? inputs.account() : nullptr; }
    SessionPort *session() const { return inputs.session ? inputs.session() : nullptr; }
    QString policyRevision() const
    {
        return json_util::optQString(environment.profile, "policy_revision").value_or(QString());
    }

    // Needs a recoverable account that is not busy, a redirect URI and a session the fence admits.
    // An exception on the way counts as signed out. The call is not a pure query: it can start or
    // close the session's deadline in the fence.
    bool signedIn()
    {
        try {
            AccountPort *accountPort = account();
            SessionPort *sessionPort = session();
            if (!accountPort || !sessionPort)
                return false;
            if (accountPort->kind() != AccountPort::Kind::recoverable || accountPort->busy())
                return false;
            if (environment.redirectUri.isEmpty())
                return false;
            const std::optional<BackendSession> current = sessionPort->currentSession();
            if (!current)
                return false;
            // An expiry equal to the present moment is not marked expired here, but the fence
            // wants the time strictly before it and refuses as well.
            const bool expired = !current->expiresAt.isValid() || current->expiresAt < environment.clock->nowUtc();
            return fence.admit(*current, current->expiresAt, expired);
        } catch (...) {
            return false;
        }
    }

    // True only when signing in could help: with no account or session port, no redirect URI or a
    // busy account it is false, although signedIn is false then too.
    bool requiresSignIn()
    {
        AccountPort *accountPort = account();
        if (!accountPort || !session() || environment.redirectUri.isEmpty() || accountPort->busy())
            return false;
        return !signedIn();
    }

    // The session is read again after the check, because signedIn answers only yes or no; if it
    // has gone by then, there is no token.
    std::optional<QString> accessToken()
    {
        if (!signedIn())
            return std::nullopt;
        const std::optional<BackendSession> current = session()->currentSession();
        if (!current)
            return std::nullopt;
        return current->token;
    }

    // Takes a fresh snapshot of the account, session, draft, erasure count and policy. Comparing
    // two snapshots shows whether one of these changed in between. There is none unless the app is
    // resumed, the user is signed in and the review still exists.
    std::optional<NativePhotoTextBinding> binding()
    {
        if (!environment.lifecycle || environment.lifecycle->state() != AppLifecycleState::resumed)
            return std::nullopt;
        if (!signedIn() || !review)
            return std::nullopt;
        AccountPort *accountPort = account();
        const std::optional<BackendSession> current = session()->currentSession();
        if (!current)
            return std::nullopt;
        // Both features use this draft binding, the label reading too.
        const FridgeObservationBinding draft = review->bindFridgeObservation();
        NativePhotoTextBinding snapshot;
        snapshot.account = accountPort;
        snapshot.accountGeneration = accountPort->generation();
        snapshot.backendSession = backendSessionIdentity(*current);
        snapshot.draftOwner = draft.owner();
        snapshot.draftGeneration = draft.generation();
        snapshot.draftRevision = draft.revision();
        snapshot.erasureGeneration = erasureGeneration;
        snapshot.policyRevision = policyRevision();
        // An unset callback counts as no active scan.
        snapshot.activeScan = inputs.activeScan && inputs.activeScan();
        return snapshot;
    }

    // Throws std::invalid_argument for an entry of this feature without its three texts.
    QList<TextObservationModel> featureModels(const QString &feature) const
    {
        QList<TextObservationModel> models;
        const auto found = environment.profile.find("models");
        if (found == environment.profile.end() || !found->is_array())
            return models;
        // An entry without a "feature" text matches no feature and is skipped, whereas a matching
        // entry that lacks another text throws.
        for (const OrderedJson &entry : *found) {
            if (json_util::optQString(entry, "feature") != feature)
                continue;
            const auto provider = json_util::optQString(entry, "provider");
            const auto model = json_util::optQString(entry, "model");
            const auto version = json_util::optQString(entry, "model_version");
            if (!provider || !model || !version)
                throw std::invalid_argument("Photo assistance model entries must be texts.");
            models.append(TextObservationModel(*provider, *model, *version));
        }
        return models;
    }

    // Builds the whole chain for one feature: capture, reservation, upload and the session around
    // them. Returns null when the feature is not admitted, has no models or lacks a usable origin,
    // and install then sets up its controller as unavailable. limits and disclosure must be filled
    // in before the call.
    std::shared_ptr<ConsentedSession> port(const QString &feature, bool admitted)
    {
        if (!admitted)
            return {};
        const QList<TextObservationModel> models = featureModels(feature);
        if (models.isEmpty())
            return {};
        const bool label = feature == kLabelFeature;
        std::shared_ptr<PhotoTextCapturePort> capture = environment.capture(feature, disclosure);
        // The paths differ by feature and must match those expected elsewhere: the wire recognizes
        // refusals by the reservation path, and the upload factories throw on any other reading
        // path.
        const std::optional<QUrl> reserveEndpoint = photoEndpointFrom(
            environment.backendOrigin,
            label ? QStringLiteral("/v2/rpc/tamsel_photo_text_reserve") : QStringLiteral("/v2/rpc/tamsel_ingredient_reserve"));
        const std::optional<QUrl> readEndpoint = photoEndpointFrom(
            environment.photoReadingOrigin,
            label ? QStringLiteral("/photo-text/v1/read") : QStringLiteral("/ingredient-observation/v1/read"));
        if (!reserveEndpoint || !readEndpoint) {
            qCDebug(lcPhoto) << "photo feature without a service origin:" << feature;
            return {};
        }
        // One wire serves both the reservation and the upload; it keeps nothing between posts.
        std::shared_ptr<NativePhotoTextWire> wire = environment.wire();
        // Weak: a port that outlives its installation answers as signed out.
        std::weak_ptr<Installation> weak = weak_from_this();
        auto accessTokenOf = [weak]() -> std::optional<QString> {
            auto self = weak.lock();
            return self ? self->accessToken() : std::nullopt;
        };
        auto signedInOf = [weak] {
            auto self = weak.lock();
            return self && self->signedIn();
        };
        auto bindingOf = [weak]() -> std::optional<NativePhotoTextBinding> {
            auto self = weak.lock();
            return self ? self->binding() : std::nullopt;
        };
        const qsizetype outputBound = qsizetype(limits.maxOutputBytes);
        std::shared_ptr<NativePhotoTextSession> photoSession;
        if (label) {
            auto reserve = NativePhotoTextNakamaReserve::reviewedLabel(accessTokenOf, signedInOf, *reserveEndpoint, wire);
            auto upload = NativePhotoTextTransport::reviewedLabel(models, *readEndpoint, outputBound, wire,
                                                                 environment.random);
            photoSession = NativePhotoTextSession::reviewedLabel(std::move(capture), bindingOf, std::move(reserve),
                                                                 std::move(upload), environment.clock);
        } else {
            auto reserve =
                NativePhotoTextNakamaReserve::reviewedIngredients(accessTokenOf, signedInOf, *reserveEndpoint, wire);
            auto upload = NativePhotoTextTransport::reviewedIngredients(models, *readEndpoint, outputBound, wire,
                                                                       environment.random);
            photoSession = NativePhotoTextSession::reviewedIngredients(std::move(capture), bindingOf, std::move(reserve),
                                                                       std::move(upload), environment.clock);
        }
        // The sign-in check doubles as the port's availability, so isAvailable turns false as soon
        // as the session ends.
        return std::make_shared<ConsentedSession>(limits, std::move(photoSession), signedInOf);
    }

    Inputs inputs;
    // Becomes null when the controller is destroyed, which binding checks before using it.
    QPointer<FoodInputReviewController> review;
    Environment environment;
    // Shared by both features, so a session closed while using one is closed for the other too.
    NativeAssistanceSessionFence fence;
    qint64 erasureGeneration = 0;
    // This and disclosure are set by install after construction and before port reads them.
    NativeAssistanceImageLimits limits;
    QString disclosure;
};

ProductionAssistance::Environment ProductionAssistance::Environment::fromBuild(
    std::shared_ptr<ChannelRegistry> channels, std::shared_ptr<AppLifecycle> lifecycle,
    std::shared_ptr<FoodReviewGameplayErasure> erasure, std::shared_ptr<Clock> clock,
    std::shared_ptr<RandomSource> random)
{
    Environment environment;
    environment.redirectUri = AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed);
    environment.backendOrigin = QString::fromUtf8(BuildConfig::nakamaEndpoint);
    environment.photoReadingOrigin = QString::fromUtf8(BuildConfig::photoReadingOrigin);
    environment.profile = shippedProductionAssistanceProfile();
    // Copied, not moved, because the capture callback below needs the pointer too.
    environment.lifecycle = lifecycle;
    environment.clock = requireService(std::move(clock), "Clock");
    environment.random = requireService(std::move(random), "RandomSource");
    environment.erasure = std::move(erasure);
    // The desktop capture needs no screen and shows no disclosure of its own.
    environment.capture = [channels, lifecycle](const QString &, const QString &) {
        return createNativePhotoTextCapture(channels, lifecycle);
    };
    environment.wire = [] { return createVerifiedPhotoTextWire(); };
    return environment;
}

bool ProductionAssistance::admits(const QString &feature)
{
    return admits(feature, AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed),
                  shippedProductionAssistanceProfile());
}

// Decides from its arguments alone. Without a redirect URI nothing is admitted, as signedIn would
// refuse as well; after that, both the general "source_admission" switch and the feature's own
// must be true.
bool ProductionAssistance::admits(const QString &feature, const QString &redirectUri, const OrderedJson &profile)
{
    if (redirectUri.isEmpty())
        return false;
    if (feature != kLabelFeature && feature != kFridgeFeature)
        return false;
    const auto features = profile.find("features");
    return isTrue(profile, "source_admission") && features != profile.end()
        && isTrue(*features, feature.toStdString());
}

// Creates both controllers whatever the profile says, so callers get the same object with features
// on or off. Throws std::invalid_argument when an admitted profile lacks its image limits or time
// budget.
std::unique_ptr<ProductionAssistance> ProductionAssistance::install(Inputs inputs, Environment environment)
{
    FoodInputReviewController *review = requireService(inputs.review, "FoodInputReviewController");
    requireService(environment.clock, "Clock");
    requireService(environment.random, "RandomSource");
    FoodReviewGameplayErasure &erasure = *requireService(environment.erasure, "FoodReviewGameplayErasure");
    // Copied because environment is moved into the Installation below, while the controllers still
    // need both.
    const std::shared_ptr<Clock> clock = environment.clock;
    const std::shared_ptr<RandomSource> random = environment.random;

    std::unique_ptr<ProductionAssistance> assistance(new ProductionAssistance);
    const bool labelAdmitted = admits(kLabelFeature, environment.redirectUri, environment.profile);
    const bool fridgeAdmitted = admits(kFridgeFeature, environment.redirectUri, environment.profile);
    // With nothing admitted, no Installation and no erasure listener are made, so
    // erasureGeneration stays 0 and a sign-in is never asked for. This comes before the capture
    // and wire checks, which such a build need not meet.
    if (!labelAdmitted && !fridgeAdmitted) {
        assistance->m_label = std::make_unique<PhotoTextReviewController>(false, review, erasure,
                                                                          PhotoTextReviewController::Ports{}, clock, random);
        assistance->m_fridge = std::make_unique<IngredientReviewController>(
            false, review, erasure, IngredientReviewController::Ports{}, clock, random);
        assistance->m_requiresSignIn = [] { return false; };
        return assistance;
    }

    requireService(environment.capture, "photo capture");
    requireService(environment.wire, "photo wire");
    auto installation = std::make_shared<Installation>(std::move(inputs), std::move(environment));
    Installation &shared = *installation;
    // Limits and disclosure must be set before the port calls, which copy the limits and pass the
    // disclosure to the capture factory.
    shared.limits = NativeAssistanceImageLimits::fromProfile(shared.environment.profile.value("image", OrderedJson()));
    shared.disclosure = assistanceDisclosure(shared.environment.profile.value("models", OrderedJson()));
    const std::optional<std::int64_t> overall = json_util::optInteger(shared.environment.profile, "overall_ms");
    if (!overall)
        throw std::invalid_argument("Photo assistance time budget required.");
    const std::chrono::milliseconds budget(*overall);

    // Each port is built separately: one that comes back null leaves the other feature working.
    std::shared_ptr<ConsentedSession> labelPort = shared.port(kLabelFeature, labelAdmitted);
    std::shared_ptr<ConsentedSession> fridgePort = shared.port(kFridgeFeature, fridgeAdmitted);
    std::weak_ptr<Installation> weak = installation;
    auto signedIn = [weak] {
        auto self = weak.lock();
        return self && self->signedIn();
    };

    PhotoTextReviewController::Ports labelPorts;
    IngredientReviewController::Ports fridgePorts;
    labelPorts.isCurrentSession = signedIn;
    fridgePorts.isCurrentSession = signedIn;
    // The same object serves as capture and reading port, so a picture passes its limits before it
    // can be read.
    if (labelPort) {
        labelPorts.capture = labelPort;
        labelPorts.port = labelPort;
        labelPorts.policy = PhotoTextReviewPolicy(shared.featureModels(kLabelFeature), budget);
    }
    if (fridgePort) {
        fridgePorts.capture = fridgePort;
        fridgePorts.port = fridgePort;
        fridgePorts.policy = IngredientReviewPolicy(shared.featureModels(kFridgeFeature), budget);
    }
    // Unset ports stand for the unavailable ones.
    assistance->m_label = std::make_unique<PhotoTextReviewController>(bool(labelPort), review, erasure,
                                                                      std::move(labelPorts), clock, random);
    assistance->m_fridge = std::make_unique<IngredientReviewController>(bool(fridgePort), review, erasure,
                                                                        std::move(fridgePorts), clock, random);
    assistance->m_disclosure = shared.disclosure;
    assistance->m_labelPort = labelPort;
    assistance->m_fridgePort = fridgePort;
    assistance->m_requiresSignIn = [weak] {
        auto self = weak.lock();
        return self && self->requiresSignIn();
    };
    // The owning reference that outlives this call; the callbacks made above hold weak ones and
    // work only as long as this one is kept.
    assistance->m_installation = installation;

    // After both controllers: on an erasure they stop first, then every later binding carries the new generation.
    auto listener = std::make_shared<QObject>();
    // The listener is the connection's context, so destroying it disconnects. After a first
    // erasure the count goes from 0 to 1, and a binding taken earlier still carries 0, which tells
    // the two apart.
    QObject::connect(&erasure, &FoodReviewGameplayErasure::changed, listener.get(), [weak] {
        if (auto self = weak.lock())
            ++self->erasureGeneration;
    });
    // The hook keeps the listener alive after install returns; running it drops that reference and
    // so ends the connection.
    assistance->m_disposeHook = [listener]() mutable { listener.reset(); };
    return assistance;
}

ProductionAssistance::~ProductionAssistance()
{
    dispose();
}

bool ProductionAssistance::requiresSignIn() const
{
    return m_requiresSignIn && m_requiresSignIn();
}

// The count stays readable after dispose, which does not release the Installation, but it no
// longer rises.
qint64 ProductionAssistance::erasureGeneration() const
{
    return m_installation ? m_installation->erasureGeneration : 0;
}

// May be called more than once, by the owner and again by the destructor; only the first call
// acts.
void ProductionAssistance::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Moved out first so the hook cannot run twice. The member is then set to null because a
    // moved-from std::function has an unspecified state.
    if (auto hook = std::move(m_disposeHook)) {
        m_disposeHook = nullptr;
        hook();
    }
    // The controllers can still be null here: if install throws midway, the half-built object is
    // destroyed and its destructor comes through this path.
    if (m_label)
        m_label->dispose();
    if (m_fridge)
        m_fridge->dispose();
}
