/*
 * Uploads one photo as a two-part multipart request and returns the raw bytes of the reading
 * result once the whole answer has passed its checks. The same path serves label and ingredient
 * readings; a flag picks the operation, ticket scheme, parser and expected usage values. The
 * answer must hold exactly a result and a usage record that agree with each other. One stopwatch,
 * started on entry, measures every step against the caller's budget, and a failed check, late
 * answer or thrown error during the exchange or parsing ends in none.
 */
#include "services/photo/photo_text_transport.h"

#include "models/photo/ingredient_observation.h"
#include "models/photo/observation_rules.h"
#include "models/photo/text_observation_json.h"
#include "utils/compact_json.h"
#include "utils/json_util.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstring>
#include <stdexcept>

namespace {

constexpr qsizetype kMaxResultBytes = 262144;
// Room in the answer for the usage record and the enclosing object, on top of the result's own
// limit.
constexpr qsizetype kUsageSlack = 8192;

bool validTicket(const QString &ticket)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    // The size is tested as well because $ also matches before a final newline, which would let 44
    // characters through.
    return ticket.size() == 43 && pattern.match(ticket).hasMatch();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Index just past the string that opens at `at` (a quotation mark).
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quotation mark does not close
        // the string. In "a\"b" the scan passes the mark at index 3, closes at 5 and returns 6.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    throw JsonFormatError(std::string("Missing photo result."));
}

// Index just past the value that starts at `at`.
qsizetype valueEnd(QByteArrayView text, qsizetype at)
{
    const char first = text[at];
    if (first == '"')
        return stringEnd(text, at);
    if (first == '{' || first == '[') {
        // Both kinds of bracket share one depth count. Whether they pair up correctly is not
        // checked here, only where the outermost one closes.
        int depth = 0;
        for (qsizetype i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                // Strings are jumped over whole, so brackets inside them do not count. The minus
                // one makes up for the loop's own increment.
                i = stringEnd(text, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        throw JsonFormatError(std::string("Missing photo result."));
    }
    // A number, true, false or null runs to the next separator.
    qsizetype i = at;
    // A closing square bracket need not stop the run: only direct members of an object are
    // measured this way, and arrays are taken whole above.
    while (i < text.size() && text[i] != ',' && text[i] != '}' && !isSpace(text[i]))
        ++i;
    return i;
}

bool usageIsSettled(const Json &usage, const char *feature, const char *extraction)
{
    // Eleven is the number of keys checked below, so a record with an extra, unknown key fails as
    // surely as one with a key missing.
    if (!usage.is_object() || usage.size() != 11)
        return false;
    // Points into the usage record, or is null when the key is absent or not a string, so one null
    // test covers both.
    auto text = [&usage](const char *key) -> const std::string * {
        const auto it = usage.find(key);
        return it != usage.end() && it->is_string() ? &it->get_ref<const std::string &>() : nullptr;
    };
    auto textIs = [&text](const char *key, const char *expected) {
        const std::string *value = text(key);
        return value && *value == expected;
    };
    const auto version = usage.find("contract_version");
    // The type is tested first: 1.0 or "1" is not accepted as version 1.
    if (version == usage.end() || !version->is_number_integer() || version->get<qint64>() != 1)
        return false;
    const std::string *reservation = text("reservation_id");
    const std::string *attempt = text("attempt_id");
    const std::string *accounting = text("accounting_state");
    const auto hold = usage.find("compute_hold");
    const auto duplicate = usage.find("duplicate");
    // Either accounting state is accepted, and duplicate may be true or false as long as it is a
    // boolean. The compute hold must be false, and the extraction outcome must be the one upload()
    // derived from the result itself.
    return textIs("app_id", "tamsel") && textIs("feature", feature) && textIs("settlement_status", "recorded")
        && reservation && observation_rules::isLowerUuidV4(*reservation) && attempt
        && observation_rules::isLowerUuidV4(*attempt) && textIs("extraction_outcome", extraction) && accounting
        && (*accounting == "consumed" || *accounting == "released") && textIs("compute_state", "completed")
        && hold != usage.end() && hold->is_boolean() && !hold->get<bool>() && duplicate != usage.end()
        && duplicate->is_boolean();
}

} // namespace

// Cuts the value of the top-level "result" member out of the text byte for byte, without parsing
// and writing it again. Values of other members are skipped whole, so a "result" nested inside one
// is not found. In {"usage":{},"result":{"a":1}} the value starts at index 21 and ends before 28,
// giving 7 bytes. Throws JsonFormatError when there is no such member.
SecureBytes nestedResultBytes(QByteArrayView answer)
{
    if (!QUtf8StringView(answer.data(), answer.size()).isValidUtf8())
        throw JsonFormatError(std::string("Missing photo result."));
    qsizetype at = answer.indexOf('{');
    if (at < 0)
        throw JsonFormatError(std::string("Missing photo result."));
    ++at;
    for (;;) {
        while (at < answer.size() && (isSpace(answer[at]) || answer[at] == ','))
            ++at;
        // The closing brace also lands here, which is how an object without a result ends the
        // loop.
        if (at >= answer.size() || answer[at] != '"')
            throw JsonFormatError(std::string("Missing photo result."));
        const qsizetype nameEnd = stringEnd(answer, at);
        // The name is decoded as JSON, so one written with escapes still compares equal to its
        // plain form.
        const auto name = json_util::tryParse(std::string_view(answer.data() + at, std::size_t(nameEnd - at)));
        at = nameEnd;
        while (at < answer.size() && (isSpace(answer[at]) || answer[at] == ':'))
            ++at;
        if (at >= answer.size() || !name || !name->is_string())
            throw JsonFormatError(std::string("Missing photo result."));
        const qsizetype end = valueEnd(answer, at);
        if (name->get_ref<const std::string &>() == "result") {
            // Measured before copying, so an oversized value is never duplicated.
            if (end - at > kMaxResultBytes)
                throw JsonFormatError(std::string("Photo result bound."));
            return SecureBytes::copyOf(answer.sliced(at, end - at));
        }
        at = end;
    }
}

bool containsBytes(QByteArrayView bytes, QByteArrayView pattern)
{
    return bytes.indexOf(pattern) >= 0;
}

NativePhotoTextTransport::NativePhotoTextTransport(bool fridge, QUrl endpoint, std::shared_ptr<NativePhotoTextWire> wire,
                                                   QList<TextObservationModel> models, qsizetype maxOutputBytes,
                                                   std::shared_ptr<RandomSource> random)
    : m_fridge(fridge)
    , m_endpoint(std::move(endpoint))
    , m_wire(std::move(wire))
    , m_models(std::move(models))
    , m_maxOutputBytes(maxOutputBytes)
    , m_random(std::move(random))
{
}

std::shared_ptr<NativePhotoTextTransport> NativePhotoTextTransport::reviewedLabel(
    QList<TextObservationModel> models, QUrl endpoint, qsizetype maxOutputBytes,
    std::shared_ptr<NativePhotoTextWire> wire, std::shared_ptr<RandomSource> random)
{
    // The output limit must lie between 1 and 262,144 bytes, the most nestedResultBytes() will
    // hand out. Checking here, at construction, lets upload() use these settings without testing
    // them again.
    if (!isReviewedPhotoEndpoint(endpoint, QStringLiteral("/photo-text/v1/read")) || models.isEmpty()
        || maxOutputBytes < 1 || maxOutputBytes > kMaxResultBytes || !wire)
        throw std::invalid_argument("Reviewed HTTPS photo endpoint and model policy required.");
    return std::make_shared<NativePhotoTextTransport>(false, std::move(endpoint), std::move(wire), std::move(models),
                                                      maxOutputBytes, std::move(random));
}

std::shared_ptr<NativePhotoTextTransport> NativePhotoTextTransport::reviewedIngredients(
    QList<TextObservationModel> models, QUrl endpoint, qsizetype maxOutputBytes,
    std::shared_ptr<NativePhotoTextWire> wire, std::shared_ptr<RandomSource> random)
{
    if (!isReviewedPhotoEndpoint(endpoint, QStringLiteral("/ingredient-observation/v1/read")) || models.isEmpty()
        || maxOutputBytes < 1 || maxOutputBytes > kMaxResultBytes || !wire)
        throw std::invalid_argument("Reviewed HTTPS ingredient endpoint and model policy required.");
    return std::make_shared<NativePhotoTextTransport>(true, std::move(endpoint), std::move(wire), std::move(models),
                                                      maxOutputBytes, std::move(random));
}

QCoro::Task<std::optional<SecureBytes>> NativePhotoTextTransport::upload(TextObservationRequest request,
                                                                         QString ticket,
                                                                         TextObservationCancellation cancellation)
{
    // Started before anything else, so validation and building the request are paid from the same
    // budget as the exchange.
    QElapsedTimer stopwatch;
    stopwatch.start();
    const auto remaining = request.remaining;
    // Shared ownership keeps the image object alive across the suspension below, since its bytes
    // are sent as a view and its size is needed again for parsing.
    const std::shared_ptr<CapturedTextImage> image = request.image;
    // Bad input ends here, before random numbers are drawn or anything is sent. The budget must be
    // 1 to 30,000 ms.
    if (cancellation.isCancelled() || !image || !image->isWithinSourceLimits() || !validTicket(ticket)
        || !observation_rules::isLowerUuidV4(request.requestId) || remaining < std::chrono::milliseconds(1)
        || remaining > std::chrono::milliseconds(30000))
        co_return std::nullopt;

    // Copies: this transport may go while the exchange runs.
    const bool fridge = m_fridge;
    const QList<TextObservationModel> models = m_models;
    const qsizetype maxOutput = m_maxOutputBytes;
    const std::shared_ptr<NativePhotoTextWire> wire = m_wire;
    const QUrl endpoint = m_endpoint;
    const char *operation = fridge ? "ingredient_observation" : "text_read";
    const char *feature = fridge ? "fridge_ingredient_read" : "label_text_read";

    QByteArray boundary(32, '0');
    static const char kHex[] = "0123456789abcdef";
    // Each of the 32 places gets one of 16 digits, so the boundary carries 128 random bits.
    for (char &c : boundary)
        c = kHex[m_random->nextInt(16)];

    OrderedJson metadata;
    metadata["kind"] = "request";
    metadata["contract_version"] = 1;
    metadata["operation"] = operation;
    metadata["request_id"] = request.requestId.toStdString();
    metadata["app_audience"] = "tamsel";
    metadata["capability"] = operation;
    // The server is told what is left, not the original budget: with 30,000 ms given and 12 spent
    // it reads 29,988.
    metadata["remaining_deadline_ms"] = qint64(remaining.count()) - stopwatch.elapsed();
    OrderedJson imageInfo;
    imageInfo["media_type"] = image->mediaType().toStdString();
    imageInfo["encoded_bytes"] = qint64(image->bytes().size());
    imageInfo["width"] = image->width();
    imageInfo["height"] = image->height();
    metadata["image"] = std::move(imageInfo);

    // Only the text around the photo is assembled here. The photo goes out as a separate piece, so
    // no second copy of its bytes is made in this function.
    const QByteArray head = "--" + boundary + "\r\nContent-Type: application/json\r\n"
        + "Content-Disposition: form-data; name=\"metadata\"\r\n\r\n" + QByteArray::fromStdString(compactJson(metadata))
        + "\r\n--" + boundary + "\r\nContent-Type: " + image->mediaType().toUtf8()
        + "\r\nContent-Disposition: form-data; name=\"image\"\r\n\r\n";
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";
    // A photo containing the delimiter would end its own part early and be cut short. The upload
    // is given up and no other boundary is drawn.
    if (containsBytes(image->bytes().view(), QByteArray("--" + boundary)))
        co_return std::nullopt;
    // At least 1 ms must remain for the exchange: of 5000 ms, 4999 spent still goes on and 5000
    // does not.
    if (cancellation.isCancelled() || stopwatch.elapsed() + 1 > remaining.count())
        co_return std::nullopt;

    HttpHeaders headers{
        {QByteArrayLiteral("authorization"),
         QByteArray(fridge ? "IngredientTicket " : "PhotoTextTicket ") + ticket.toLatin1()},
        {QByteArrayLiteral("content-type"), QByteArrayLiteral("multipart/mixed; boundary=") + boundary},
    };
    std::optional<SecureBytes> answer;
    try {
        // The pieces are views that own nothing. Head, tail and image live in this coroutine's
        // frame and so outlast the awaited call.
        QList<QByteArrayView> pieces;
        pieces.append(QByteArrayView(head));
        pieces.append(image->bytes().view());
        pieces.append(QByteArrayView(tail));
        // The whole answer may exceed the result's limit by the slack: with a limit of 1000, up to
        // 9192 bytes are allowed.
        answer = co_await wire->post(std::move(pieces), cancellation, endpoint, std::move(headers), maxOutput + kUsageSlack,
                                     remaining - std::chrono::milliseconds(stopwatch.elapsed()));
    } catch (...) {
        // The upload paths raise no refusal.
        co_return std::nullopt;
    }
    // An answer that arrives after the cancellation or the deadline is dropped unread.
    if (!answer || cancellation.isCancelled() || stopwatch.elapsed() >= remaining.count())
        co_return std::nullopt;

    try {
        const Json outer = decodeTextObservationJson(answer->view(), maxOutput + kUsageSlack);
        // Exactly these two members are allowed, which also makes the lookup of "usage" further
        // down valid.
        if (!outer.is_object() || outer.size() != 2 || !outer.contains("result") || !outer.contains("usage"))
            co_return std::nullopt;
        // The caller gets the bytes as the server wrote them, not a rewritten form of the decoded
        // document.
        SecureBytes result = nestedResultBytes(answer->view());
        // The slack was for the enclosing answer only; the result alone must keep to the
        // configured limit.
        if (result.size() > maxOutput)
            co_return std::nullopt;
        // Stays null for every outcome other than a completed reading or one that found nothing,
        // and null is refused below. Parsing also ties the result to this request's id, the
        // allowed models and the photo's size.
        const char *extraction = nullptr;
        if (fridge) {
            const auto parsed = IngredientObservationResult::parse(result.view(), models, request.requestId,
                                                                   image->width(), image->height());
            if (parsed.outcome() == IngredientObservationOutcome::completed)
                extraction = "completed";
            else if (parsed.outcome() == IngredientObservationOutcome::noIngredients)
                extraction = "no_ingredients";
        } else {
            const auto parsed = TextObservationResult::parse(result.view(), models, request.requestId, image->width(),
                                                             image->height());
            if (parsed.outcome() == TextObservationOutcome::completed)
                extraction = "completed";
            else if (parsed.outcome() == TextObservationOutcome::noReadableText)
                extraction = "no_readable_text";
        }
        if (!extraction || !usageIsSettled(outer["usage"], feature, extraction))
            co_return std::nullopt;
        // Asked once more because decoding and parsing took time of their own.
        if (cancellation.isCancelled() || stopwatch.elapsed() >= remaining.count())
            co_return std::nullopt;
        // The result is a separate copy by now, so the full answer can be zeroed before returning.
        answer->wipe();
        co_return std::move(result);
    } catch (...) {
        co_return std::nullopt;
    }
}
