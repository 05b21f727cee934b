/*
 * Checks the server's receipt for a forum command, creates the request ids that tie receipts to
 * commands, and words the notice for a completed one. A receipt is accepted only if it repeats the
 * id that was sent and its result fits the operation and the request body; a mismatch found here
 * throws JsonFormatError. Pending and unknown receipts carry no result, while rejected and
 * completed ones keep a copy of theirs. The notice relies on these checks having passed.
 */
#include "services/forum/forum_commands.h"

#include "utils/random_source.h"

#include <QRegularExpression>

namespace {

[[noreturn]] void fail(const char *message) { throw JsonFormatError(std::string(message)); }

bool textIs(const ForumJson &value, std::string_view expected)
{
    return value.is_string() && value.get_ref<const std::string &>() == expected;
}

bool isId(const ForumJson &value)
{
    // Tested before the conversion, because get would silently truncate a number such as 1.5 to 1.
    if (!json_util::isInteger(value))
        return false;
    const auto id = value.get<std::int64_t>();
    return id >= 1 && id <= 2147483647;
}

bool isQueueId(const ForumJson &value)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.:-]{1,128}")));
    return value.is_string() && pattern.match(json_util::toQString(value.get_ref<const std::string &>())).hasMatch();
}

// The dispositions a completed command of the operation may report.
QStringList dispositionsOf(const QString &operation)
{
    if (operation == QLatin1String("topic.create") || operation == QLatin1String("topic.reply"))
        return {QStringLiteral("published"), QStringLiteral("queued")};
    if (operation == QLatin1String("post.edit"))
        return {QStringLiteral("edited")};
    if (operation == QLatin1String("post.delete"))
        return {QStringLiteral("deleted")};
    if (operation == QLatin1String("post.report"))
        return {QStringLiteral("reported")};
    if (operation == QLatin1String("user.block"))
        return {QStringLiteral("blocked")};
    if (operation == QLatin1String("user.unblock"))
        return {QStringLiteral("unblocked")};
    // An operation not listed has no permitted disposition, so checkCompletedResult refuses
    // whatever its result reports.
    return {};
}

void checkCompletedResult(const ForumJson &result, const QString &operation, const ForumJson &body)
{
    const auto disposition = result.find("disposition");
    const bool queued = disposition != result.end() && textIs(*disposition, "queued");
    // The id field depends on the outcome as well as the operation: a topic.create that is
    // published carries topic_id, but a queued one carries queue_id. A published topic.reply falls
    // through to post_id. A queued user.block would select queue_id here and then fail the
    // disposition check below.
    const char *identifier = queued ? "queue_id"
                             : operation == QLatin1String("topic.create") ? "topic_id"
                             : operation.startsWith(QLatin1String("user.")) ? "profile_id"
                                                                            : "post_id";
    forumExact(result, {"disposition", identifier});
    const ForumJson &value = result.at("disposition");
    if (!value.is_string() || !dispositionsOf(operation).contains(json_util::toQString(value.get<std::string>())))
        fail("Invalid command outcome.");
    const ForumJson &id = result.at(identifier);
    const std::string_view name(identifier);
    bool valid = false;
    if (name == "queue_id")
        valid = isQueueId(id);
    else if (name == "profile_id")
        valid = forumUuid(id) && body.contains("profile_id") && id == body.at("profile_id");
    else
        valid = isId(id);
    if (!valid)
        fail("Invalid command outcome.");
    // Commands on an existing post must report the post they were sent for. A topic.reply also
    // returns post_id but is left out, since its post is new and the request cannot name it.
    if (operation.startsWith(QLatin1String("post.")) && !(body.contains("post_id") && id == body.at("post_id")))
        fail("Invalid command outcome.");
}

} // namespace

ForumReceipt ForumReceipt::parse(const ForumJson &value, const QString &requestId, const QString &operation,
                                 const ForumJson &body)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"request_id", "state"}, {"result"});
    const ForumJson &id = value.at("request_id");
    const ForumJson &state = value.at("state");
    const bool knownState = textIs(state, "pending") || textIs(state, "unknown") || textIs(state, "completed")
                            || textIs(state, "rejected");
    // Besides tying the receipt to the request, this proves that state is a string, which the get
    // below needs.
    if (!forumUuid(requestId) || !textIs(id, requestId.toStdString()) || !knownState)
        fail("Invalid original request receipt.");
    const QString stateText = json_util::toQString(state.get<std::string>());
    const auto result = value.find("result");
    if (stateText == QLatin1String("pending") || stateText == QLatin1String("unknown")) {
        if (result != value.end())
            fail("Unresolved receipt has no result.");
        return ForumReceipt(stateText, std::nullopt);
    }
    if (result == value.end() || !result->is_object())
        fail("Invalid forum object.");
    if (stateText == QLatin1String("rejected")) {
        forumExact(*result, {"error"});
        static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[a-z_]{1,80}")));
        const ForumJson &error = result->at("error");
        if (!error.is_string() || !code.match(json_util::toQString(error.get<std::string>())).hasMatch())
            fail("Invalid refusal.");
    } else if (operation.startsWith(QLatin1String("profile."))) {
        // Parsed only as a check: the profile is dropped and the receipt keeps the JSON, which
        // forumCompletedNotice parses again with the same option.
        ForumProfile::parse(*result, {.allowAssertions = false});
    } else {
        checkCompletedResult(*result, operation, body);
    }
    return ForumReceipt(stateText, copyForumMap(*result));
}

QString forumRequestId(RandomSource &random)
{
    QByteArray bytes = random.bytes(16);
    // Sets the version and variant bits of a random (version 4) UUID and leaves the other 122 bits
    // random. For example, 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    // The 16 bytes give 32 lower-case hex digits, grouped as 8-4-4-4-12.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
           + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

// Expects the result of a completed receipt that ForumReceipt::parse has accepted for the same
// operation. Profile results have no disposition to go by, so they are recognised by the
// operation's prefix and worded by whether the profile is public.
QString forumCompletedNotice(const QString &operation, const ForumJson &result)
{
    if (operation.startsWith(QLatin1String("profile."))) {
        const ForumProfile profile = ForumProfile::parse(result, {.allowAssertions = false});
        return QStringLiteral("Forum profile saved. ")
               + (profile.isPublic() ? QStringLiteral("Your selected fields are public.")
                                     : QStringLiteral("Your profile remains withheld."));
    }
    const auto disposition = result.find("disposition");
    const std::string value = disposition != result.end() && disposition->is_string() ? disposition->get<std::string>() : "";
    if (value == "queued")
        return QStringLiteral("Submitted to the moderation queue. It is not published.");
    if (value == "published")
        return QStringLiteral("Published by the forum.");
    if (value == "edited")
        return QStringLiteral("The forum recorded your edit.");
    if (value == "deleted")
        return QStringLiteral("Your post was deleted.");
    if (value == "reported")
        return QStringLiteral("Thanks for the report. Moderators will review it.");
    if (value == "blocked")
        return QStringLiteral("The block was recorded.");
    // Reached without a test because unblocked is the one disposition left among those
    // checkCompletedResult accepts. A new disposition in dispositionsOf needs its own branch
    // above, or it would be announced as an unblock.
    return QStringLiteral("The unblock was recorded.");
}
