// The Community tab and the referrals page in the real app against the
// loopback game server: one profile signs in and invites, a second profile
// (a home of its own) accepts that code by keyboard and plays the
// invitation's quiz through the question views; on the board a poll is
// voted and an update hidden, and after a restart in the same home both are
// as they were left. Pictured in both themes.

#include "services/backend/nakama_service.h"
#include "services/referrals/referral_controller.h"
#include "support/app_harness.h"
#include "support/fake_account_rpcs.h"
#include "support/fake_game_server.h"
#include "support/fake_identity_provider.h"
#include "support/fake_referral_rpcs.h"
#include "support/focus_walk.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/test_util.h"
#include "support/fixed_day_clock.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks once the control takes input: a page's buttons wait while a
// request runs.
bool clickWhenEnabled(AppHarness &app, const QString &name)
{
    QQuickItem *item = app.waitFor(name);
    return item && spinUntil([item] { return item->isEnabled(); }) && app.click(name);
}

class CommunityReferralsJourney : public ::testing::Test {
public:
    // A profile of its own (or the home of an earlier one) on the loopback servers.
    std::unique_ptr<AppHarness> profile(std::shared_ptr<QTemporaryDir> home = {})
    {
        auto app = std::make_unique<AppHarness>(std::move(home), QSize(1280, 900));
        app->configure([this](AppServices::RootOptions &options) {
            options.session.endpoint = server.endpoint();
            options.session.serverKey = server.serverKey();
            options.session.allowPlainLoopback = true;
            options.session.requestTimeout = std::chrono::milliseconds(5000);
            options.clock = clock;
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            options.account.redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(probe.serverPort());
            options.account.oidc.issuer = idp.issuer();
            options.account.oidc.redirectUri = options.account.redirectUri;
            options.account.oidc.enrolledRedirectUri = options.account.redirectUri;
        });
        browser.install(app->channels());
        return app;
    }
    void enter(AppHarness &app, bool firstRun = true)
    {
        ASSERT_TRUE(app.start());
        if (firstRun) {
            ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
        }
        ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    }
    // The You tab's row, then the page's own sign-in through the browser.
    void openReferralsSignedIn(AppHarness &app)
    {
        ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
        ASSERT_TRUE(app.click(QStringLiteral("you_referrals")));
        ASSERT_NE(app.waitFor(QStringLiteral("you_referrals_page")), nullptr);
        ASSERT_TRUE(clickWhenEnabled(app, QStringLiteral("referralsSignIn")));
        ASSERT_NE(app.waitFor(QStringLiteral("referralSlot_1")), nullptr);
    }
    void answerBoard()
    {
        server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
            const QString vote = voted ? QStringLiteral(R"(,"your_vote":0,"results":{"counts":[5,3],"total":8})") : QString();
            return FakeGameServer::RpcReply::ok(QStringLiteral(R"({"events":[
                {"kind":"poll","event_id":"P","payload":{"question":"Oat or soy?","options":["Oat","Soy"]%1}},
                {"kind":"announcement","event_id":"A","starts_on":"2026-03-03","payload":{"title":"Soup season","body":"Warming bowls."}},
                {"kind":"milestone","event_id":"M","payload":{"title":"1,000 players","body":"Thank you."}}]})")
                                                    .arg(vote));
        });
        server.setRpc(QStringLiteral("tamsel_poll_vote"), [this](const FakeGameServer::RpcCall &call) {
            voted = call.payload.contains(QStringLiteral("\"option_index\":0"));
            return FakeGameServer::RpcReply::ok(QStringLiteral(
                R"({"poll_id":"P","question":"Oat or soy?","options":["Oat","Soy"],"your_vote":0,"results":{"counts":[5,3],"total":8}})"));
        });
    }

    // A fixed day for the servers' tokens and the app alike.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    FakeIdentityProvider idp{clock};
    ScriptedBrowser browser;
    FakeGameServer server{clock};
    FakeAccountRpcs accountRpcs{server, clock};
    FakeReferralRpcs referrals{server, clock};
    bool voted = false;
};

} // namespace

TEST_F(CommunityReferralsJourney, AnInvitationIsAcceptedInASecondProfileAndItsQuizPlayed)
{
    QString code;
    {
        // The inviter: signs in on the page and creates an invitation by mouse.
        auto app = profile();
        enter(*app);
        openReferralsSignedIn(*app);
        ASSERT_TRUE(clickWhenEnabled(*app, QStringLiteral("referralSlotChange_1")));
        ASSERT_NE(app->waitFor(QStringLiteral("referralSlotCopy_1")), nullptr);
        ASSERT_TRUE(clickWhenEnabled(*app, QStringLiteral("referralSlotCopy_1")));
        ASSERT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text().size() == 64; }));
        code = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(textOf(app->find(QStringLiteral("referralsNotice"))).startsWith("Invitation code copied."));
        for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
            app->setTheme(QString::fromLatin1(palette), dark);
            EXPECT_TRUE(app->screenshot(QStringLiteral("referrals_inviter_%1_%2").arg(palette, dark ? "dark" : "light")));
        }
        EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
    }
    const QString inviter = referrals.callers().first();

    // The invited is another person: the provider signs them in as an
    // account of their own.
    idp.knobs.ticket = QStringLiteral("tkt_the_invited_person_0123456789abcdefghijk");

    // The invited: a home of its own; the code entered and accepted by keyboard.
    auto app = profile();
    enter(*app);
    openReferralsSignedIn(*app);
    QQuickWindow *window = &app->view();
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("referralsCodeField")));
    typeKeys(window, code.toUpper());
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("referralsReview")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(app->waitFor(QStringLiteral("referralsPromptConfirm")), nullptr);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("referralsPromptConfirm"), 10));
    FocusWalk::key(window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return referrals.actions().contains(QStringLiteral("accept")); }));
    const int accept = int(referrals.actions().indexOf(QStringLiteral("accept")));
    EXPECT_TRUE(referrals.payloads().at(accept).contains(code)) << "sent in lower case";
    EXPECT_NE(referrals.callers().at(accept), inviter);

    // The quiz through the question views, by mouse, once the page has the accepted state.
    const auto controller = app->services()->get<ReferralController>();
    ASSERT_TRUE(spinUntil([&] {
        return !controller->busy() && controller->snapshot() && controller->snapshot()->receivedMilestone();
    }));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("referralsStartQuiz")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_NE(app->waitFor(QStringLiteral("referralsQuestionView_4")), nullptr)
        << referrals.actions().join(QLatin1Char(',')).toStdString() << "\n"
        << referrals.payloads().join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 5; ++i) {
        QQuickItem *view = app->waitFor(QStringLiteral("referralsQuestionView_%1").arg(i));
        ASSERT_NE(view, nullptr);
        QuizClicks inView(window, [view](const QString &name) { return findVisibleItem(view, name); });
        ASSERT_TRUE(inView.click(QStringLiteral("option_0"))) << i;
    }
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app->setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app->screenshot(QStringLiteral("referrals_quiz_%1_%2").arg(palette, dark ? "dark" : "light")));
    }
    ASSERT_TRUE(spinUntil([&] { return controller->canSubmit(); }));
    ASSERT_TRUE(clickWhenEnabled(*app, QStringLiteral("referralsSubmit")));
    ASSERT_NE(app->waitFor(QStringLiteral("referralsRecorded")), nullptr);
    EXPECT_TRUE(textOf(app->find(QStringLiteral("referralsRecorded"))).startsWith("Quiz recorded: "));
    EXPECT_EQ(referrals.actions().count(QStringLiteral("quiz_submit")), 1);
    // The inviter's slot now holds the joined invitation.
    EXPECT_EQ(referrals.account(inviter).slotStates[0].milestone, QStringLiteral("joined"));
    EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
}

TEST_F(CommunityReferralsJourney, AVoteAndAHiddenUpdateAreFoundAsLeftAfterARestart)
{
    answerBoard();
    std::shared_ptr<QTemporaryDir> home;
    {
        auto app = profile();
        enter(*app);
        home = app->home();
        ASSERT_TRUE(app->click(QStringLiteral("tab_community")));
        ASSERT_NE(app->waitFor(QStringLiteral("eventCard_P")), nullptr);
        ASSERT_TRUE(app->click(QStringLiteral("eventPollOption_P_0")));
        ASSERT_NE(app->waitFor(QStringLiteral("eventPollCount_P")), nullptr);
        EXPECT_EQ(textOf(app->find(QStringLiteral("eventPollCount_P"))), QStringLiteral("8 people so far"));

        // The milestone hidden by keyboard.
        QQuickWindow *window = &app->view();
        ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("eventDismiss_M")));
        FocusWalk::key(window, Qt::Key_Space);
        ASSERT_TRUE(app->waitUntilGone(QStringLiteral("eventCard_M")));
        // The announcement collapsed by mouse.
        ASSERT_TRUE(app->click(QStringLiteral("eventCollapse_A")));
        ASSERT_NE(app->waitFor(QStringLiteral("eventSummary_A")), nullptr);
        for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
            app->setTheme(QString::fromLatin1(palette), dark);
            EXPECT_TRUE(app->screenshot(QStringLiteral("community_left_%1_%2").arg(palette, dark ? "dark" : "light")));
        }
        EXPECT_TRUE(app->warnings().isEmpty()) << app->warnings().join('\n').toStdString();
    }

    auto again = profile(home);
    enter(*again, false);
    ASSERT_TRUE(again->click(QStringLiteral("tab_community")));
    ASSERT_NE(again->waitFor(QStringLiteral("eventPollCount_P")), nullptr);
    EXPECT_NE(again->find(QStringLiteral("eventSummary_A")), nullptr) << "still collapsed";
    EXPECT_EQ(again->find(QStringLiteral("eventCard_M")), nullptr) << "still hidden";
    // Back by keyboard.
    ASSERT_TRUE(FocusWalk::tabTo(&again->view(), QStringLiteral("eventsShowHidden")));
    FocusWalk::key(&again->view(), Qt::Key_Space);
    ASSERT_NE(again->waitFor(QStringLiteral("eventCard_M")), nullptr);
    EXPECT_TRUE(again->warnings().isEmpty()) << again->warnings().join('\n').toStdString();
}

// The default build names no game server: the board says it needs one and
// offers no retry, and the referrals page says no code can be accepted.
TEST(CommunityReferralsOffline, TheDefaultBuildSaysWhatNeedsTheGameServer)
{
    AppHarness app({}, QSize(1280, 900));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_TRUE(app.click(QStringLiteral("tab_community")));
    QQuickItem *title = app.waitFor(QStringLiteral("eventsEmptyTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(spinUntil([&] { return textOf(title) == QStringLiteral("Not available here"); }));
    EXPECT_TRUE(textOf(app.find(QStringLiteral("eventsEmptyText"))).startsWith(
        QStringLiteral("The community board needs a connection to the game server")));
    EXPECT_EQ(app.find(QStringLiteral("eventsEmptyRetry")), nullptr);

    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    ASSERT_TRUE(app.click(QStringLiteral("you_referrals")));
    QQuickItem *line = app.waitFor(QStringLiteral("referralsCodeUnavailable"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(textOf(line).startsWith(QStringLiteral("No code can be accepted here")));
    EXPECT_EQ(app.find(QStringLiteral("referralsReview")), nullptr);
    app.screenshot(QStringLiteral("journey_referrals_offline"));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
