// The forum in the real app: reached from the Community tab, read publicly, then
// signed in through the loopback identity provider to write: a discussion,
// a reply, an edit kept as a draft and found again, by mouse and by
// keyboard; at narrow and wide sizes in both themes. Without a forum
// service, the closed forum page.

#include "links/forum_link.h"
#include "screens/forum/forum_topic_state.h"
#include "services/account/account_service.h"
#include "services/backend/nakama_service.h"
#include "services/forum/forum_controller.h"
#include "services/storage/preferences_store.h"
#include "support/app_harness.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_identity_provider.h"
#include "support/focus_walk.h"
#include "support/forum_world.h"
#include "support/quick_items.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "support/fixed_day_clock.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types plain ASCII text into the focused item, key by key.
class ForumJourney : public ::testing::Test {
public:
    // The size reaches the harness as the window size, and the 1280 by 800 default is why the
    // unsized tests below put 1280 in their screenshot names. Only the harness is named here; the
    // servers are built earlier through their own member initialisers, so their endpoints can be
    // read in the body.
    explicit ForumJourney(QSize size = QSize(1280, 800)) : app({}, size)
    {
        // The lambda reads the fixture's servers through this, and one clock is shared by the app
        // and the servers so that token times agree on both sides. Configuring happens in the
        // constructor, ahead of the start call in openForum.
        app.configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            options.account.redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(probe.serverPort());
            options.account.oidc.issuer = idp.issuer();
            // The same string serves all three redirect settings, so the address the sign-in asks
            // for and the enrolled one cannot differ by port.
            options.account.oidc.redirectUri = options.account.redirectUri;
            options.account.oidc.enrolledRedirectUri = options.account.redirectUri;
            // Setting both forum endpoints is what opens the forum in these tests; the offline
            // test configures nothing and gets the closed page.
            options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{world.forum.publicEndpoint(),
                                                                              world.forum.nativeEndpoint()};
        });
        browser.install(app.channels());
    }

    // Takes a fresh start to the forum home and returns once the first discussion can be opened,
    // so callers may click it at once. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void openForum()
    {
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
        ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
        ASSERT_TRUE(app.click(QStringLiteral("tab_community")));
        ASSERT_TRUE(app.click(QStringLiteral("communityForumEntry")));
        ASSERT_NE(app.waitFor(QStringLiteral("communityForumPage")), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("forumReadTopic_0")), nullptr);
    }

    // Signs in from the forum home's own button, through the browser.
    void signIn()
    {
        // The button sits on the forum home, so openForum has to come first. Sign-in counts as
        // done when the button for a new discussion appears, and only then is the sign-in button
        // expected to be gone.
        ASSERT_TRUE(app.click(QStringLiteral("forumSignIn")));
        ASSERT_NE(app.waitFor(QStringLiteral("forumStartDiscussion")), nullptr);
        EXPECT_EQ(app.find(QStringLiteral("forumSignIn")), nullptr);
        // The count is exact: one sign-in opens the browser once, and a repeated launch would fail
        // here.
        EXPECT_EQ(browser.opened.size(), 1);
    }

    // Types into a forum text field after a click on it; `replace` selects
    // what it holds first.
    bool typeInto(const QString &field, const QString &text, bool replace = false)
    {
        // The named item is a wrapper; its input property holds the item that takes the keys. A
        // field that never appears and one without that property both end in false.
        QQuickItem *holder = app.waitFor(field);
        auto *input = holder ? holder->property("input").value<QQuickItem *>() : nullptr;
        if (!input)
            return false;
        // The click needs scene coordinates. An input of 200 by 40 whose corner lies at (100, 300)
        // in the scene is clicked at (200, 320).
        const QPoint centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
        QTest::mouseClick(&app.view(), Qt::LeftButton, Qt::NoModifier, centre);
        // Keys go to whichever item has focus, so without this check the text could land in
        // another field.
        if (!input->hasActiveFocus())
            return false;
        // With everything selected, the first typed key replaces the old text.
        if (replace)
            QTest::keyClick(&app.view(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(&app.view(), text);
        // Only the ending is compared, because without replace the field may already hold text:
        // "Hi " followed by "there" passes as "Hi there".
        return input->property("text").toString().endsWith(text);
    }

    // Waits for a whole entry, so the name must be given in full, as in "command topic.create". An
    // earlier send of the same command also satisfies it, so it proves a send only for the first
    // one of its kind in a test.
    bool sent(const QString &command) { return spinUntil([&] { return world.commands.contains(command); }); }

    // Searches the object tree under the window's content at any depth, by type and object name,
    // and gives null if nothing matches. The caller does not own the result and should stop using
    // it once its page is closed.
    template<typename T>
    T *state(const QString &name)
    {
        return app.view().contentItem()->findChild<T *>(name);
    }

    // A fixed day for the servers' tokens and the app alike.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    // Members are built in the order they are declared: the clock comes before the servers that
    // take it, and the game server before the account calls and the forum world that are attached
    // to it. Reordering them would hand out references to objects not yet built.
    FakeIdentityProvider idp{clock};
    ScriptedBrowser browser;
    FakeGameServer server{clock};
    FakeAccountRpcs accountRpcs{server, clock};
    FakeForumWorld world{server};
    // Declared last, so it is destroyed first and the servers outlive the app that talks to them.
    AppHarness app;
};

} // namespace

// A plain test without the fixture, so the harness keeps its own options and no forum endpoints
// are set.
TEST(ForumJourneyOffline, WithoutAForumServiceTheForumIsClosed)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    // The row says so before it is pressed, and the page says why there is no profile.
    ASSERT_NE(app.waitFor(QStringLiteral("you_forum_profile_note")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("you_forum_profile")));
    ASSERT_NE(app.waitFor(QStringLiteral("you_forum_profile_page")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("forum_closed_card")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("forumProfileUnavailable")), nullptr);
    // Checked after the closed card has shown, so the missing discussion row is judged on a page
    // that has been filled in.
    EXPECT_EQ(app.find(QStringLiteral("forumReadTopic_0")), nullptr);
    // Two passes cover both palettes and both brightnesses, giving forum_closed_current_light and
    // forum_closed_earth_dark.
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app.screenshot(QStringLiteral("forum_closed_%1_%2").arg(palette, dark ? "dark" : "light")));
    }
    app.readableInEveryTheme(QStringLiteral("forum_closed"));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("you_forum_profile_page")));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// Never signs in, which is what the missing reply button and the empty command list at the end
// rest on.
TEST_F(ForumJourney, ReadPubliclyFromTheCommunityTab)
{
    openForum();
    EXPECT_EQ(textOf(app.find(QStringLiteral("forumReadTopic_0"))), "Read discussion");
    app.screenshot(QStringLiteral("forum_home_public_1280"));
    app.readableInEveryTheme(QStringLiteral("forum_home_public_1280"));

    // Reading publicly: the discussion opens with its posts and no way to write.
    ASSERT_TRUE(app.click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumPost_1")), nullptr);
    auto *topic = state<ForumTopicState>(QStringLiteral("forumTopicState"));
    ASSERT_NE(topic, nullptr);
    // The title is checked in the state and again on the label, so a broken link between the two
    // shows up as well as wrong data.
    EXPECT_EQ(topic->title(), "Lentil ideas");
    EXPECT_EQ(textOf(app.find(QStringLiteral("forumTopicTitle"))), "Lentil ideas");
    EXPECT_EQ(app.find(QStringLiteral("forumWriteReply")), nullptr);
    app.screenshot(QStringLiteral("forum_topic_public_1280"));
    app.readableInEveryTheme(QStringLiteral("forum_topic_public_1280"));

    // The next page replaces this one; back returns home.
    ASSERT_TRUE(app.click(QStringLiteral("forumNextPosts")));
    // Had the next page been added to the first, the count would be above one. The reader must
    // also be idle in the same poll, so a list caught in the middle of loading does not pass.
    ASSERT_TRUE(spinUntil([topic] { return topic->postRows().count() == 1 && !topic->readerBusy(); }));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumTopicScreen")));

    // The guidelines read from home offer no agreement.
    ASSERT_TRUE(app.click(QStringLiteral("forumGuidelines")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumGuidelinesScreen")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("forumAgree")), nullptr);
    app.screenshot(QStringLiteral("forum_guidelines_1280"));
    app.readableInEveryTheme(QStringLiteral("forum_guidelines_1280"));
    // This page is left with the key, the discussion with the app bar button, so both ways back
    // are exercised.
    app.pressKey(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumGuidelinesScreen")));
    // After every page above has been visited, reading alone has sent no command.
    EXPECT_TRUE(world.commands.isEmpty());
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// The steps build on each other: agreeing before the discussion is why the reply goes straight to
// the editor, and the first send is why leaving the edit later raises no question.
TEST_F(ForumJourney, SignedInWritesADiscussionAReplyAndFindsAKeptDraftAgain)
{
    openForum();
    signIn();
    app.screenshot(QStringLiteral("forum_home_signed_in_1280"));

    // The person's own profile, read and left unchanged.
    ASSERT_TRUE(app.click(QStringLiteral("forumYourProfile")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumProfileScreen")), nullptr);
    EXPECT_EQ(textOf(app.waitFor(QStringLiteral("forumProfileAvailability"))), "Your profile fields are public.");
    // The name is polled, as the label can exist before the profile's text has arrived.
    ASSERT_TRUE(spinUntil([this] { return textOf(app.find(QStringLiteral("forumProfileName"))) == "Ada"; }));
    app.screenshot(QStringLiteral("forum_profile_1280"));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumProfileScreen")));

    // A new discussion: the guidelines are agreed to first.
    ASSERT_TRUE(app.click(QStringLiteral("forumStartDiscussion")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumAgree")), nullptr);
    app.screenshot(QStringLiteral("forum_guidelines_agreement_1280"));
    ASSERT_TRUE(app.click(QStringLiteral("forumAgree")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumEditorScreen")), nullptr);
    ASSERT_TRUE(typeInto(QStringLiteral("forumTitleField"), QStringLiteral("Smoky tofu")));
    ASSERT_TRUE(typeInto(QStringLiteral("forumTextField"), QStringLiteral("Press it first.")));
    app.screenshot(QStringLiteral("forum_editor_topic_1280"));
    ASSERT_TRUE(app.click(QStringLiteral("forumSend")));
    // Sending takes two steps, and the command is awaited only after the confirmation is accepted.
    ASSERT_TRUE(app.click(QStringLiteral("forumConfirmAccept")));
    ASSERT_TRUE(sent(QStringLiteral("command topic.create"))) << world.commands.join(',').toStdString();
    EXPECT_EQ(world.sentBodies.last().at("title"), "Smoky tofu");
    EXPECT_EQ(world.sentBodies.last().at("content"), "Press it first.");
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumEditorScreen")));

    // A reply by keyboard alone; the guidelines are not asked again.
    QQuickWindow *window = &app.view();
    ASSERT_TRUE(app.click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumPost_1")), nullptr);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("forumWriteReply")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("forumEditorScreen")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("forumAgree")), nullptr);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("forumTextField")));
    // Typed straight into the focused field, because typeInto would click it and the reply would
    // no longer be by keyboard alone.
    typeKeys(window, QStringLiteral("Add cumin."));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("forumSend")));
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("forumConfirmAccept")), nullptr);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("forumConfirmAccept"), 10));
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_TRUE(sent(QStringLiteral("command topic.reply"))) << world.commands.join(',').toStdString();
    EXPECT_EQ(world.sentBodies.last().at("topic_id"), 71);
    EXPECT_EQ(world.sentBodies.last().at("content"), "Add cumin.");
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumEditorScreen")));

    // An edit of one's own post, left unsent: the first send kept forum
    // drafts on this device, so leaving keeps it without asking.
    ASSERT_TRUE(app.click(QStringLiteral("forumEditPost_0")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumEditorScreen")), nullptr);
    // Replacing the old post makes the draft exactly this sentence, which the full comparison
    // after reopening depends on.
    ASSERT_TRUE(typeInto(QStringLiteral("forumTextField"), QStringLiteral("Try red lentils with lime."), true));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumEditorScreen")));
    EXPECT_EQ(app.find(QStringLiteral("forumKeepEditing")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumTopicScreen")));

    // The forum home lists the draft; it opens with the text as it was left.
    ASSERT_TRUE(app.click(QStringLiteral("forumDraftsSection")));
    QQuickItem *draft = app.waitFor(QStringLiteral("forumDraft_0"));
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->property("title").toString(), "Draft: Post edit");
    app.screenshot(QStringLiteral("forum_home_draft_1280"));
    ASSERT_TRUE(app.click(QStringLiteral("forumDraft_0")));
    QQuickItem *text = app.waitFor(QStringLiteral("forumTextField"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "Try red lentils with lime.");
    // Comparing the whole list shows that each command went out once, in this order, and that
    // neither keeping nor reopening the edit sent anything.
    EXPECT_EQ(world.commands,
              (QStringList{QStringLiteral("command topic.create"), QStringLiteral("command topic.reply")}));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumEditorScreen")));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

class ForumJourneySized : public ForumJourney, public ::testing::WithParamInterface<int> {
public:
    // The parameter is the width, and the height follows from it: 480 gives 480 by 820, and 1920
    // gives 1920 by 1000. GoogleTest sets the parameter before it builds the fixture, so it can be
    // read here.
    ForumJourneySized() : ForumJourney(QSize(GetParam(), GetParam() < 1000 ? 820 : 1000)) {}
};

// The discussion and the home are captured before sign-in, the profile and the editor after it.
// Each loop ends on the dark earth theme, so the steps between loops, sign-in included, run in
// that theme.
TEST_P(ForumJourneySized, HomeAndDiscussionInBothThemes)
{
    openForum();
    ASSERT_TRUE(app.click(QStringLiteral("forumReadTopic_0")));
    ASSERT_NE(app.waitFor(QStringLiteral("forumPost_1")), nullptr);
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        // The width is turned into a string because this form of arg takes only strings; at 480
        // the first name is forum_topic_480_current_light.
        EXPECT_TRUE(app.screenshot(
            QStringLiteral("forum_topic_%1_%2_%3").arg(QString::number(GetParam()), palette, dark ? "dark" : "light")));
    }
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumTopicScreen")));
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app.screenshot(
            QStringLiteral("forum_home_%1_%2_%3").arg(QString::number(GetParam()), palette, dark ? "dark" : "light")));
    }
    signIn();
    ASSERT_TRUE(app.click(QStringLiteral("forumYourProfile")));
    // Waiting for the name keeps a half-loaded profile out of the screenshots.
    ASSERT_TRUE(spinUntil([this] { return textOf(app.find(QStringLiteral("forumProfileName"))) == "Ada"; }));
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app.screenshot(
            QStringLiteral("forum_profile_%1_%2_%3").arg(QString::number(GetParam()), palette, dark ? "dark" : "light")));
    }
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("forumProfileScreen")));
    ASSERT_TRUE(app.click(QStringLiteral("forumStartDiscussion")));
    ASSERT_TRUE(app.click(QStringLiteral("forumAgree")));
    // Only the title is filled in, for the pictures; the test ends with the editor open and
    // nothing sent.
    ASSERT_TRUE(typeInto(QStringLiteral("forumTitleField"), QStringLiteral("Smoky tofu")));
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app.screenshot(
            QStringLiteral("forum_editor_%1_%2_%3").arg(QString::number(GetParam()), palette, dark ? "dark" : "light")));
    }
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

// Each width runs the whole journey with a fixture of its own. The two values lie on either side
// of the 1000 limit, so both heights are used.
INSTANTIATE_TEST_SUITE_P(Widths, ForumJourneySized, ::testing::Values(480, 1920));
