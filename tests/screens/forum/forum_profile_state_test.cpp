// The forum profile's state against the loopback forum service: the form
// filled from the profile, the "profile" draft holding only what differs,
// the line that explains the profile's state, the avatar choices, sending
// after a confirmation, and leaving with a draft.
#include "screens/forum/forum_profile_state.h"

#include "support/forum_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Starts from the fake world's author named Ada and removes the fields it came with, so the result
// holds only the fields passed in.
ForumJson profileOf(const char *availability, const char *visibility, const char *fields)
{
    ForumJson value = FakeForumWorld::author(FakeForumWorld::kMe, "Ada");
    value["availability"] = availability;
    value["visibility"] = visibility;
    value.erase("fields");
    // An empty string leaves the fields key out altogether, which is how the cases below describe
    // a profile whose fields are not given. Passing "{}" would instead give an empty object.
    if (*fields)
        value["fields"] = forumJson(fields);
    return value;
}

} // namespace

class ForumProfileTest : public ForumWorld {
public:
    // Signs in unless told not to, builds the form over the shared link and waits until the
    // controller is idle and the form has its explaining line. Pass false when already signed in,
    // because another signIn() switches to a different account.
    std::unique_ptr<ForumProfileState> open(bool signedIn = true)
    {
        if (signedIn)
            signIn();
        auto profile = std::make_unique<ForumProfileState>();
        profile->setDeps({.link = link.get()});
        profile->start();
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one. After a timeout the form is still handed back, and later
        // checks fail too.
        EXPECT_TRUE(spinUntil([&] { return !controller->busy() && !profile->availabilityText().isEmpty(); }));
        return profile;
    }

    // Gives a copy of the stored draft, or nothing if there is none. Call it again after each
    // save, since a copy taken earlier does not follow the controller.
    std::optional<ForumDraft> draft() const
    {
        for (const ForumDraft &d : controller->drafts()) {
            if (d.key() == QLatin1String("profile"))
                return d;
        }
        return std::nullopt;
    }

    // Answers every confirmation with `answer`, noting each title asked.
    void answerPrompts(ForumProfileState &state, bool answer)
    {
        // The connection is queued, so the answer is given from the event loop after the signal's
        // emission has returned. A test must therefore spin the loop before it sees the effect of
        // an answer.
        QObject::connect(state.prompts(), &ForumPrompts::confirmRequested, state.prompts(),
                         [this, &state, answer] {
                             asked.append(state.prompts()->title());
                             messages.append(state.prompts()->message());
                             state.prompts()->answer(answer);
                         },
                         Qt::QueuedConnection);
    }

    // Filled in the order the prompts were asked. It belongs to the fixture, so a test that loops
    // over cases has to clear it between them.
    QStringList asked;
    QStringList messages;
};

TEST_F(ForumProfileTest, TheLineAndTheFormFollowTheProfilesState)
{
    struct Case {
        const char *name;
        ForumJson profile;
        QString line;
        bool editable;
        bool makePublic;
    };
    // Being private does not lock the form: "withheld" is still editable, only with the public
    // switch off. The other three states lock it, and each has a line of its own.
    const Case cases[] = {
        {"public", profileOf("available", "public", R"({"display_name":"Ada"})"), "Your profile fields are public.",
         true, true},
        {"withheld", profileOf("withheld", "withheld", ""), "Your profile fields are private.", true, false},
        {"suspended", profileOf("suspended", "withheld", ""), "Profile suspended. Editing is unavailable.", false,
         false},
        {"deleted", profileOf("deleted", "withheld", ""), "Profile deleted. Editing is unavailable.", false, false},
        {"unavailable", profileOf("unavailable", "withheld", ""), "Profile unavailable. Reload to check its status.",
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before open(), which signs in and loads the profile.
        startingProfile = c.profile;
        auto profile = open();
        EXPECT_EQ(profile->availabilityText(), c.line);
        EXPECT_EQ(profile->editable(), c.editable);
        EXPECT_EQ(profile->makePublic(), c.makePublic);
        // Nothing has been edited yet, so there is nothing to review, even where the profile is
        // editable.
        EXPECT_FALSE(profile->canReview());
        // Opening stores nothing.
        EXPECT_FALSE(draft().has_value());
        profile.reset();
    }
}

TEST_F(ForumProfileTest, SignedOutTheFormIsEmptyAndLocked)
{
    auto profile = open(false);
    // The line depends on whether the link offers signing in, so the test asks the link and
    // expects the matching text.
    EXPECT_EQ(profile->availabilityText(), link->signInOffered()
                                              ? "Sign in or create an account to see your profile."
                                              : "Your forum profile is not available on this device.");
    EXPECT_FALSE(profile->editable());
    EXPECT_EQ(profile->displayName(), "");
}

TEST_F(ForumProfileTest, TheDraftHoldsOnlyWhatDiffersFromTheLoadedProfile)
{
    auto profile = open();
    EXPECT_EQ(profile->displayName(), "Ada");

    profile->editDisplayName(QStringLiteral("  Ada Lovelace "));
    // The save runs asynchronously, so the controller's draft is read only after it ends.
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    ASSERT_TRUE(draft().has_value());
    EXPECT_EQ(draft()->operation(), "profile.update");
    // The outer spaces are trimmed before storing: "  Ada Lovelace " is kept as "Ada Lovelace".
    EXPECT_EQ(draft()->body().at("changes"), forumJson(R"({"display_name":"Ada Lovelace"})"));
    EXPECT_EQ(draft()->body().at("expected_revision"), FakeForumWorld::kRevision);
    EXPECT_TRUE(profile->canReview());

    // Typed back to the loaded value: no draft, nothing to review.
    profile->editDisplayName(QStringLiteral("Ada"));
    // A save with an empty change set still succeeds, and what it does is remove the stored draft.
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    EXPECT_FALSE(draft().has_value());
    EXPECT_FALSE(profile->canReview());

    // A fresh form over the kept draft shows its changes.
    profile->editTagline(QStringLiteral("Lentil fan"));
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    // The first form is dropped so that the tagline below can come only from the draft the
    // controller kept. The next open() must not sign in again, as that would change the account.
    profile.reset();
    auto again = open(false);
    EXPECT_EQ(again->tagline(), "Lentil fan");
    EXPECT_TRUE(again->canReview());
}

TEST_F(ForumProfileTest, AvatarChoicesAreTheKnownOnesOfTheScope)
{
    avatarRefs = forumJson(R"(["kitchen/cup","space/rocket","botanical/leaf"])");
    startingProfile = profileOf("available", "public", R"({"display_name":"Ada","avatar_ref":"space/rocket"})");
    auto profile = open();
    QStringList refs;
    for (const ForumAvatarChoice &choice : profile->avatarRows().items())
        refs.append(choice.avatarRef);
    // "space/rocket" is not among the avatars the app can draw and is left out. The rest keep the
    // order they were served in, after the empty reference for "No avatar".
    EXPECT_EQ(refs, QStringList({"", "kitchen/cup", "botanical/leaf"}));
    EXPECT_EQ(profile->avatarRows().at(0).avatarLabel, "No avatar");
    EXPECT_TRUE(profile->unrenderableAvatar());
    // An avatar that cannot be drawn is not counted as a change, so sending other edits would
    // leave the profile's own reference alone.
    EXPECT_EQ(profile->body().at("changes"), ForumJson::object());

    // "No avatar" for a profile with one stores a null reference.
    profile->chooseAvatar(QString());
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    EXPECT_FALSE(profile->unrenderableAvatar());
    ASSERT_TRUE(draft().has_value());
    EXPECT_EQ(draft()->body().at("changes"), forumJson(R"({"avatar_ref":null})"));
}

TEST_F(ForumProfileTest, SendingAsksByTheSwitchAndSendsTheRightOperation)
{
    struct Case {
        const char *name;
        ForumJson profile;
        bool makePublic;
        QString title;
        QString command;
    };
    const Case cases[] = {
        {"withheld to public", profileOf("withheld", "withheld", ""), true, "Make these profile fields public?",
         "command profile.confirm"},
        {"public to withheld", profileOf("available", "public", R"({"display_name":"Ada"})"), false,
         "Withhold this forum profile?", "command profile.update"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startingProfile = c.profile;
        // The fixture gathers commands and titles across the cases. Without clearing them, the
        // wait for exactly one command could not succeed in the second case.
        commands.clear();
        asked.clear();
        auto profile = open();
        answerPrompts(*profile, true);
        // The withheld profile is built without fields and so has no name. A blank name stops a
        // profile from being made public, so one has to be typed before the switch is turned on.
        if (c.makePublic)
            profile->editDisplayName(QStringLiteral("Ada"));
        profile->choosePublic(c.makePublic);
        ASSERT_TRUE(waitForTask(profile->lastSave()));
        // mid(8) cuts the eight characters of "command ", so "command profile.confirm" becomes
        // "profile.confirm". The draft already carries the operation before anything is submitted.
        EXPECT_EQ(draft()->operation(), c.command.mid(8));
        profile->submit();
        // The command reaching the server is not enough: the form must have stopped sending and
        // the controller must be idle before the profile it holds is compared below.
        ASSERT_TRUE(spinUntil([&] { return commands.size() == 1 && !profile->sending() && !controller->busy(); }));
        EXPECT_EQ(commands.first(), c.command);
        ASSERT_FALSE(asked.isEmpty());
        // Compares the last title, so a prompt asked earlier in the same send would not upset the
        // check.
        EXPECT_EQ(asked.last(), c.title);
        ASSERT_TRUE(controller->profile().has_value());
        EXPECT_EQ(controller->profile()->isPublic(), c.makePublic);
        profile.reset();
    }
}

TEST_F(ForumProfileTest, ABlankNameIsNeverMadePublic)
{
    startingProfile = profileOf("withheld", "withheld", "");
    auto profile = open();
    answerPrompts(*profile, true);
    profile->choosePublic(true);
    profile->submit();
    ASSERT_TRUE(spinUntil([&] { return !profile->sending(); }));
    // The missing name is refused before a prompt is raised. The automatic answer would have
    // agreed, so the empty list of titles shows that nothing was asked.
    EXPECT_EQ(profile->saveError(), "Choose a display name before making your profile public.");
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ForumProfileTest, LeavingWithADraftAsksToKeepItOnThisDevice)
{
    auto profile = open();
    profile->editTagline(QStringLiteral("Lentil fan"));
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    EXPECT_FALSE(profile->canLeaveFreely());

    QSignalSpy closed(profile.get(), &ForumProfileState::closeRequested);
    answerPrompts(*profile, true);
    profile->leave();
    // wait() needs the signal to arrive after it is called. It does, because closing depends on
    // the answer, and the answer comes through a queued connection that runs only once the loop
    // spins.
    ASSERT_TRUE(closed.wait());
    EXPECT_EQ(asked.first(), "Save this profile draft?");
    // Agreeing turns on saving for the device and keeps the draft there. Leaving sends nothing to
    // the forum.
    EXPECT_TRUE(controller->localSaving());
    ASSERT_TRUE(draft().has_value());
    EXPECT_TRUE(commands.isEmpty());
}

// The profile changed on another device after the form was loaded: the
// server refuses the change as made against an old revision, the person is
// told to reload, and what they typed is still there.
TEST_F(ForumProfileTest, AChangeAgainstAnOldRevisionIsRefusedAndKeptForReview)
{
    auto profile = open();
    answerPrompts(*profile, true);
    profile->editTagline(QStringLiteral("Lentil fan"));
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    // Changes the profile at the server only. The open form goes on holding the revision it was
    // loaded with, which is what makes the send below out of date.
    changeProfileElsewhere(me(), forumJson(R"({"display_name":"Ada L."})"));
    const ForumJson elsewhere = profiles.value(me());

    profile->submit();
    ASSERT_TRUE(spinUntil([&] { return commands.size() == 1 && !profile->sending() && !controller->busy(); }));
    EXPECT_EQ(commands.first(), "command profile.update");
    EXPECT_EQ(sentBodies.first().at("expected_revision"), FakeForumWorld::kRevision);
    const QString stale = QStringLiteral("Your profile changed elsewhere. Reload and review it before saving.");
    EXPECT_EQ(controller->error(), stale);
    EXPECT_TRUE(spinUntil([&] { return profile->statusTexts().contains(stale); }))
        << profile->statusTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(profiles.value(me()), elsewhere) << "nothing of it applied";
    // Nothing lost: the draft holds the change, free to edit and send again.
    ASSERT_TRUE(draft().has_value());
    EXPECT_EQ(draft()->body().at("changes"), forumJson(R"({"tagline":"Lentil fan"})"));
    // A refusal is a definite answer, so no request stays pending and the draft is not tied to
    // one. That is why the form remains editable, unlike after a send whose outcome is unknown.
    EXPECT_FALSE(draft()->pendingId().has_value());
    EXPECT_TRUE(controller->pending().isEmpty());
    EXPECT_EQ(profile->tagline(), "Lentil fan");
    EXPECT_TRUE(profile->editable());
}

// Each account has a profile of its own at the forum: signing in as another
// account fills the form from that account's profile.
TEST_F(ForumProfileTest, AnotherAccountIsServedItsOwnProfile)
{
    auto profile = open();
    answerPrompts(*profile, true);
    const QString first = me();
    profile->editTagline(QStringLiteral("Lentil fan"));
    ASSERT_TRUE(waitForTask(profile->lastSave()));
    profile->submit();
    ASSERT_TRUE(spinUntil([&] { return commands.size() == 1 && !profile->sending() && !controller->busy(); }));
    EXPECT_EQ(profile->tagline(), "Lentil fan");

    // A second signIn() brings in a new account, which the check on me() confirms before the two
    // profiles are compared.
    signIn();
    ASSERT_NE(me(), first);
    // Both accounts use the name Ada, so the name alone could match the old form. The emptied
    // tagline is what shows that the second profile has arrived.
    ASSERT_TRUE(spinUntil([&] {
        return !controller->busy() && profile->displayName() == "Ada" && profile->tagline().isEmpty();
    })) << profile->tagline().toStdString();
    EXPECT_EQ(profiles.value(first).at("fields").at("tagline"), "Lentil fan");
    EXPECT_FALSE(profiles.value(me()).at("fields").contains("tagline"));
}

// Signing in from the profile offers to keep forum drafts on this device only
// while a profile draft is held, and the sign-in goes on whatever the answer.
TEST_F(ForumProfileTest, SigningInAsksToKeepDraftsOnlyForAProfileDraftAndNeverStops)
{
    struct Case {
        const char *name;
        bool draft;
        bool keep;
    };
    const Case cases[] = {
        {"no profile draft", false, false},
        {"a profile draft, keeping declined", true, false},
        {"a profile draft, kept", true, true},
    };
    // The order of the cases matters. Agreeing turns local saving on and nothing in the loop turns
    // it off, so the case that keeps drafts has to come last for the others to find saving off.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = open();
        if (c.draft) {
            profile->editTagline(QStringLiteral("Lentil fan"));
            ASSERT_TRUE(waitForTask(profile->lastSave()));
        }
        waitForTask(account->signOut());
        ASSERT_TRUE(spinUntil([&] { return !controller->signedIn() && !controller->busy(); }));
        // The profile draft outlives the sign-out, which is what gives the sign-in below something
        // to ask about.
        ASSERT_EQ(draft().has_value(), c.draft);
        // Cleared just before signing in, so the titles compared below come from
        // signInFromProfile() alone.
        asked.clear();
        answerPrompts(*profile, c.keep);

        profile->signInFromProfile();
        ASSERT_TRUE(spinUntil([&] { return controller->signedIn() && !controller->busy(); }));
        EXPECT_EQ(asked, c.draft ? QStringList({"Keep forum drafts on this device?"}) : QStringList());
        EXPECT_EQ(controller->localSaving(), c.keep);
        EXPECT_EQ(draft().has_value(), c.draft);
    }
}
