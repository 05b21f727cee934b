/*
 * Joins the pieces of one request into a single buffer, POSTs them over HTTPS and gives back the
 * answer's body only if its head, its length and its status all hold. The head is checked first
 * and sets the size of the buffer that the body sink then fills, so both callbacks and the waiting
 * coroutine share one state object. Transport failures and odd answers end as no value, while a
 * refusal read on a reservation path is thrown. The endpoint helpers build and check the URLs.
 */
#include "services/photo/photo_text_wire.h"

#include "config/build_config.h"
#include "services/photo/photo_assistance_refusal.h"
#include "utils/log.h"

#include <cstring>

namespace {

// Inclusive: a budget of 30,000 ms is sent, one of 30,001 ms is refused before any request is
// made.
constexpr std::chrono::milliseconds kMaxBudget{30000};

// The same two paths are spelled out in Installation::port; if they drift apart, refusals there
// end as no value and are no longer thrown.
bool isReservationPath(const QString &path)
{
    return path == QLatin1String("/v2/rpc/tamsel_photo_text_reserve")
        || path == QLatin1String("/v2/rpc/tamsel_ingredient_reserve");
}

// The announced body length, or -1 when the head is refused.
qint64 acceptedLength(const HttpResponse &head, qsizetype bound)
{
    // Counted, not flagged, so a repeated header is refused even when both values are equal.
    int types = 0;
    int lengths = 0;
    QByteArray type;
    QByteArray length;
    for (const auto &[name, value] : head.headers) {
        if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            ++types;
            type = value;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            ++lengths;
            length = value;
        } else if (name.compare("content-encoding", Qt::CaseInsensitive) == 0
                   || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // The value does not matter: the sink checks received bytes against the announced
            // length, which a coded body would not match.
            return -1;
        }
    }
    // Qt joins repeated headers with ", ", so a repeat never reads as one value.
    if (types != 1 || type != "application/json" || lengths != 1 || length.isEmpty() || length.size() > 12)
        return -1;
    // toLongLong alone would also take a sign or leading spaces.
    for (char c : length) {
        if (c < '0' || c > '9')
            return -1;
    }
    // At most 12 digits get here, so the number cannot overflow. With a bound of 262144, "262144"
    // is accepted, while "262145" and "0" give -1.
    const qint64 value = length.toLongLong();
    return value >= 1 && value <= bound ? value : -1;
}

// Shared by the callbacks and the coroutine. expected stays -1 until a head is accepted, and
// received never passes expected.
struct Collected {
    qint64 expected = -1;
    qint64 received = 0;
    SecureBytes body;
};

class VerifiedPhotoTextWire final : public NativePhotoTextWire {
public:
    QCoro::Task<std::optional<SecureBytes>> post(QList<QByteArrayView> pieces, TextObservationCancellation cancellation,
                                                 QUrl endpoint, HttpHeaders headers, qsizetype responseBound,
                                                 std::chrono::milliseconds budget) override
    {
        if (endpoint.scheme() != QLatin1String("https") || !endpoint.userInfo().isEmpty() || endpoint.hasFragment()
            || endpoint.hasQuery() || cancellation.isCancelled() || budget < std::chrono::milliseconds(1)
            || budget > kMaxBudget || responseBound < 1)
            co_return std::nullopt;

        qsizetype total = 0;
        for (const QByteArrayView &piece : pieces)
            total += piece.size();
        // Sized once, so the body never moves to a bigger buffer. The request only points into it,
        // so it must live until send has finished.
        SecureBytes body(total);
        qsizetype at = 0;
        for (const QByteArrayView &piece : pieces) {
            // An empty view may hold a null pointer, which memcpy must not get even for zero
            // bytes.
            if (!piece.isEmpty())
                std::memcpy(body.data() + at, piece.data(), std::size_t(piece.size()));
            at += piece.size();
        }

        auto collected = std::make_shared<Collected>();
        HttpRequest request;
        request.method = "POST";
        request.url = endpoint;
        request.headers = std::move(headers);
        // Over our own buffer, so the one copy of the body is the one we zero.
        request.body = QByteArray::fromRawData(body.data(), body.size());
        request.timeout = budget;
        request.maxResponseBytes = responseBound;
        // Refuses a chunk that would overrun the buffer: with 10 expected and 8 received, a chunk
        // of 3 fails because only 2 are left.
        request.bodySink = [collected](QByteArrayView chunk) {
            if (collected->expected < 0 || chunk.size() > collected->expected - collected->received)
                return false;
            std::memcpy(collected->body.data() + collected->received, chunk.data(), std::size_t(chunk.size()));
            collected->received += chunk.size();
            return true;
        };
        auto acceptHead = [collected, responseBound](const HttpResponse &head) {
            const qint64 length = acceptedLength(head, responseBound);
            if (length < 0)
                return false;
            collected->expected = length;
            collected->body = SecureBytes(length);
            return true;
        };

        // A client of its own: no connection outlives this exchange.
        HttpClient client;
        auto abort = std::make_shared<HttpAbort>();
        QObject context;
        cancellation.whenCancelled(&context, [abort] { abort->abort(); });

        HttpResponse response;
        try {
            response = co_await client.send(std::move(request), acceptHead, abort);
        } catch (const HttpError &error) {
            qCDebug(lcPhoto) << "photo exchange ended:" << int(error.kind());
            co_return std::nullopt;
        }
        // The token may have fired during the wait, and an answer cut short, say 480 of 500 bytes,
        // must not pass as whole.
        if (cancellation.isCancelled() || collected->expected < 0 || collected->received != collected->expected)
            co_return std::nullopt;
        if (response.status == 200)
            co_return std::move(collected->body);
        // A 401 is a refusal whatever its body says; for other statuses the body decides, and one
        // that does not decode falls through to no value.
        if (isReservationPath(endpoint.path())) {
            const std::optional<PhotoAssistanceRefusal> refusal = response.status == 401
                ? std::optional(PhotoAssistanceRefusal::unauthenticated)
                : decodePhotoUsageRefusal(collected->body.view());
            collected->body.wipe();
            if (refusal)
                throw PhotoAssistanceRefused(*refusal);
        }
        qCDebug(lcPhoto) << "photo exchange answered" << response.status;
        co_return std::nullopt;
    }
};

} // namespace

bool isReviewedPhotoEndpoint(const QUrl &uri, const QString &path)
{
    return uri.isValid() && uri.scheme() == QLatin1String("https") && !uri.host().isEmpty()
        && uri.userInfo().isEmpty() && !uri.hasQuery() && !uri.hasFragment() && uri.path(QUrl::FullyEncoded) == path;
}

std::shared_ptr<NativePhotoTextWire> createVerifiedPhotoTextWire()
{
    return std::make_shared<VerifiedPhotoTextWire>();
}

std::optional<QUrl> photoEndpointFrom(const QString &origin, const QString &path)
{
    // Strict mode rejects a malformed origin that the default mode would try to repair. An origin
    // with a path of its own is refused because setPath would silently replace that path.
    QUrl url(origin, QUrl::StrictMode);
    if (origin.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    url.setPath(path);
    return url;
}

std::optional<QUrl> photoReadingEndpointFromBuild(const QString &path)
{
    return photoEndpointFrom(QString::fromUtf8(BuildConfig::photoReadingOrigin), path);
}
