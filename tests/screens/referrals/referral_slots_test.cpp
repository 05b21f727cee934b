// The referrals page's invitation slots over the real referral controller:
// each card as its milestone shows it, an empty slot invited at once, an
// issued one replaced only after the dialog and only for the account that
// saw it, and revoking.
#include "screens/referrals/referral_slots.h"

#include "screens/referrals/referrals_page_fixture.h"

namespace {

// Puts the slot cards and their dialog on top of the page fixture. The cards keep the prompt's
// address, so the prompt is declared first and outlives them.
class ReferralSlotsTest : public ReferralsPageFixture {
public:
    // Slot states that the first load should show must be set before this call.
    void open()
    {
        loadSignedIn();
        cards = std::make_unique<ReferralSlots>(controller.get(), &prompt);
    }
    // The cards point at the controller, so they are dropped before the base fixture is torn down.
    void TearDown() override
    {
        cards.reset();
        ReferralsPageFixture::TearDown();
    }

    ReferralPrompt prompt;
    std::unique_ptr<ReferralSlots> cards;
};

} // namespace

TEST_F(ReferralSlotsTest, SlotCardsFollowTheirMilestones)
{
    // The server's slots are indexed from 0 and the cards are numbered from 1, so slotStates[0]
    // becomes "Slot 1".
    mine().slotStates[0] = {.generation = 2, .milestone = QStringLiteral("invited"), .invitationId = kCode,
                          .expiresOn = QStringLiteral("2026-02-01"), .activity = std::nullopt};
    mine().slotStates[1] = {.generation = 5, .milestone = QStringLiteral("qualified"), .invitationId = std::nullopt,
                          .expiresOn = std::nullopt, .activity = QStringLiteral("active_this_week")};
    mine().slotStates[2] = {.generation = 1, .milestone = QStringLiteral("joined"), .invitationId = std::nullopt,
                          .expiresOn = std::nullopt, .activity = QStringLiteral("no_recent_activity")};
    open();
    const auto &rows = cards->list();
    ASSERT_EQ(rows.size(), 3);
    // An empty string means that the card leaves that line or button out. The joined slot has no
    // code left to show but can still be replaced and revoked; the qualified one allows neither.
    struct Expected {
        const char *title, *icon, *expiry, *activity, *change;
        bool revocable;
        QString code;
    } expected[] = {
        {"Slot 1: Invited", "mail_outline", "Pending invitation expires 2026-02-01 (UTC).", "", "Replace invitation",
         true, kCode},
        {"Slot 2: Qualified", "verified", "", "Recorded referral visit this week", "", false, QString()},
        {"Slot 3: Joined", "person_add", "", "No referral visit recorded this week", "Replace invitation", true,
         QString()},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(rows[i].iconName, QString::fromUtf8(expected[i].icon));
        EXPECT_EQ(rows[i].expiryLine, QString::fromUtf8(expected[i].expiry));
        EXPECT_EQ(rows[i].activityLine, QString::fromUtf8(expected[i].activity));
        EXPECT_EQ(rows[i].changeLabel, QString::fromUtf8(expected[i].change));
        EXPECT_EQ(rows[i].revocable, expected[i].revocable);
        EXPECT_EQ(rows[i].code, expected[i].code);
    }

    // A qualified slot cannot change: neither button sends anything.
    const int calls = rpcs.calls();
    // The argument is the slot number and not the row index, so 2 means the qualified card at
    // rows[1].
    cards->change(2);
    cards->revoke(2);
    // Lets work queued by the two calls run before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(rpcs.calls(), calls);
    EXPECT_TRUE(prompt.title().isEmpty());
}

TEST_F(ReferralSlotsTest, AnEmptySlotInvitesAtOnceAndAnIssuedOneOnlyAfterTheDialog)
{
    open();
    EXPECT_EQ(cards->list()[0].title, QStringLiteral("Slot 1: Available"));
    EXPECT_EQ(cards->list()[0].changeLabel, QStringLiteral("Create invitation"));
    EXPECT_FALSE(cards->list()[0].revocable);
    EXPECT_FALSE(cards->locked());

    // change() gives no task to wait for, so the test waits for the card itself to turn to
    // "invited".
    cards->change(1);
    ASSERT_TRUE(spinUntil([&] { return !controller->busy() && cards->list()[0].milestone == "invited"; }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("invite")), 1);
    EXPECT_TRUE(prompt.title().isEmpty()) << "no dialog for an empty slot";
    // Copied by value, because the card's code is different after the replacement below.
    const QString firstCode = cards->list()[0].code;
    EXPECT_EQ(firstCode.size(), 64);

    // Replacing asks first; "Cancel" sends nothing.
    const int calls = rpcs.calls();
    // The task is held, not awaited at once: it cannot finish until the dialog is answered, and
    // that answer comes from this same test.
    auto declined = cards->replace(1);
    answerPromptWith(prompt, false);
    waitForTask(std::move(declined));
    EXPECT_EQ(prompt.title(), QStringLiteral("Replace this invitation?"));
    EXPECT_EQ(prompt.confirmLabel(), QStringLiteral("Replace invitation"));
    // All requests are compared, not just invites, so declining must cause no traffic of any kind.
    EXPECT_EQ(rpcs.calls(), calls);

    auto confirmed = cards->replace(1);
    answerPromptWith(prompt, true);
    waitForTask(std::move(confirmed));
    ASSERT_TRUE(spinUntil([&] { return !controller->busy(); }));
    // A replacement goes out as another "invite", so the count is 2: the first creation and this
    // one. The declined attempt in between adds nothing.
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("invite")), 2);
    EXPECT_NE(cards->list()[0].code, firstCode);

    // Revoking needs no dialog.
    cards->revoke(1);
    // Revoking returns the slot to "empty", the state from which change() may invite without
    // asking.
    ASSERT_TRUE(spinUntil([&] { return !controller->busy() && cards->list()[0].milestone == "empty"; }));
    EXPECT_EQ(rpcs.actions().count(QStringLiteral("revoke")), 1);
}

TEST_F(ReferralSlotsTest, ReplacingAfterTheAccountChangedSendsNothing)
{
    mine().slotStates[0] = {.generation = 2, .milestone = QStringLiteral("invited"), .invitationId = kCode,
                          .expiresOn = std::nullopt, .activity = std::nullopt};
    open();
    const int calls = rpcs.calls();
    auto replacing = cards->replace(1);
    // The dialog must be open before the account moves. Changed any earlier, the account would
    // already be the new one when the question was asked, and the check after the answer would not
    // be tested.
    ASSERT_TRUE(spinUntil([&] { return !prompt.title().isEmpty(); }));
    account->bumpGeneration(true);
    prompt.answer(true);
    waitForTask(std::move(replacing));
    // Looks for an invite among the later actions instead of comparing counts, so other requests
    // do not matter here.
    EXPECT_FALSE(rpcs.actions().mid(calls).contains(QStringLiteral("invite")));
}

TEST_F(ReferralSlotsTest, WithoutAProgrammeThereAreNoCardsAndNothingToDo)
{
    // A null controller stands for no programme: the list is empty and the page counts as locked.
    ReferralSlots none(nullptr, &prompt);
    EXPECT_TRUE(none.list().isEmpty());
    EXPECT_TRUE(none.locked());
    none.change(1);
    none.revoke(1);
    // The task must finish by itself. Nobody answers the prompt here, so a dialog opened by
    // mistake would leave it waiting.
    waitForTask(none.replace(1));
    EXPECT_TRUE(prompt.title().isEmpty());
}
