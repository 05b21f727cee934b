/*
 * Asks the game server to reserve one photo reading and returns the reservation document as raw
 * bytes. A factory ties a feature name to its endpoint path, then reserve() checks the session and
 * token, posts a small JSON request and unwraps the reply. One stopwatch covers the whole call, so
 * token lookup and exchange share the caller's budget. Ordinary failures give an empty result; a
 * PhotoAssistanceRefused from the exchange is passed on.
 */
#include "services/photo/photo_reservation.h"

#include "models/photo/text_observation_json.h"
#include "services/photo/photo_assistance_refusal.h"
#include "utils/compact_json.h"
#include "utils/json_util.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// Bounds the reply on the wire and again at each of the two decoding steps.
constexpr qsizetype kReservationBytes = 8192;

const QString kLabelPath = QStringLiteral("/v2/rpc/tamsel_photo_text_reserve");
const QString kIngredientPath = QStringLiteral("/v2/rpc/tamsel_ingredient_reserve");

bool validRequestId(const QString &id)
{
    // Accepts 16 to 128 characters, so a 36-character UUID with its hyphens passes and an empty id
    // does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.:-]{16,128}$"));
    // `$` would also match before a final line feed.
    return !id.contains(QLatin1Char('\n')) && pattern.match(id).hasMatch();
}

} // namespace

// Stores its arguments unchecked. The factories below make the null checks that reserve() depends
// on when it calls the callbacks and the wire.
NativePhotoTextNakamaReserve::NativePhotoTextNakamaReserve(QString feature, AccessToken accessToken, SignedIn signedIn,
                                                           QUrl endpoint, std::shared_ptr<NativePhotoTextWire> wire)
    : m_feature(std::move(feature))
    , m_accessToken(std::move(accessToken))
    , m_signedIn(std::move(signedIn))
    , m_endpoint(std::move(endpoint))
    , m_wire(std::move(wire))
{
}

std::shared_ptr<NativePhotoTextNakamaReserve> NativePhotoTextNakamaReserve::reviewedLabel(
    AccessToken accessToken, SignedIn signedIn, QUrl endpoint, std::shared_ptr<NativePhotoTextWire> wire)
{
    // Each factory accepts its own path only, so a label reservation cannot be sent to the
    // ingredient endpoint.
    if (!isReviewedPhotoEndpoint(endpoint, kLabelPath) || !wire || !accessToken || !signedIn)
        throw std::invalid_argument("Reviewed HTTPS Nakama reserve endpoint required.");
    return std::make_shared<NativePhotoTextNakamaReserve>(QStringLiteral("label_text_read"), std::move(accessToken),
                                                          std::move(signedIn), std::move(endpoint), std::move(wire));
}

std::shared_ptr<NativePhotoTextNakamaReserve> NativePhotoTextNakamaReserve::reviewedIngredients(
    AccessToken accessToken, SignedIn signedIn, QUrl endpoint, std::shared_ptr<NativePhotoTextWire> wire)
{
    if (!isReviewedPhotoEndpoint(endpoint, kIngredientPath) || !wire || !accessToken || !signedIn)
        throw std::invalid_argument("Reviewed HTTPS ingredient reserve endpoint required.");
    return std::make_shared<NativePhotoTextNakamaReserve>(QStringLiteral("fridge_ingredient_read"),
                                                          std::move(accessToken), std::move(signedIn),
                                                          std::move(endpoint), std::move(wire));
}

QCoro::Task<std::optional<SecureBytes>> NativePhotoTextNakamaReserve::reserve(QString requestId,
                                                                              std::chrono::milliseconds remaining,
                                                                              TextObservationCancellation cancellation)
{
    // Started before anything else so that time spent in the callbacks counts against `remaining`.
    QElapsedTimer stopwatch;
    stopwatch.start();
    if (cancellation.isCancelled())
        co_return std::nullopt;
    // A budget of 0 or 30001 ms gives an empty result; 1 and 30000 are both accepted.
    if (!m_signedIn() || remaining < std::chrono::milliseconds(1) || remaining > std::chrono::milliseconds(30000)
        || !validRequestId(requestId))
        co_return std::nullopt;
    const std::optional<QString> token = m_accessToken();
    // Sign-in is asked again because it may have changed while the token was fetched. A carriage
    // return or line feed in the token would break the authorization header apart.
    if (!token || !m_signedIn() || token->isEmpty() || token->contains(QLatin1Char('\r'))
        || token->contains(QLatin1Char('\n')) || cancellation.isCancelled()
        || stopwatch.elapsed() >= remaining.count())
        co_return std::nullopt;

    // Encoded twice below: the object becomes text, and that text becomes one quoted JSON string
    // with its inner quotes escaped.
    OrderedJson payload;
    payload["contract_version"] = 1;
    payload["app_id"] = "tamsel";
    payload["feature"] = m_feature.toStdString();
    payload["idempotency_key"] = requestId.toStdString();
    // The game server's HTTP RPC takes the payload as a JSON string.
    const QByteArray body = QByteArray::fromStdString(compactJson(Json(compactJson(payload))));
    HttpHeaders headers{
        {QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()},
        {QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")},
    };
    // Copies: this reservation may go while the exchange runs.
    const std::shared_ptr<NativePhotoTextWire> wire = m_wire;
    const QUrl endpoint = m_endpoint;

    std::optional<SecureBytes> answer;
    try {
        QList<QByteArrayView> pieces;
        // Only a view: `body` lives in the coroutine frame and so outlasts the awaited post.
        pieces.append(QByteArrayView(body));
        // The exchange gets what is left of the budget: with 200 of 30000 ms used, it may take
        // 29800.
        answer = co_await wire->post(std::move(pieces), cancellation, endpoint, std::move(headers),
                                     kReservationBytes,
                                     remaining - std::chrono::milliseconds(stopwatch.elapsed()));
    } catch (const PhotoAssistanceRefused &) {
        // Passed on so the caller can tell a missing sign-in, a spent allowance or an active
        // reservation from a plain failure.
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
    // A complete reply that comes at or after the time limit is still discarded.
    if (!answer || cancellation.isCancelled() || stopwatch.elapsed() >= remaining.count())
        co_return std::nullopt;

    try {
        Json outer = decodeTextObservationJson(answer->view(), kReservationBytes);
        answer->wipe();
        // The envelope must be an object whose single member is a string named payload; an extra
        // member is enough to reject it.
        if (!outer.is_object() || outer.size() != 1 || !outer.contains("payload") || !outer["payload"].is_string())
            co_return std::nullopt;
        // A reference, not a copy, so the wipe below overwrites the text inside `outer` itself.
        // The bytes must be copied out before that.
        std::string &text = outer["payload"].get_ref<std::string &>();
        SecureBytes document = SecureBytes::copyOf(QByteArrayView(text.data(), qsizetype(text.size())));
        wipeTextObservationBuffer(&text);
        // Thrown away: only its well-formedness matters here.
        Json checked = decodeTextObservationJson(document.view(), kReservationBytes);
        Q_UNUSED(checked);
        co_return std::move(document);
    } catch (...) {
        // Malformed JSON in either the envelope or the inner document ends here as an empty
        // result.
        co_return std::nullopt;
    }
}
