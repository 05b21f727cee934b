// "Referrals" offscreen over the composed services, the referral controller
// among them one of a signed-in account on the loopback game server:
// an invitation created, copied and replaced through the dialog, the code
// field's filter, an accepted invitation's quiz answered through the real
// question views and submitted, by mouse, by keyboard and by a screen
// reader; pictured at three widths. Any QML warning fails.
#include "screens/referrals/referrals_screen_state.h"

#include "support/referral_fixture.h"
#include "support/screen_host.h"
#include "utils/guarded_start.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kPageFile = QStringLiteral("screens/referrals/ReferralsScreen.qml");
const QString kCode = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QAccessibleInterface *accessibleOf(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

bool pressByReader(QQuickItem *item)
{
    QAccessibleInterface *a = accessibleOf(item);
    if (!a || !a->actionInterface())
        return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

class ReferralsScreenTest : public ReferralFixture {
public:
    // The page's services find `referrals` as the referral controller; none:
    // a build without the programme. The fixture keeps it alive.
    static void provideReferrals(ScreenHost &host, ReferralController *referrals)
    {
        host.harness.services().locator().registerFactory<ReferralController>(
            [referrals] {
                return referrals ? std::shared_ptr<ReferralController>(referrals, [](ReferralController *) {})
                                 : nullptr;
            },
            false);
    }
    // The page pushed over a controller of this fixture, signed in or not.
    void open(ScreenHost &host, bool signedIn = true)
    {
        account->configured = true;
        controller = makeController();
        if (signedIn)
            signIn();
        provideReferrals(host, controller.get());
        const int preparedBefore = account->refreshCount;
        openPage(host);
        ASSERT_TRUE(activate(host));
        if (signedIn) {
            // The sign-in's own load may have filled the page already; the
            // page starts its first load a turn of the event loop after it
            // opens (preparing the account, then loading), and that load
            // locks every action while it runs: a click before it ends goes
            // nowhere. Preparing the account is the load's first step, and
            // the load itself starts right after it.
            ASSERT_TRUE(spinUntil([&] {
                if (!controller->busy() && !controller->snapshot())
                    startGuarded("test refresh", [this] { return controller->refresh(); });
                return account->refreshCount > preparedBefore && controller->snapshot().has_value()
                       && !controller->busy();
            })) << controller->error().value_or(QStringLiteral("<no error>")).toStdString();
        }
    }
    void openPage(ScreenHost &host)
    {
        ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
        ASSERT_TRUE(host.openPage(kPageFile, QStringLiteral("referralsScreen")));
        state = host.harness.view().contentItem()->findChild<ReferralsScreenState *>(QStringLiteral("referralsState"));
        ASSERT_NE(state, nullptr);
    }
    // The page (with its state) goes with the test's host, before the controller.
    void TearDown() override { controller.reset(); }
    // The window made active (keys and focus go to it) and the controller
    // idle: while it works the page's actions are locked.
    bool activate(ScreenHost &host)
    {
        host.harness.view().requestActivate();
        return spinUntil([&] {
            return host.harness.view().isActive() && QGuiApplication::applicationState() == Qt::ApplicationActive
                   && !controller->busy();
        });
    }
    bool waitIdle()
    {
        return spinUntil([&] { return !controller->busy(); });
    }

    ReferralsScreenState *state = nullptr;
    std::unique_ptr<ReferralController> controller;
};

} // namespace

TEST_F(ReferralsScreenTest, InvitationsAreCreatedCopiedAndReplacedByMouse)
{
    ScreenHost host(QSize(1280, 900));
    open(host);
    EXPECT_EQ(host.text(QStringLiteral("referralSlotTitle_1")), QStringLiteral("Slot 1: Available"));
    EXPECT_EQ(host.find(QStringLiteral("referralSlotCopy_1")), nullptr);
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralSlotChange_1")));
    ASSERT_TRUE(spinUntil([&] { return host.text(QStringLiteral("referralSlotTitle_1")) == "Slot 1: Invited"; }));
    ASSERT_TRUE(waitIdle());
    const QString code = state->referralSlots()->list()[0].code;

    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralSlotCopy_1")));
    EXPECT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == code; }));
    EXPECT_TRUE(spinUntil([&] {
        return host.text(QStringLiteral("referralsNotice"))
               == QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account.");
    })) << host.text(QStringLiteral("referralsNotice")).toStdString();

    // Replace asks first; Cancel keeps the code. The dialog takes focus, its
    // first button first.
    ASSERT_TRUE(activate(host));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralSlotChange_1")));
    QQuickItem *cancel = host.clicks.waitFor(QStringLiteral("referralsPromptCancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return cancel->hasActiveFocus(); }));
    host.pictures(QStringLiteral("referrals_replace_dialog_1280"));
    QTest::keyClick(&host.harness.view(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("referralsPromptCancel")) == nullptr; }));
    EXPECT_EQ(state->referralSlots()->list()[0].code, code);
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralSlotChange_1")));
    QQuickItem *confirm = host.clicks.waitFor(QStringLiteral("referralsPromptConfirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&host.harness.view(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !controller->busy() && state->referralSlots()->list()[0].code != code; }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("invite")), 2);

    for (const int width : {480, 1280, 1920}) {
        host.harness.view().resize(width, 900);
        ASSERT_TRUE(spinUntil([&] { return host.harness.root()->width() == width; }));
        host.pictures(QStringLiteral("referrals_slots_%1").arg(width));
    }
    EXPECT_EQ(host.warnings(), QString());
}

TEST_F(ReferralsScreenTest, TheAcceptedInvitationsQuizIsPlayedThroughTheQuestionViews)
{
    mine().received = FakeReferralRpcs::Received{};
    ScreenHost host(QSize(1280, 900));
    open(host);
    EXPECT_EQ(host.text(QStringLiteral("referralsReceivedStatus")),
              QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue."));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralsStartQuiz")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("referralsQuestionView_4")), nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(host.find(QStringLiteral("referralsSubmit"))->isEnabled());

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QQuickItem *view = host.find(QStringLiteral("referralsQuestionView_%1").arg(i));
        ASSERT_NE(view, nullptr);
        QuizClicks inView(&host.harness.view(), [view](const QString &name) { return findVisibleItem(view, name); });
        // The first question by mouse, the second by a screen reader, the rest by keyboard.
        if (i == 0) {
            ASSERT_TRUE(inView.click(QStringLiteral("option_1")));
        } else if (i == 1) {
            QQuickItem *option = inView.waitFor(QStringLiteral("option_1"));
            QAccessibleInterface *a = accessibleOf(option);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->role(), QAccessible::RadioButton);
            EXPECT_FALSE(a->state().checked);
            ASSERT_TRUE(pressByReader(option));
        } else {
            QQuickItem *option = inView.waitFor(QStringLiteral("option_1"));
            ASSERT_NE(option, nullptr);
            option->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&host.harness.view(), Qt::Key_Space);
        }
        ASSERT_TRUE(spinUntil([&] { return controller->answers().value(i, -1) == 1; }));
        QQuickItem *chosen = findVisibleItem(view, QStringLiteral("option_1"));
        ASSERT_TRUE(spinUntil([&] { return accessibleOf(chosen)->state().checked; }));
        EXPECT_FALSE(accessibleOf(findVisibleItem(view, QStringLiteral("option_0")))->state().checked);
    }
    // A changed mind moves the mark.
    QQuickItem *first = host.find(QStringLiteral("referralsQuestionView_0"));
    QuizClicks inFirst(&host.harness.view(), [first](const QString &name) { return findVisibleItem(first, name); });
    ASSERT_TRUE(inFirst.click(QStringLiteral("option_0")));
    ASSERT_TRUE(spinUntil([&] { return controller->answers().value(0) == 0; }));

    for (const int width : {480, 1280, 1920}) {
        host.harness.view().resize(width, 900);
        ASSERT_TRUE(spinUntil([&] { return host.harness.root()->width() == width; }));
        host.pictures(QStringLiteral("referrals_quiz_%1").arg(width));
    }
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralsSubmit")));
    ASSERT_TRUE(spinUntil([&] { return !host.text(QStringLiteral("referralsRecorded")).isEmpty(); }));
    EXPECT_TRUE(rpcs.actions().contains(QStringLiteral("quiz_submit")));
    EXPECT_EQ(host.find(QStringLiteral("referralsQuiz")), nullptr);
    EXPECT_EQ(host.warnings(), QString());
}

TEST_F(ReferralsScreenTest, TheCodeFieldFiltersAndTheAcceptDialogClosesByEscape)
{
    const QString code = invitationOfAnotherAccount();
    ScreenHost host(QSize(800, 900));
    open(host);
    QQuickItem *field = host.clicks.waitFor(QStringLiteral("referralsCodeField"));
    ASSERT_NE(field, nullptr);
    QAccessibleInterface *a = accessibleOf(field);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Invitation code"));

    ASSERT_TRUE(activate(host));
    field->forceActiveFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("  ") + code.left(10).toUpper() + QStringLiteral("-xyz ")
                                          + code.mid(10));
    QTest::keyClick(&host.harness.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), code.left(10).toUpper() + code.mid(10));
    EXPECT_EQ(host.find(QStringLiteral("referralsCodeNote")), nullptr);
    QTest::keyClick(&host.harness.view(), 'g');
    QTest::keyClick(&host.harness.view(), 'a');
    EXPECT_EQ(state->claim()->codeText().size(), 64) << "nothing past 64";
    // The cut is told under the field.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("referralsCodeNote")), nullptr);
    EXPECT_TRUE(host.text(QStringLiteral("referralsCodeNote")).startsWith(QStringLiteral("The code was shortened")));

    // A code pasted with words around it keeps the code whole.
    QTest::keyClick(&host.harness.view(), Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("My invitation code: ") + code.toUpper());
    QTest::keyClick(&host.harness.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), code.toUpper());
    EXPECT_EQ(state->claim()->codeText(), code.toUpper());
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("referralsCodeNote")) == nullptr; }));
    // As the page had it before, for what follows.
    QTest::keyClick(&host.harness.view(), Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(code.left(10).toUpper() + code.mid(10));
    QTest::keyClick(&host.harness.view(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(field->property("text").toString(), code.left(10).toUpper() + code.mid(10));

    // Escape answers no: nothing is sent.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralsReview")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("referralsPromptConfirm")), nullptr);
    QTest::keyClick(&host.harness.view(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("referralsPromptConfirm")) == nullptr; }));
    EXPECT_FALSE(rpcs.actions().contains(QStringLiteral("accept")));

    // The confirm button by keyboard.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("referralsReview")));
    QQuickItem *confirm = host.clicks.waitFor(QStringLiteral("referralsPromptConfirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&host.harness.view(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rpcs.actions().contains(QStringLiteral("accept")) && !controller->busy(); }));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("referralsStartQuiz")), nullptr);
    EXPECT_EQ(field->property("text").toString(), code.left(10).toUpper() + code.mid(10))
        << "the page never clears the field";
    EXPECT_EQ(host.warnings(), QString());
}

TEST_F(ReferralsScreenTest, WithoutAControllerOnlyTheCodeFieldRemains)
{
    ScreenHost host(QSize(480, 900));
    provideReferrals(host, nullptr);
    openPage(host);
    ASSERT_TRUE(spinUntil([&] {
        return host.text(QStringLiteral("referralsAccountLine")) == QStringLiteral("Referrals are unavailable here.");
    }));
    EXPECT_NE(host.find(QStringLiteral("referralsHeadline")), nullptr);
    EXPECT_NE(host.find(QStringLiteral("referralsIntroduction")), nullptr);
    EXPECT_NE(host.find(QStringLiteral("referralsCodeField")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("referralsReview")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("referralsRefresh")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("referralsSignIn")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("referralsCodeUnavailable")),
              QStringLiteral("No code can be accepted here: referrals are unavailable."));

    // Signed out with sign-in offered.
    account->configured = true;
    controller = makeController();
    provideReferrals(host, controller.get());
    ASSERT_TRUE(host.openPage(kPageFile, QStringLiteral("referralsScreen")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("referralsSignIn")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("referralsCodeUnavailable")), nullptr);
    host.pictures(QStringLiteral("referrals_signed_out_480"));
    EXPECT_EQ(host.warnings(), QString());
}
