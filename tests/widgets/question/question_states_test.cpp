#include "support/question_fixtures.h"
#include "utils/random_source.h"
#include "widgets/question/match_question_state.h"
#include "widgets/question/multi_choice_state.h"
#include "widgets/question/question_outcome.h"
#include "widgets/question/question_view_state.h"
#include "widgets/question/rank_question_state.h"
#include "widgets/question/slider_number.h"
#include "widgets/question/slider_question_state.h"
#include "widgets/question/swipe_card_state.h"
#include "widgets/question/two_truths_lie_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using ordered_json = OrderedJson;

namespace {
QuestionRef ref(qint64 id, const ordered_json &extra)
{
    return QuestionRef(makeQuestion(id, extra));
}

template<typename State>
std::unique_ptr<State> stateFor(const QuestionRef &question, quint32 seed = 7)
{
    auto state = std::make_unique<State>();
    state->setRandomSource(std::make_shared<SeededRandom>(seed));
    state->setQuestion(question);
    return state;
}

ordered_json rankItems(int n)
{
    ordered_json items = ordered_json::array();
    for (int i = 0; i < n; ++i)
        items.push_back({{"label", "item" + std::to_string(i)}, {"value", (i + 1) * 10}});
    return items;
}

ordered_json matchPairs(const std::vector<std::pair<std::string, std::string>> &pairs)
{
    ordered_json out = ordered_json::array();
    for (const auto &[l, r] : pairs)
        out.push_back({{"left", l}, {"right", r}});
    return out;
}

QuestionOutcome lastOutcome(const QSignalSpy &spy)
{
    return spy.last().at(0).value<QuestionOutcome>();
}
} // namespace

TEST(SliderNumber, OneHelperWritesEveryNumber)
{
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

// Judging per kind: match and rank are right only with every pair or
// position right and at least one.
TEST(QuestionOutcome, JudgesEachKind)
{
    struct Case {
        const char *name;
        QuestionOutcome outcome;
        bool correct;
    } cases[] = {
        {"match 4 of 4", QuestionOutcome::match(4, 4), true},
        {"match 3 of 3", QuestionOutcome::match(3, 3), true},
        {"match 2 of 4", QuestionOutcome::match(2, 4), false},
        {"match 0 of 0", QuestionOutcome::match(0, 0), false},
        {"rank 2 of 2", QuestionOutcome::rank(2, 2), true},
        {"rank 4 of 4", QuestionOutcome::rank(4, 4), true},
        {"rank 6 of 6", QuestionOutcome::rank(6, 6), true},
        {"rank 4 of 6", QuestionOutcome::rank(4, 6), false},
        {"rank 0 of 0", QuestionOutcome::rank(0, 0), false},
        {"slider right", QuestionOutcome::slider(true, 97), true},
        {"two truths wrong", QuestionOutcome::twoTruths(1, false), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.outcome.correct(), c.correct) << c.name;
}

// The question view forms the record per kind; the fields a kind does not
// set stay absent.
TEST(QuestionViewState, FormsTheOutcomeOfEveryKind)
{
    struct Case {
        const char *name;
        ordered_json extra;
        QVariant report;
        bool correct;
        std::optional<int> selected, pairs, positions;
        std::optional<double> proximity;
        const char *kind;
    } cases[] = {
        {"mcq right", {{"type", "mcq"}, {"correct_index", 2}}, 2, true, 2, {}, {}, {}, "mcq"},
        {"mcq wrong", {{"type", "mcq"}, {"correct_index", 2}}, 0, false, 0, {}, {}, {}, "mcq"},
        {"binary", {{"type", "binary"}, {"options", {"Yes", "No"}}, {"correct_index", 1}}, 1, true, 1, {}, {}, {}, "binary"},
        {"rank of 6", {{"type", "rank"}, {"rank_items", rankItems(6)}}, 6, true, {}, {}, 6, {}, "rank"},
        {"rank of 2, one right", {{"type", "rank"}, {"rank_items", rankItems(2)}}, 1, false, {}, {}, 1, {}, "rank"},
        {"match of 3", {{"type", "match"}, {"match_pairs", matchPairs({{"a", "x"}, {"b", "y"}, {"c", "z"}})}}, 3, true, {}, 3, {}, {}, "match"},
        {"match without pairs", {{"type", "match"}}, 0, false, {}, 0, {}, {}, "match"},
        {"slider", {{"type", "slider"}},
         QVariantMap{{"sliderValue", 40}, {"sliderTarget", 40.0}, {"proximityPct", 88.5}, {"correct", true}},
         true, {}, {}, {}, 88.5, "slider"},
        {"two truths", {{"type", "two_truths_lie"}, {"statements", {"a", "b", "c"}}, {"lie_index", 2}},
         QVariantMap{{"selectedIndex", 2}, {"correct", true}}, true, 2, {}, {}, {}, "twoTruthsLie"},
        {"unknown kind shows as choice", {{"type", "puzzle"}, {"correct_index", 0}}, 0, true, 0, {}, {}, {}, "mcq"},
    };
    for (const Case &c : cases) {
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
        EXPECT_EQ(o.proximityPct(), c.proximity) << c.name;
    }
}

// Without a host choice the multiple-choice view still shows the last choice.
TEST(QuestionViewState, RemembersTheChoiceWhenTheHostGivesNone)
{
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
        EXPECT_EQ(st->shownCount(), 4) << c.name;
        st->setAnswered(true);
        QList<int> shown;
        for (const QVariant &o : st->options()) {
            if (o.toMap().value("shown").toBool())
                shown << o.toMap().value("index").toInt();
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(st->revealed(), c.revealed) << c.name;
    }
}

TEST(MultiChoiceState, SideInsetFollowsTheWidth)
{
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
    st->setAnswered(true);
    st->select(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
}

TEST(SwipeCardState, RightIsTheFirstOptionAndOnlyOnce)
{
    struct Case {
        SwipeCardState::Direction direction;
        int index;
    } cases[] = {{SwipeCardState::Right, 0}, {SwipeCardState::Left, 1}, {SwipeCardState::Up, 1}};
    for (const Case &c : cases) {
        auto st = stateFor<SwipeCardState>(ref(1, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
        QSignalSpy spy(st.get(), &SwipeCardState::answerReported);
        EXPECT_FALSE(st->swiped(c.direction));
        EXPECT_FALSE(st->optionsEnabled());
        st->swiped(SwipeCardState::Right);
        st->answer(0);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.index);
    }
}

TEST(SwipeCardState, ANewQuestionOrATakenBackAnswerOpensTheCard)
{
    auto st = stateFor<SwipeCardState>(ref(1, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
    st->answer(0);
    st->setAnswered(true);
    st->setAnswered(false);
    EXPECT_TRUE(st->optionsEnabled());
    st->answer(1);
    st->setQuestion(ref(2, {{"type", "binary"}, {"options", {"Yes", "No"}}}));
    EXPECT_TRUE(st->optionsEnabled());
}

TEST(RankQuestionState, CorrectOrderSortsStablyEitherWay)
{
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
    auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(4)}}));
    EXPECT_NE(st->labels(), st->correctLabels());
    const QStringList before = st->labels();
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
        auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(n)}}), quint32(n));
        const QStringList target = st->correctLabels();
        for (int i = 0; i < n; ++i)
            st->dropAt(int(st->labels().indexOf(target[i])), i);
        ASSERT_EQ(st->labels(), target) << n;
        QSignalSpy spy(st.get(), &RankQuestionState::answerReported);
        st->reveal();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), n);
        EXPECT_TRUE(QuestionOutcome::rank(n, n).correct());
        st->setAnswered(true);
        EXPECT_EQ(st->calloutText(), QStringLiteral("Perfect, all %1 in the right spot.").arg(n));
        st->reveal();
        EXPECT_EQ(spy.count(), 1) << "no report once answered";
    }
}

TEST(RankQuestionState, EdgeListsAndRevealRows)
{
    auto one = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", rankItems(1)}}));
    EXPECT_EQ(one->countCorrectPositions(), 1);
    auto none = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}}));
    EXPECT_EQ(none->countCorrectPositions(), 0);
    EXPECT_EQ(none->calloutText(), QStringLiteral("Perfect, all 0 in the right spot."));
    EXPECT_FALSE(QuestionOutcome::rank(0, 0).correct());

    const ordered_json items = {{{"label", "a"}, {"value", 12.0}}, {{"label", "b"}, {"value", 3}}};
    auto st = stateFor<RankQuestionState>(ref(1, {{"type", "rank"}, {"rank_items", items}, {"rank_unit", "g"}}));
    const QVariantList rows = st->revealRows();
    EXPECT_EQ(rows[0].toMap().value("valueText").toString(), QStringLiteral("12 g"));
    EXPECT_EQ(rows[1].toMap().value("valueText").toString(), QStringLiteral("3 g"));
}

namespace {
// Positions in the shown right column of each right text.
int rightPos(const MatchQuestionState &st, const QString &text, int skip = 0)
{
    const QStringList labels = st.rightLabels();
    int from = 0;
    for (int i = 0; i <= skip; ++i) {
        const int at = int(labels.indexOf(text, from));
        if (i == skip)
            return at;
        from = at + 1;
    }
    return -1;
}
} // namespace

TEST(MatchQuestionState, PairsUndoesAndSelects)
{
    auto st = stateFor<MatchQuestionState>(
        ref(1, {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}, {"D", "W"}})}}));
    EXPECT_EQ(st->checkText(), QStringLiteral("Pair all 4 to check"));
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "X"));
    EXPECT_TRUE(st->leftChips()[0].toMap().value("paired").toBool());
    EXPECT_FALSE(st->leftChips()[0].toMap().value("selected").toBool());
    // A paired left text: the pair comes apart and the text is selected.
    st->tapLeft(0);
    EXPECT_FALSE(st->leftChips()[0].toMap().value("paired").toBool());
    EXPECT_TRUE(st->leftChips()[0].toMap().value("selected").toBool());
    // Tapping it again clears the selection.
    st->tapLeft(0);
    EXPECT_FALSE(st->leftChips()[0].toMap().value("selected").toBool());
    // B→X made; with A selected, tapping X undoes B→X, selects X, drops A.
    st->tapLeft(1);
    st->tapRight(rightPos(*st, "X"));
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "X"));
    EXPECT_FALSE(st->leftChips()[1].toMap().value("paired").toBool());
    EXPECT_TRUE(st->rightChips()[rightPos(*st, "X")].toMap().value("selected").toBool());
    EXPECT_FALSE(st->leftChips()[0].toMap().value("selected").toBool());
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
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    st->setAnswered(true);
    EXPECT_EQ(st->calloutText(), QStringLiteral("None matched, but now you know."));
    const QVariantMap a = st->leftChips()[0].toMap();
    EXPECT_EQ(a.value("verdict"), QVariant(false));
    EXPECT_EQ(a.value("hint").toString(), QStringLiteral("→ X"));
    st->tapLeft(0);
    EXPECT_TRUE(st->leftChips()[0].toMap().value("paired").toBool()) << "no input once answered";
}

// A question that repeats a text is paired by position and can be solved.
TEST(MatchQuestionState, RepeatedTextsCanStillBeSolved)
{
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
        QHash<QString, int> seen;
        for (int left = 0; left < int(c.pairs.size()); ++left) {
            const QString right = QString::fromStdString(c.pairs[left].second);
            st->tapLeft(left);
            st->tapRight(rightPos(*st, right, seen[right]++));
        }
        ASSERT_TRUE(st->allPaired()) << c.name;
        EXPECT_EQ(st->countCorrectPairs(), int(c.pairs.size())) << c.name;
        st->setAnswered(true);
        EXPECT_EQ(st->calloutKind(), 0) << c.name;
    }
}

TEST(MatchQuestionState, CalloutCountsAgainstThePairs)
{
    auto st = stateFor<MatchQuestionState>(
        ref(1, {{"type", "match"}, {"match_pairs", matchPairs({{"A", "X"}, {"B", "Y"}, {"C", "Z"}})}}));
    st->tapLeft(0);
    st->tapRight(rightPos(*st, "X"));
    st->tapLeft(1);
    st->tapRight(rightPos(*st, "Z"));
    st->tapLeft(2);
    st->tapRight(rightPos(*st, "Y"));
    st->setAnswered(true);
    EXPECT_EQ(st->calloutText(), QStringLiteral("1 of 3 pairs correct."));
    EXPECT_EQ(st->rightChips()[rightPos(*st, "X")].toMap().value("verdict"), QVariant(true));
}

TEST(TwoTruthsLieState, ReportsTheStatementIndexAndLabels)
{
    const ordered_json q = {{"type", "two_truths_lie"}, {"statements", {"A", "B", "C"}}, {"lie_index", 2}};
    auto caught = stateFor<TwoTruthsLieState>(ref(1, q));
    QSignalSpy spy(caught.get(), &TwoTruthsLieState::answerReported);
    const int liePos = int(caught->order().indexOf(2));
    caught->tap(liePos);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toMap().value("selectedIndex").toInt(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toMap().value("correct").toBool());
    caught->setAnswered(true);
    EXPECT_EQ(caught->cards()[liePos].toMap().value("label").toString(), QStringLiteral("Lie (caught it)"));
    caught->tap(0);
    EXPECT_EQ(spy.count(), 1);

    auto fooled = stateFor<TwoTruthsLieState>(ref(1, q));
    const int truePos = int(fooled->order().indexOf(0));
    fooled->tap(truePos);
    fooled->setAnswered(true);
    const QVariantMap tapped = fooled->cards()[truePos].toMap();
    EXPECT_EQ(tapped.value("verdict"), QVariant(false));
    EXPECT_EQ(tapped.value("label").toString(), QStringLiteral("True"));
    const QVariantMap lie = fooled->cards()[fooled->order().indexOf(2)].toMap();
    EXPECT_TRUE(lie.value("lie").toBool());
    EXPECT_EQ(lie.value("label").toString(), QStringLiteral("Lie"));
}

TEST(TwoTruthsLieState, NoLieIndexIsNeverRightAndEmptyTextHasItsOwn)
{
    // The bank's reader keeps a question without text; only tryFromJson drops it.
    const QuestionRef untitled(Question::fromJson(
        questionJson(1, {{"type", "two_truths_lie"}, {"statements", {"A", "B", "C"}}, {"question", ""}})));
    auto st = stateFor<TwoTruthsLieState>(untitled);
    EXPECT_EQ(st->questionText(), QStringLiteral("One of these is FALSE, spot the lie:"));
    QSignalSpy spy(st.get(), &TwoTruthsLieState::answerReported);
    for (int p = 0; p < 3; ++p) {
        st->tap(p);
        EXPECT_FALSE(spy.last().at(0).toMap().value("correct").toBool());
    }
    st->setAnswered(true);
    for (const QVariant &card : st->cards())
        EXPECT_FALSE(card.toMap().value("label").toString().startsWith("Lie"));
}

namespace {
std::unique_ptr<SliderQuestionState> slider(const ordered_json &fields)
{
    ordered_json extra = fields;
    extra["type"] = "slider";
    return stateFor<SliderQuestionState>(ref(1, extra));
}
QVariantMap lockedIn(SliderQuestionState &st)
{
    QSignalSpy spy(&st, &SliderQuestionState::answerReported);
    st.lockIn();
    return spy.isEmpty() ? QVariantMap() : spy.at(0).at(0).toMap();
}
} // namespace

TEST(SliderQuestionState, JudgesTheRawPositionAgainstTheTolerance)
{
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
        EXPECT_FALSE(st->canLockIn()) << c.name;
        EXPECT_EQ(st->lockInText(), QStringLiteral("Move the slider first")) << c.name;
        st->moveTo(c.position);
        EXPECT_EQ(st->isWithinTolerance(), c.within) << c.name;
        EXPECT_EQ(st->valueText(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(st->verdictText(), QString::fromLatin1(c.verdict)) << c.name;
        EXPECT_EQ(st->lockInText(), QStringLiteral("Lock it in →")) << c.name;
        const QVariantMap values = lockedIn(*st);
        EXPECT_EQ(values.value("correct").toBool(), c.within) << c.name;
    }
}

TEST(SliderQuestionState, ReportsRoundedValueTargetAndProximity)
{
    auto raw = slider({{"slider_answer", 40}});
    raw->moveTo(44.6);
    EXPECT_EQ(raw->youSaidText(), QStringLiteral("44.6"));
    QVariantMap values = lockedIn(*raw);
    EXPECT_EQ(values.value("sliderValue"), QVariant::fromValue(qint64(45)));
    EXPECT_EQ(values.value("sliderTarget").toDouble(), 40.0);
    EXPECT_NEAR(values.value("proximityPct").toDouble(), 95.4, 1e-9);
    EXPECT_EQ(raw->proximityText(), QStringLiteral("Proximity: 95%"));

    auto stepped = slider({{"slider_min", 0}, {"slider_max", 10}, {"slider_answer", 7}, {"slider_step", 0.5}});
    stepped->moveTo(7.3);
    EXPECT_EQ(lockedIn(*stepped).value("sliderValue").toDouble(), 7.5);

    auto defaults = slider({});
    EXPECT_EQ(defaults->value(), 50);
    EXPECT_EQ(defaults->minText(), QStringLiteral("0"));
    EXPECT_EQ(defaults->maxText(), QStringLiteral("100"));
    defaults->setAnswered(true);
    defaults->moveTo(10);
    EXPECT_EQ(defaults->value(), 50) << "no drag once answered";
    EXPECT_TRUE(lockedIn(*defaults).isEmpty());
}

// A range that cannot slide still shows its ends and can be locked in,
// with proximity 100 and an empty band.
TEST(SliderQuestionState, RangeThatCannotSlide)
{
    for (const ordered_json &fields : {ordered_json{{"slider_min", 5}, {"slider_max", 5}, {"slider_answer", 5}},
                                       ordered_json{{"slider_min", 9}, {"slider_max", 3}, {"slider_answer", 4}}}) {
        auto st = slider(fields);
        EXPECT_FALSE(st->slidable());
        EXPECT_FALSE(st->sliderEnabled());
        EXPECT_TRUE(st->canLockIn());
        EXPECT_TRUE(st->bandEmpty());
        EXPECT_FALSE(st->minText().isEmpty());
        EXPECT_FALSE(st->maxText().isEmpty());
        const QVariantMap values = lockedIn(*st);
        EXPECT_EQ(values.value("proximityPct").toDouble(), 100.0);
    }
}

TEST(SliderQuestionState, BandFractionsAreClamped)
{
    auto st = slider({{"slider_min", 0}, {"slider_max", 100}, {"slider_answer", 98}, {"slider_tolerance", 5}});
    st->moveTo(20);
    EXPECT_DOUBLE_EQ(st->zoneStart(), 0.93);
    EXPECT_DOUBLE_EQ(st->zoneEnd(), 1.0);
    EXPECT_DOUBLE_EQ(st->targetFraction(), 0.98);
    EXPECT_DOUBLE_EQ(st->userFraction(), 0.2);
}
