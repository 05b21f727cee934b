// What the editor's and the profile form's fields are kept as: a report's
// reason and details read from and written to the one text the forum is
// sent, and the profile's change set against the profile it was loaded from.
#include "screens/forum/forum_editor_fields.h"
#include "screens/forum/forum_profile_fields.h"

#include "support/forum_test_util.h"

#include <gtest/gtest.h>

namespace {

// The reason goes in as a plain string instead of inside the JSON literal, so a case can hold
// whatever text it likes without escaping it.
ForumJson reportBody(const char *reason)
{
    ForumJson body = forumJson(R"({"post_id":2})");
    body["reason"] = reason;
    return body;
}

// A public profile with a name, tagline and avatar set. The profile tests below compare against
// these values, so changing one here changes which edits count as differences.
ForumProfile loadedProfile()
{
    return ForumProfile::parse(forumJson(R"({"availability":"available","visibility":"public",
        "updated_at":"2024-05-01T10:00:00Z","profile_id":"0f8fad5b-d9cb-469f-a165-70867728950e",
        "revision":"7c9e6679-7425-40de-944b-e07fc1f90ae7",
        "fields":{"display_name":"Ada","tagline":"Lentils","avatar_ref":"botanical/leaf"}})"));
}

} // namespace

TEST(ForumEditorFields, AReportTextSplitsIntoReasonAndDetailsAndBack)
{
    struct Case {
        const char *stored;
        const char *reason;
        const char *details;
        const char *sent;
    };
    // A stored text splits at an offered reason followed by a colon and a space. "Spam or
    // advertising: buy now" gives that reason and "buy now", while "Off-topic:no space" lacks the
    // space, so the whole text becomes details. Unmatched text therefore comes back with
    // "Something else: " in front, and an empty text stays empty.
    const Case cases[] = {
        {"Off-topic", "Off-topic", "", "Off-topic"},
        {"Spam or advertising: buy now", "Spam or advertising", "buy now", "Spam or advertising: buy now"},
        {"Something else: odd", "Something else", "odd", "Something else: odd"},
        // No offered reason: all of it is the details of "Something else".
        {"Rude words", "Something else", "Rude words", "Something else: Rude words"},
        {"Off-topic:no space", "Something else", "Off-topic:no space", "Something else: Off-topic:no space"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const ForumEditorFields fields = ForumEditorFields::of(reportBody(c.stored), true);
        EXPECT_EQ(fields.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(fields.text, QString::fromUtf8(c.details));
        // The base body has an empty reason, so the reason checked below can come only from the
        // fields. The post_id shows that the base's other keys are carried over.
        const ForumJson sent = fields.body(reportBody(""), QStringLiteral("post.report"));
        EXPECT_EQ(sent.at("reason"), c.sent);
        EXPECT_EQ(sent.at("post_id"), 2);
        EXPECT_FALSE(sent.contains("content"));
    }
}

TEST(ForumEditorFields, WhatIsWrittenForEachKindOfDraft)
{
    const ForumJson stored = forumJson(R"({"category_id":7,"title":"Lentils","content":"Red ones"})");
    ForumEditorFields fields = ForumEditorFields::of(stored, false);
    EXPECT_EQ(fields, (ForumEditorFields{.title = "Lentils", .text = "Red ones", .reason = {}}));
    // Only a new discussion has a title.
    EXPECT_EQ(fields.body(stored, QStringLiteral("topic.create")),
              forumJson(R"({"category_id":7,"title":"Lentils","content":"Red ones"})"));
    fields.text = QStringLiteral("Green ones");
    // The fields still hold the title "Lentils" here, but an edit writes just the content onto the
    // given base, so no title key appears.
    EXPECT_EQ(fields.body(forumJson(R"({"post_id":5})"), QStringLiteral("post.edit")),
              forumJson(R"({"post_id":5,"content":"Green ones"})"));
    EXPECT_EQ(ForumEditorFields::of(std::nullopt, false), ForumEditorFields());
}

TEST(ForumEditorFields, AReportIsReadyWithAReasonAndDetailsWhereTheReasonNeedsThem)
{
    // With false the fields are not judged as a report, so the missing reason does not hold them
    // back. With true, details without a reason are not enough.
    EXPECT_TRUE((ForumEditorFields{.text = {}, .reason = {}}).ready(false));
    EXPECT_FALSE((ForumEditorFields{.text = "words", .reason = {}}).ready(true));
    EXPECT_TRUE((ForumEditorFields{.text = {}, .reason = "Off-topic"}).ready(true));
    // Spaces alone do not count as details, so a reason that needs them is still not ready.
    EXPECT_FALSE((ForumEditorFields{.text = "  ", .reason = "Something else"}).ready(true));
    EXPECT_TRUE((ForumEditorFields{.text = "why", .reason = "Something else"}).ready(true));
    EXPECT_EQ((ForumEditorFields{.reason = "Something else"}).textLabel(true), QStringLiteral("Details"));
    EXPECT_EQ((ForumEditorFields{.reason = "Off-topic"}).textLabel(true), QStringLiteral("Details (optional)"));
    EXPECT_EQ(ForumEditorFields().textLabel(false), QStringLiteral("Your text"));
}

TEST(ForumProfileFields, TheChangeSetHoldsOnlyWhatDiffersFromTheLoadedProfile)
{
    // An empty object stands for having no stored draft, so the form takes its values from the
    // profile.
    ForumProfileFields fields = ForumProfileFields::of(loadedProfile(), ForumJson::object());
    EXPECT_EQ(fields.displayName, QStringLiteral("Ada"));
    EXPECT_EQ(fields.avatarRef, QStringLiteral("botanical/leaf"));
    // The expected revision is written even when the change set is empty.
    EXPECT_EQ(fields.body(), forumJson(R"({"expected_revision":"7c9e6679-7425-40de-944b-e07fc1f90ae7",
        "changes":{}})"));
    EXPECT_EQ(fields.operation(), QStringLiteral("profile.update"));

    // Typed back with spaces: no change. A chosen avatar is a change, even none.
    fields.displayName = QStringLiteral(" Ada ");
    fields.tagline = QStringLiteral("Beans");
    fields.makePublic = false;
    fields.avatarChanged = true;
    fields.avatarRef.reset();
    // " Ada " is trimmed before the comparison and equals the loaded name, so display_name is left
    // out. Turning makePublic off becomes "withheld", and the reset avatar becomes a JSON null,
    // which differs from leaving the key out.
    EXPECT_EQ(fields.body().at("changes"),
              forumJson(R"({"tagline":"Beans","visibility":"withheld","avatar_ref":null})"));
}

TEST(ForumProfileFields, AStoredDraftsChangesAndRevisionComeBackIntoTheForm)
{
    const ForumJson stored = forumJson(R"({"expected_revision":"older",
        "changes":{"display_name":"Ada L.","visibility":"withheld"}})");
    // The draft is laid over the profile key by key: name and visibility come from the draft, the
    // tagline it lacks comes from the profile. The revision is the draft's "older", not the loaded
    // one, so the change stays tied to what it was made against.
    ForumProfileFields fields = ForumProfileFields::of(loadedProfile(), stored);
    EXPECT_EQ(fields.displayName, QStringLiteral("Ada L."));
    EXPECT_EQ(fields.tagline, QStringLiteral("Lentils"));
    EXPECT_FALSE(fields.makePublic);
    EXPECT_FALSE(fields.avatarChanged);
    EXPECT_EQ(fields.expectedRevision, QStringLiteral("older"));
    EXPECT_EQ(fields.body().at("changes"), stored.at("changes"));

    // Emptied for another account; what it was loaded against stays.
    fields.clearEntries();
    EXPECT_TRUE(fields.displayName.isEmpty());
    EXPECT_EQ(fields.baseDisplayName, QStringLiteral("Ada"));
    EXPECT_EQ(fields.expectedRevision, QStringLiteral("older"));
}

TEST(ForumProfileFields, AvatarChoicesAreTheOnesThisAppCanDraw)
{
    const QList<ForumAvatarChoice> choices
        = forumAvatarChoices({QStringLiteral("kitchen/cup"), QStringLiteral("unknown/thing")});
    // "unknown/thing" is dropped and a "No avatar" entry with an empty reference is put first, so
    // two references still give two choices.
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices.at(0), (ForumAvatarChoice{QString(), "No avatar", "person_outline"}));
    EXPECT_EQ(choices.at(1), (ForumAvatarChoice{"kitchen/cup", "Cup", "local_cafe"}));
}
