/*
 * Ties one photo capture and one upload to the account, draft and policy that were current when
 * the capture began. capture() registers a snapshot under the token's identity and keeps the
 * image; observe() must then come with the same token and the same image. It reserves a ticket,
 * checks it and uploads the photo with it, all within one deadline. After each await _live()
 * compares the snapshot with the present state, and a result that comes too late is dropped.
 * Images are released and buffers wiped when they are given up.
 */
#include "services/photo/native_photo_text_session.h"

#include "models/photo/text_observation_json.h"
#include "services/photo/photo_assistance_refusal.h"
#include "utils/json_util.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype kReservationBytes = 8192;
constexpr std::chrono::milliseconds kLongestReading{ 30000 };

// at() throws for a missing key, so the key set is checked before this is used. textOf() in turn
// needs a string and throws for other types, which is why isText() goes first.
bool isText(const Json &object, const char *key) { return object.at(key).is_string(); }

QString textOf(const Json &object, const char *key) { return json_util::toQString(object.at(key).get_ref<const std::string &>()); }

} // namespace

// Every field has to match, so a draft that moved from revision 7 to 8 fails even for the same
// account and session. The scan flag is read from `current` alone: what counts is whether the scan
// is active now.
bool NativePhotoTextBinding::same(const NativePhotoTextBinding &earlier, const NativePhotoTextBinding &current)
{
    return earlier.account == current.account && earlier.accountGeneration == current.accountGeneration
        && earlier.backendSession == current.backendSession && earlier.draftOwner == current.draftOwner
        && earlier.draftGeneration == current.draftGeneration && earlier.draftRevision == current.draftRevision
        && earlier.erasureGeneration == current.erasureGeneration
        && earlier.policyRevision == current.policyRevision && current.activeScan;
}

// All or nothing: a document that is too large, malformed, has a missing or extra key, or belongs
// to another feature or policy gives none. Exceptions from decoding end here too, so the caller
// has one failure to handle.
std::optional<PhotoTextReservation> readPhotoTextReservation(QByteArrayView document, const QString &feature,
                                                             const QString &policyRevision)
{
    static const QRegularExpression ticketPattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    static const QRegularExpression expiryPattern(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(?:\\.\\d{1,6})?Z$"));
    try {
        const Json object = decodeTextObservationJson(document, kReservationBytes);
        if (!object.is_object()
            || !json_util::hasExactKeys(object, { "contract_version", "app_id", "feature", "ticket", "expires_at",
                                       "policy_revision" }))
            return std::nullopt;
        // The integer test comes first, so 1.0 or the text "1" is refused instead of being
        // converted.
        const Json &version = object.at("contract_version");
        if (!version.is_number_integer() || version.get<qint64>() != 1)
            return std::nullopt;
        for (const char *key : { "app_id", "feature", "ticket", "expires_at", "policy_revision" })
            if (!isText(object, key))
                return std::nullopt;
        // The reservation must name the feature and policy revision it was asked for; a ticket
        // granted for the label reading cannot serve the ingredient reading.
        if (textOf(object, "app_id") != QStringLiteral("tamsel") || textOf(object, "feature") != feature
            || textOf(object, "policy_revision") != policyRevision)
            return std::nullopt;
        const QString ticket = textOf(object, "ticket");
        const QString expiry = textOf(object, "expires_at");
        if (!ticketPattern.match(ticket).hasMatch() || !expiryPattern.match(expiry).hasMatch())
            return std::nullopt;
        // The first 19 characters are the date and time up to the seconds. Day 31 of a 30-day
        // month that rolled over to day 1 would differ there and be refused; the fraction is not
        // compared.
        const QDateTime expiresAt = QDateTime::fromString(expiry, Qt::ISODateWithMs);
        // Qt rolls some impossible dates over; the rendering must keep the text's own date and time.
        if (!expiresAt.isValid() || expiresAt.toUTC().toString(Qt::ISODate).left(19) != expiry.left(19))
            return std::nullopt;
        return PhotoTextReservation{ ticket, expiresAt.toUTC() };
    } catch (...) {
        return std::nullopt;
    }
}

// Differs from reviewedIngredients() in the feature name alone, which the reservation must repeat.
// Both return a shared_ptr, which the session needs because capture() and observe() call
// shared_from_this().
std::shared_ptr<NativePhotoTextSession> NativePhotoTextSession::reviewedLabel(
    std::shared_ptr<PhotoTextCapturePort> capture, BindingGetter binding,
    std::shared_ptr<NativePhotoTextReservePort> reserve, std::shared_ptr<NativePhotoTextUploadPort> upload,
    std::shared_ptr<Clock> clock)
{
    return std::make_shared<NativePhotoTextSession>(QStringLiteral("label_text_read"), std::move(capture),
                                                    std::move(binding), std::move(reserve), std::move(upload),
                                                    std::move(clock));
}

std::shared_ptr<NativePhotoTextSession> NativePhotoTextSession::reviewedIngredients(
    std::shared_ptr<PhotoTextCapturePort> capture, BindingGetter binding,
    std::shared_ptr<NativePhotoTextReservePort> reserve, std::shared_ptr<NativePhotoTextUploadPort> upload,
    std::shared_ptr<Clock> clock)
{
    return std::make_shared<NativePhotoTextSession>(QStringLiteral("fridge_ingredient_read"), std::move(capture),
                                                    std::move(binding), std::move(reserve), std::move(upload),
                                                    std::move(clock));
}

NativePhotoTextSession::NativePhotoTextSession(QString feature, std::shared_ptr<PhotoTextCapturePort> capture,
                                               BindingGetter binding,
                                               std::shared_ptr<NativePhotoTextReservePort> reserve,
                                               std::shared_ptr<NativePhotoTextUploadPort> upload,
                                               std::shared_ptr<Clock> clock)
    : m_feature(std::move(feature))
    , m_capture(std::move(capture))
    , m_binding(std::move(binding))
    , m_reserve(std::move(reserve))
    , m_upload(std::move(upload))
    , m_clock(std::move(clock))
    , m_context(std::make_unique<QObject>())
{
}

// Releases images that were captured but not yet given up by observe() or a cancel.
NativePhotoTextSession::~NativePhotoTextSession()
{
    for (auto &[token, binding] : m_captures)
        if (binding->image)
            binding->image->release();
}

bool NativePhotoTextSession::isAvailable() const
{
    const std::optional<NativePhotoTextBinding> current = m_binding();
    return current && current->activeScan && !current->policyRevision.isEmpty();
}

// True while the token has not fired, this very binding is still registered, and the account,
// draft and policy equal the snapshot. It has to be asked again after every co_await, since each
// of these can change while the coroutine is suspended.
bool NativePhotoTextSession::_live(const TextObservationCancellation &cancellation,
                                   const std::shared_ptr<CaptureBinding> &binding) const
{
    if (cancellation.isCancelled())
        return false;
    // The pointer is compared as well as the key, because a token's entry can be forgotten and
    // later replaced by another binding.
    const auto registered = m_captures.find(cancellation.identity());
    if (registered == m_captures.end() || registered->second != binding)
        return false;
    const std::optional<NativePhotoTextBinding> current = m_binding();
    return current && NativePhotoTextBinding::same(binding->snapshot, *current) && isAvailable();
}

// Can be called again without harm to the map: a newer binding under the same token is left in
// place, while this binding's own image is still released. Pass a separate shared_ptr, not a
// reference to the map's entry, which the erase would destroy before the image is handled.
void NativePhotoTextSession::forget(const void *token, const std::shared_ptr<CaptureBinding> &binding)
{
    const auto registered = m_captures.find(token);
    if (registered != m_captures.end() && registered->second == binding)
        m_captures.erase(registered);
    if (binding->image) {
        binding->image->release();
        binding->image.reset();
    }
}

// One capture per token: a second call finds the entry and returns none. After a success the entry
// stays registered, even past observe(), until the token fires or the session goes.
QCoro::Task<std::shared_ptr<CapturedTextImage>> NativePhotoTextSession::capture(
    TextObservationCancellation cancellation)
{
    const void *token = cancellation.identity();
    if (cancellation.isCancelled() || !isAvailable() || m_captures.count(token))
        co_return std::shared_ptr<CapturedTextImage>();
    const std::optional<NativePhotoTextBinding> snapshot = m_binding();
    if (!snapshot)
        co_return std::shared_ptr<CapturedTextImage>();
    auto binding = std::make_shared<CaptureBinding>();
    binding->snapshot = *snapshot;
    m_captures[token] = binding;
    // Weak, so that a token which outlives the session does not keep it alive through the
    // callback.
    std::weak_ptr<NativePhotoTextSession> weakSelf = weak_from_this();
    cancellation.whenCancelled(m_context.get(), [weakSelf, token, binding] {
        if (auto self = weakSelf.lock())
            self->forget(token, binding);
    });
    // The token may have fired, or the state moved on, since the checks above; this stops before a
    // dialog opens for nothing.
    if (!_live(cancellation, binding)) {
        forget(token, binding);
        co_return std::shared_ptr<CapturedTextImage>();
    }

    // Keeps the session alive while the port works, as its members are used again after the await.
    std::shared_ptr<NativePhotoTextSession> self = shared_from_this();
    std::shared_ptr<PhotoTextCapturePort> port = m_capture;
    std::shared_ptr<CapturedTextImage> image;
    try {
        image = co_await port->capture(cancellation);
    } catch (const PhotoInputRefused &) {
        // A refused photo is told to the person, not taken for a dismissed dialog.
        forget(token, binding);
        throw;
    } catch (...) {
        image.reset();
    }
    // The same image object is stored and returned, which lets observe() recognise it by pointer.
    if (image && _live(cancellation, binding) && image->isWithinSourceLimits()) {
        binding->image = image;
        co_return image;
    }
    if (image)
        image->release();
    forget(token, binding);
    co_return std::shared_ptr<CapturedTextImage>();
}

// Gives the uploaded photo's answer, or none. The one failure passed on is PhotoAssistanceRefused;
// others end as none, after the same cleanup.
QCoro::Task<std::optional<SecureBytes>> NativePhotoTextSession::observe(TextObservationRequest request,
                                                                        TextObservationCancellation cancellation)
{
    const auto registered = m_captures.find(cancellation.identity());
    if (registered == m_captures.end())
        co_return std::nullopt;
    const std::shared_ptr<CaptureBinding> binding = registered->second;
    // A request turned away here leaves `observed` false and the image in place, so a correct
    // request can still follow. The time allowed runs from 1 ms to 30 s, both included.
    if (binding->observed || !_live(cancellation, binding) || !request.image || request.image != binding->image
        || !request.image->isWithinSourceLimits() || request.remaining < std::chrono::milliseconds(1)
        || request.remaining > kLongestReading)
        co_return std::nullopt;

    // Set before the first await, so a second call made while this one is suspended is turned
    // away.
    binding->observed = true;
    std::shared_ptr<NativePhotoTextSession> self = shared_from_this();
    std::shared_ptr<NativePhotoTextReservePort> reserve = m_reserve;
    std::shared_ptr<NativePhotoTextUploadPort> upload = m_upload;
    const std::shared_ptr<CapturedTextImage> image = binding->image;
    // One fixed end for both steps, on the monotonic clock, so that changes of the wall clock do
    // not move it. With 20000 ms allowed and 3000 ms spent on the reservation, the upload is given
    // 17000 ms; past the end left() is negative.
    const qint64 deadline = m_clock->monotonicMs() + request.remaining.count();
    const auto left = [this, deadline] { return std::chrono::milliseconds(deadline - m_clock->monotonicMs()); };
    // A cancel during an await may already have emptied binding->image through forget(). The local
    // `image` keeps the object valid, and the comparison clears the binding only if it still holds
    // that image.
    const auto releaseImage = [&] {
        image->release();
        if (binding->image == image)
            binding->image.reset();
    };

    std::optional<SecureBytes> reservation;
    std::optional<SecureBytes> answer;
    bool refused = false;
    std::exception_ptr refusal;
    try {
        if (_live(cancellation, binding) && left().count() > 0) {
            const QString requestId = request.requestId;
            const std::chrono::milliseconds remaining = left();
            reservation = co_await reserve->reserve(requestId, remaining, cancellation);
            std::optional<PhotoTextReservation> granted;
            if (reservation && _live(cancellation, binding) && left().count() > 0)
                granted = readPhotoTextReservation(reservation->view(), m_feature, binding->snapshot.policyRevision);
            // Two clocks are in play: the time left is monotonic, while the ticket's expiry is a
            // UTC time and is compared with nowUtc().
            if (granted && left() >= std::chrono::milliseconds(1) && _live(cancellation, binding)
                && m_clock->nowUtc() < granted->expiresAt) {
                TextObservationRequest sent{ requestId, image, left() };
                const QString ticket = granted->ticket;
                answer = co_await upload->upload(std::move(sent), ticket, cancellation);
                // An answer that arrives after the deadline, a cancel or a draft change is not
                // returned; it falls through to be wiped below.
                if (_live(cancellation, binding) && left().count() > 0) {
                    wipeTextObservationBuffer(reservation ? &*reservation : nullptr);
                    releaseImage();
                    co_return std::move(answer);
                }
            }
        }
    } catch (const PhotoAssistanceRefused &) {
        // Kept and thrown again at the end, so that the buffers are wiped and the image released
        // before the refusal leaves.
        refused = true;
        refusal = std::current_exception();
    } catch (...) {
    }
    // Shared by all paths without a usable answer; either buffer may be absent, in which case a
    // null pointer is passed.
    wipeTextObservationBuffer(reservation ? &*reservation : nullptr);
    wipeTextObservationBuffer(answer ? &*answer : nullptr);
    releaseImage();
    if (refused)
        std::rethrow_exception(refusal);
    co_return std::nullopt;
}
