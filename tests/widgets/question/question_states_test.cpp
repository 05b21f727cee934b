/*
 * Drives the state objects behind the question views directly, with no window, and checks what
 * they report and which texts, rows and fractions they offer. A helper builds a question from JSON
 * fields, gives the state a seeded random source and then sets the question, in that order,
 * because the shuffle is drawn when the question arrives. Taps, swipes and lock-ins emit a
 * GivenAnswer, which a signal spy records and AnswerJudge turns into a QuestionOutcome;
 * QuestionViewState has its reports judged itself. The tests call setAnswered themselves after a
 * report, in the host's place, and that closes input and settles the verdict texts.
 */
#include "models/quiz/answer_judge.h"
#include "support/question_fixtures.h"
#include "utils/random_source.h"
#include "widgets/question/match_question_state.h"
#include "widgets/question/multi_choice_state.h"
#include "widgets/question/question_view_state.h"
#include "widgets/question/rank_question_state.h"
#include "widgets/question/slider_number.h"
#include "widgets/question/slider_question_state.h"
#include "widgets/question/swipe_card_state.h"
#include "widgets/question/two_truths_lie_state.h"

#include <QSignalSpy>

#include "links/random_link.h"

#include <gtest/gtest.h>

using ordered_json = OrderedJson;

namespace {
// The tests pass id 1 except where a second question replaces the first. The extra fields choose
// the kind and its data; an empty object leaves what makeQuestion gives by itself.
QuestionRef ref(qint64 id, const ordered_json &extra)
{
    return QuestionRef(makeQuestion(id, extra));
}

// The fixed default seed makes a shuffle repeat from run to run. A test that needs another shuffle
// passes its own seed.
template<typename State>
std::unique_ptr<State> stateFor(const QuestionRef &question, quint32 seed = 7)
{
    auto state = std::make_unique<State>();
    // Must come before setQuestion: a state that gets its question without a random source keeps
    // the listed order.
    state->setRandomSource(std::make_shared<SeededRandom>(seed));
    state->setQuestion(question);
    return state;
}

// Labels and values rise together: n = 3 gives item0 = 10, item1 = 20, item2 = 30. Without
// rank_ascending the highest value ranks first, so the right order is the listed one reversed, and
// the labels are distinct, so a label can be looked up by its text.
ordered_json rankItems(int n)
{
    ordered_json items = ordered_json::array();
    for (int i = 0; i < n; ++i)
        items.push_back({{"label", "item" + std::to_string(i)}, {"value", (i + 1) * 10}});
    return items;
}

// The listed position of a pair is its index in the question, and the left column is tapped by
// that same index.
ordered_json matchPairs(const std::vector<std::pair<std::string, std::string>> &pairs)
{
    ordered_json out = ordered_json::array();
    for (const auto &[l, r] : pairs)
        out.push_back({{"left", l}, {"right", r}});
    return out;
}

// Reads the first argument of the newest outcomeReported emission. The spy must hold at least one,
// so callers assert the count first.
QuestionOutcome lastOutcome(const QSignalSpy &spy)
{
    return spy.last().at(0).value<QuestionOutcome>();
}

// The counterpart for answerReported, whose argument is the unjudged GivenAnswer. The index must
// lie within the recorded emissions.
GivenAnswer givenAt(const QSignalSpy &spy, qsizetype i)
{
    return spy.at(i).at(0).value<GivenAnswer>();
}

// What the state's last report comes to for its question.
template<typename State>
QuestionOutcome judged(const State &st, const QSignalSpy &spy)
{
    // A kind's state emits the raw answer, so the test judges it here against the state's own
    // question. Needs at least one report in the spy, since it reads index count - 1.
    return AnswerJudge::judge(*st.question().get(), givenAt(spy, spy.count() - 1));
}
} // namespace

TEST(SliderNumber, OneHelperWritesEveryNumber)
{
    // The value's type matters as well as its size, so both integers and reals are listed. Reals
    // are rounded to one decimal with halves going away from zero (2.45 gives 2.5, -2.45 gives
    // -2.5), a trailing .0 is dropped, -0.04 becomes 0 without a minus sign, and an empty unit
    // adds no space.
    struct Case {
        QuestionNumber value;
        const char *unit;
        const char *text;
    } cases[] = {
        {qint64(42), "g", "42 g"},       {3.0, "", "3"},        {2.46, "", "2.5"},
        {2.45, "", "2.5"},               {-2.45, "", "-2.5"},   {12.0, "g", "12 g"},
        {-0.04, "", "0"},                {1000.0, "mg", "1000 mg"}, {qint64(-7), "", "-7"},
        {0.8000000000000002, "g/kg", "0.8 g/kg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatSliderNumber(c.value, QString::fromLatin1(c.unit)), QString::fromUtf8(c.text)) << c.text;
}

// The question view has each kind's report judged; the fields a kind does
// not set stay absent.
TEST(QuestionViewState, FormsTheOutcomeOfEveryKind)
{
    // Some rows are less plain than they look. A rank answer lists item indexes from the top, so
    // {1} for two items fills one place rightly and is still wrong as a whole. A match without
    // pairs has 0 correct pairs and counts as wrong, not as trivially right. The slider's 88.5 is
    // 100 less a distance of 11.5 on the 0 to 100 range.
    struct Case {
        const char *name;
        ordered_json extra;
        GivenAnswer report;
        bool correct;
        // An empty optional means the outcome must leave that field unset, which is not the same
        // as 0: the match without pairs expects a real 0 here.
        std::optional<int> selected, pairs, positions;
        std::optional<double> proximity;
        const char *kind;
    } cases[] = {
        {"mcq right", {{"type", "mcq"}, {"correct_index", 2}}, GivenAnswer::choice(2), true, 2, {}, {}, {}, "mcq"},
        {"mcq wrong", {{"type", "mcq"}, {"correct_index", 2}}, GivenAnswer::choice(0), false, 0, {}, {}, {}, "mcq"},
        {"binary", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, GivenAnswer::choice(1), true, 1, {}, {}, {}, "binary"},
        {"rank of 6", {{"type", "rank"}, {"rank_items", rankItems(6)}}, GivenAnswer::rank({5, 4, 3, 2, 1, 0}), true, {}, {}, 6, {}, "rank"},
        {"rank of 2, one right", {{"type", "rank"}, {"rank_items", rankItems(2)}}, GivenAnswer::rank({1}), false, {}, {}, 1, {}, "rank"},
        {"match of 3", {{"type", "match"}, {"match_pairs", matchPairs({{"a", "x"}, {"b", "y"}, {"c", "z"}})}},
         GivenAnswer::match({{0, 0}, {1, 1}, {2, 2}}), true, {}, 3, {}, {}, "match"},
        {"match without pairs", {{"type", "match"}}, GivenAnswer::match({}), false, {}, 0, {}, {}, "match"},
        {"slider", {{"type", "slider"}}, GivenAnswer::slider(11.5), false, {}, {}, {}, 88.5, "slider"},
        {"two truths", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 2}},
         GivenAnswer::choice(2), true, 2, {}, {}, {}, "twoTruthsLie"},
        {"unknown kind shows as choice", {{"type", "puzzle"}, {"correct_index", 0}}, GivenAnswer::choice(0), true, 0, {}, {}, {}, "mcq"},
    };
    for (const Case &c : cases) {
        // A fresh view for each row keeps a choice remembered from one question out of the next.
        QuestionViewState view;
        view.setQuestion(ref(1, c.extra));
        EXPECT_EQ(view.viewKind(), QString::fromLatin1(c.kind)) << c.name;
        QSignalSpy spy(&view, &QuestionViewState::outcomeReported);
        view.report(c.report);
        ASSERT_EQ(spy.count(), 1) << c.name;
        const QuestionOutcome o = lastOutcome(spy);
        EXPECT_EQ(o.correct(), c.correct) << c.name;
        EXPECT_EQ(o.selectedIndex(), c.selected) << c.name;
        EXPECT_EQ(o.correctPairs(), c.pairs) << c.name;
        EXPECT_EQ(o.correctPositions(), c.positions) << c.name;
        // Presence is compared on its own first, because the numeric comparison below runs only
        // when both sides have a value and would otherwise pass over a missing one.
        EXPECT_EQ(o.proximityPct().has_value(), c.proximity.has_value()) << c.name;
        if (c.proximity && o.proximityPct()) {
            EXPECT_NEAR(*o.proximityPct(), *c.proximity, 1e-9) << c.name;
        }
    }
}

// Without a host choice the multiple-choice view still shows the last choice.
TEST(QuestionViewState, RemembersTheChoiceWhenTheHostGivesNone)
{
    // The view's own memory is only a fallback: after emitChoice(2) it shows 2, and once the host
    // sets 0 it shows 0. Before either, the value is an invalid QVariant, so that "no choice" is
    // not confused with option 0.
    QuestionViewState view;
    view.setQuestion(ref(1, {{"correct_index", 1}}));
    EXPECT_FALSE(view.shownSelectedIndex().isValid());
    view.emitChoice(2);
    EXPECT_EQ(view.shownSelectedIndex(), QVariant(2));
    view.setSelectedIndex(0);
    EXPECT_EQ(view.shownSelectedIndex(), QVariant(0));
}

TEST(MultiChoiceState, AnsweredKeepsTheCorrectAndTheChosenOption)
{
    // With option 1 correct, choosing 2 leaves 1 and 2 shown. A choice of 9 names no option, so it
    // adds no row, yet it still counts as a choice for revealed(); an invalid QVariant does not,
    // even though the correct option is shown.
    struct Case {
        const char *name;
        QVariant selected;
        QList<int> shown;
        bool revealed;
    } cases[] = {
        {"right choice", 1, {1}, true},
        {"wrong choice", 2, {1, 2}, true},
        {"no choice", QVariant(), {1}, false},
        {"choice out of range", 9, {1}, true},
    };
    for (const Case &c : cases) {
        auto st = stateFor<MultiChoiceState>(ref(1, {{"options", {"a", "b", "c", "d"}}, {"correct_index", 1}}));
        st->setSelectedIndex(c.selected);
        // Before the answer the full list of four stays shown, although a selection is already
        // set.
        EXPECT_EQ(st->shownCount(), 4) << c.name;
        st->setAnswered(true);
        QList<int> shown;
        for (int i = 0; i < st->options().size(); ++i) {
            if (st->options()[i].shown)
                shown << i;
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(st->revealed(), c.revealed) << c.name;
    }
}

TEST(MultiChoiceState, SideInsetFollowsTheWidth)
{
    // The inset grows with the width, but compact mode overrides it: the same 1400 that gives 240
    // gives 12 once compact is set.
    MultiChoiceState st;
    EXPECT_EQ(st.sideInset(1400), 240);
    EXPECT_EQ(st.sideInset(900), 32);
    EXPECT_EQ(st.sideInset(500), 24);
    st.setCompact(true);
    EXPECT_EQ(st.sideInset(1400), 12);
}

TEST(MultiChoiceState, TapsReportUntilAnswered)
{
    auto st = stateFor<MultiChoiceState>(ref(1, {}));
    QSignalSpy spy(st.get(), &MultiChoiceState::answerReported);
    st->select(2);
    // The second select differs from the first, so a report let through after the answer would
    // show both in the count and in the index.
    st->setAnswered(true);
    st->select(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(givenAt(spy, 0).index(), 2);
}

TEST(SwipeCardState, RightIsTheFirstOptionAndOnlyOnce)
{
    // Right stands for the first option; Left and Up both stand for the second.
    struct Case {
        SwipeCardState::Direction direction;
        int index;
    } cases[] = {{SwipeCardState::Right, 0}, {SwipeCardState::Left, 1}, {SwipeCardState::Up, 1}};
    for (const Case &c : cases) {
        auto st = stateFor<SwipeCardState>(ref(1, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
        QSignalSpy spy(st.get(), &SwipeCardState::answerReported);
        EXPECT_FALSE(st->swiped(c.direction));
        // The card closes on the swipe itself, before any setAnswered, so a second gesture cannot
        // slip in while the host is still handling the first.
        EXPECT_FALSE(st->optionsEnabled());
        // Both follow-ups would report option 0. After a Left or Up swipe that would contradict
        // the first answer, so the single report with the first index shows that the first one
        // stands.
        st->swiped(SwipeCardState::Right);
        st->answer(0);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(givenAt(spy, 0).index(), c.index);
    }
}

TEST(SwipeCardState, ANewQuestionOrATakenBackAnswerOpensTheCard)
{
    auto st = stateFor<SwipeCardState>(ref(1, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
    st->answer(0);
    st->setAnswered(true);
    // Going back from answered to not answered reopens the options and also forgets that this card
    // has already reported.
    st->setAnswered(false);
    EXPECT_TRUE(st->optionsEnabled());
    // Closes the card again without setAnswered, so that the next check shows setQuestion alone
    // opening it.
    st->answer(1);
    st->setQuestion(ref(2, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
    EXPECT_TRUE(st->optionsEnabled());
}

TEST(RankQuestionState, CorrectOrderSortsStablyEitherWay)
{
    // Items a and c tie at 5 and must keep their listed order in both directions. That is why the
    // ascending result d, a, c, b is not the descending b, a, c, d read backwards: a reversed list
    // would put c before a.
    const ordered_json items = {{{"label", "a"}, {"value", 5}}, {{"label", "b"}, {"value", 9.5}},
                                {{"label", "c"}, {"value", 5}}, {{"label", "d"}, {"value", 1}}};
    auto down = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", items}}));
    EXPECT_EQ(down->correctLabels(), QStringList({"b", "a", "c", "d"}));
    auto up = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", items}, {"rank_ascending", true}}));
    EXPECT_EQ(up->correctLabels(), QStringList({"d", "a", "c", "b"}));
    EXPECT_EQ(up->hint(), QStringLiteral("Drag to reorder · top = lowest"));
    EXPECT_EQ(down->hint(), QStringLiteral("Drag to reorder · top = highest"));
}

TEST(RankQuestionState, ShufflesAwayFromTheAnswerAndReordersByTheListRule)
{
    // The starting order must differ from the right one, or the user could reveal at once and be
    // fully correct without moving a row.
    auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(4)}}));
    EXPECT_NE(st->labels(), st->correctLabels());
    const QStringList before = st->labels();
    // The target of reorder is a gap counted before the row is taken out, so with four rows 4 is
    // valid and means below the last. The target of dropAt, used next, is the row's final index:
    // moving row 3 to 0 exactly undoes this step.
    st->reorder(0, 4); // below the last: to the end
    EXPECT_EQ(st->labels(), QStringList({before[1], before[2], before[3], before[0]}));
    st->dropAt(3, 0);
    EXPECT_EQ(st->labels(), before);
}

// Every item put in place reports the full count, and the host judges it
// right whatever the number of items.
TEST(RankQuestionState, AllInPlaceIsRightForAnyCount)
{
    for (int n : {2, 4, 6}) {
        // The item count doubles as the seed, so each size starts from its own shuffle.
        auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(n)}}), quint32(n));
        const QStringList target = st->correctLabels();
        // Rows above i are already final, so the wanted label is found at i or below and moves up.
        // That shifts only rows from i down and leaves the finished ones in place, so one pass is
        // enough.
        for (int i = 0; i < n; ++i)
            st->dropAt(int(st->labels().indexOf(target[i])), i);
        ASSERT_EQ(st->labels(), target) << n;
        QSignalSpy spy(st.get(), &RankQuestionState::answerReported);
        st->reveal();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(judged(*st, spy).correctPositions(), n);
        EXPECT_TRUE(judged(*st, spy).correct());
        st->setAnswered(true);
        EXPECT_EQ(st->calloutText(), QStringLiteral("Perfect, all %1 in the right spot.").arg(n));
        // The first reveal reported before setAnswered; this one comes after it and must stay
        // silent, or the host would receive the answer twice.
        st->reveal();
        EXPECT_EQ(spy.count(), 1) << "no report once answered";
    }
}

TEST(RankQuestionState, EdgeListsAndRevealRows)
{
    // A single item has just one possible order, so it is in place from the start. With no items
    // the count is 0 of 0, which the callout treats as perfect.
    auto one = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(1)}}));
    EXPECT_EQ(one->correctPositions(), 1);
    auto none = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}}));
    EXPECT_EQ(none->correctPositions(), 0);
    EXPECT_EQ(none->calloutText(), QStringLiteral("Perfect, all 0 in the right spot."));

    // One value is a real and the other an integer; 12.0 must be written as "12 g", in the same
    // form as the integer. The rows come with the highest value first.
    const ordered_json items = {{{"label", "a"}, {"value", 12.0}}, {{"label", "b"}, {"value", 3}}};
    auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", items}, {"rank_unit", "g"}}));
    const QList<RankReveal> rows = st->revealRows();
    EXPECT_EQ(rows[0].valueText, QStringLiteral("12 g"));
    EXPECT_EQ(rows[1].valueText, QStringLiteral("3 g"));
}

namespace {
// Positions in the shown right column of each right text.
int rightPos(const MatchQuestionState &st, const QString &text, int skip = 0)
{
    const QStringList labels = st.rightLabels();
    // Where the search for the next occurrence starts. With labels X, Z, X and skip 1, the first
    // pass finds 0 and sets this to 1, and the second pass returns 2.
    int from = 0;
    for (int i = 0; i <= skip; ++i) {
        const int at = int(labels.indexOf(text, from));
        // With skip 0 a text that is not in the column gives -1, as indexOf does.
        if (i == skip)
            return at;
        from = at + 1;
    }
    // Reached only with a negative skip, since the loop returns on its last pass.
    return -1;
}
} // namespace

TEST(MatchQuestionState, PairsUndoesAndSelects)
{
    auto st = stateFor<MatchQuestionState>(
        ref(1, {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}, {"D", "W"}})}}));
    EXPECT_EQ(st->checkText(), QStringLiteral("Pair all 4 to check"));
    st->tapLeft(0);
    // A right tap makes a pair when a left text is selected. The right position is looked up by
    // text because the state decides the order of that column.
    st->tapRight(rightPos(*st, "X"));
    EXPECT_TRUE(st->leftChips()[0].paired);
    EXPECT_FALSE(st->leftChips()[0].selected);
    // A paired left text: the pair comes apart and the text is selected.
    st->tapLeft(0);
    EXPECT_FALSE(st->leftChips()[0].paired);
    EXPECT_TRUE(st->leftChips()[0].selected);
    // Tapping it again clears the selection.
    st->tapLeft(0);
    EXPECT_FALSE(st->leftChips()[0].selected);
    // B→X made; with A selected, tapping X undoes B→X, selects X, drops A.
    st->tapLeft(1);
    // Sets up the conflict: X now belongs to B, so the next tap on X with A selected meets a chip
    // that is already taken.
    st->tapRight(rightPos(*st, "X"));
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "X"));
    EXPECT_FALSE(st->leftChips()[1].paired);
    EXPECT_TRUE(st->rightChips()[rightPos(*st, "X")].selected);
    EXPECT_FALSE(st->leftChips()[0].selected);
}

// "Check matches" waits for every left text, then reports the count, even 0.
TEST(MatchQuestionState, ChecksOnlyWhenAllPairedAndShowsVerdicts)
{
    auto st = stateFor<MatchQuestionState>(
        ref(1, {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}})}}));
    QSignalSpy spy(st.get(), &MatchQuestionState::answerReported);
    // Every left text paired with the wrong right text.
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "Y"));
    // One of three left texts is paired, so the check is refused without a report and the pair
    // made so far stays usable.
    st->check();
    EXPECT_EQ(spy.count(), 0);
    st->tapLeft(1);
    st->tapRight(rightPos(*st, "Z"));
    st->tapLeft(2);
    st->tapRight(rightPos(*st, "X"));
    ASSERT_TRUE(st->allPaired());
    EXPECT_EQ(st->checkText(), QStringLiteral("Check matches"));
    st->check();
    ASSERT_EQ(spy.count(), 1);
    // The pairs form a cycle, A with Y, B with Z and C with X, so no left text has its own
    // partner. A count of 0 must still be reported as a count.
    EXPECT_EQ(judged(*st, spy).correctPairs(), 0);
    st->setAnswered(true);
    EXPECT_EQ(st->calloutText(), QStringLiteral("None matched, but now you know."));
    const MatchChipRow a = st->leftChips()[0];
    // A QVariant holding false is a verdict of wrong, which differs from an invalid QVariant,
    // where no verdict exists.
    EXPECT_EQ(a.verdict, QVariant(false));
    // The hint names the partner A should have had, not the Y it was paired with.
    EXPECT_EQ(a.hint, QStringLiteral("→ X"));
    // Before the answer this same tap would take the pair apart, so the pair surviving shows that
    // the input is ignored.
    st->tapLeft(0);
    EXPECT_TRUE(st->leftChips()[0].paired) << "no input once answered";
}

// A question that repeats a text is paired by position and can be solved.
TEST(MatchQuestionState, RepeatedTextsCanStillBeSolved)
{
    // Each row repeats a text in a different place. Looking chips up by text alone would always
    // find the first of two equal ones and leave the other unpaired, so both columns are addressed
    // by position.
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"repeated left", {{"A", "X"}, {"A", "Y"}, {"B", "Z"}}},
        {"repeated right", {{"A", "X"}, {"B", "X"}, {"C", "Z"}}},
        {"repeated pair", {{"A", "X"}, {"A", "X"}}},
    };
    for (const Case &c : cases) {
        auto st = stateFor<MatchQuestionState>(ref(1, {{"type", "match"}, {"match_pairs", matchPairs(c.pairs)}}));
        // Counts how often each right text has been used so far. In the repeated right row, A
        // takes the first X with skip 0 and B the second with skip 1, so the two taps land on
        // different chips.
        QHash<QString, int> seen;
        for (int left = 0; left < int(c.pairs.size()); ++left) {
            const QString right = QString::fromStdString(c.pairs[left].second);
            st->tapLeft(left);
            st->tapRight(rightPos(*st, right, seen[right]++));
        }
        ASSERT_TRUE(st->allPaired()) << c.name;
        // The full count must come out even if the X that A took is the chip belonging to B's
        // pair, since the two read the same.
        EXPECT_EQ(st->correctPairs(), int(c.pairs.size())) << c.name;
        st->setAnswered(true);
        EXPECT_EQ(st->calloutKind(), 0) << c.name;
    }
}

TEST(MatchQuestionState, CalloutCountsAgainstThePairs)
{
    auto st = stateFor<MatchQuestionState>(
        ref(1, {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}})}}));
    // A gets its own X while B and C have swapped partners, which makes 1 of 3. The callout is
    // worked out from the current pairs once answered, so no check() is needed here.
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "X"));
    st->tapLeft(1);
    st->tapRight(rightPos(*st, "Z"));
    st->tapLeft(2);
    st->tapRight(rightPos(*st, "Y"));
    st->setAnswered(true);
    EXPECT_EQ(st->calloutText(), QStringLiteral("1 of 3 pairs correct."));
    EXPECT_EQ(st->rightChips()[rightPos(*st, "X")].verdict, QVariant(true));
}

TEST(TwoTruthsLieState, ReportsTheStatementIndexAndLabels)
{
    const ordered_json q = {{"type", "two_truths_lie"}, {"statements", {"A", "B", "C"}}, {"lie_index", 2}};
    auto caught = stateFor<TwoTruthsLieState>(ref(1, q));
    QSignalSpy spy(caught.get(), &TwoTruthsLieState::answerReported);
    // order() maps a shown position to a statement index, so indexOf turns the lie's index 2 into
    // the position to tap. Cards are indexed by shown position too.
    const int liePos = int(caught->order().indexOf(2));
    caught->tap(liePos);
    ASSERT_EQ(spy.count(), 1);
    // The report carries the statement's index in the question, not the tapped position, which
    // would mean something different after every shuffle.
    EXPECT_EQ(givenAt(spy, 0).index(), 2);
    EXPECT_TRUE(judged(*caught, spy).correct());
    caught->setAnswered(true);
    EXPECT_EQ(caught->cards()[liePos].label, QStringLiteral("Lie (caught it)"));
    caught->tap(0);
    EXPECT_EQ(spy.count(), 1);

    auto fooled = stateFor<TwoTruthsLieState>(ref(1, q));
    const int truePos = int(fooled->order().indexOf(0));
    fooled->tap(truePos);
    fooled->setAnswered(true);
    // The verdict is about the choice and the label about the statement: the tapped card is a true
    // statement, so its label is True while its verdict is wrong.
    const StatementRow tapped = fooled->cards()[truePos];
    EXPECT_EQ(tapped.verdict, QVariant(false));
    EXPECT_EQ(tapped.label, QStringLiteral("True"));
    const StatementRow lie = fooled->cards()[fooled->order().indexOf(2)];
    EXPECT_TRUE(lie.lie);
    // The words "(caught it)" are added only when the lie itself was tapped.
    EXPECT_EQ(lie.label, QStringLiteral("Lie"));
}

// The shuffle draws from the random source its host gives; without one the
// listed order stays.
TEST(TwoTruthsLieState, ShufflesWithTheGivenRandomSource)
{
    // Six statements have 720 possible orders, so a shuffle is unlikely to give back the listed
    // one, which the last check depends on.
    const ordered_json q = {{"type", "two_truths_lie"}, {"statements", {"A", "B", "C", "D", "E", "F"}}, {"lie_index", 2}};
    TwoTruthsLieState unshuffled;
    unshuffled.setQuestion(ref(1, q));
    EXPECT_EQ(unshuffled.order(), (QList<int>{0, 1, 2, 3, 4, 5}));

    const QList<int> seeded = stateFor<TwoTruthsLieState>(ref(1, q), 11)->order();
    // The link is handed over by address and is declared before the state, so it outlives it. It
    // wraps a new source with the same seed, because a source that had already been drawn from
    // would give a different order.
    RandomLink link{std::make_shared<SeededRandom>(11)};
    TwoTruthsLieState linked;
    QSignalSpy given(&linked, &QuestionStateBase::randomChanged);
    // Set by property name, the way QML binds it, and before setQuestion so that the shuffle can
    // use it. The order must then equal the one from a source set directly.
    linked.setProperty("random", QVariant::fromValue(&link));
    EXPECT_EQ(given.count(), 1);
    linked.setQuestion(ref(1, q));
    EXPECT_EQ(linked.order(), seeded);
    EXPECT_NE(linked.order(), unshuffled.order());
}

TEST(TwoTruthsLieState, NoLieIndexIsNeverRightAndEmptyTextHasItsOwn)
{
    // The bank's reader keeps a question without text; only tryFromJson drops it.
    const QuestionRef untitled(Question::fromJson(
        questionJson(1, {{"type", "two_truths_lie"}, {"statements", {"A", "B", "C"}}, {"question", ""}})));
    auto st = stateFor<TwoTruthsLieState>(untitled);
    EXPECT_EQ(st->questionText(), QStringLiteral("One of these is FALSE, spot the lie:"));
    QSignalSpy spy(st.get(), &TwoTruthsLieState::answerReported);
    // The state is marked answered only after this loop, because it takes no taps once answered.
    // Every position is tried, so no statement can pass as the lie when the question names none.
    for (int p = 0; p < 3; ++p) {
        st->tap(p);
        EXPECT_FALSE(judged(*st, spy).correct());
    }
    st->setAnswered(true);
    // The prefix covers both "Lie" and "Lie (caught it)".
    for (const StatementRow &card : st->cards())
        EXPECT_FALSE(card.label.startsWith("Lie"));
}

namespace {
std::unique_ptr<SliderQuestionState> slider(const ordered_json &fields)
{
    // Copied because the caller's fields are const; the type is added here so that the tests list
    // only the fields they are about.
    ordered_json extra = fields;
    extra["type"] = "slider";
    return stateFor<SliderQuestionState>(ref(1, extra));
}
// The judged lock-in, or none when it was refused.
std::optional<QuestionOutcome> lockedIn(SliderQuestionState &st)
{
    // The spy is created just before the lock-in, so an earlier report on the same state is not
    // taken for this one.
    QSignalSpy spy(&st, &SliderQuestionState::answerReported);
    st.lockIn();
    if (spy.isEmpty())
        return std::nullopt;
    return judged(st, spy);
}
} // namespace

TEST(SliderQuestionState, JudgesTheRawPositionAgainstTheTolerance)
{
    // With answer 40, being 5 away is within the default tolerance and 5.01 is not; on the 0 to 10
    // range 1.57 is already too far. "Off by" uses the raw distance: 5.5 is shown as 6 but is off
    // by 5.5, and 5 - 3.43 = 1.57 is written 1.6. Whole-number questions show whole numbers, real
    // ones one decimal, and a step snaps the shown value, so 7.3 becomes 7.5.
    struct Case {
        const char *name;
        ordered_json fields;
        double position;
        bool within;
        const char *shown;
        const char *verdict;
    } cases[] = {
        {"default tolerance edge", {{"slider_answer", 40}}, 45, true, "45", "Nailed it!"},
        {"just outside", {{"slider_answer", 40}}, 45.01, false, "45", "Off by 5"},
        {"raw 44.6 on whole numbers", {{"slider_answer", 40}}, 44.6, true, "45", "Nailed it!"},
        {"reals one decimal", {{"slider_min", 0.0}, {"slider_max", 10.0}, {"slider_answer", 5.0}}, 3.43, false, "3.4", "Off by 1.6"},
        {"a real shown whole", {{"slider_min", 0.0}, {"slider_max", 10.0}, {"slider_answer", 5.0}}, 3.0, false, "3", "Off by 2"},
        {"answer 0 is never close", {{"slider_answer", 0}}, 5.5, false, "6", "Off by 5.5"},
        {"close to 200", {{"slider_min", 0}, {"slider_max", 400}, {"slider_answer", 200}, {"slider_tolerance", 10}}, 185, false, "185", "Close!"},
        {"step", {{"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 7}, {"slider_step", 0.5}}, 7.3, true, "7.5", "Nailed it!"},
    };
    for (const Case &c : cases) {
        auto st = slider(c.fields);
        // A slider left at its starting value is not an answer, so locking in stays closed until
        // the first move.
        EXPECT_FALSE(st->canLockIn()) << c.name;
        EXPECT_EQ(st->lockInText(), QStringLiteral("Move the slider first")) << c.name;
        st->moveTo(c.position);
        EXPECT_EQ(st->isWithinTolerance(), c.within) << c.name;
        EXPECT_EQ(st->valueText(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(st->verdictText(), QString::fromLatin1(c.verdict)) << c.name;
        EXPECT_EQ(st->lockInText(), QStringLiteral("Lock it in →")) << c.name;
        const auto outcome = lockedIn(*st);
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->correct(), c.within) << c.name;
    }
}

// The raw position is judged; the shown value is rounded.
TEST(SliderQuestionState, ReportsTheRawPositionAndShowsItRounded)
{
    auto raw = slider({{"slider_answer", 40}});
    raw->moveTo(44.6);
    EXPECT_EQ(raw->youSaidText(), QStringLiteral("44.6"));
    EXPECT_EQ(raw->valueText(), QStringLiteral("45"));
    const auto outcome = lockedIn(*raw);
    ASSERT_TRUE(outcome);
    // 44.6 is 4.6 away from 40 on a range of 100, which leaves 95.4; the text rounds this to 95.
    // Judging the shown 45 would have given 95 exactly.
    EXPECT_NEAR(outcome->proximityPct().value_or(0), 95.4, 1e-9);
    EXPECT_EQ(raw->proximityText(), QStringLiteral("Proximity: 95%"));
    // The readout's figures: what was said, quietly, and the answer in the verdict's colour.
    const QList<SliderFigure> figures{
        {.caption = QStringLiteral("You said"), .value = QStringLiteral("44.6"), .name = QStringLiteral("youSaid")},
        {.caption = QStringLiteral("Actual"), .value = QStringLiteral("40"), .name = QStringLiteral("actual"),
         .verdictTinted = true},
    };
    EXPECT_EQ(raw->figures(), figures);

    auto stepped = slider({{"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 7}, {"slider_step", 0.5}});
    stepped->moveTo(7.3);
    EXPECT_EQ(stepped->valueText(), QStringLiteral("7.5"));

    auto defaults = slider({});
    // With no slider fields the range is 0 to 100 and the handle starts in the middle.
    EXPECT_EQ(defaults->value(), 50);
    EXPECT_EQ(defaults->minText(), QStringLiteral("0"));
    EXPECT_EQ(defaults->maxText(), QStringLiteral("100"));
    defaults->setAnswered(true);
    defaults->moveTo(10);
    EXPECT_EQ(defaults->value(), 50) << "no drag once answered";
    EXPECT_FALSE(lockedIn(*defaults));
}

// A range that cannot slide still shows its ends and can be locked in,
// with proximity 100 and an empty band.
TEST(SliderQuestionState, RangeThatCannotSlide)
{
    // One range has no width and the other has its ends reversed. The first would make any share
    // of the range a division by zero, so these cases need an answer of their own.
    for (const ordered_json &fields : {ordered_json{{"slider_min", 5}, {"slider_max", 5}, {"slider_answer", 5}},
                                       ordered_json{{"slider_min", 9}, {"slider_max", 3}, {"slider_answer", 4}}}) {
        auto st = slider(fields);
        EXPECT_FALSE(st->slidable());
        EXPECT_FALSE(st->sliderEnabled());
        // True without a move, unlike for an ordinary slider: the handle cannot be moved here, so
        // waiting for a move would leave the question impossible to answer.
        EXPECT_TRUE(st->canLockIn());
        EXPECT_TRUE(st->bandEmpty());
        EXPECT_FALSE(st->minText().isEmpty());
        EXPECT_FALSE(st->maxText().isEmpty());
        const auto outcome = lockedIn(*st);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->proximityPct(), 100.0);
    }
}

TEST(SliderQuestionState, BandFractionsAreClamped)
{
    // The band runs from 98 - 5 = 93 to 98 + 5 = 103. As fractions of the range these are 0.93 and
    // 1.03, and the upper one is cut to 1.0 so that the band does not run past the end of the
    // track.
    auto st = slider({{"slider_min", 0}, {"slider_max", 100}, {"slider_answer", 98}, {"slider_tolerance", 5}});
    st->moveTo(20);
    EXPECT_DOUBLE_EQ(st->zoneStart(), 0.93);
    EXPECT_DOUBLE_EQ(st->zoneEnd(), 1.0);
    EXPECT_DOUBLE_EQ(st->targetFraction(), 0.98);
    EXPECT_DOUBLE_EQ(st->userFraction(), 0.2);
}
