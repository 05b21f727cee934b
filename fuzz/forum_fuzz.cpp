// libFuzzer target over the forum's answer readers, body checks, text checks
// and post content. The first input byte picks the family; the rest is the data.
#include "models/forum/forum_records.h"
#include "models/referral/referral_records.h"
#include "services/forum/forum_content.h"
#include "utils/compact_json.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    switch (selector % 3) {
    case 0:
        content(rest);
        break;
    case 1:
        texts(rest);
        break;
    default:
        if (const auto value = json_util::tryParseOrdered(rest))
            answers(*value, selector);
        break;
    }
    return 0;
}
