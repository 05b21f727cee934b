// libFuzzer target over the forum's answer readers, body checks, text checks,
// post content and the channels' answer checks (headers, refusal codes,
// envelopes, public pages). The first input byte picks the family; the rest
// is the data.
#include "models/forum/forum_records.h"
#include "models/referral/referral_records.h"
#include "services/forum/forum_content.h"
#include "services/forum/forum_envelope.h"
#include "utils/compact_json.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const ForumScope &scope()
{
    static const ForumScope s = ForumScope::parse(ForumJson::parse(
        R"({"category_ids":[3,7],"avatar_refs":["leaf/01","sprout"],"operations":["topic.read","topic.create"]})"));
    return s;
}

bool isPlainText(const QString &text)
{
    return text == text.trimmed() && !text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>'));
}

void content(std::string_view bytes)
{
    try {
        const ForumContent c = ForumContent::parse(bytes);
        check(c.links().size() <= 40);
        for (const QUrl &url : c.links()) {
            check(url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty());
            check(url.toString(QUrl::FullyEncoded).size() <= 2048);
        }
        check(c.text() == c.text().trimmed());
        check(!c.text().contains(QStringLiteral("\n\n\n")));
    } catch (const JsonFormatError &) {
    }
}

void texts(std::string_view bytes)
{
    const ForumJson value{std::string(bytes)};
    for (const bool plain : {false, true}) {
        try {
            const QString text = forumText(value, 512, {.allowEmpty = true, .plain = plain});
            check(bytes.size() <= 512);
            if (plain)
                check(isPlainText(text));
        } catch (const JsonFormatError &) {
        }
    }
    if (const auto time = forumTimestamp(value))
        check(time->timeSpec() == Qt::UTC);
    if (forumUuid(value))
        check(bytes.size() == 36);
    if (referralReference(value))
        check(bytes.size() == 64);
}

template<typename F>
void reader(F &&f)
{
    try {
        f();
    } catch (const JsonFormatError &) {
    }
}

void answers(const ForumJson &value, std::uint8_t selector)
{
    const qint64 offset = (selector >> 4) * 10;
    reader([&] { ForumScope::parse(value); });
    reader([&] { ForumScope::publicScope(value); });
    reader([&] {
        const ForumProfile p = ForumProfile::parse(value);
        if (p.displayName())
            check(isPlainText(*p.displayName()));
    });
    reader([&] { ForumProfile::parse(value, {.allowAssertions = false, .author = true}); });
    reader([&] { ForumPost::parse(value, scope(), 7, {.topic = 11}); });
    reader([&] {
        const ForumTopicPage page = ForumTopicPage::parse(value, scope(), 7, 11, offset);
        check(page.posts().size() <= 20);
        if (page.nextOffset())
            check(*page.nextOffset() > offset && *page.nextOffset() <= 10000);
    });
    reader([&] {
        const ForumCategoryPage page = ForumCategoryPage::parse(value, scope(), 7, offset);
        check(page.topics().size() <= 20);
    });
    static const char *const operations[] = {
        "scope.read",  "profile.read", "category.read", "topic.read",  "post.read",  "topic.create",
        "topic.reply", "post.edit",    "post.delete",   "post.report", "user.block", "user.unblock",
        "profile.confirm", "profile.update"};
    for (const char *operation : operations) {
        for (const bool draft : {false, true}) {
            for (const ForumScope *s : {static_cast<const ForumScope *>(nullptr), &scope()}) {
                reader([&] {
                    validateForumBody(QString::fromLatin1(operation), value, {.draft = draft, .scope = s});
                    // A body that passes is always storable and copies exactly.
                    check(copyForumMap(value) == value);
                    check(ForumJson::parse(compactJson(value)) == value);
                });
            }
        }
    }
    referralReference(value);
    forumTimestamp(value);
}

const ForumScope &publicScope()
{
    static const ForumScope s = ForumScope::publicScope(ForumJson::parse(
        R"({"category_ids":[3,7],"operations":["scope.read","category.read","topic.read","post.read"]})"));
    return s;
}

// A public page's authors are each the short unavailable form or public.
void checkAuthor(const ForumProfile &author)
{
    check(author.isPublic() || (author.availability() == QLatin1String("unavailable") && !author.profileId()));
}

// Header lines, a blank line, then the body; the selector picks the status.
void channelAnswer(std::string_view data, std::uint8_t selector)
{
    static const int statuses[] = {200, 201, 302, 400, 403, 404, 429, 503};
    const int status = statuses[(selector >> 2) & 7];
    const QByteArray bytes(data.data(), qsizetype(data.size()));
    const qsizetype split = bytes.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? QByteArray() : bytes.left(split);
    const QByteArray body = split < 0 ? bytes : bytes.mid(split + 4);
    ForumHeaders headers;
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const auto contentType = forum_wire::header(headers, "content-type");
    if (forum_wire::jsonContentType(contentType)) {
        QByteArray normal = contentType->toLower();
        normal.replace(' ', "").replace('\t', "");
        check(normal == "application/json" || normal == "application/json;charset=utf-8");
    }
    if (forum_wire::noStore(forum_wire::header(headers, "cache-control")))
        check(forum_wire::header(headers, "cache-control")->toLower().contains("no-store"));
    const auto length = forum_wire::header(headers, "content-length");
    if (const auto declared = forum_wire::nativeDeclaredLength(length))
        check(*declared >= 0);
    if (forum_wire::publicDeclaredLengthAllowed(length) && length)
        check(length->trimmed().toLongLong() <= forum_wire::kPublicCap);
    forum_wire::publicCarriesCredential(headers);

    const auto object = forum_wire::decodeAnswerObject(body);
    if (!object)
        return;
    check(object->is_object());
    static const QSet<QString> nativeCodes{
        QStringLiteral("forum_not_activated"), QStringLiteral("public_referral_consent_not_activated"),
        QStringLiteral("authentication_required"), QStringLiteral("session_changed"),
        QStringLiteral("forum_rate_limited"), QStringLiteral("public_confirmation_required"),
        QStringLiteral("legacy_evidence_required"), QStringLiteral("legacy_association_requires_review"),
        QStringLiteral("association_unavailable"), QStringLiteral("native_read_refused"),
        QStringLiteral("category_outside_scope"), QStringLiteral("operation_outside_scope"),
        QStringLiteral("actor_unavailable"), QStringLiteral("invalid_forum_request"),
        QStringLiteral("forum_unavailable")};
    check(nativeCodes.contains(forum_wire::nativeRefusalCode(*object)));
    const QString publicCode = forum_wire::publicRefusalCode(status, *object);
    if (publicCode != QLatin1String("public_reader_unavailable"))
        check(object->size() == 1 && object->at("error").get<std::string>() == publicCode.toStdString());

    for (const char *name : {"scope.read", "category.read", "topic.read", "post.read", "profile.read"}) {
        const QString operation = QString::fromLatin1(name);
        ForumJson result;
        try {
            result = forum_wire::readForumEnvelope(*object, operation);
            check(object->size() == 4 && object->at("contract_version") == 1);
        } catch (const JsonFormatError &) {
            continue;
        }
        bool publicOk = true;
        try {
            check(forum_wire::readPublicEnvelope(*object, operation) == result);
        } catch (const JsonFormatError &) {
            publicOk = false;
        }
        check(publicOk); // the same shape on both channels
        reader([&] {
            const ForumScope scope = forum_wire::readPublicScope(result);
            check(scope.avatarRefs().isEmpty() && !scope.operations().isEmpty());
        });
        reader([&] {
            const ForumCategoryPage page = forum_wire::readPublicCategoryPage(result, publicScope(), 7, 0);
            for (const ForumTopicSummary &topic : page.topics())
                checkAuthor(topic.author());
        });
        reader([&] {
            const ForumTopicPage page = forum_wire::readPublicTopicPage(result, publicScope(), 7, 11, 0);
            for (const ForumPost &post : page.posts())
                checkAuthor(post.author());
        });
        reader([&] { checkAuthor(forum_wire::readPublicPost(result, publicScope(), 7, 5).author()); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (selector % 4) {
    case 0:
        content(rest);
        break;
    case 1:
        texts(rest);
        break;
    case 2:
        if (const auto value = json_util::tryParseOrdered(rest))
            answers(*value, selector);
        break;
    default:
        channelAnswer(rest, selector);
        break;
    }
    return 0;
}
