/*
 * Turns the JSON error body of a reservation request into one of three refusals, or into none. The
 * body is parsed twice: the outer object carries a code and a text, and that text is parsed again
 * as an object of exactly two strings. A refusal comes out only when code and cause match as a
 * pair. The name helpers give a refusal its text, which the exception also puts in its own
 * message.
 */
#include "services/photo/photo_assistance_refusal.h"

#include "models/photo/text_observation_json.h"
#include "utils/secure_bytes.h"

namespace {

constexpr qsizetype kMaxAnswerBytes = 8192;
constexpr qsizetype kMaxMessageBytes = 4096;
constexpr std::int64_t kCodeFailedPrecondition = 9;
constexpr std::int64_t kCodeUnauthenticated = 16;

const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The message text: "message" when it is a string. A Nakama runtime error
// also carries "error", an object there, which is ignored; only when both
// are strings must they agree. "error" stands in when "message" is absent or null.
const std::string *messageText(const Json &answer)
{
    const Json *message = member(answer, "message");
    const Json *error = member(answer, "error");
    if (message && message->is_string()) {
        if (error && error->is_string() && *error != *message)
            return nullptr;
        // The pointer aims into the parsed answer, so it holds only while that object lives;
        // decode keeps its root until it returns.
        return &message->get_ref<const std::string &>();
    }
    if (message && !message->is_null())
        return nullptr;
    if (error && error->is_string())
        return &error->get_ref<const std::string &>();
    return nullptr;
}

std::optional<PhotoAssistanceRefusal> decode(QByteArrayView answer)
{
    const Json root = decodeTextObservationJson(answer, kMaxAnswerBytes);
    if (!root.is_object())
        return std::nullopt;
    const Json *code = member(root, "code");
    if (!code || !json_util::isInteger(*code))
        return std::nullopt;
    const std::string *text = messageText(root);
    if (!text)
        return std::nullopt;

    // The inner document is parsed from a copy that is wiped straight after the parse, under a
    // limit half that of the outer one.
    SecureBytes copy = SecureBytes::copyOf(QByteArrayView(text->data(), qsizetype(text->size())));
    const Json message = decodeTextObservationJson(copy.view(), kMaxMessageBytes);
    copy.wipe();
    // The key check comes first because at() throws on a missing key. "detail" must be a string
    // although its value is not used.
    if (!json_util::hasExactKeys(message, { "cause", "detail" }) || !message.at("cause").is_string()
        || !message.at("detail").is_string())
        return std::nullopt;

    const std::int64_t c = code->get<std::int64_t>();
    const std::string &cause = message.at("cause").get_ref<const std::string &>();
    // Code and cause must agree: code 16 with "allowance_exhausted" matches no pair and gives
    // none.
    if (c == kCodeUnauthenticated && cause == "unauthenticated")
        return PhotoAssistanceRefusal::unauthenticated;
    if (c == kCodeFailedPrecondition && cause == "allowance_exhausted")
        return PhotoAssistanceRefusal::allowanceExhausted;
    if (c == kCodeFailedPrecondition && cause == "reservation_active")
        return PhotoAssistanceRefusal::reservationActive;
    return std::nullopt;
}

} // namespace

QString refusalName(PhotoAssistanceRefusal refusal)
{
    switch (refusal) {
    case PhotoAssistanceRefusal::unauthenticated:
        return QStringLiteral("unauthenticated");
    case PhotoAssistanceRefusal::allowanceExhausted:
        return QStringLiteral("allowanceExhausted");
    case PhotoAssistanceRefusal::reservationActive:
        return QStringLiteral("reservationActive");
    }
    return {};
}

QString toString(PhotoAssistanceRefusal refusal)
{
    return QStringLiteral("PhotoAssistanceRefusal.") + refusalName(refusal);
}

PhotoAssistanceRefused::PhotoAssistanceRefused(PhotoAssistanceRefusal refusal)
    : AppError("Photo review refused: " + refusalName(refusal).toStdString())
    , m_refusal(refusal)
{
}

std::optional<PhotoAssistanceRefusal> decodePhotoUsageRefusal(QByteArrayView answer) noexcept
{
    // Whatever decode throws, a failed allocation included, ends as no refusal and does not leave
    // this noexcept function.
    try {
        return decode(answer);
    } catch (...) {
        return std::nullopt;
    }
}
