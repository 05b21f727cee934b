#include "services/content/quiz_assembly.h"

#include "support/question_fixtures.h"
#include "utils/random_source.h"

#include <gtest/gtest.h>

using ordered_json = OrderedJson;

// Reaches the pacing steps of an assembly directly.
class QuizAssemblyProbe {
public:
    // The score of a candidate, with `recent` as the ids of recent runs.
    static int score(const Question &candidate, const QList<QuestionPtr> &picks, bool mixed,
                     const QSet<qint64> &recent = {})
    {
        const IdSet seen;
        SeededRandom random(7);
        const QuizAssembly assembly(seen, QList<qint64>(recent.begin(), recent.end()), random);
        return assembly._scoreCandidate(candidate, picks, mixed);
    }
    static void ease(QList<QuestionPtr> &picks) { QuizAssembly::_easeDifficultyCurve(picks); }
    static int overlap(const QStringList &a, const QStringList &b) { return QuizAssembly::_optionOverlap(a, b); }
};

TEST(QuizAssembly, ScoreTable)
{
    auto q = [](qint64 id, const ordered_json &extra) {
        ordered_json base = {{"category", "c" + std::to_string(id)}, {"subcategory", "s" + std::to_string(id)},
                             {"options", {"o" + std::to_string(id) + "a", "o" + std::to_string(id) + "b"}},
                             {"type", "mcq"}};
        for (const auto &[k, v] : extra.items())
            base[k] = v;
        return makeQuestion(id, base);
    };
    const auto neutral = q(1, {});
    const auto binary = ordered_json {{"type", "binary"}}; // the candidate's kind differs from every pick: +10
    struct Case {
        const char *rule;
        QList<QuestionPtr> picks;
        QuestionPtr candidate;
        bool mixed;
        QSet<qint64> recent;
        int expected;
    };
    const Case cases[] = {
        {"no picks", {}, q(9, {{"subcategory", "s1"}}), true, {}, 0},
        {"nothing shared", {neutral}, q(9, binary), true, {}, 10},
        {"subcategory as last", {neutral}, q(9, {{"type", "binary"}, {"subcategory", "s1"}}), false, {}, -90},
        {"empty subcategories match", {q(2, {{"subcategory", ""}})}, q(9, {{"type", "binary"}, {"subcategory", ""}}), false, {}, -90},
        {"subcategory second to last", {neutral, q(2, {})}, q(9, {{"type", "binary"}, {"subcategory", "s1"}}), false, {}, -50},
        {"subcategory third to last", {neutral, q(2, {}), q(3, {})}, q(9, {{"type", "binary"}, {"subcategory", "s1"}}), false, {}, -20},
        {"category as last, mixed", {neutral}, q(9, {{"type", "binary"}, {"category", "c1"}}), true, {}, -30},
        {"category as last, not mixed", {neutral}, q(9, {{"type", "binary"}, {"category", "c1"}}), false, {}, 10},
        {"two of the category in the window", {q(2, {{"category", "k"}}), q(3, {{"category", "k"}}), neutral},
         q(9, {{"type", "binary"}, {"category", "k"}}), true, {}, -10},
        {"three of the category in the window", {q(2, {{"category", "k"}}), q(3, {{"category", "k"}}), q(4, {{"category", "k"}}), neutral},
         q(9, {{"type", "binary"}, {"category", "k"}}), true, {}, -90},
        {"category outside the window", {q(2, {{"category", "k"}}), q(3, {{"category", "k"}}), q(4, {}), q(5, {}), q(6, {}), neutral},
         q(9, {{"type", "binary"}, {"category", "k"}}), true, {}, 10},
        {"wording as last", {neutral}, q(9, {{"type", "binary"}, {"question", "Question 1?"}}), false, {}, -160},
        {"wording earlier in the window", {q(2, {{"question", "Same?"}}), neutral}, q(9, {{"type", "binary"}, {"question", "Same?"}}), false, {}, -40},
        {"two options shared, any case", {q(2, {{"options", {"Oat", "Soy", "Rice"}}})},
         q(9, {{"type", "binary"}, {"options", {"oat", "SOY", "oat", "pea"}}}), false, {}, -10},
        {"three options shared", {q(2, {{"options", {"Oat", "Soy", "Rice"}}})},
         q(9, {{"type", "binary"}, {"options", {"rice", "soy", "oat"}}}), false, {}, -70},
        {"options shared with an earlier pick only", {q(2, {{"options", {"Oat", "Soy"}}}), neutral},
         q(9, {{"type", "binary"}, {"options", {"Oat", "Soy"}}}), false, {}, 10},
        {"food of any pick, once", {q(2, {{"primary_food", "tofu"}}), q(3, {{"primary_food", "tofu"}}), neutral},
         q(9, {{"type", "binary"}, {"primary_food", "tofu"}}), false, {}, -90},
        {"kind as last, twice picked", {q(2, {{"type", "binary"}}), q(3, {{"type", "binary"}})}, q(9, binary), false, {}, -10},
        {"kind picked before, not last", {q(2, {{"type", "binary"}}), neutral}, q(9, binary), false, {}, 5},
        {"recently shown", {neutral}, q(9, binary), false, {9}, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(QuizAssemblyProbe::score(*c.candidate, c.picks, c.mixed, c.recent), c.expected);
    }
}

TEST(QuizAssembly, OptionOverlapCountsDistinctTextsInAnyCase)
{
    EXPECT_EQ(QuizAssemblyProbe::overlap({"Oat", "oat", "Soy"}, {"OAT", "soy", "soy"}), 2);
    EXPECT_EQ(QuizAssemblyProbe::overlap({"Crème", "ÉCLAIR", "Tofu"}, {"CRÈME", "éclair", "tofu!"}), 2);
    EXPECT_EQ(QuizAssemblyProbe::overlap({"Oat"}, {"Oats"}), 0);
    EXPECT_EQ(QuizAssemblyProbe::overlap({}, {"a"}), 0);
    EXPECT_EQ(QuizAssemblyProbe::overlap({"a", "b"}, {"c"}), 0);
}

TEST(QuizAssembly, DifficultyCurveOpensGentlyAndBreaksHardRuns)
{
    struct Case {
        QList<int> before;
        QList<int> after;
    };
    const Case cases[] = {
        {{5, 2, 4, 4, 4, 1}, {2, 5, 4, 1, 4, 4}}, // the worked example: median 4
        {{4, 5}, {4, 5}},
        {{5, 5, 5}, {5, 5, 5}},
        {{4, 4, 4, 4, 2, 3}, {4, 4, 2, 4, 4, 3}},
        {{4, 4, 5, 5, 5, 5}, {4, 4, 5, 5, 5, 5}},
        {{3, 1, 2}, {1, 3, 2}},
        {{2, 3, 3, 1}, {2, 3, 3, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.before.begin(), c.before.end())));
        QList<QuestionPtr> picks;
        for (qsizetype i = 0; i < c.before.size(); ++i)
            picks.append(makeQuestion(i + 1, {{"difficulty", c.before[i]}}));
        QuizAssemblyProbe::ease(picks);
        QList<int> after;
        for (const auto &q : picks)
            after.append(q->difficulty);
        EXPECT_EQ(after, c.after);
    }
}
