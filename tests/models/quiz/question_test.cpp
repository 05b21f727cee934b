/*
 * Pins down how a JSON record becomes a question object and what can then be done with it. Most
 * cases start as a text literal, are parsed with member order kept, and go through
 * Question::fromJson, which throws on a wrong member type, or Question::tryFromJson, which returns
 * null for that and for records too incomplete to ask. The later tests take the finished question
 * and check its canonical source text, its rewritten explanation, its shuffled copy and its link
 * to other questions. The tests share no state, and the tables trace their input so that a failing
 * row can be told from its neighbours.
 */
#include "models/quiz/question.h"
#include "utils/random_source.h"

#include "support/question_fixtures.h"
#include "utils/json_util.h"

#include <gtest/gtest.h>

#include <QSet>

using ordered_json = OrderedJson;

// Reaches the reader of a kind's wire name.
class QuestionProbe {
public:
    // Lets a name be checked on its own, without a whole record and without the inference from the
    // option count that fromJson adds.
    static QuestionType typeFromString(const QString &text) { return Question::_typeFromString(text); }
};

namespace {

// A malformed literal throws here, in the JSON library, before any question code runs, so a typing
// slip in a table shows up as a parse error.
ordered_json parse(const char *text) { return ordered_json::parse(text); }

// Uses the throwing reader on purpose: a record such as {"id":1,"question":"q"} can be inspected
// through it, while tryFromJson returns null for the same text because it has no options.
QuestionPtr read(const char *text) { return Question::fromJson(parse(text)); }

} // namespace

// A given type name decides, whatever the options are: "mcq" with two options stays mcq. Only an
// absent or null type leads to inference, where exactly two options mean binary and the other
// counts tried (none, one, four) mean mcq. An unknown name becomes mcq without looking at the
// options, so "Binary" with two options is mcq, not binary. Case and trailing spaces count.
TEST(QuestionTest, KindIsReadOrInferredFromOptions)
{
    struct Case {
        const char *json;
        QuestionType expected;
    };
    const Case cases[] = {
        {R"({"id":1,"question":"q","options":["a","b"]})", QuestionType::binary},
        {R"({"id":1,"question":"q","options":["a","b","c","d"]})", QuestionType::mcq},
        {R"({"id":1,"question":"q","options":["a"]})", QuestionType::mcq},
        {R"({"id":1,"question":"q"})", QuestionType::mcq},
        {R"({"id":1,"question":"q","type":null,"options":["a","b"]})", QuestionType::binary},
        {R"({"id":1,"question":"q","type":"mcq","options":["a","b"]})", QuestionType::mcq},
        {R"({"id":1,"question":"q","type":"binary","options":["a","b","c"]})", QuestionType::binary},
        {R"({"id":1,"question":"q","type":"rank"})", QuestionType::rank},
        {R"({"id":1,"question":"q","type":"slider"})", QuestionType::slider},
        {R"({"id":1,"question":"q","type":"match"})", QuestionType::match},
        {R"({"id":1,"question":"q","type":"two_truths_lie"})", QuestionType::twoTruthsLie},
        {R"({"id":1,"question":"q","type":"Rank"})", QuestionType::mcq},
        {R"({"id":1,"question":"q","type":"Binary","options":["a","b"]})", QuestionType::mcq},
        {R"({"id":1,"question":"q","type":"slider "})", QuestionType::mcq},
        {R"({"id":1,"question":"q","type":"quiz"})", QuestionType::mcq},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read(c.json)->type, c.expected);
    }
}

// Checks both directions from one table, so a name that is written but not read back fails. The
// table is filled by hand: a new kind is not covered until a row is added.
TEST(QuestionTest, WireNamesFollowTheKinds)
{
    const std::pair<QuestionType, const char *> names[] = {
        {QuestionType::mcq, "mcq"},       {QuestionType::binary, "binary"}, {QuestionType::rank, "rank"},
        {QuestionType::slider, "slider"}, {QuestionType::match, "match"},   {QuestionType::twoTruthsLie, "two_truths_lie"},
    };
    for (const auto &[type, name] : names) {
        EXPECT_EQ(questionTypeName(type), QLatin1String(name));
        EXPECT_EQ(QuestionProbe::typeFromString(QLatin1String(name)), type);
    }
}

// Fractions are cut toward zero, not rounded or floored: 12.9 gives 12 and -3.7 gives -3, not -4.
// Difficulty is also held within 1 to 5, so 0 and -40 give 1, 9 gives 5 and 2.7 gives 2. Null or
// missing difficulty gives 3, which lies inside the range and so can't be told from a written 3.
TEST(QuestionTest, IntegerMembersKeepTheirIntegerPart)
{
    struct Case {
        const char *json;
        qint64 id;
        int difficulty;
        qint64 correctIndex;
    };
    // The last row holds the largest signed 64-bit value. A double can't represent it and would
    // round it up to 9223372036854775808, which no longer fits, so integers must be read without a
    // detour through floating point.
    const Case cases[] = {
        {R"({"id":12.9,"question":"q"})", 12, 3, 0},
        {R"({"id":-3.7,"question":"q","correct_index":1.99})", -3, 3, 1},
        {R"({"id":5,"question":"q","difficulty":0})", 5, 1, 0},
        {R"({"id":5,"question":"q","difficulty":9})", 5, 5, 0},
        {R"({"id":5,"question":"q","difficulty":2.7})", 5, 2, 0},
        {R"({"id":5,"question":"q","difficulty":-40})", 5, 1, 0},
        {R"({"id":5,"question":"q","difficulty":null})", 5, 3, 0},
        {R"({"id":9223372036854775807,"question":"q"})", 9223372036854775807LL, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto q = read(c.json);
        EXPECT_EQ(q->id, c.id);
        EXPECT_EQ(q->difficulty, c.difficulty);
        EXPECT_EQ(q->correctIndex, c.correctIndex);
    }
}

// Null and absent must lead to the same result, so the record mixes both: category, fact_id and
// rank_items are null, the rest are left out.
TEST(QuestionTest, MissingOrNullMembersTakeTheirDefaults)
{
    const auto q = read(R"({"id":1,"question":"q","category":null,"fact_id":null,"rank_items":null})");
    EXPECT_EQ(q->category, QStringLiteral("unknown"));
    EXPECT_TRUE(q->subcategory.isEmpty());
    EXPECT_TRUE(q->options.isEmpty());
    EXPECT_EQ(q->correctIndex, 0);
    // The optional members stay empty instead of taking a zero or an empty text, which lets
    // callers tell "not given" from a real value such as a slider minimum of 0.
    EXPECT_FALSE(q->factId.has_value());
    EXPECT_FALSE(q->factRevision.has_value());
    EXPECT_FALSE(q->primaryFood.has_value());
    EXPECT_FALSE(q->isAnimalCorrect);
    EXPECT_FALSE(q->rankItems.has_value());
    EXPECT_FALSE(q->sliderMin.has_value());
    EXPECT_FALSE(q->matchPairs.has_value());
    EXPECT_FALSE(q->statements.has_value());
    EXPECT_FALSE(q->lieIndex.has_value());
    EXPECT_EQ(q->difficulty, 3);
}

// Members are read whatever the kind is: this rank question also fills the slider, match and
// statement members. Unknown members such as "extra" don't make the record unreadable.
TEST(QuestionTest, ReadsEveryKindSpecificMember)
{
    const auto q = read(R"({
        "id": 7, "category": "dairy", "subcategory": "cheese", "question": "Order these",
        "options": ["x"], "correct_index": 0, "explanation": "E", "data_source": "USDA",
        "source_ids": ["s1", "s2"], "fact_id": "f-7", "fact_revision": 3.5,
        "related_question_ids": [8, 9], "primary_food": "oats", "is_animal_correct": true,
        "type": "rank", "difficulty": 4,
        "rank_items": [{"label": "Oats", "value": 13}, {"label": "Rice", "value": 2.5}],
        "rank_ascending": false, "rank_unit": "g", "rank_by": "protein",
        "slider_min": 0, "slider_max": 100.0, "slider_answer": 42, "slider_step": 0.5,
        "slider_unit": "%", "slider_tolerance": 5,
        "match_pairs": [{"left": "L", "right": "R"}],
        "statements": ["A", "B", "C"], "lie_index": 1.2,
        "extra": {"kept": true}
    })");
    EXPECT_EQ(q->category, QStringLiteral("dairy"));
    EXPECT_EQ(q->sourceIds, QStringList({"s1", "s2"}));
    // An empty optional never equals a plain value, so this comparison checks presence and content
    // at once.
    EXPECT_EQ(q->factId, QStringLiteral("f-7"));
    // The revision follows the same cutting rule as the id: 3.5 becomes 3.
    EXPECT_EQ(q->factRevision, 3);
    EXPECT_EQ(q->relatedQuestionIds, QList<qint64>({8, 9}));
    EXPECT_EQ(q->primaryFood, QStringLiteral("oats"));
    EXPECT_TRUE(q->isAnimalCorrect);
    EXPECT_EQ(q->typeName(), QStringLiteral("rank"));
    ASSERT_TRUE(q->rankItems.has_value());
    // QuestionNumber is a variant, and variants are equal only when they hold the same
    // alternative. The 13 must therefore have been read as an integer and 2.5 as a double; a 13.0
    // in the record would not match.
    EXPECT_EQ(*q->rankItems, QList<RankItem>({{"Oats", QuestionNumber(qint64(13))}, {"Rice", QuestionNumber(2.5)}}));
    EXPECT_EQ(q->rankAscending, false);
    EXPECT_EQ(q->rankUnit, QStringLiteral("g"));
    EXPECT_EQ(q->rankBy, QStringLiteral("protein"));
    // Slider numbers keep the form they were written in.
    EXPECT_EQ(q->sliderMin, QuestionNumber(qint64(0)));
    EXPECT_EQ(q->sliderMax, QuestionNumber(100.0));
    // A whole number written with a decimal point is the case most easily lost: 100.0 must not be
    // folded into the integer 100.
    EXPECT_TRUE(std::holds_alternative<double>(*q->sliderMax));
    EXPECT_EQ(q->sliderAnswer, QuestionNumber(qint64(42)));
    EXPECT_EQ(q->sliderStep, QuestionNumber(0.5));
    EXPECT_EQ(q->sliderUnit, QStringLiteral("%"));
    EXPECT_EQ(q->sliderTolerance, QuestionNumber(qint64(5)));
    EXPECT_EQ(*q->matchPairs, QList<MatchPair>({{"L", "R"}}));
    EXPECT_EQ(*q->statements, QStringList({"A", "B", "C"}));
    // Written as 1.2 in the record, so the lie index is cut to its integer part as well.
    EXPECT_EQ(q->lieIndex, 1);
    EXPECT_EQ(q->dataSource, QStringLiteral("USDA"));
}

// Only the type is wrong in these records. Null is harmless for a member as a whole but not inside
// a list: "category":null takes the default, while "options":["a",null] is refused, and so is a
// rank item whose label is null.
TEST(QuestionTest, WrongMemberTypesMakeTheRecordUnreadable)
{
    // Related ids are stricter than the question's own id: 1.0 is refused in the list although
    // "id":12.9 is accepted. 18446744073709551615 is an integer but exceeds the signed 64-bit
    // range. The same limit applies to reals, so 1e19 fails where 12.9 passes, and -1e30 fails for
    // difficulty instead of being raised to 1.
    const char *cases[] = {
        R"({"id":"1","question":"q"})",
        R"({"id":true,"question":"q"})",
        R"({"id":1,"question":7})",
        R"({"id":1,"question":"q","type":3})",
        R"({"id":1,"question":"q","category":["a"]})",
        R"({"id":1,"question":"q","options":"a,b"})",
        R"({"id":1,"question":"q","options":["a",2]})",
        R"({"id":1,"question":"q","options":["a",null]})",
        R"({"id":1,"question":"q","source_ids":[1]})",
        R"({"id":1,"question":"q","related_question_ids":[1.0]})",
        R"({"id":1,"question":"q","related_question_ids":["2"]})",
        R"({"id":1,"question":"q","related_question_ids":[18446744073709551615]})",
        R"({"id":1,"question":"q","correct_index":"0"})",
        R"({"id":1,"question":"q","difficulty":"hard"})",
        R"({"id":1,"question":"q","fact_revision":true})",
        R"({"id":1,"question":"q","lie_index":"1"})",
        R"({"id":1,"question":"q","slider_min":"0"})",
        R"({"id":1,"question":"q","is_animal_correct":1})",
        R"({"id":1,"question":"q","rank_ascending":"yes"})",
        R"({"id":1,"question":"q","rank_items":{"label":"a","value":1}})",
        R"({"id":1,"question":"q","rank_items":["a"]})",
        R"({"id":1,"question":"q","rank_items":[{"label":"a"}]})",
        R"({"id":1,"question":"q","rank_items":[{"label":"a","value":"1"}]})",
        R"({"id":1,"question":"q","rank_items":[{"label":null,"value":1}]})",
        R"({"id":1,"question":"q","match_pairs":[{"left":"a"}]})",
        R"({"id":1,"question":"q","match_pairs":[{"left":"a","right":2}]})",
        R"({"id":1,"question":"q","statements":"A"})",
        R"({"id":1,"question":"q","fact_id":12})",
        R"({"id":1,"question":"q","primary_food":false})",
        R"({"id":1,"question":"q","slider_unit":1})",
        // Integer parts outside 64 bits are the wrong type.
        R"({"id":9223372036854775808,"question":"q"})",
        R"({"id":1e19,"question":"q"})",
        R"({"id":1,"question":"q","difficulty":-1e30})",
        R"([1,2])",
    };
    for (const char *json : cases) {
        SCOPED_TRACE(json);
        // The exception type matters: an error escaping from the JSON library instead of a
        // QuestionFormatError fails the check. The second reader gets the same record and must
        // turn that exception into null, not let it through.
        EXPECT_THROW(read(json), QuestionFormatError);
        EXPECT_EQ(Question::tryFromJson(parse(json)), nullptr);
    }
}

// Here the types are right but the content may be too thin to ask. The id is tested after its
// fraction is cut, so 0.9 counts as 0 and is refused. The question text must not be empty, and mcq
// and binary need options.
TEST(QuestionTest, TryFromJsonRefusesUnusableRecords)
{
    struct Case {
        const char *json;
        bool usable;
    };
    // The last two rows mark the limit of the check: a slider without any slider numbers and a
    // two-truths question with a single statement are both accepted, so code using those kinds
    // can't rely on tryFromJson for their own members.
    const Case cases[] = {
        {R"({"id":1,"question":"q","options":["a","b"]})", true},
        {R"({"id":0,"question":"q","options":["a","b"]})", false},
        {R"({"id":0.9,"question":"q","options":["a","b"]})", false},
        {R"({"question":"q","options":["a","b"]})", false},
        {R"({"id":1,"question":"","options":["a","b"]})", false},
        {R"({"id":1,"options":["a","b"]})", false},
        {R"({"id":1,"question":"q"})", false},
        {R"({"id":1,"question":"q","type":"binary","options":[]})", false},
        {R"({"id":1,"question":"q","type":"slider"})", true},
        {R"({"id":1,"question":"q","type":"two_truths_lie","statements":["a"]})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Question::tryFromJson(parse(c.json)) != nullptr, c.usable);
    }
}

// The source text is written anew from the parsed record, not copied from the input: spaces go and
// 2.50 becomes 2.5, while members keep their order, even "zeta" before "alpha" and "b" before "a".
TEST(QuestionTest, SourceJsonKeepsMemberOrderWithoutIntroducedOn)
{
    const auto plain = read(R"({"question":"q","id":3,"zeta":[1, 2.50],"alpha":{"b":1,"a":"é"}})");
    EXPECT_EQ(plain->sourceJson, QStringLiteral(R"({"question":"q","id":3,"zeta":[1,2.5],"alpha":{"b":1,"a":"é"}})"));

    // The stamp sits between other members, so taking it out must not disturb the order of those
    // after it. Two records that differ only in this member end up with equal source texts.
    const auto stamped =
        read(R"({"question":"q","introduced_on":"2025-01-02","id":3,"zeta":[1, 2.50],"alpha":{"b":1,"a":"é"}})");
    EXPECT_EQ(stamped->sourceJson, plain->sourceJson);

    // Only the top-level member is dropped; one of the same name deeper down belongs to the
    // content and stays.
    const auto nested = read(R"({"id":3,"question":"q","meta":{"introduced_on":"kept"}})");
    EXPECT_EQ(nested->sourceJson, QStringLiteral(R"({"id":3,"question":"q","meta":{"introduced_on":"kept"}})"));
}

// An opening sentence "The lie is the first." (or second, third), in any case, is replaced by the
// quoted statement, and the rest of the text follows unchanged. With index 2 and statements A, B,
// C, "THE LIE IS THE THIRD. Because…" turns into "The lie: “C” Because…". The text is left as it
// is when the sentence is not at the start, names another ordinal, the index is missing or past
// the statements, or the kind is different.
TEST(QuestionTest, TwoTruthsExplanationNamesTheLie)
{
    struct Case {
        const char *type;
        int lieIndex; // -1: none
        const char *explanation;
        const char *expected;
    };
    const Case cases[] = {
        {"two_truths_lie", 2, "THE LIE IS THE THIRD. Because…", "The lie: “C” Because…"},
        {"two_truths_lie", 1, "The lie is the second. Cows need…", "The lie: “B” Cows need…"},
        // The lie index decides the statement, not the word in the text.
        {"two_truths_lie", 0, "The lie is the third.", "The lie: “A”"},
        {"two_truths_lie", 3, "The lie is the third. Because…", "The lie is the third. Because…"},
        {"two_truths_lie", -1, "The lie is the first. x", "The lie is the first. x"},
        {"two_truths_lie", 0, "Indeed, the lie is the first. x", "Indeed, the lie is the first. x"},
        {"two_truths_lie", 0, "The lie is the fourth. x", "The lie is the fourth. x"},
        {"mcq", 0, "The lie is the first. x", "The lie is the first. x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.explanation);
        auto json = questionJson(1, {{"type", c.type}, {"statements", {"A", "B", "C"}}, {"explanation", c.explanation}});
        // A negative index is only this table's mark for "none". The member is left out, so the
        // row tests a missing index and not an index of -1.
        if (c.lieIndex >= 0)
            json["lie_index"] = c.lieIndex;
        EXPECT_EQ(Question::fromJson(json)->explanation(), QString::fromUtf8(c.expected));
    }
    // An index alone is not enough: without statements there is nothing to quote, so the text must
    // come back untouched.
    const auto withoutStatements =
        Question::fromJson(questionJson(1, {{"type", "two_truths_lie"}, {"lie_index", 0}, {"explanation", "The lie is the first."}}));
    EXPECT_EQ(withoutStatements->explanation(), QStringLiteral("The lie is the first."));
}

// Shuffling must give a new object and leave the shared original alone. The right answer is
// followed by its option, not its position: wherever "c" lands, correctIndex has to point there.
TEST(QuestionTest, ShuffledOptionsMovesTheCorrectIndexWithItsOption)
{
    const auto q = makeQuestion(1, {{"type", "mcq"}, {"options", {"a", "b", "c", "d"}}, {"correct_index", 2},
                                    {"explanation", "x"}});
    // One generator serves all draws, so its state moves on and the orders vary. Creating it
    // inside the loop would restart it from the same seed on each pass.
    SeededRandom random(7);
    QSet<QString> firstOptions;
    for (int i = 0; i < 200; ++i) {
        const auto copy = q->shuffledOptions(random);
        ASSERT_NE(copy.get(), q.get());
        ASSERT_EQ(QSet<QString>(copy->options.begin(), copy->options.end()), QSet<QString>({"a", "b", "c", "d"}));
        ASSERT_EQ(copy->options.at(qsizetype(copy->correctIndex)), QStringLiteral("c"));
        // The source text keeps the original option order, so the copy's correctIndex must not be
        // applied to the options found in it.
        EXPECT_EQ(copy->sourceJson, q->sourceJson);
        EXPECT_EQ(copy->id, q->id);
        firstOptions.insert(copy->options.first());
    }
    // Each of the four options has to come first at least once. With an even shuffle, the chance
    // that a given one is missing after 200 draws is (3/4)^200, roughly 1e-25, so a failure points
    // to a biased shuffle and not to bad luck.
    EXPECT_EQ(firstOptions.size(), 4);
    EXPECT_EQ(q->options, QStringList({"a", "b", "c", "d"}));

    // Index 7 points past the four options, so there is no option to follow. The copy gets -1,
    // which code indexing the options with it must expect.
    const auto outOfRange = makeQuestion(2, {{"type", "mcq"}, {"options", {"a", "b", "c", "d"}}, {"correct_index", 7}});
    EXPECT_EQ(outOfRange->shuffledOptions(random)->correctIndex, -1);
}

// For these kinds the very same object comes back, not an equal copy, so a caller can't assume
// that the result is its own to change. Binary keeps its order even though it has options.
TEST(QuestionTest, ShuffledOptionsLeavesOtherKindsAlone)
{
    for (const char *type : {"binary", "rank", "slider", "match", "two_truths_lie"}) {
        SCOPED_TRACE(type);
        const auto q = makeQuestion(1, {{"type", type}, {"options", {"yes", "no"}}, {"correct_index", 1}});
        SeededRandom random(1);
        EXPECT_EQ(q->shuffledOptions(random).get(), q.get());
        EXPECT_EQ(q->options, QStringList({"yes", "no"}));
    }
}

// The members set here have nothing to do with the option order, and carry values that differ from
// their defaults, so one that is forgotten while copying becomes visible.
TEST(QuestionTest, ShuffledCopyCarriesTheRewrittenExplanation)
{
    // A two-truths question keeps its own order, but an mcq copy takes the
    // explanation through the getter: nothing else may change.
    const auto q = makeQuestion(1, {{"type", "mcq"}, {"statements", {"A", "B"}}, {"lie_index", 0},
                                    {"explanation", "The lie is the first. x"}, {"fact_id", "f"},
                                    {"related_question_ids", {4}}, {"difficulty", 5}});
    SeededRandom random(1);
    const auto copy = q->shuffledOptions(random);
    EXPECT_EQ(copy->explanation(), q->explanation());
    EXPECT_EQ(copy->factId, q->factId);
    EXPECT_EQ(copy->relatedQuestionIds, q->relatedQuestionIds);
    // A copy that lost the member would show the default of 3.
    EXPECT_EQ(copy->difficulty, 5);
    EXPECT_EQ(copy->statements, q->statements);
}

// Two questions share a fact when they have the same id or the same fact id, or when either lists
// the other as related. Both merely listing a third question is not enough. The answer must not
// depend on which side is asked, so each pair is checked in both directions.
TEST(QuestionTest, SharesFactWithWorksBothWays)
{
    struct Case {
        const char *name;
        ordered_json a;
        ordered_json b;
        bool shared;
    };
    const Case cases[] = {
        {"unrelated", {}, {}, false},
        {"same id", {{"id", 2}}, {}, true},
        {"same fact id", {{"fact_id", "f1"}}, {{"fact_id", "f1"}}, true},
        {"different fact ids", {{"fact_id", "f1"}}, {{"fact_id", "f2"}}, false},
        {"one fact id only", {{"fact_id", "f1"}}, {}, false},
        {"a lists b", {{"related_question_ids", {2}}}, {}, true},
        {"b lists a", {}, {{"related_question_ids", {1}}}, true},
        {"related to a third", {{"related_question_ids", {3}}}, {{"related_question_ids", {3}}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto aJson = questionJson(1, ordered_json::object());
        auto bJson = questionJson(2, ordered_json::object());
        // Overlays the row's members on the base record, replacing those already there: "same id"
        // turns a's id from 1 into 2. An empty {} is a JSON null, which yields no items and leaves
        // the base as it is.
        for (const auto &[k, v] : c.a.items())
            aJson[k] = v;
        for (const auto &[k, v] : c.b.items())
            bJson[k] = v;
        const auto a = Question::fromJson(aJson);
        const auto b = Question::fromJson(bJson);
        EXPECT_EQ(a->sharesFactWith(*b), c.shared);
        EXPECT_EQ(b->sharesFactWith(*a), c.shared);
    }
}

TEST(QuestionTest, SourceJsonSpellsNumbersInTheirShortestRoundTripForm)
{
    // Runs once with the introduced_on member and once without it, because removing it must not
    // change how the remaining numbers are spelled.
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped);
        const auto q = Question::fromJson(*json_util::tryParseOrdered(std::string_view(
            stamped ? R"({"id":3,"question":"q","introduced_on":"2025-01-02","slider_min":1e-7,"slider_max":1e16,"x":[1e21,2.0]})"
                    : R"({"id":3,"question":"q","slider_min":1e-7,"slider_max":1e16,"x":[1e21,2.0]})")));
        EXPECT_EQ(q->sourceJson,
                  QStringLiteral(R"({"id":3,"question":"q","slider_min":1e-7,"slider_max":10000000000000000.0,"x":[1e+21,2.0]})"));
    }
}

// Texts must survive unchanged even where a decoder would usually strip or replace characters.
TEST(QuestionTest, TextsKeepALeadingByteOrderMarkAndLoneSurrogates)
{
    // The mark arrives as raw UTF-8 bytes in the question and as an escape in the option, and both
    // must give U+FEFF. It also counts as text: a question made of nothing else is not empty, so
    // the record stays usable.
    const auto bom = Question::tryFromJson(*json_util::tryParseOrdered(
        std::string_view("{\"id\":4,\"question\":\"\xEF\xBB\xBF\",\"options\":[\"\\ufeffa\",\"b\"]}")));
    ASSERT_TRUE(bom);
    EXPECT_EQ(bom->question, QString(QChar(0xFEFF)));
    EXPECT_EQ(bom->options.first(), QString(QChar(0xFEFF)) + QStringLiteral("a"));
    // The literal is split before the "a" because a hex escape takes in as many hex digits as
    // follow, and "a" is one. The escaped mark comes out as raw bytes here.
    EXPECT_EQ(bom->sourceJson, QString::fromUtf8("{\"id\":4,\"question\":\"\xEF\xBB\xBF\",\"options\":[\"\xEF\xBB\xBF" "a\",\"b\"]}"));

    // Half a surrogate pair has no valid UTF-8 form. These records therefore go through
    // json_util's parser and not the local parse helper.
    const auto lone = Question::tryFromJson(
        *json_util::tryParseOrdered(std::string_view(R"({"id":5,"question":"a\ud800","options":["\udfff","b"]})")));
    ASSERT_TRUE(lone);
    // The character is appended by its code because C++ doesn't allow a surrogate to be named in a
    // string literal.
    EXPECT_EQ(lone->question, QStringLiteral("a") + QChar(0xD800));
    EXPECT_EQ(lone->options.first(), QString(QChar(0xDFFF)));
    EXPECT_EQ(lone->sourceJson, QStringLiteral(R"({"id":5,"question":"a\ud800","options":["\udfff","b"]})"));
}
