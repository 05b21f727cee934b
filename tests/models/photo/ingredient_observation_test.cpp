/*
 * Checks how an ingredient observation result is read from JSON and which values its record types
 * accept. One valid body serves as the base: a test or table entry changes a copy of it, dumps it
 * to text and passes it to parse(). messageOf() turns success and failure alike into a string, so
 * one comparison covers both. The message also shows which stage refused, because the shared
 * strict JSON reader words its error differently from the observation rules. The last tests build
 * the records and outcome names directly, without JSON.
 */
#include "models/photo/ingredient_observation.h"

#include "models/photo/text_observation_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Used both in the body and as the expected id, since parse() refuses a result whose request_id
// differs from the one asked for. It must stay a valid UUID, because the expected id is checked
// too.
const QString kRequestId = QStringLiteral("0b7e6c52-1f3a-4d9e-8a2b-5c6d7e8f9a0b");
// The only provider, model and version triple allowed by default. A body that changes just the
// version to 3.2 is refused.
const QList<TextObservationModel> kModels = {
    TextObservationModel(QStringLiteral("acme"), QStringLiteral("fridge-eye"), QStringLiteral("3.1")),
};

OrderedJson candidate(const std::string &id, const std::string &name, bool uncertain = false)
{
    return { { "id", id }, { "name", name }, { "uncertain", uncertain } };
}

// Returns a new tree on each call, so callers may alter it freely. Its image size, request id and
// model have to stay in step with the defaults of parse() below, or tests relying on those
// defaults would be refused for the wrong reason.
OrderedJson completed()
{
    return {
        { "$schema", "../ingredient-observation.schema.json" },
        { "kind", "result" },
        { "contract_version", 1 },
        { "operation", "ingredient_observation" },
        { "request_id", kRequestId.toStdString() },
        { "outcome", "completed" },
        { "observation",
          { { "provider", "acme" },
            { "model", "fridge-eye" },
            { "model_version", "3.1" },
            { "observed_at", "2025-03-14T09:26:53.589Z" },
            { "image", { { "width", 1024 }, { "height", 768 } } },
            { "candidates", { candidate("c1", "Tofu"), candidate("c2", " oat milk ", true) } } } },
    };
}

// Hands the exact bytes over with an explicit length. The view owns nothing; body stays alive for
// the whole call, even when it is the temporary returned by dump().
IngredientObservationResult parse(const std::string &body, const QString &requestId = kRequestId,
                                  const QList<TextObservationModel> &models = kModels, qint64 width = 1024,
                                  qint64 height = 768)
{
    return IngredientObservationResult::parse(QByteArrayView(body.data(), qsizetype(body.size())), models, requestId,
                                              width, height);
}

// Runs the call and returns the exception's text, or the word accepted when nothing is thrown.
// Only exceptions derived from std::exception are turned into text; another type passes through
// and fails the test.
std::string messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "accepted";
}

// Gives a reference into r, so assignments through it alter the body itself. The non-const
// operator[] adds a missing key as null, so calling this after erasing the observation would put
// the key back.
OrderedJson &obs(OrderedJson &r)
{
    return r["observation"];
}

// Ids run from c0 to c(count - 1) and so do not collide, while the names are all the same. A
// refusal for 41 therefore comes from the count and not from duplicates.
OrderedJson candidates(int count)
{
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < count; ++i)
        list.push_back(candidate("c" + std::to_string(i), "food"));
    return list;
}

TEST(IngredientObservationResult, ReadsACompletedResult)
{
    const IngredientObservationResult result = parse(completed().dump());
    ASSERT_EQ(result.outcome(), IngredientObservationOutcome::completed);
    ASSERT_TRUE(result.observation().has_value());
    const FridgeObservation &observation = *result.observation();
    EXPECT_EQ(observation.provenance().provider(), QStringLiteral("acme"));
    EXPECT_EQ(observation.provenance().model(), QStringLiteral("fridge-eye"));
    EXPECT_EQ(observation.provenance().modelVersion(), QStringLiteral("3.1"));
    EXPECT_EQ(observation.provenance().observedAt(),
              QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 589), Qt::UTC));
    ASSERT_EQ(observation.candidates().size(), 2);
    EXPECT_EQ(observation.candidates()[0].id(), QStringLiteral("c1"));
    EXPECT_EQ(observation.candidates()[1].name(), QStringLiteral(" oat milk ")); // untrimmed
}

TEST(IngredientObservationResult, ReadsOutcomesWithoutAnObservation)
{
    struct OutcomeCase {
        const char *wire;
        IngredientObservationOutcome outcome;
        bool cancellation;
    };
    const OutcomeCase cases[] = {
        { "no_ingredients", IngredientObservationOutcome::noIngredients, false },
        { "unavailable", IngredientObservationOutcome::unavailable, false },
        { "input_refused", IngredientObservationOutcome::inputRefused, false },
        { "capacity_refused", IngredientObservationOutcome::capacityRefused, false },
        { "cancelled", IngredientObservationOutcome::cancelled, true },
        { "expired", IngredientObservationOutcome::expired, true },
    };
    for (const OutcomeCase &c : cases) {
        OrderedJson body = completed();
        body.erase("observation");
        body["outcome"] = c.wire;
        // A cancelled result is refused without this block and a completed one is refused with it,
        // so it is added only where the row asks for it.
        if (c.cancellation)
            body["cancellation"] = { { "delivery_stopped", true }, { "compute", "not_dispatched" } };
        const IngredientObservationResult result = parse(body.dump());
        EXPECT_EQ(result.outcome(), c.outcome) << c.wire;
        EXPECT_FALSE(result.observation().has_value());
    }
}

// One change to the valid body with its expected verdict. The label becomes part of the test name,
// so it has to be unique and made of letters, digits and underscores.
struct Mutation {
    const char *label;
    std::function<void(OrderedJson &)> apply;
    bool accepted;
};

class IngredientObservationRuleTest : public testing::TestWithParam<Mutation> { };

TEST_P(IngredientObservationRuleTest, AppliesTheRule)
{
    OrderedJson body = completed();
    GetParam().apply(body);
    // The mutated tree is dumped and read back as text, and number kinds survive this: 768.0 is
    // written as 768.0 and reaches the reader as a decimal, not as the integer 768.
    const std::string message = messageOf([&] { parse(body.dump()); });
    // Comparing the whole message also proves that the refusal came from the observation rules and
    // not from the strict reader, whose message names a text observation result.
    EXPECT_EQ(message, GetParam().accepted ? "accepted" : "Invalid ingredient observation.") << body.dump();
}

// Several limits are tested on both sides: 40 candidates pass and 41 fail, an id of 80 characters
// passes and 81 fails. Ids must differ but names may repeat. Times need ASCII digits, a T, an
// upper-case Z and at most six fraction digits; the calendar is checked too, so 29 February passes
// in 2024 and fails in 2025. Braces around two candidates make a JSON array, because the elements
// are objects and not pairs led by a string.
INSTANTIATE_TEST_SUITE_P(
    Rules, IngredientObservationRuleTest,
    testing::Values(
        Mutation{ "not_an_object", [](OrderedJson &r) { r = "result"; }, false },
        Mutation{ "unlisted_key", [](OrderedJson &r) { r["note"] = "x"; }, false },
        Mutation{ "missing_outcome", [](OrderedJson &r) { r.erase("outcome"); }, false },
        Mutation{ "version_1_0", [](OrderedJson &r) { r["contract_version"] = 1.0; }, false },
        Mutation{ "kind_not_result", [](OrderedJson &r) { r["kind"] = "error"; }, false },
        Mutation{ "label_operation", [](OrderedJson &r) { r["operation"] = "text_read"; }, false },
        Mutation{ "label_schema", [](OrderedJson &r) { r["$schema"] = "../text-observation.schema.json"; }, false },
        Mutation{ "no_schema", [](OrderedJson &r) { r.erase("$schema"); }, true },
        Mutation{ "other_request_id", [](OrderedJson &r) { r["request_id"] = "0b7e6c52-1f3a-4d9e-8a2b-5c6d7e8f9a0c"; }, false },
        Mutation{ "unknown_outcome", [](OrderedJson &r) { r["outcome"] = "no_readable_text"; }, false },
        Mutation{ "cancelled_without_cancellation",
                  [](OrderedJson &r) {
                      r.erase("observation");
                      r["outcome"] = "cancelled";
                  }, false },
        Mutation{ "cancelled_delivery_not_stopped",
                  [](OrderedJson &r) {
                      r.erase("observation");
                      r["outcome"] = "expired";
                      r["cancellation"] = { { "delivery_stopped", false }, { "compute", "unknown" } };
                  }, false },
        Mutation{ "no_ingredients_with_observation", [](OrderedJson &r) { r["outcome"] = "no_ingredients"; }, false },
        Mutation{ "completed_with_cancellation",
                  [](OrderedJson &r) { r["cancellation"] = { { "delivery_stopped", true }, { "compute", "unknown" } }; }, false },
        Mutation{ "observation_extra_key", [](OrderedJson &r) { obs(r)["lines"] = OrderedJson::array(); }, false },
        Mutation{ "observation_missing_time", [](OrderedJson &r) { obs(r).erase("observed_at"); }, false },
        Mutation{ "blank_provider", [](OrderedJson &r) { obs(r)["provider"] = "   "; }, false },
        Mutation{ "model_121_code_points", [](OrderedJson &r) { obs(r)["model"] = std::string(121, 'm'); }, false },
        Mutation{ "model_not_allowed", [](OrderedJson &r) { obs(r)["model_version"] = "3.2"; }, false },
        Mutation{ "image_differs", [](OrderedJson &r) { obs(r)["image"]["height"] = 767; }, false },
        Mutation{ "image_decimal", [](OrderedJson &r) { obs(r)["image"]["height"] = 768.0; }, false },
        Mutation{ "image_extra_key", [](OrderedJson &r) { obs(r)["image"]["rotation"] = 0; }, false },
        // Time of the observation.
        Mutation{ "time_without_fraction", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T09:26:53Z"; }, true },
        Mutation{ "leap_day_six_digits", [](OrderedJson &r) { obs(r)["observed_at"] = "2024-02-29T23:59:59.123456Z"; }, true },
        Mutation{ "february_30", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-02-30T10:00:00Z"; }, false },
        Mutation{ "february_29_common_year", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-02-29T10:00:00Z"; }, false },
        Mutation{ "month_13", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-13-01T10:00:00Z"; }, false },
        Mutation{ "hour_24", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T24:00:00Z"; }, false },
        Mutation{ "minute_60", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:60:00Z"; }, false },
        Mutation{ "second_60", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:60Z"; }, false },
        Mutation{ "offset_instead_of_z", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:00+00:00"; }, false },
        Mutation{ "seven_fraction_digits", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:00.1234567Z"; }, false },
        Mutation{ "empty_fraction", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:00.Z"; }, false },
        Mutation{ "space_separator", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14 10:00:00Z"; }, false },
        Mutation{ "lower_case_z", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:00z"; }, false },
        Mutation{ "non_ascii_digit", [](OrderedJson &r) { obs(r)["observed_at"] = "2025-03-14T10:00:0\xD9\xA1Z"; }, false },
        // Candidates.
        Mutation{ "40_candidates", [](OrderedJson &r) { obs(r)["candidates"] = candidates(40); }, true },
        Mutation{ "41_candidates", [](OrderedJson &r) { obs(r)["candidates"] = candidates(41); }, false },
        Mutation{ "no_candidates", [](OrderedJson &r) { obs(r)["candidates"] = candidates(0); }, false },
        Mutation{ "duplicate_id",
                  [](OrderedJson &r) { obs(r)["candidates"] = { candidate("a", "Tofu"), candidate("a", "Rice") }; }, false },
        Mutation{ "same_name_other_ids",
                  [](OrderedJson &r) { obs(r)["candidates"] = { candidate("a", "Tofu"), candidate("b", "Tofu") }; }, true },
        Mutation{ "uncertain_as_text", [](OrderedJson &r) { obs(r)["candidates"][0]["uncertain"] = "false"; }, false },
        Mutation{ "candidate_extra_key", [](OrderedJson &r) { obs(r)["candidates"][0]["score"] = 0.5; }, false },
        Mutation{ "candidate_missing_uncertain", [](OrderedJson &r) { obs(r)["candidates"][0].erase("uncertain"); }, false },
        Mutation{ "id_80", [](OrderedJson &r) { obs(r)["candidates"][0]["id"] = std::string(80, 'x'); }, true },
        Mutation{ "id_81", [](OrderedJson &r) { obs(r)["candidates"][0]["id"] = std::string(81, 'x'); }, false },
        Mutation{ "id_with_space", [](OrderedJson &r) { obs(r)["candidates"][0]["id"] = "c 1"; }, false },
        Mutation{ "blank_name", [](OrderedJson &r) { obs(r)["candidates"][0]["name"] = " \n"; }, false },
        Mutation{ "no_break_space_name", [](OrderedJson &r) { obs(r)["candidates"][0]["name"] = "\xC2\xA0"; }, false },
        Mutation{ "name_200_code_points",
                  [](OrderedJson &r) {
                      std::string name;
                      // 200 of these take 800 bytes in UTF-8 and 400 UTF-16 units, so the name
                      // passes only if the limit of 200 counts code points. QString::size() would
                      // give 400.
                      for (int i = 0; i < 200; ++i)
                          name += "\xF0\x9F\xA5\x95"; // one code point, two UTF-16 units
                      obs(r)["candidates"][0]["name"] = name;
                  }, true },
        Mutation{ "name_201_code_points", [](OrderedJson &r) { obs(r)["candidates"][0]["name"] = std::string(201, 'n'); }, false }),
    [](const testing::TestParamInfo<Mutation> &info) { return std::string(info.param.label); });

TEST(IngredientObservationResult, ChecksItsArgumentsBeforeTheBody)
{
    // The body would be refused by the strict reader; the arguments are refused first.
    const std::string broken = "{,";
    EXPECT_EQ(messageOf([&] { parse(broken, QStringLiteral("not-a-uuid")); }), "Invalid ingredient observation.");
    EXPECT_EQ(messageOf([&] { parse(broken, kRequestId, {}); }), "Invalid ingredient observation.");
    // With good arguments the same body reaches the strict reader, and its different message
    // confirms the order.
    EXPECT_EQ(messageOf([&] { parse(broken); }), "Invalid text observation result.");
}

TEST(IngredientObservationResult, ChecksTheUploadedImageBounds)
{
    OrderedJson body = completed();
    // 8192 x 2048 is 16777216 pixels. The body and the arguments carry the same size, so only the
    // limits can decide.
    obs(body)["image"] = { { "width", 8192 }, { "height", 2048 } };
    EXPECT_EQ(messageOf([&] { parse(body.dump(), kRequestId, kModels, 8192, 2048); }), "accepted");
    // 8193 x 2 has few pixels but a side over 8192, so the side limit alone refuses it.
    obs(body)["image"] = { { "width", 8193 }, { "height", 2 } };
    EXPECT_EQ(messageOf([&] { parse(body.dump(), kRequestId, kModels, 8193, 2); }), "Invalid ingredient observation.");
}

TEST(FridgeRecords, ConstructorsGuardTheirInvariants)
{
    const QDateTime utc(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const char *candidateMessage = "A candidate needs a bounded identity and food name.";
    const char *provenanceMessage = "A fridge observation requires actual model provenance and UTC time.";
    const char *observationMessage = "A fridge observation needs 1 to 40 uniquely identified candidates.";
    const auto provenance = [&] { return FridgeObservationProvenance("p", "m", "v", utc); };

    EXPECT_EQ(messageOf([] { FridgeIngredientCandidate("a/b", "Tofu"); }), candidateMessage);
    EXPECT_EQ(messageOf([] { FridgeIngredientCandidate("a", "  "); }), candidateMessage);
    // The same date and clock reading as utc, differing only in the time spec. The refusal has to
    // hold even on a machine whose own zone is UTC.
    EXPECT_EQ(messageOf([&] { FridgeObservationProvenance("p", "m", "v", QDateTime(utc.date(), utc.time(), Qt::LocalTime)); }),
              provenanceMessage);
    EXPECT_EQ(messageOf([&] { FridgeObservationProvenance(" ", "m", "v", utc); }), provenanceMessage);
    EXPECT_EQ(messageOf([&] { FridgeObservation(provenance(), {}); }), observationMessage);
    EXPECT_EQ(messageOf([&] {
                  FridgeObservation(provenance(), { FridgeIngredientCandidate("a", "x"), FridgeIngredientCandidate("a", "y") });
              }),
              observationMessage);
    EXPECT_EQ(messageOf([&] { FridgeObservation(provenance(), { FridgeIngredientCandidate("a", "x") }); }), "accepted");
    // toLocalTime() keeps the instant but changes the spec to local; the constructor refuses it
    // instead of converting it back.
    EXPECT_THROW(FridgeObservationProvenance("p", "m", "v", utc.toLocalTime()), std::invalid_argument);
}

TEST(IngredientObservationOutcome, TextForm)
{
    EXPECT_EQ(toString(IngredientObservationOutcome::noIngredients), QStringLiteral("IngredientObservationOutcome.noIngredients"));
    EXPECT_EQ(wireName(IngredientObservationOutcome::noIngredients), QStringLiteral("no_ingredients"));
    // Relies on the enumerators being numbered from 0 without gaps and on expired being the last;
    // an outcome added after it would not be checked.
    for (int i = 0; i <= int(IngredientObservationOutcome::expired); ++i) {
        const auto outcome = IngredientObservationOutcome(i);
        EXPECT_EQ(ingredientObservationOutcomeFromWire(wireName(outcome).toStdString()), outcome) << i;
    }
    // A valid outcome of a text observation is still unknown here, because the two contracts keep
    // separate lists.
    EXPECT_EQ(ingredientObservationOutcomeFromWire("no_readable_text"), std::nullopt);
}

} // namespace
