/*
 * Checks the readers of referral data: the format of a reference code, the snapshot of three
 * invitation slots, and the issued quiz attempt. The helpers build the smallest valid JSON values;
 * a test changes one, parses it, and looks either at the resulting record or at the text of the
 * JsonFormatError. Those texts are compared literally and tell which level refused the input, so
 * rewording one in a reader means changing the tables here too. Each row starts from a fresh valid
 * value, which makes its single edit the only possible reason for a refusal.
 */
#include "models/referral/referral_records.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sixteen hex digits four times over, so exactly 64 characters. It serves as reference code,
// invitation id and attempt id, which share this format.
const std::string kCode = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The fixed text a reader refused with, or "ok".
template<typename Read>
std::string outcome(Read read)
{
    // Catches the readers' own error type only. Anything else that is thrown passes through and
    // fails the test, so an error leaking from the JSON library isn't mistaken for a proper
    // refusal.
    try {
        read();
    } catch (const JsonFormatError &e) {
        return e.what();
    }
    return "ok";
}

// Holds just the members that a slot is given in each test. Invitation id, expiry day and activity
// are left out, so a test that adds one shows that it is optional.
Json slot(int number, const char *milestone = "empty")
{
    return Json{{"slot", number}, {"generation", 0}, {"milestone", milestone}};
}

// The smallest state that parses. It has no "received" member, which is valid: that part may be
// absent as well as null.
Json state()
{
    return Json{{"recipient_eligibility", "new_account"},
                {"activity_opt_in", false},
                {"slots", Json::array({slot(1), slot(2), slot(3)})}};
}

// Two options are the fewest a question may have and four the most tried with success, so the
// tests pass 1 and 5 to step just outside.
Json question(qint64 id, int options = 2)
{
    // Made an array explicitly, since a default Json is null and would stay null if no option were
    // added.
    Json list = Json::array();
    for (int i = 0; i < options; ++i)
        list.push_back("option " + std::to_string(i));
    return Json{{"question_id", id}, {"question", "Question " + std::to_string(id)}, {"type", "mcq"}, {"options", list}};
}

// An attempt needs exactly five questions with distinct ids. The ids 1 to 5 match the positions
// plus one, which the edits below rely on when they repeat or replace an id.
Json attempt()
{
    Json questions = Json::array();
    for (qint64 id = 1; id <= 5; ++id)
        questions.push_back(question(id));
    return Json{{"attempt_id", kCode}, {"expires_at", "2026-01-15T12:30:00Z"}, {"questions", questions}};
}

} // namespace

// Length, alphabet and case are all strict: 63 or 65 characters, a "g" or capital letters are
// refused, and so are values that aren't strings. The three overloads (Json, OrderedJson and
// QString) must agree on each value.
TEST(ReferralReference, TakesExactly64LowerCaseHexDigits)
{
    std::string upper = kCode;
    for (char &c : upper)
        c = char(std::toupper(c));
    // The row with a line break guards against a pattern ending in "$", which in many regex
    // engines also matches just before a final newline and would let 65 characters through.
    const struct {
        Json value;
        bool valid;
    } cases[] = {
        {Json(kCode), true},
        {Json(upper), false},
        {Json(kCode.substr(0, 63)), false},
        {Json(kCode + "0"), false},
        {Json(kCode.substr(0, 63) + "g"), false},
        {Json(kCode + "\n"), false},
        {Json(12345), false},
        {Json(nullptr), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(referralReference(c.value), c.valid) << c.value.dump();
        // Dumping and parsing again carries the same value over to the ordered JSON type, so the
        // table needs no second column.
        EXPECT_EQ(referralReference(OrderedJson::parse(c.value.dump())), c.valid) << c.value.dump();
        // The text overload can only be given strings; get<std::string>() would throw for the
        // number and the null.
        if (c.value.is_string()) {
            EXPECT_EQ(referralReference(QString::fromStdString(c.value.get<std::string>())), c.valid);
        }
    }
}

// Slots arrive as 3, 1, 2 and must come out sorted by number. Input positions and result positions
// therefore differ: what is set on value["slots"][1] belongs to slot 1 and is read back from
// slotList()[0].
TEST(ReferralSnapshot, ReadsAStateWithItsSlotsInOrder)
{
    Json value = state();
    value["slots"] = Json::array({slot(3, "qualified"), slot(1, "invited"), slot(2, "joined")});
    value["slots"][1]["invitation_id"] = kCode;
    value["slots"][1]["expires_on"] = "2026-13-40"; // shape only, not the calendar
    value["slots"][1]["generation"] = 7;
    value["slots"][2]["activity"] = "active_this_week";
    // An explicit null counts as "not given", which is checked on slot 3 further down.
    value["slots"][0]["invitation_id"] = nullptr;
    value["activity_opt_in"] = true;
    value["received"] = Json{{"milestone", "joined"}, {"quiz_completed", true}, {"waiting_for_return", false}};

    const ReferralSnapshot snapshot = ReferralSnapshot::parse(value);
    ASSERT_EQ(snapshot.slotList().size(), 3);
    EXPECT_EQ(snapshot.slotList()[0].slot(), 1);
    EXPECT_EQ(snapshot.slotList()[1].slot(), 2);
    EXPECT_EQ(snapshot.slotList()[2].slot(), 3);
    EXPECT_EQ(snapshot.slotList()[0].milestone(), "invited");
    EXPECT_EQ(snapshot.slotList()[0].generation(), 7);
    EXPECT_EQ(snapshot.slotList()[0].invitationId(), QString::fromStdString(kCode));
    EXPECT_EQ(snapshot.slotList()[0].expiresOn(), QStringLiteral("2026-13-40"));
    EXPECT_EQ(snapshot.slotList()[1].activity(), QStringLiteral("active_this_week"));
    EXPECT_EQ(snapshot.slotList()[2].invitationId(), std::nullopt);
    EXPECT_TRUE(snapshot.recipientEligible());
    EXPECT_TRUE(snapshot.activityOptIn());
    EXPECT_TRUE(snapshot.quizCompleted());
    EXPECT_EQ(snapshot.receivedMilestone(), QStringLiteral("joined"));

    // Without a received referral the milestone is empty, and quizCompleted() answers false
    // instead of failing.
    value["received"] = nullptr;
    value["recipient_eligibility"] = "ineligible";
    const ReferralSnapshot none = ReferralSnapshot::parse(value);
    EXPECT_EQ(none.receivedMilestone(), std::nullopt);
    EXPECT_FALSE(none.quizCompleted());
    EXPECT_FALSE(none.recipientEligible());
}

// The text depends on the level of the broken rule: the state itself, a single slot, the set of
// slots, or the received part. A set is called incomplete only when its slots are each valid but
// don't make up 1, 2 and 3, as with a fourth slot or a number used twice.
TEST(ReferralSnapshot, RefusesEveryBrokenRuleWithItsText)
{
    using Edit = std::function<void(Json &)>;
    // Generations must be non-negative integers that fit the signed 64-bit type: 1.0 is refused
    // although it is whole, and 18446744073709551615 because it is too large. A day has the fixed
    // form of ten characters, so "2026-1-15" fails.
    const struct {
        const char *name;
        Edit edit;
        std::string text;
    } cases[] = {
        {"not an object", [](Json &v) { v = Json::array(); }, "Invalid referral state."},
        {"eligibility unknown", [](Json &v) { v["recipient_eligibility"] = "maybe"; }, "Invalid referral state."},
        {"opt-in a number", [](Json &v) { v["activity_opt_in"] = 1; }, "Invalid referral state."},
        {"slots missing", [](Json &v) { v.erase("slots"); }, "Invalid referral state."},
        {"slots an object", [](Json &v) { v["slots"] = Json::object(); }, "Invalid referral state."},
        {"slot 0", [](Json &v) { v["slots"][0]["slot"] = 0; }, "Invalid referral slot."},
        {"slot 4", [](Json &v) { v["slots"][2]["slot"] = 4; }, "Invalid referral slot."},
        {"slot a text", [](Json &v) { v["slots"][0]["slot"] = "1"; }, "Invalid referral slot."},
        {"negative generation", [](Json &v) { v["slots"][1]["generation"] = -1; }, "Invalid referral slot."},
        {"real generation", [](Json &v) { v["slots"][1]["generation"] = 1.0; }, "Invalid referral slot."},
        {"huge generation", [](Json &v) { v["slots"][1]["generation"] = Json::parse("18446744073709551615"); },
         "Invalid referral slot."},
        {"unknown milestone", [](Json &v) { v["slots"][0]["milestone"] = "revoked"; }, "Invalid referral slot."},
        {"upper-case code", [](Json &v) { v["slots"][0]["invitation_id"] = "ABCDEF"; }, "Invalid referral slot."},
        {"short day", [](Json &v) { v["slots"][0]["expires_on"] = "2026-1-15"; }, "Invalid referral slot."},
        {"day with time", [](Json &v) { v["slots"][0]["expires_on"] = "2026-01-15T00:00"; }, "Invalid referral slot."},
        {"unknown activity", [](Json &v) { v["slots"][0]["activity"] = "active"; }, "Invalid referral slot."},
        {"slot not an object", [](Json &v) { v["slots"][0] = 1; }, "Invalid referral slot."},
        {"four slots", [](Json &v) { v["slots"].push_back(slot(3)); }, "Incomplete referral slots."},
        {"two slots", [](Json &v) { v["slots"].erase(2); }, "Incomplete referral slots."},
        {"slots 1, 1, 2", [](Json &v) { v["slots"][2]["slot"] = 1; }, "Incomplete referral slots."},
        {"received a list", [](Json &v) { v["received"] = Json::array(); }, "Invalid received referral."},
        {"received without waiting",
         [](Json &v) { v["received"] = Json{{"milestone", "joined"}, {"quiz_completed", false}}; },
         "Invalid received referral."},
        {"received milestone empty",
         [](Json &v) {
             // "empty" is a valid milestone for a slot but not for a received referral, so the two
             // lists of allowed names must be kept apart.
             v["received"] = Json{{"milestone", "empty"}, {"quiz_completed", false}, {"waiting_for_return", false}};
         },
         "Invalid received referral."},
        {"quiz completed a text",
         [](Json &v) {
             v["received"] = Json{{"milestone", "joined"}, {"quiz_completed", "no"}, {"waiting_for_return", false}};
         },
         "Invalid received referral."},
    };
    for (const auto &c : cases) {
        // Built anew for each row, since the edit changes the value in place and would otherwise
        // carry over into the next row.
        Json value = state();
        c.edit(value);
        EXPECT_EQ(outcome([&] { ReferralSnapshot::parse(value); }), c.text) << c.name;
    }
}

// The deadline is converted, not just relabelled: 14:30:00.250 at +02:00 becomes 12:30:00.250 UTC,
// with the milliseconds kept.
TEST(ReferralAttempt, ReadsFiveQuestionsAndTheDeadlineInUtc)
{
    Json value = attempt();
    value["expires_at"] = "2026-01-15T14:30:00.250+02:00";
    value["questions"][1]["type"] = "binary";
    value["questions"][2] = question(3, 4);
    // Blank text is refused elsewhere, but trimming may serve only that test; the stored text
    // keeps its padding.
    value["questions"][0]["question"] = "  Padded stays padded ";
    const ReferralAttempt read = ReferralAttempt::parse(value);
    EXPECT_EQ(read.attemptId(), QString::fromStdString(kCode));
    EXPECT_EQ(read.expiresAt(), QDateTime(QDate(2026, 1, 15), QTime(12, 30, 0, 250), Qt::UTC));
    // Needed besides the comparison above, because QDateTime treats two values as equal when they
    // name the same instant, even in different time zones.
    EXPECT_EQ(read.expiresAt().timeSpec(), Qt::UTC);
    ASSERT_EQ(read.questions().size(), 5);
    EXPECT_EQ(read.questions()[0].question(), QStringLiteral("  Padded stays padded "));
    EXPECT_EQ(read.questions()[2].options().size(), 4);
    EXPECT_EQ(read.questions()[4].questionId(), 5);

    value["expires_at"] = "2026-01-15";
    EXPECT_EQ(outcome([&] { ReferralAttempt::parse(value); }), "ok") << "a date alone is a date-time";
}

// Faults in the id, the deadline or the number of questions give the quiz text, faults inside a
// question the question text. Unlike a slot's expiry day, the deadline is checked against the
// calendar, so 30 February is refused.
TEST(ReferralAttempt, RefusesEveryBrokenRuleWithItsText)
{
    using Edit = std::function<void(Json &)>;
    // A question must not reveal its answer: the mere presence of "correct" is refused, even when
    // it is null, and so is "correct_index". "repeated id" gives the fourth question the id of the
    // first. "real id" keeps the value 4 and changes only its type, which is enough for a refusal.
    const struct {
        const char *name;
        Edit edit;
        std::string text;
    } cases[] = {
        {"four questions", [](Json &v) { v["questions"].erase(4); }, "Invalid issued quiz."},
        {"six questions", [](Json &v) { v["questions"].push_back(question(6)); }, "Invalid issued quiz."},
        {"bad id", [](Json &v) { v["attempt_id"] = "attempt-1"; }, "Invalid issued quiz."},
        {"deadline not a date", [](Json &v) { v["expires_at"] = "tomorrow"; }, "Invalid issued quiz."},
        {"deadline a number", [](Json &v) { v["expires_at"] = 1768480200; }, "Invalid issued quiz."},
        {"impossible deadline", [](Json &v) { v["expires_at"] = "2026-02-30T10:00:00Z"; }, "Invalid issued quiz."},
        {"offset out of range", [](Json &v) { v["expires_at"] = "2026-01-15T12:30:00+99:00"; }, "Invalid issued quiz."},
        {"lower-case zone letter", [](Json &v) { v["expires_at"] = "2026-01-15T12:30:00z"; }, "Invalid issued quiz."},
        {"one option", [](Json &v) { v["questions"][0] = question(1, 1); }, "Invalid issued question."},
        {"five options", [](Json &v) { v["questions"][0] = question(1, 5); }, "Invalid issued question."},
        {"blank option", [](Json &v) { v["questions"][1]["options"][1] = " \t"; }, "Invalid issued question."},
        {"option a number", [](Json &v) { v["questions"][1]["options"][1] = 2; }, "Invalid issued question."},
        {"blank question", [](Json &v) { v["questions"][2]["question"] = "   "; }, "Invalid issued question."},
        {"repeated id", [](Json &v) { v["questions"][3]["question_id"] = 1; }, "Invalid issued question."},
        {"id 0", [](Json &v) { v["questions"][3]["question_id"] = 0; }, "Invalid issued question."},
        {"real id", [](Json &v) { v["questions"][3]["question_id"] = 4.0; }, "Invalid issued question."},
        {"other kind", [](Json &v) { v["questions"][3]["type"] = "slider"; }, "Invalid issued question."},
        {"correct null", [](Json &v) { v["questions"][4]["correct"] = nullptr; }, "Invalid issued question."},
        {"correct index", [](Json &v) { v["questions"][4]["correct_index"] = 0; }, "Invalid issued question."},
        {"question a list", [](Json &v) { v["questions"][4] = Json::array(); }, "Invalid issued question."},
    };
    for (const auto &c : cases) {
        Json value = attempt();
        c.edit(value);
        EXPECT_EQ(outcome([&] { ReferralAttempt::parse(value); }), c.text) << c.name;
    }
}
