#include "models/forum/forum_records.h"

#include "config/build_config.h"
#include "support/refusal.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const kUuidA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char *const kUuidB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const char *const kUuidC = "16fd2706-8baf-433b-82eb-8c7fada847da";

ForumJson j(const char *text) { return ForumJson::parse(text); }

std::string repeat(const std::string &unit, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += unit;
    return s;
}

ForumScope signedInScope()
{
    return ForumScope::parse(j(R"({"category_ids":[3,7],"avatar_refs":["leaf/01","sprout"],
        "operations":["category.read","topic.read","topic.create","profile.update","profile.confirm"]})"));
}

ForumJson availableProfile()
{
    ForumJson p = j(R"({"profile_id":"","revision":"","availability":"available","visibility":"public",
        "updated_at":"2024-05-01T10:00:00Z","fields":{"display_name":"Ada","tagline":"","avatar_ref":"leaf/01"}})");
    p["profile_id"] = kUuidA;
    p["revision"] = kUuidB;
    return p;
}

ForumJson post(qint64 postId, qint64 topicId = 11, qint64 categoryId = 7)
{
    ForumJson p;
    p["post_id"] = postId;
    p["topic_id"] = topicId;
    p["category_id"] = categoryId;
    p["content_html"] = "<p>Hello</p>";
    p["created_at"] = "2024-05-01T12:30:00+02:00";
    p["author"] = availableProfile();
    return p;
}

ForumJson topicPage(ForumJson posts, ForumJson nextOffset = nullptr)
{
    ForumJson page;
    page["topic_id"] = 11;
    page["category_id"] = 7;
    page["title"] = "Lentil ideas";
    page["posts"] = std::move(posts);
    page["next_offset"] = std::move(nextOffset);
    return page;
}

ForumJson summary(qint64 topicId)
{
    ForumJson s;
    s["topic_id"] = topicId;
    s["category_id"] = 7;
    s["title"] = "Tofu";
    s["author"] = j(R"({"availability":"unavailable"})");
    return s;
}

ForumJson categoryPage(ForumJson topics)
{
    ForumJson page;
    page["category_id"] = 7;
    page["name"] = "Recipes";
    page["topics"] = std::move(topics);
    page["next_offset"] = nullptr;
    return page;
}

} // namespace

// ---------------------------------------------------------------------------
// forumExact, forumText, forumUuid

TEST(ForumFieldChecks, RefuseWithTheForumMessages)
{
    // The rules themselves are those of utils/strict_fields (tested there).
    EXPECT_EQ(refusal([] { forumExact(j(R"({"a":1,"c":2})"), {"a"}, {"c"}); }), "");
    EXPECT_EQ(refusal([] { forumExact(j(R"({"a":1})"), {"a", "b"}); }), "Unexpected forum fields.");
    EXPECT_EQ(refusal([] { forumExact(j(R"({"a":1,"d":2})"), {"a"}, {"c"}); }), "Unexpected forum fields.");
    QString text;
    EXPECT_EQ(refusal([&] { text = forumText("a <b> c", 512); }), "");
    EXPECT_EQ(text, QStringLiteral("a <b> c"));
    EXPECT_EQ(refusal([] { forumText(" \t ", 512); }), "Invalid forum text.");
    EXPECT_EQ(refusal([] { forumText(repeat("a", 513), 512); }), "Invalid forum text.");
    EXPECT_EQ(refusal([] { forumText("", 512, {.allowEmpty = true, .plain = true}); }), "");
    EXPECT_EQ(refusal([] { forumText(" lead", 512, {.plain = true}); }), "Invalid plain profile text.");
    EXPECT_EQ(refusal([] { forumText("del\x7F", 512, {.plain = true}); }), "Invalid forum text.");
}

TEST(ForumUuid, Form)
{
    struct Case {
        ForumJson value;
        bool valid;
    } cases[] = {
        {kUuidA, true},
        {"00000000-0000-1000-8000-000000000000", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"0f8fad5b-d9cb-669f-a165-70867728950e", false}, // version 6
        {"0f8fad5b-d9cb-469f-c165-70867728950e", false}, // variant c
        {std::string(kUuidA) + "\n", false},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {7, false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(forumUuid(c.value), c.valid) << c.value.dump();
    }
}

TEST(ForumTimestamp, Grammar)
{
    struct Case {
        const char *text;
        qint64 utcMs; // -1: only checks that it parses; 0 with valid false: refused
        bool valid;
    } cases[] = {
        {"2024-05-01T10:20:30Z", 1714558830000, true},
        {"20240501T102030Z", 1714558830000, true},
        {"2024-05-01 10:20:30.123456z", 1714558830123, true},
        {"2024-05-01T10:20:30,5+02:00", 1714551630500, true},
        {"2024-05-01T10:20:30 -0530", 1714578630000, true},
        {"2024-05-01T10Z", 1714557600000, true},
        {"2024-05-01T1020+01", 1714555200000, true},
        {"+002024-05-01T10:20:30Z", 1714558830000, true},
        {"2023-13-01T00:00:00Z", 1704067200000, true}, // month 13 rolls over
        {"2024-05-01", -1, true},
        {"2024-05-01T10:20", -1, true},
        {"2024-05-01T10:20:30Z\n", 0, false},
        {"2024-05-01\n", 0, false},
        {" 2024-05-01", 0, false},
        {"2024-5-01", 0, false},
        {"2024-05-01T1:20", 0, false},
        {"2024-05-01Z", 0, false}, // a zone needs a time
        {"2024-05-01T10:20:30.Z", 0, false},
        {"2024-05-01T10:20:30+2", 0, false},
        {"2024-05-01T10:20:30+02:0", 0, false},
        {"2024-05-01t10:20:30Z", 0, false},
        {"1000000-01-01", 0, false},
        {"275760-09-13T00:00:00Z", 8640000000000000, true},
        {"275760-09-13T00:00:00.001Z", 0, false},
        {"", 0, false},
        {"\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-05-01", 0, false}, // Arabic-Indic digits
    };
    for (const auto &c : cases) {
        const auto parsed = forumTimestamp(ForumJson(c.text));
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
            if (c.utcMs != -1) {
                EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.utcMs) << c.text;
            }
        }
    }
    EXPECT_FALSE(forumTimestamp(ForumJson(20240501)));
    EXPECT_FALSE(forumTimestamp(ForumJson(nullptr)));
}

TEST(ForumTimestamp, TimeWithoutZoneIsLocal)
{
    const auto parsed = forumTimestamp(ForumJson("2024-05-01T10:20:30"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::LocalTime));
}

// ---------------------------------------------------------------------------
// validateForumBody

TEST(ValidateForumBody, EveryRefusal)
{
    const ForumScope scope = signedInScope();
    const std::string confirm = std::string(R"({"expected_revision":")") + kUuidA + R"(","changes":)";
    struct Case {
        const char *operation;
        std::string body;
        bool draft;
        bool withScope;
        std::string refusal;
    } cases[] = {
        {"scope.read", "{}", false, false, "Unsupported forum operation."},
        {"profile.read", "{}", false, false, "Unsupported forum operation."},
        {"topic.delete", "{}", false, false, "Unsupported forum operation."},
        {"category.read", "[]", false, false, "Invalid forum object."},
        {"category.read", R"({"category_id":3})", false, false, "Unexpected forum fields."},
        {"category.read", R"({"category_id":3,"offset":0,"x":1})", false, false, "Unexpected forum fields."},
        {"category.read", R"({"category_id":5.0,"offset":0})", false, false, "Invalid forum destination."},
        {"category.read", R"({"category_id":0,"offset":0})", false, false, "Invalid forum destination."},
        {"category.read", R"({"category_id":2147483648,"offset":0})", false, false, "Invalid forum destination."},
        {"category.read", R"({"category_id":"3","offset":0})", false, false, "Invalid forum destination."},
        {"category.read", R"({"category_id":2147483647,"offset":0})", false, false, ""},
        {"topic.read", R"({"category_id":3,"topic_id":-4,"offset":0})", false, false, "Invalid forum destination."},
        {"post.read", R"({"category_id":3,"post_id":1e3})", false, false, "Invalid forum destination."},
        {"category.read", R"({"category_id":4,"offset":0})", false, true, "Category is not admitted."},
        {"category.read", R"({"category_id":4,"offset":0})", false, false, ""},
        {"category.read", R"({"category_id":3,"offset":10000})", false, true, ""},
        {"category.read", R"({"category_id":3,"offset":10001})", false, true, "Invalid page."},
        {"category.read", R"({"category_id":3,"offset":-1})", false, true, "Invalid page."},
        {"category.read", R"({"category_id":3,"offset":null})", false, true, "Invalid page."},
        {"user.block", std::string(R"({"profile_id":")") + kUuidA + "\"}", false, false, ""},
        {"user.unblock", R"({"profile_id":"me"})", false, false, "Invalid public profile."},
        {"topic.create", R"({"category_id":3,"title":"Hi","content":"Body"})", false, true, ""},
        {"topic.create", R"({"category_id":3,"title":5,"content":"Body"})", false, true, "Invalid forum text."},
        {"topic.create", R"({"category_id":3,"title":" Hi","content":"Body"})", false, true,
         "Invalid plain profile text."},
        {"topic.create", R"({"category_id":3,"title":" Hi","content":""})", true, false, ""},
        {"topic.create", R"({"category_id":3,"title":"Hi <3","content":" Body\n"})", false, true,
         "Invalid plain profile text."},
        {"topic.reply", R"({"category_id":3,"topic_id":9,"content":""})", false, false, "Invalid forum text."},
        {"topic.reply", R"({"category_id":3,"topic_id":9,"content":""})", true, false, ""},
        {"topic.reply", R"({"category_id":3,"topic_id":9,"content":" <b>hi</b>\t"})", false, false, ""},
        {"post.edit", R"({"category_id":3,"post_id":9,"content":"x\u0000"})", true, false, "Invalid forum text."},
        {"post.report", R"({"category_id":3,"post_id":9,"reason":"spam"})", false, false, ""},
        {"post.report", R"({"category_id":3,"post_id":9,"reason":""})", false, false, "Invalid forum text."},
        {"post.delete", R"({"category_id":3,"post_id":9})", false, true, ""},
        {"profile.update", R"({"expected_revision":"nope","changes":{"tagline":""}})", false, false,
         "Profile revision is missing."},
        {"profile.update", R"({"expected_revision":null,"changes":{"tagline":""}})", false, false,
         "Profile revision is missing."},
        {"profile.update", confirm + R"("x"})", false, false, "Invalid forum object."},
        {"profile.update", confirm + R"({"bio":"x"}})", false, false, "Unexpected forum fields."},
        {"profile.update", confirm + R"({}})", false, false, "No profile changes."},
        {"profile.update", confirm + R"({"avatar_ref":null}})", false, true, ""},
        {"profile.update", confirm + R"({"avatar_ref":"sprout"}})", false, true, ""},
        {"profile.update", confirm + R"({"avatar_ref":"leaf/02"}})", false, true, "Unapproved avatar."},
        {"profile.update", confirm + R"({"avatar_ref":"leaf/02"}})", true, false, ""},
        {"profile.update", confirm + R"({"avatar_ref":3}})", true, false, "Unapproved avatar."},
        {"profile.update", confirm + R"({"visibility":"hidden"}})", false, false, "Invalid visibility."},
        {"profile.update", confirm + R"({"visibility":"withheld"}})", false, false, ""},
        {"profile.update", confirm + R"({"display_name":"Ada "}})", false, false, "Invalid plain profile text."},
        {"profile.update", confirm + R"({"display_name":"Ada "}})", true, false, ""},
        {"profile.update", confirm + R"({"display_name":""}})", false, false, "Invalid forum text."},
        {"profile.update", confirm + R"({"display_name":""}})", true, false, ""},
        {"profile.update", confirm + R"({"tagline":""}})", false, false, ""},
        {"profile.update", confirm + R"({"tagline":"a\u200db"}})", false, false, "Invalid plain profile text."},
        {"profile.confirm", confirm + R"({"visibility":"public"}})", false, false, ""},
        {"profile.confirm", confirm + R"({"visibility":"withheld"}})", false, false,
         "Public confirmation is required."},
        {"profile.confirm", confirm + R"({"display_name":"Ada"}})", false, false,
         "Public confirmation is required."},
    };
    for (const auto &c : cases) {
        const ForumJson body = ForumJson::parse(c.body);
        const auto message = refusal([&] {
            validateForumBody(QString::fromLatin1(c.operation), body,
                              {.draft = c.draft, .scope = c.withScope ? &scope : nullptr});
        });
        EXPECT_EQ(message, c.refusal) << c.operation << " " << c.body << (c.draft ? " draft" : "");
    }
}

TEST(ValidateForumBody, TextLimitsInBytes)
{
    const std::string e2 = "\xC3\xA9"; // two UTF-8 bytes
    struct Case {
        const char *operation;
        const char *field;
        std::size_t limit;
    } cases[] = {
        {"topic.create", "title", 512},
        {"topic.create", "content", 16384},
        {"post.report", "reason", 2048},
        {"profile.update", "display_name", 160},
        {"profile.update", "tagline", 512},
    };
    for (const auto &c : cases) {
        for (const bool over : {false, true}) {
            ForumJson body;
            const std::string text = repeat(e2, c.limit / 2) + (over ? "x" : "");
            if (std::string(c.operation) == "profile.update") {
                body["expected_revision"] = kUuidC;
                body["changes"][c.field] = text;
            } else {
                body = j(std::string(c.operation) == "topic.create" ? R"({"category_id":3,"title":"T","content":"C"})"
                                                                  : R"({"category_id":3,"post_id":1,"reason":"R"})");
                body[c.field] = text;
            }
            const auto message = refusal([&] { validateForumBody(QString::fromLatin1(c.operation), body); });
            EXPECT_EQ(message, over ? "Invalid forum text." : "") << c.field << " over=" << over;
        }
    }
}

// ---------------------------------------------------------------------------
// copyForumMap

TEST(CopyForumMap, DeepCopyThatSharesNothing)
{
    ForumJson source = j(R"({"category_id":3,"changes":{"display_name":"Ad\u00e9","list":[1,2.5,true,null]}})");
    ForumJson copy = copyForumMap(source);
    EXPECT_EQ(copy, source);
    source["changes"]["display_name"] = "Other";
    EXPECT_EQ(copy["changes"]["display_name"], "Ad\u00e9");
    EXPECT_TRUE(copy["changes"]["list"][1].is_number_float());

    EXPECT_EQ(refusal([] { copyForumMap(ForumJson::array()); }), "Invalid forum object.");
    ForumJson invalid = j(R"({"a":1})");
    invalid["a"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(refusal([&] { copyForumMap(invalid); }), "Invalid forum object.");
    invalid["a"] = std::string("\xFF");
    EXPECT_EQ(refusal([&] { copyForumMap(invalid); }), "Invalid forum object.");
}

// ---------------------------------------------------------------------------
// ForumProfile

TEST(ForumProfile, AvailablePublicProfile)
{
    const ForumProfile p = ForumProfile::parse(availableProfile());
    EXPECT_EQ(p.availability(), "available");
    EXPECT_EQ(p.profileId(), QString::fromLatin1(kUuidA));
    EXPECT_EQ(p.revision(), QString::fromLatin1(kUuidB));
    EXPECT_EQ(p.visibility(), "public");
    EXPECT_EQ(p.displayName(), "Ada");
    EXPECT_EQ(p.tagline(), "");
    EXPECT_EQ(p.avatarRef(), "leaf/01");
    EXPECT_TRUE(p.isPublic());
    EXPECT_EQ(p.authorLabel(), "Ada");
}

TEST(ForumProfile, AuthorShortForm)
{
    const ForumProfile p = ForumProfile::parse(j(R"({"availability":"unavailable"})"), {.author = true});
    EXPECT_EQ(p.availability(), "unavailable");
    EXPECT_FALSE(p.profileId() || p.revision() || p.visibility() || p.displayName() || p.tagline()
                 || p.avatarRef());
    EXPECT_FALSE(p.isPublic());
    EXPECT_EQ(p.authorLabel(), "Author unavailable");
}

TEST(ForumProfile, Refusals)
{
    using Edit = std::function<void(ForumJson &)>;
    struct Case {
        const char *name;
        Edit edit;
        ForumProfileOptions options;
        std::string refusal;
    } cases[] = {
        {"short form outside author mode", [](ForumJson &p) { p = j(R"({"availability":"unavailable"})"); }, {},
         "Unexpected forum fields."},
        {"short form with another value",
         [](ForumJson &p) { p = j(R"({"availability":"withheld"})"); }, {.author = true}, "Unexpected forum fields."},
        {"not an object", [](ForumJson &p) { p = "Ada"; }, {}, "Invalid forum object."},
        {"extra key", [](ForumJson &p) { p["bio"] = "x"; }, {}, "Unexpected forum fields."},
        {"missing key", [](ForumJson &p) { p.erase("updated_at"); }, {}, "Unexpected forum fields."},
        {"malformed assertions", [](ForumJson &p) { p["assertions"] = j(R"([1,{"x":null}])"); }, {}, ""},
        {"assertions in a command result", [](ForumJson &p) { p["assertions"] = ForumJson::object(); },
         {.allowAssertions = false}, "Unexpected forum fields."},
        {"upper-case id", [](ForumJson &p) { p["profile_id"] = "0F8FAD5B-D9CB-469F-A165-70867728950E"; }, {},
         "Invalid forum profile."},
        {"revision not a uuid", [](ForumJson &p) { p["revision"] = 1; }, {}, "Invalid forum profile."},
        {"bad timestamp", [](ForumJson &p) { p["updated_at"] = "yesterday"; }, {}, "Invalid forum profile."},
        {"unknown availability", [](ForumJson &p) { p["availability"] = "banned"; }, {}, "Invalid forum profile."},
        {"unknown visibility", [](ForumJson &p) { p["visibility"] = "private"; }, {}, "Invalid forum profile."},
        {"available but withheld", [](ForumJson &p) { p["visibility"] = "withheld"; }, {},
         "Public profile is not visible."},
        {"available without fields", [](ForumJson &p) { p.erase("fields"); }, {}, "Invalid forum object."},
        {"fields not an object", [](ForumJson &p) { p["fields"] = ForumJson::array(); }, {}, "Invalid forum object."},
        {"unknown field", [](ForumJson &p) { p["fields"]["email"] = "a@b"; }, {}, "Unexpected forum fields."},
        {"empty display name", [](ForumJson &p) { p["fields"]["display_name"] = ""; }, {}, "Invalid forum text."},
        {"display name 160 bytes", [](ForumJson &p) { p["fields"]["display_name"] = repeat("\xC3\xA9", 80); }, {},
         ""},
        {"display name 161 bytes",
         [](ForumJson &p) { p["fields"]["display_name"] = repeat("\xC3\xA9", 80) + "x"; }, {}, "Invalid forum text."},
        {"display name with markup", [](ForumJson &p) { p["fields"]["display_name"] = "<b>Ada</b>"; }, {},
         "Invalid plain profile text."},
        {"tagline with a line break", [](ForumJson &p) { p["fields"]["tagline"] = "a\nb"; }, {},
         "Invalid plain profile text."},
        {"tagline 513 bytes", [](ForumJson &p) { p["fields"]["tagline"] = repeat("a", 513); }, {},
         "Invalid forum text."},
        {"null avatar", [](ForumJson &p) { p["fields"]["avatar_ref"] = nullptr; }, {}, ""},
        {"upper-case avatar", [](ForumJson &p) { p["fields"]["avatar_ref"] = "Leaf"; }, {},
         "Invalid opaque avatar reference."},
        {"avatar of 101 characters", [](ForumJson &p) { p["fields"]["avatar_ref"] = repeat("a", 101); }, {},
         "Invalid opaque avatar reference."},
        {"avatar with a trailing line break", [](ForumJson &p) { p["fields"]["avatar_ref"] = "leaf\n"; }, {},
         "Invalid opaque avatar reference."},
        {"withheld with fields", [](ForumJson &p) { p["availability"] = "withheld"; }, {},
         "Withheld profile leaked fields."},
        {"deleted with assertions",
         [](ForumJson &p) {
             p["availability"] = "deleted";
             p.erase("fields");
             p["assertions"] = nullptr;
         },
         {}, "Withheld profile leaked fields."},
        {"suspended without fields",
         [](ForumJson &p) {
             p["availability"] = "suspended";
             p["visibility"] = "withheld";
             p.erase("fields");
         },
         {}, ""},
    };
    for (const auto &c : cases) {
        ForumJson value = availableProfile();
        c.edit(value);
        EXPECT_EQ(refusal([&] { ForumProfile::parse(value, c.options); }), c.refusal) << c.name;
    }
}

TEST(ForumProfile, WithheldProfileHoldsNoFields)
{
    ForumJson value = availableProfile();
    value["availability"] = "suspended";
    value.erase("fields");
    const ForumProfile p = ForumProfile::parse(value);
    EXPECT_EQ(p.availability(), "suspended");
    EXPECT_FALSE(p.displayName() || p.tagline() || p.avatarRef());
    EXPECT_FALSE(p.isPublic());
    EXPECT_EQ(p.authorLabel(), "Author unavailable");
}

// ---------------------------------------------------------------------------
// ForumPost and pages

TEST(ForumPost, ReadsAndConvertsTimeToUtc)
{
    const ForumPost p = ForumPost::parse(post(5), signedInScope(), 7, {.post = 5, .topic = 11});
    EXPECT_EQ(p.postId(), 5);
    EXPECT_EQ(p.topicId(), 11);
    EXPECT_EQ(p.categoryId(), 7);
    EXPECT_EQ(p.contentHtml(), "<p>Hello</p>");
    EXPECT_EQ(p.createdAt(), QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(p.createdAt().timeSpec(), Qt::UTC);
    EXPECT_EQ(p.author().authorLabel(), "Ada");
}

TEST(ForumPost, Refusals)
{
    using Edit = std::function<void(ForumJson &)>;
    struct Case {
        const char *name;
        Edit edit;
        qint64 categoryId;
        ForumPostExpect expect;
        std::string refusal;
    } cases[] = {
        {"valid", [](ForumJson &) {}, 7, {}, ""},
        {"not an object", [](ForumJson &p) { p = ForumJson::array(); }, 7, {}, "Invalid forum object."},
        {"extra key", [](ForumJson &p) { p["likes"] = 1; }, 7, {}, "Unexpected forum fields."},
        {"post id 0", [](ForumJson &p) { p["post_id"] = 0; }, 7, {}, "Invalid forum post."},
        {"topic id as text", [](ForumJson &p) { p["topic_id"] = "11"; }, 7, {}, "Invalid forum post."},
        {"other category", [](ForumJson &p) { p["category_id"] = 3; }, 7, {}, "Invalid forum post."},
        {"category as real number", [](ForumJson &p) { p["category_id"] = 7.0; }, 7, {}, "Invalid forum post."},
        {"category outside scope", [](ForumJson &p) { p["category_id"] = 8; }, 8, {}, "Invalid forum post."},
        {"other topic", [](ForumJson &) {}, 7, {.topic = 12}, "Invalid forum post."},
        {"other post", [](ForumJson &) {}, 7, {.post = 6}, "Invalid forum post."},
        {"bad time", [](ForumJson &p) { p["created_at"] = "2024-05-01T10:00:00Z\n"; }, 7, {}, "Invalid forum post."},
        {"empty content", [](ForumJson &p) { p["content_html"] = ""; }, 7, {}, ""},
        {"content 65536 bytes", [](ForumJson &p) { p["content_html"] = repeat("a", 65536); }, 7, {}, ""},
        {"content 65537 bytes", [](ForumJson &p) { p["content_html"] = repeat("a", 65537); }, 7, {},
         "Invalid forum text."},
        {"unavailable author", [](ForumJson &p) { p["author"] = j(R"({"availability":"unavailable"})"); }, 7, {}, ""},
        {"author leaks fields",
         [](ForumJson &p) { p["author"] = j(R"({"availability":"unavailable","display_name":"x"})"); }, 7, {},
         "Unexpected forum fields."},
    };
    const ForumScope scope = signedInScope();
    for (const auto &c : cases) {
        ForumJson value = post(5);
        c.edit(value);
        EXPECT_EQ(refusal([&] { ForumPost::parse(value, scope, c.categoryId, c.expect); }), c.refusal) << c.name;
    }
}

TEST(ForumTopicPage, ReadsPostsInOrder)
{
    const ForumTopicPage page =
        ForumTopicPage::parse(topicPage(ForumJson::array({post(9), post(4)}), 20), signedInScope(), 7, 11, 0);
    EXPECT_EQ(page.topicId(), 11);
    EXPECT_EQ(page.categoryId(), 7);
    EXPECT_EQ(page.title(), "Lentil ideas");
    ASSERT_EQ(page.posts().size(), 2);
    EXPECT_EQ(page.posts()[0].postId(), 9);
    EXPECT_EQ(page.posts()[1].postId(), 4);
    EXPECT_EQ(page.nextOffset(), 20);

    const ForumTopicPage last = ForumTopicPage::parse(topicPage(ForumJson::array()), signedInScope(), 7, 11, 40);
    EXPECT_FALSE(last.nextOffset());
}

TEST(ForumTopicPage, Refusals)
{
    ForumJson twentyOne = ForumJson::array();
    for (int i = 1; i <= 21; ++i)
        twentyOne.push_back(post(i));
    ForumJson twenty = twentyOne;
    twenty.erase(twenty.size() - 1);
    ForumJson badAuthor = post(2);
    badAuthor["author"]["availability"] = "withheld";

    struct Case {
        const char *name;
        ForumJson value;
        qint64 offset;
        std::string refusal;
    } cases[] = {
        {"twenty posts", topicPage(twenty), 0, ""},
        {"twenty-one posts", topicPage(twentyOne), 0, "Invalid topic page."},
        {"posts not a list", topicPage(ForumJson::object()), 0, "Invalid topic page."},
        {"duplicate post", topicPage(ForumJson::array({post(3), post(3)})), 0, "Duplicate post."},
        {"post of another topic", topicPage(ForumJson::array({post(3, 12)})), 0, "Invalid forum post."},
        {"one bad author rejects the page", topicPage(ForumJson::array({post(1), badAuthor})), 0,
         "Withheld profile leaked fields."},
        {"cursor equal to offset", topicPage(ForumJson::array(), 20), 20, "Invalid forum page cursor."},
        {"cursor below offset", topicPage(ForumJson::array(), 10), 20, "Invalid forum page cursor."},
        {"cursor 10000", topicPage(ForumJson::array(), 10000), 20, ""},
        {"cursor 10001", topicPage(ForumJson::array(), 10001), 20, "Invalid forum page cursor."},
        {"cursor as real number", topicPage(ForumJson::array(), 40.0), 20, "Invalid forum page cursor."},
        {"cursor as text", topicPage(ForumJson::array(), "40"), 20, "Invalid forum page cursor."},
    };
    const ForumScope scope = signedInScope();
    for (const auto &c : cases) {
        EXPECT_EQ(refusal([&] { ForumTopicPage::parse(c.value, scope, 7, 11, c.offset); }), c.refusal) << c.name;
    }

    struct Whole {
        const char *name;
        std::function<void(ForumJson &)> edit;
        std::string refusal;
    } wholes[] = {
        {"missing cursor", [](ForumJson &p) { p.erase("next_offset"); }, "Unexpected forum fields."},
        {"extra key", [](ForumJson &p) { p["x"] = 1; }, "Unexpected forum fields."},
        {"other topic", [](ForumJson &p) { p["topic_id"] = 12; }, "Invalid topic page."},
        {"other category", [](ForumJson &p) { p["category_id"] = 3; }, "Invalid topic page."},
        {"empty title", [](ForumJson &p) { p["title"] = " "; }, "Invalid forum text."},
        {"title 513 bytes", [](ForumJson &p) { p["title"] = repeat("a", 513); }, "Invalid forum text."},
    };
    for (const auto &w : wholes) {
        ForumJson value = topicPage(ForumJson::array());
        w.edit(value);
        EXPECT_EQ(refusal([&] { ForumTopicPage::parse(value, scope, 7, 11, 0); }), w.refusal) << w.name;
    }
}

TEST(ForumCategoryPage, ReadsTopics)
{
    const ForumCategoryPage page =
        ForumCategoryPage::parse(categoryPage(ForumJson::array({summary(5), summary(2)})), signedInScope(), 7, 0);
    EXPECT_EQ(page.categoryId(), 7);
    EXPECT_EQ(page.name(), "Recipes");
    ASSERT_EQ(page.topics().size(), 2);
    EXPECT_EQ(page.topics()[0].topicId(), 5);
    EXPECT_EQ(page.topics()[0].title(), "Tofu");
    EXPECT_EQ(page.topics()[0].author().authorLabel(), "Author unavailable");
    EXPECT_EQ(page.topics()[1].topicId(), 2);
    EXPECT_FALSE(page.nextOffset());
}

TEST(ForumCategoryPage, Refusals)
{
    ForumJson twentyOne = ForumJson::array();
    for (int i = 1; i <= 21; ++i)
        twentyOne.push_back(summary(i));
    ForumJson extra = summary(3);
    extra["replies"] = 2;
    ForumJson otherCategory = summary(3);
    otherCategory["category_id"] = 3;
    ForumJson markupTitle = summary(3);
    markupTitle["title"] = "<b>Tofu</b>";
    ForumJson suspendedAuthor = summary(3);
    suspendedAuthor["author"] = j(R"({"availability":"suspended"})");

    struct Case {
        const char *name;
        ForumJson value;
        qint64 categoryId;
        std::string refusal;
    } cases[] = {
        {"twenty-one topics", categoryPage(twentyOne), 7, "Invalid category page."},
        {"category outside scope", categoryPage(ForumJson::array()), 8, "Invalid category page."},
        {"duplicate topic", categoryPage(ForumJson::array({summary(3), summary(3)})), 7, "Invalid topic summary."},
        {"row not an object", categoryPage(ForumJson::array({3})), 7, "Invalid forum object."},
        {"row with an extra key", categoryPage(ForumJson::array({extra})), 7, "Unexpected forum fields."},
        {"row of another category", categoryPage(ForumJson::array({otherCategory})), 7, "Invalid topic summary."},
        {"title with markup is text", categoryPage(ForumJson::array({markupTitle})), 7, ""},
        {"author in short form only", categoryPage(ForumJson::array({suspendedAuthor})), 7,
         "Unexpected forum fields."},
    };
    const ForumScope scope = signedInScope();
    for (const auto &c : cases) {
        ForumJson value = c.value;
        if (c.categoryId != 7)
            value["category_id"] = c.categoryId;
        EXPECT_EQ(refusal([&] { ForumCategoryPage::parse(value, scope, c.categoryId, 0); }), c.refusal) << c.name;
    }
}

// ---------------------------------------------------------------------------
// ForumScope

TEST(ForumScope, SignedInScope)
{
    const ForumScope scope = signedInScope();
    EXPECT_EQ(scope.categoryIds(), (QList<qint64>{3, 7}));
    EXPECT_EQ(scope.avatarRefs(), (QStringList{"leaf/01", "sprout"}));
    EXPECT_TRUE(scope.allows("topic.create"));
    EXPECT_FALSE(scope.allows("post.edit"));
    EXPECT_FALSE(scope.allows("scope.read"));
}

TEST(ForumScope, Refusals)
{
    ForumJson ids = ForumJson::array();
    for (int i = 1; i <= 33; ++i)
        ids.push_back(i);
    ForumJson ids32 = ids;
    ids32.erase(32);
    ForumJson avatars = ForumJson::array();
    for (int i = 0; i < 101; ++i)
        avatars.push_back("a" + std::to_string(i));
    ForumJson avatars100 = avatars;
    avatars100.erase(100);

    const auto scopeWith = [](ForumJson categoryIds, ForumJson avatarRefs, ForumJson operations) {
        ForumJson s;
        s["category_ids"] = std::move(categoryIds);
        s["avatar_refs"] = std::move(avatarRefs);
        s["operations"] = std::move(operations);
        return s;
    };
    const ForumJson none = ForumJson::array();
    const ForumJson one = ForumJson::array({1});
    struct Case {
        const char *name;
        ForumJson value;
        std::string refusal;
    } cases[] = {
        {"minimal", scopeWith(one, none, none), ""},
        {"32 categories", scopeWith(ids32, none, none), ""},
        {"33 categories", scopeWith(ids, none, none), "Invalid reviewed forum scope."},
        {"no categories", scopeWith(none, none, none), "Invalid reviewed forum scope."},
        {"repeated category", scopeWith(ForumJson::array({2, 2}), none, none), "Invalid reviewed forum scope."},
        {"category 0", scopeWith(ForumJson::array({0}), none, none), "Invalid reviewed forum scope."},
        {"category as real number", scopeWith(ForumJson::array({1.0}), none, none), "Invalid reviewed forum scope."},
        {"100 avatars", scopeWith(one, avatars100, none), ""},
        {"101 avatars", scopeWith(one, avatars, none), "Invalid reviewed forum scope."},
        {"repeated avatar", scopeWith(one, ForumJson::array({"a", "a"}), none), "Invalid reviewed forum scope."},
        {"bad avatar", scopeWith(one, ForumJson::array({"_a"}), none), "Invalid reviewed forum scope."},
        {"unknown operation", scopeWith(one, none, ForumJson::array({"topic.delete"})),
         "Invalid reviewed forum scope."},
        {"scope.read in a signed-in scope", scopeWith(one, none, ForumJson::array({"scope.read"})),
         "Invalid reviewed forum scope."},
        {"repeated operation", scopeWith(one, none, ForumJson::array({"post.edit", "post.edit"})),
         "Invalid reviewed forum scope."},
        {"not an object", ForumJson::array(), "Invalid forum object."},
        {"missing avatars", j(R"({"category_ids":[1],"operations":[]})"), "Unexpected forum fields."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refusal([&] { ForumScope::parse(c.value); }), c.refusal) << c.name;
    }
}

TEST(ForumScope, PublicScope)
{
    const ForumScope scope =
        ForumScope::publicScope(j(R"({"category_ids":[4,2],"operations":["scope.read","topic.read"]})"));
    EXPECT_EQ(scope.categoryIds(), (QList<qint64>{4, 2}));
    EXPECT_TRUE(scope.avatarRefs().isEmpty());
    EXPECT_TRUE(scope.allows("topic.read"));
    EXPECT_FALSE(scope.allows("category.read"));

    struct Case {
        const char *json;
        std::string refusal;
    } cases[] = {
        {R"({"category_ids":[1],"operations":[]})", "Invalid reviewed public forum scope."},
        {R"({"category_ids":[],"operations":["scope.read"]})", "Invalid reviewed public forum scope."},
        {R"({"category_ids":[1],"operations":["topic.create"]})", "Invalid reviewed public forum scope."},
        {R"({"category_ids":[1],"operations":["post.read","post.read"]})", "Invalid reviewed public forum scope."},
        {R"({"category_ids":[1],"avatar_refs":[],"operations":["scope.read"]})", "Unexpected forum fields."},
        {R"("scope")", "Invalid forum object."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refusal([&] { ForumScope::publicScope(j(c.json)); }), c.refusal) << c.json;
    }
}

// ---------------------------------------------------------------------------
// ForumFailure

TEST(ForumFailure, EveryCodeHasItsText)
{
    const std::string accountCheck = std::string("We need to check your forum account before you can post. Email ")
        + BuildConfig::supportEmail + " and we will sort it out.";
    const std::string unreachable = "The community couldn't be reached. Check your connection and try again.";
    struct Case {
        const char *code;
        std::string text;
    } cases[] = {
        {"public_read_disabled", "Public discussions are not enabled yet."},
        {"public_content_unavailable", "This discussion is unavailable or no longer public."},
        {"public_scope_refused", "This public forum read is not available in this app."},
        {"invalid_public_request", "This public forum request could not be accepted."},
        {"public_rate_limited", "The public forum request limit was reached. Try again shortly."},
        {"public_reader_unavailable", "Public discussions could not be reached or verified. Try again."},
        {"forum_not_activated", "The forum is not enabled yet."},
        {"authentication_required", "Sign in to use the forum."},
        {"session_changed", "Your account changed. Review this action again."},
        {"public_confirmation_required", "Confirm your public forum profile before posting."},
        {"profile_conflict_or_unavailable", "Your profile changed elsewhere. Reload and review it before saving."},
        {"legacy_evidence_required", accountCheck},
        {"legacy_association_requires_review", accountCheck},
        {"association_unavailable", accountCheck},
        {"native_read_refused", "That isn't available. It may have been removed."},
        {"category_outside_scope", "That isn't available here."},
        {"operation_outside_scope", "That isn't available here."},
        {"actor_unavailable", "This forum account is unavailable."},
        {"forum_rate_limited", "Too many requests just now. Wait a moment and try again."},
        {"local_custody_required", "Turn on saving drafts on this device before you post."},
        {"local_custody_failed", "Your draft couldn't be saved on this device. Nothing was sent."},
        {"invalid_forum_request", "Review the form fields before continuing."},
        {"forum_unavailable", unreachable},
        {"public_referral_consent_not_activated", unreachable},
        {"Session_Changed", unreachable},
        {"", unreachable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(forumFailureMessage(QString::fromLatin1(c.code)).toStdString(), c.text) << c.code;
        const ForumFailure failure{QString::fromLatin1(c.code)};
        EXPECT_EQ(failure.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(failure.toString().toStdString(), c.text) << c.code;
    }
}
