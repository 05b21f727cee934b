// Tab through the pages that talk to an account, in the real app against
// the loopback game server, identity provider, forum and photo reading
// service: the forum's home, a discussion and its guidelines read publicly,
// then signed in the home, the profile, the guidelines to agree to, the
// editor with its keep-draft and send questions and a discussion with one's
// own post; the referrals page before and after sign-in with its
// confirmation; the label and fridge photo pages with their disclosure and
// results. Each page is reached by keyboard and walked as tab_walk_test
// walks the offline ones.
#include "e2e/page_walk.h"

#include "services/backend/nakama_service.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_identity_provider.h"
#include "support/fake_referral_rpcs.h"
#include "support/forum_world.h"
#include "support/quick_items.h"
#include "support/scan_photo_world.h"
#include "support/fixed_day_clock.h"
#include "utils/clock.h"

#include <QHostAddress>
#include <QQuickItem>
#include <QTcpServer>
#include <QTest>

using page_walk::Page;
using page_walk::popupOfFocus;
using page_walk::press;

namespace {

// Tabs to the control, presses the key and waits for the named item.
QQuickItem *open(AppHarness &app, const QString &control, const QString &shows, Qt::Key key = Qt::Key_Return)
{
    // A control can be there before it is usable, so the wait for it to be enabled comes before
    // the key press. A control that does not appear, stays disabled or cannot be pressed gives
    // null, and the page steps below pass that null on, so a broken step stops at its own page.
    QQuickItem *item = app.waitFor(control);
    if (!item || !spinUntil([item] { return item->isEnabled(); }) || !press(&app.view(), control, key))
        return nullptr;
    return app.waitFor(shows);
}

// True only once the named page has gone, so the next step looks for its controls on the page
// underneath and not on the one that is leaving. Dialogs raised by the back button need press()
// instead, because then the page stays.
bool back(AppHarness &app, const QString &page)
{
    return press(&app.view(), QStringLiteral("appBarBack")) && app.waitUntilGone(page);
}

// The dialog that took focus.
QQuickItem *dialog(AppHarness &app)
{
    // Focus moves into a popup some time after it opens, hence the polling. The popup is asked for
    // a second time once it is seen; a wait that runs out gives null.
    QQuickWindow *window = &app.view();
    return spinUntil([&] { return popupOfFocus(window) != nullptr; }) ? popupOfFocus(window) : nullptr;
}

// Holds the loopback servers for one test. Members are built in the order they are declared, so
// the clock comes first and the game server before the RPC fakes and the forum world that take it.
// The app belongs to the test body, as start() hands it over, and so is destroyed before the
// servers it talks to.
class TabWalkAccount : public ::testing::Test {
public:
    // Gives back an app that is past the welcome page and on the main scaffold. The checks are
    // EXPECT and not ASSERT because an ASSERT can only be used in a function that returns void.
    std::unique_ptr<AppHarness> start()
    {
        auto app = std::make_unique<AppHarness>(std::shared_ptr<QTemporaryDir>(), QSize(1280, 800));
        // The options must be set before app->start() below, which brings the app up with them.
        // The lambda reads the fixture's servers through this.
        app->configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            // The game server is reached over plain loopback, which the session has to be told to
            // accept.
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            // Port 0 asks the system for a free port, which the probe then reports. The probe goes
            // out of scope when the lambda ends and lets go of the port, so the redirect address
            // names one that nothing in this test holds any more.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            options.account.redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(probe.serverPort());
            options.account.oidc.issuer = idp.issuer();
            // The account, the OIDC client and the enrolled address share the one string built
            // above, so the port picked for this run is the same in all three.
            options.account.oidc.redirectUri = options.account.redirectUri;
            options.account.oidc.enrolledRedirectUri = options.account.redirectUri;
            // The public endpoint and the native one are handed over separately; the tests read
            // the forum signed out first and then signed in.
            options.forumEndpoints = AppServices::RootOptions::ForumEndpoints{world.forum.publicEndpoint(),
                                                                              world.forum.nativeEndpoint()};
        });
        // The scripted browser goes into the app's channels before the app starts, so it is in
        // place when a test presses a sign-in button.
        browser.install(app->channels());
        current = app.get();
        EXPECT_TRUE(app->start()) << app->warnings().join('\n').toStdString();
        // Qt gives an item active focus only in an active window, and the Tab walk depends on
        // active focus.
        app->view().requestActivate();
        // Leaves the welcome page by keyboard, so both tests begin with the tab bar within reach.
        EXPECT_NE(open(*app, QStringLiteral("welcome_skip"), QStringLiteral("mainScaffold")), nullptr);
        return app;
    }

    // A fixed day for the servers' tokens and the app alike.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    // Its issuer goes into the OIDC options in start(). It shares the fixture's clock with the
    // app, so both sides agree on the time.
    FakeIdentityProvider idp{clock};
    ScriptedBrowser browser;
    FakeGameServer server{clock};
    FakeAccountRpcs accountRpcs{server, clock};
    FakeReferralRpcs referrals{server, clock};
    AppHarness *current = nullptr;
    // Takes the game server, so it must stay below it in this list. Its forum supplies the two
    // endpoints used in start().
    FakeForumWorld world{server};
};

} // namespace

// The pages form one journey: each step starts where the step before it left the app, so they
// cannot be reordered or run alone. Signing in, agreeing to the guidelines and typing the draft
// all carry over to the steps that follow.
TEST_F(TabWalkAccount, TheForumReadPubliclyThenWrittenInSignedIn)
{
    auto app = start();
    QQuickWindow *window = &app->view();
    const QString home = QStringLiteral("communityForumPage");
    const QList<Page> pages{
        {QStringLiteral("forum home, public"),
         [&]() -> QQuickItem * {
             // The forum is two presses away, the tab and then its entry. Waiting for the first
             // topic, and not merely for the page, means the list has arrived before Tab is
             // pressed through it.
             if (!open(*app, QStringLiteral("tab_community"), QStringLiteral("communityForumEntry")) ||
                 !open(*app, QStringLiteral("communityForumEntry"), QStringLiteral("forumReadTopic_0")))
                 return nullptr;
             // The awaited item is only a sign that the page is ready; what is returned is the
             // page itself.
             return app->find(home);
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumSignIn"), QStringLiteral("forumReadTopic_0"),
          QStringLiteral("forumReadTopic_1"), QStringLiteral("forumGuidelines")},
         5},
        {QStringLiteral("discussion, public"),
         [&]() -> QQuickItem * {
             // Waits for post 1 and not post 0, so more than the opening post is on screen when
             // the walk begins.
             return open(*app, QStringLiteral("forumReadTopic_0"), QStringLiteral("forumPost_1"))
                        ? app->find(QStringLiteral("forumTopicScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumNextPosts")}, 2},
        {QStringLiteral("guidelines, to read"),
         [&]() -> QQuickItem * {
             // The guidelines link is a control of the forum home, so the discussion has to be
             // closed first.
             if (!back(*app, QStringLiteral("forumTopicScreen")))
                 return nullptr;
             return open(*app, QStringLiteral("forumGuidelines"), QStringLiteral("forumGuidelinesScreen"));
         },
         {QStringLiteral("appBarBack")}, 1},
        {QStringLiteral("forum home, signed in"),
         [&]() -> QQuickItem * {
             // The sign-in button is on the home page under the guidelines. The start-discussion
             // button, absent from the public list of stops, is taken as the sign that signing in
             // has finished.
             if (!back(*app, QStringLiteral("forumGuidelinesScreen")) ||
                 !open(*app, QStringLiteral("forumSignIn"), QStringLiteral("forumStartDiscussion")))
                 return nullptr;
             return app->find(home);
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumStartDiscussion"), QStringLiteral("forumYourProfile"),
          QStringLiteral("forumReadTopic_0")},
         5},
        {QStringLiteral("forum profile"),
         [&]() -> QQuickItem * {
             // The profile page can show before its content does. The name field is looked up
             // again on each poll, since it may not exist yet, and the walk waits until it reads
             // Ada.
             if (!open(*app, QStringLiteral("forumYourProfile"), QStringLiteral("forumProfileScreen")) ||
                 !spinUntil([&] {
                     QQuickItem *name = app->find(QStringLiteral("forumProfileName"));
                     return name && name->property("text").toString() == QStringLiteral("Ada");
                 }))
                 return nullptr;
             return app->find(QStringLiteral("forumProfileScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumProfileName"), QStringLiteral("forumProfileTagline")}, 3},
        {QStringLiteral("guidelines, to agree to"),
         [&]() -> QQuickItem * {
             // The same guidelines screen as before, now reached by starting a discussion. Waiting
             // for the agree button tells this form apart from the one that is only read, which
             // has just the back button as a listed stop.
             if (!back(*app, QStringLiteral("forumProfileScreen")) ||
                 !open(*app, QStringLiteral("forumStartDiscussion"), QStringLiteral("forumAgree")))
                 return nullptr;
             return app->find(QStringLiteral("forumGuidelinesScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumAgree"), QStringLiteral("forumNotNow")}, 3},
        {QStringLiteral("editor"),
         [&]() -> QQuickItem * {
             // Agreeing leads straight on to the editor, with no second press of the
             // start-discussion button.
             return open(*app, QStringLiteral("forumAgree"), QStringLiteral("forumTitleField"))
                        ? app->find(QStringLiteral("forumEditorScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumTitleField"), QStringLiteral("forumTextField"),
          QStringLiteral("forumSend")},
         4},
        {QStringLiteral("keep the draft?"),
         [&]() -> QQuickItem * {
             // Typed keys go to whatever has focus, so each field is reached by Tab before its
             // text is typed.
             if (!FocusWalk::tabTo(window, QStringLiteral("forumTitleField")))
                 return nullptr;
             typeKeys(window, QStringLiteral("Smoky tofu"));
             if (!FocusWalk::tabTo(window, QStringLiteral("forumTextField")))
                 return nullptr;
             typeKeys(window, QStringLiteral("Press it first."));
             // The text typed above makes the back button ask about the draft. The helper back()
             // would not do here, as it waits for the editor to go and the editor stays beneath
             // the question.
             if (!press(window, QStringLiteral("appBarBack")) || !app->waitFor(QStringLiteral("forumKeepEditing")))
                 return nullptr;
             return dialog(*app);
         },
         {QStringLiteral("forumKeepEditing"), QStringLiteral("forumDiscardDraft"), QStringLiteral("forumSaveDraftOnDevice")},
         3},
        {QStringLiteral("send?"),
         [&]() -> QQuickItem * {
             // Keep-editing returns to the editor with the draft in place. The popup must have
             // given up focus before the walk to the send button, or Tab would start inside the
             // question.
             if (!press(window, QStringLiteral("forumKeepEditing")) || !spinUntil([&] { return !popupOfFocus(window); }))
                 return nullptr;
             if (!open(*app, QStringLiteral("forumSend"), QStringLiteral("forumConfirmAccept")))
                 return nullptr;
             return dialog(*app);
         },
         {QStringLiteral("forumConfirmCancel"), QStringLiteral("forumConfirmAccept")}, 2},
        {QStringLiteral("discussion, signed in"),
         [&]() -> QQuickItem * {
             // The editor closes after the post is sent, which puts the forum home and its topic
             // list back within reach.
             if (!press(window, QStringLiteral("forumConfirmAccept")) ||
                 !app->waitUntilGone(QStringLiteral("forumEditorScreen")))
                 return nullptr;
             // Signed in, the listed stops depend on the post: editing is expected on post 0 and
             // reporting on post 1, besides the reply button that the public view does not list.
             return open(*app, QStringLiteral("forumReadTopic_0"), QStringLiteral("forumPost_1"))
                        ? app->find(QStringLiteral("forumTopicScreen"))
                        : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("forumWriteReply"), QStringLiteral("forumEditPost_0"),
          QStringLiteral("forumReportPost_1")},
         4},
    };
    page_walk::walkAll(*app, pages);
    // Warnings are gathered over the whole run, so one raised on an early page still fails the
    // test here, with its text in the message.
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}

// Three steps on one page: signed out, signed in, and the question raised by a typed code. The
// second and third need the state the one before them leaves.
TEST_F(TabWalkAccount, TheReferralsPageBeforeAndAfterSignIn)
{
    auto app = start();
    QQuickWindow *window = &app->view();
    const QString page = QStringLiteral("you_referrals_page");
    const QList<Page> pages{
        {QStringLiteral("referrals, signed out"),
         [&]() -> QQuickItem * {
             if (!open(*app, QStringLiteral("tab_you"), QStringLiteral("you_referrals")) ||
                 !open(*app, QStringLiteral("you_referrals"), QStringLiteral("referralsSignIn")))
                 return nullptr;
             // The button may appear while it is still disabled, and a disabled item takes no
             // focus in Qt, so the walk would miss it. The page is returned only once the button
             // can be used.
             QQuickItem *signIn = app->find(QStringLiteral("referralsSignIn"));
             return spinUntil([signIn] { return signIn->isEnabled(); }) ? app->find(page) : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("referralsSignIn")}, 2},
        {QStringLiteral("referrals, signed in"),
         [&]() -> QQuickItem * {
             // The first slot appears only after sign-in has gone through, so it serves as the
             // sign that the page has been filled in again.
             return open(*app, QStringLiteral("referralsSignIn"), QStringLiteral("referralSlot_1")) ? app->find(page)
                                                                                                    : nullptr;
         },
         {QStringLiteral("appBarBack"), QStringLiteral("referralSlotChange_1"), QStringLiteral("referralsCodeField"),
          QStringLiteral("referralsReview"), QStringLiteral("referralsRefresh")},
         5},
        {QStringLiteral("accept the invitation?"),
         [&]() -> QQuickItem * {
             if (!FocusWalk::tabTo(window, QStringLiteral("referralsCodeField")))
                 return nullptr;
             // Types a code of 64 letters a, key by key, into the field that Tab has just reached.
             // The open() below then waits for the review button to be enabled before pressing
             // Space.
             typeKeys(window, QString(64, QLatin1Char('a')));
             if (!open(*app, QStringLiteral("referralsReview"), QStringLiteral("referralsPromptConfirm"), Qt::Key_Space))
                 return nullptr;
             return dialog(*app);
         },
         {QStringLiteral("referralsPromptCancel"), QStringLiteral("referralsPromptConfirm")}, 2},
    };
    page_walk::walkAll(*app, pages);
    // The last step leaves the question open. Escape must close it, and the invitation is left
    // unconfirmed.
    FocusWalk::key(window, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !popupOfFocus(window); }));
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}

// Uses its own world and no fixture. The world is declared before the app, so it outlives the app
// that was configured with its options.
TEST(TabWalkPhotos, TheLabelAndFridgePhotoPages)
{
    ScanPhotoWorld world;
    AppHarness app({}, QSize(1280, 900));
    app.configure(world.options());
    ASSERT_TRUE(app.start());
    world.chooseFilesWith(app.channels());
    // Signing in goes through the app's services, so it has to come after start(). The photo
    // choice and the answers are also set up here, before any page asks for them.
    world.signIn(*app.services());
    world.pick();
    // The first list is the text read from the label, the second the foods seen in the fridge. The
    // label holds the made-up word zorblax, and the label step below waits for the verdict named
    // checkThese.
    world.answer({QStringLiteral("INGREDIENTS: oats, zorblax, water")},
                 {QStringLiteral("Tofu"), QStringLiteral("broccoli"), QStringLiteral("rice")});
    app.view().requestActivate();
    QQuickWindow *window = &app.view();
    ASSERT_NE(open(app, QStringLiteral("welcome_skip"), QStringLiteral("mainScaffold")), nullptr);

    const QList<Page> pages{
        {QStringLiteral("discover, with photos"),
         [&]() -> QQuickItem * {
             return open(app, QStringLiteral("tab_discover"), QStringLiteral("scan-fridge")) ? app.find(QStringLiteral("discoverTab"))
                                                                                            : nullptr;
         },
         {QStringLiteral("scan-label"), QStringLiteral("scan-fridge"), QStringLiteral("scan-type")}, 3, true},
        {QStringLiteral("label photo"),
         [&] { return open(app, QStringLiteral("scan-label"), QStringLiteral("labelScanScreen")); },
         {QStringLiteral("appBarBack"), QStringLiteral("scanHeroButton")}, 2},
        {QStringLiteral("photo disclosure"),
         [&]() -> QQuickItem * {
             // The hero button brings up the disclosure first and not the result, so the dialog is
             // what gets walked.
             return open(app, QStringLiteral("scanHeroButton"), QStringLiteral("scanDisclosureContinue")) ? dialog(app)
                                                                                                           : nullptr;
         },
         {QStringLiteral("scanDisclosureCancel"), QStringLiteral("scanDisclosureContinue")}, 2},
        {QStringLiteral("label photo, read"),
         [&]() -> QQuickItem * {
             // The photo is read only after the disclosure is accepted. The verdict marks the end
             // of the reading, and by then the label page is the one to walk again.
             if (!press(window, QStringLiteral("scanDisclosureContinue")) ||
                 !app.waitFor(QStringLiteral("verdict-checkThese")))
                 return nullptr;
             return app.find(QStringLiteral("labelScanScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("verdict-why")}, 2},
        {QStringLiteral("fridge photo"),
         [&]() -> QQuickItem * {
             // Both photo pages open from Discover, so the label page is left before the fridge
             // button is looked for.
             if (!back(app, QStringLiteral("labelScanScreen")))
                 return nullptr;
             return open(app, QStringLiteral("scan-fridge"), QStringLiteral("fridgeScanScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("scanHeroButton")}, 2},
        {QStringLiteral("fridge photo, read"),
         [&]() -> QQuickItem * {
             // The disclosure comes up again for the fridge even though it was accepted for the
             // label. It is accepted without a second walk, and the step then waits for both a
             // food and a recipe, since both have controls among the listed stops.
             if (!open(app, QStringLiteral("scanHeroButton"), QStringLiteral("scanDisclosureContinue")) ||
                 !press(window, QStringLiteral("scanDisclosureContinue")) || !app.waitFor(QStringLiteral("fridgeItem")) ||
                 !app.waitFor(QStringLiteral("fridgeRecipe")))
                 return nullptr;
             return app.find(QStringLiteral("fridgeScanScreen"));
         },
         {QStringLiteral("appBarBack"), QStringLiteral("fridgeRemove"), QStringLiteral("fridgeRecipeToggle")}, 4},
    };
    page_walk::walkAll(app, pages);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
