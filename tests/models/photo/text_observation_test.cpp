/*
 * Checks how a text observation result is read: the envelope, the cancellation block, the observed
 * lines and their boxes. completed() gives a valid body; a test or table entry changes a copy,
 * dumps it and calls parse(), which supplies the allowed models, the expected request id and the
 * uploaded image size. Refusals in the rule table share one message, so a case cannot tell which
 * rule refused it. A mutation should therefore break one rule and leave the rest satisfied, which
 * is why several also adjust the geometry or remove a block.
 */
#include "models/photo/text_observation.h"

#include "models/photo/text_observation_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A lower-case UUID of version 4: the third group starts with 4 and the fourth with one of 8, 9, a
// or b. A replacement has to keep this form, because parse() also refuses an expected id without
// it.
const QString kRequestId = QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098");
// Two entries, so that a test can switch to a whole other triple and be accepted, while a changed
// version alone is refused.
const QList<TextObservationModel> kModels = {
    TextObservationModel(QStringLiteral("acme"), QStringLiteral("reader"), QStringLiteral("2024-05")),
    TextObservationModel(QStringLiteral("other"), QStringLiteral("ocr"), QStringLiteral("1")),
};

// Lists the corners clockwise from the top left, with y growing downwards: (x0,y0), (x1,y0),
// (x1,y1), (x0,y1). The reader refuses the other direction or another starting corner. Each point
// becomes an object because its braces hold pairs led by a string; array() keeps the outer list an
// array.
OrderedJson box(double x0, double y0, double x1, double y1)
{
    return OrderedJson::array({ { { "x", x0 }, { "y", y0 } },
                                { { "x", x1 }, { "y", y0 } },
                                { { "x", x1 }, { "y", y1 } },
                                { { "x", x0 }, { "y", y1 } } });
}

// The parts of this body depend on each other: geometry complete needs a box on both lines,
// completeness complete needs truncation none, and the image size matches the defaults of parse().
// Only the first line has a confidence, which shows that the key is optional.
OrderedJson completed()
{
    return {
        { "$schema", "../text-observation.schema.json" },
        { "kind", "result" },
        { "contract_version", 1 },
        { "operation", "text_read" },
        { "request_id", kRequestId.toStdString() },
        { "outcome", "completed" },
        { "observation",
          { { "provider", "acme" },
            { "model", "reader" },
            { "model_version", "2024-05" },
            { "image", { { "width", 640 }, { "height", 480 } } },
            { "completeness", "complete" },
            { "truncation", "none" },
            { "geometry", "complete" },
            { "lines",
              { { { "id", "l1" }, { "text", "INGREDIENTS: oats," }, { "confidence", 0.98 },
                  { "box", box(0.1, 0.1, 0.9, 0.2) } },
                { { "id", "l-2_b" }, { "text", " sugar, salt " }, { "box", box(0.1, 0.3, 0.8, 0.4) } } } } } },
    };
}

// Builds a valid body for the outcomes cancelled and expired. The observation is removed because a
// cancelled result that carries one is refused, and the cancellation block is added because it is
// required. The outcome passed in is not checked here.
OrderedJson cancelledResult(const char *outcome)
{
    OrderedJson r = completed();
    r.erase("observation");
    r["outcome"] = outcome;
    r["cancellation"] = { { "delivery_stopped", true }, { "compute", "in_flight" } };
    return r;
}

// The defaults match completed(). A test that changes the image size in the body has to pass the
// same size here, or the comparison with the uploaded image refuses it.
TextObservationResult parse(const std::string &body, qint64 width = 640, qint64 height = 480,
                            const QString &requestId = kRequestId)
{
    return TextObservationResult::parse(QByteArrayView(body.data(), qsizetype(body.size())), kModels, requestId,
                                        width, height);
}

OrderedJson &obs(OrderedJson &r)
{
    // If the observation was erased, the non-const operator[] adds the key back as null, which
    // would change what the case tests.
    return r["observation"];
}
OrderedJson &line(OrderedJson &r, std::size_t i)
{
    // Non-const indexing of an array fills it up with null entries when i is past the end, so i
    // has to name an existing line.
    return r["observation"]["lines"][i];
}

TEST(TextObservationResult, ReadsACompletedResult)
{
    const TextObservationResult result = parse(completed().dump());
    ASSERT_EQ(result.outcome(), TextObservationOutcome::completed);
    ASSERT_TRUE(result.observation().has_value());
    EXPECT_EQ(result.observation()->model(), kModels[0]);
    ASSERT_EQ(result.observation()->lines().size(), 2);
    // The untrimmed texts are kept and joined with a line feed.
    EXPECT_EQ(result.observation()->text(), QStringLiteral("INGREDIENTS: oats,\n sugar, salt "));
}

TEST(TextObservationResult, ReadsOutcomesWithoutAnObservation)
{
    struct OutcomeCase {
        OrderedJson body;
        TextObservationOutcome outcome;
    };
    const auto plain = [](const char *outcome) {
        OrderedJson r = completed();
        r.erase("observation");
        r["outcome"] = outcome;
        return r;
    };
    const OutcomeCase cases[] = {
        { plain("no_readable_text"), TextObservationOutcome::noReadableText },
        { plain("unavailable"), TextObservationOutcome::unavailable },
        { plain("input_refused"), TextObservationOutcome::inputRefused },
        { plain("capacity_refused"), TextObservationOutcome::capacityRefused },
        { cancelledResult("cancelled"), TextObservationOutcome::cancelled },
        { cancelledResult("expired"), TextObservationOutcome::expired },
    };
    for (const OutcomeCase &c : cases) {
        const TextObservationResult result = parse(c.body.dump());
        EXPECT_EQ(result.outcome(), c.outcome) << c.body.dump();
        EXPECT_FALSE(result.observation().has_value());
    }
}

// A change to apply to a fresh valid body, and whether the result should still be read. The label
// ends up in the test name, so it may hold only letters, digits and underscores and must not
// repeat.
struct Mutation {
    const char *label;
    std::function<void(OrderedJson &)> apply;
    bool accepted;
};

class TextObservationRuleTest : public testing::TestWithParam<Mutation> { };

TEST_P(TextObservationRuleTest, AppliesTheRule)
{
    OrderedJson body = completed();
    GetParam().apply(body);
    if (GetParam().accepted) {
        EXPECT_NO_THROW(parse(body.dump())) << body.dump();
        return;
    }
    try {
        parse(body.dump());
        ADD_FAILURE() << "accepted " << body.dump();
    } catch (const JsonFormatError &error) {
        EXPECT_STREQ(error.what(), "Invalid text observation result.");
    }
}

// Number kinds matter for the version and the image size: 1.0 and 640.0 are refused although they
// equal 1 and 640. Request ids are compared as text, so the upper-case spelling of the same UUID
// is refused. A line id passes with 64 characters and fails with 65; l-2_b in the base body is
// valid but l.1 is not. Blank covers more than ASCII spaces: a text made only of U+00A0, U+FEFF
// and U+3000 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextObservationRuleTest,
    testing::Values(
        // Top level.
        Mutation{ "not_an_object", [](OrderedJson &r) { r = OrderedJson::array(); }, false },
        Mutation{ "missing_kind", [](OrderedJson &r) { r.erase("kind"); }, false },
        Mutation{ "missing_request_id", [](OrderedJson &r) { r.erase("request_id"); }, false },
        Mutation{ "unlisted_key", [](OrderedJson &r) { r["extra"] = 1; }, false },
        Mutation{ "no_schema", [](OrderedJson &r) { r.erase("$schema"); }, true },
        Mutation{ "other_schema", [](OrderedJson &r) { r["$schema"] = "../ingredient-observation.schema.json"; }, false },
        Mutation{ "kind_not_result", [](OrderedJson &r) { r["kind"] = "request"; }, false },
        Mutation{ "version_1_0", [](OrderedJson &r) { r["contract_version"] = 1.0; }, false },
        Mutation{ "version_2", [](OrderedJson &r) { r["contract_version"] = 2; }, false },
        Mutation{ "version_text", [](OrderedJson &r) { r["contract_version"] = "1"; }, false },
        Mutation{ "other_operation", [](OrderedJson &r) { r["operation"] = "ingredient_observation"; }, false },
        Mutation{ "other_request_id", [](OrderedJson &r) { r["request_id"] = "3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a099"; }, false },
        Mutation{ "upper_case_request_id", [](OrderedJson &r) { r["request_id"] = "3F2C1B0A-9D8E-4C7B-A6F5-E4D3C2B1A098"; }, false },
        Mutation{ "unknown_outcome", [](OrderedJson &r) { r["outcome"] = "done"; }, false },
        Mutation{ "completed_without_observation", [](OrderedJson &r) { r.erase("observation"); }, false },
        Mutation{ "completed_with_cancellation",
                  [](OrderedJson &r) { r["cancellation"] = { { "delivery_stopped", true }, { "compute", "unknown" } }; }, false },
        // Cancellation.
        Mutation{ "cancelled_ok", [](OrderedJson &r) { r = cancelledResult("cancelled"); }, true },
        Mutation{ "cancelled_each_compute",
                  [](OrderedJson &r) {
                      r = cancelledResult("expired");
                      r["cancellation"]["compute"] = "termination_confirmed";
                  }, true },
        Mutation{ "cancelled_delivery_not_stopped",
                  [](OrderedJson &r) {
                      r = cancelledResult("cancelled");
                      r["cancellation"]["delivery_stopped"] = false;
                  }, false },
        Mutation{ "cancelled_unknown_compute",
                  [](OrderedJson &r) {
                      r = cancelledResult("cancelled");
                      r["cancellation"]["compute"] = "stopped";
                  }, false },
        Mutation{ "cancelled_extra_key",
                  [](OrderedJson &r) {
                      r = cancelledResult("cancelled");
                      r["cancellation"]["reason"] = "user";
                  }, false },
        Mutation{ "cancelled_without_cancellation",
                  [](OrderedJson &r) {
                      r = cancelledResult("cancelled");
                      r.erase("cancellation");
                  }, false },
        Mutation{ "cancelled_with_observation",
                  [](OrderedJson &r) {
                      // Copied before the next line replaces r, because cancelledResult() builds a
                      // tree without an observation.
                      OrderedJson observation = r["observation"];
                      r = cancelledResult("cancelled");
                      r["observation"] = observation;
                  }, false },
        Mutation{ "no_readable_text_with_cancellation",
                  [](OrderedJson &r) {
                      r = cancelledResult("cancelled");
                      r["outcome"] = "no_readable_text";
                  }, false },
        Mutation{ "unavailable_with_observation", [](OrderedJson &r) { r["outcome"] = "unavailable"; }, false },
        // Observation.
        Mutation{ "observation_extra_key", [](OrderedJson &r) { obs(r)["language"] = "en"; }, false },
        Mutation{ "observation_missing_geometry", [](OrderedJson &r) { obs(r).erase("geometry"); }, false },
        Mutation{ "model_not_allowed", [](OrderedJson &r) { obs(r)["model_version"] = "2024-06"; }, false },
        Mutation{ "second_allowed_model",
                  [](OrderedJson &r) {
                      // All three parts change together to match the second allowed triple;
                      // model_not_allowed shows that one differing part is enough for a refusal.
                      obs(r)["provider"] = "other";
                      obs(r)["model"] = "ocr";
                      obs(r)["model_version"] = "1";
                  }, true },
        Mutation{ "empty_provider", [](OrderedJson &r) { obs(r)["provider"] = ""; }, false },
        Mutation{ "provider_129_code_points", [](OrderedJson &r) { obs(r)["provider"] = std::string(129, 'a'); }, false },
        Mutation{ "model_not_text", [](OrderedJson &r) { obs(r)["model"] = 7; }, false },
        Mutation{ "image_width_differs", [](OrderedJson &r) { obs(r)["image"]["width"] = 641; }, false },
        Mutation{ "image_width_decimal", [](OrderedJson &r) { obs(r)["image"]["width"] = 640.0; }, false },
        Mutation{ "image_extra_key", [](OrderedJson &r) { obs(r)["image"]["depth"] = 8; }, false },
        Mutation{ "complete_and_truncated", [](OrderedJson &r) { obs(r)["truncation"] = "detected"; }, false },
        Mutation{ "incomplete_and_truncated",
                  [](OrderedJson &r) {
                      // Truncated text cannot be complete, so both fields have to change for the
                      // body to stay valid.
                      obs(r)["completeness"] = "incomplete";
                      obs(r)["truncation"] = "detected";
                  }, true },
        Mutation{ "unknown_completeness", [](OrderedJson &r) { obs(r)["completeness"] = "partial"; }, false },
        Mutation{ "unknown_geometry", [](OrderedJson &r) { obs(r)["geometry"] = "none"; }, false },
        // Geometry against the boxes.
        Mutation{ "complete_with_unboxed_line", [](OrderedJson &r) { line(r, 1).erase("box"); }, false },
        Mutation{ "partial_with_one_unboxed",
                  [](OrderedJson &r) {
                      // partial means that at least one line has a box and at least one has none.
                      // Here the first keeps its box and the second loses it.
                      obs(r)["geometry"] = "partial";
                      line(r, 1).erase("box");
                  }, true },
        Mutation{ "partial_all_boxed", [](OrderedJson &r) { obs(r)["geometry"] = "partial"; }, false },
        Mutation{ "partial_none_boxed",
                  [](OrderedJson &r) {
                      obs(r)["geometry"] = "partial";
                      line(r, 0).erase("box");
                      line(r, 1).erase("box");
                  }, false },
        Mutation{ "omitted_none_boxed",
                  [](OrderedJson &r) {
                      obs(r)["geometry"] = "omitted";
                      line(r, 0).erase("box");
                      line(r, 1).erase("box");
                  }, true },
        Mutation{ "omitted_with_box",
                  [](OrderedJson &r) {
                      obs(r)["geometry"] = "omitted";
                      // The box of the second line stays, and one is enough to contradict omitted.
                      line(r, 0).erase("box");
                  }, false },
        // Lines.
        Mutation{ "no_lines", [](OrderedJson &r) { obs(r)["lines"] = OrderedJson::array(); }, false },
        Mutation{ "lines_not_a_list", [](OrderedJson &r) { obs(r)["lines"] = OrderedJson::object(); }, false },
        Mutation{ "256_lines",
                  [](OrderedJson &r) {
                      // The generated lines have no boxes, so geometry has to say omitted, or the
                      // body would be refused whatever the number of lines.
                      obs(r)["geometry"] = "omitted";
                      OrderedJson lines = OrderedJson::array();
                      for (int i = 0; i < 256; ++i)
                          lines.push_back({ { "id", "l" + std::to_string(i) }, { "text", "x" } });
                      obs(r)["lines"] = lines;
                  }, true },
        Mutation{ "257_lines",
                  [](OrderedJson &r) {
                      obs(r)["geometry"] = "omitted";
                      OrderedJson lines = OrderedJson::array();
                      for (int i = 0; i < 257; ++i)
                          lines.push_back({ { "id", "l" + std::to_string(i) }, { "text", "x" } });
                      obs(r)["lines"] = lines;
                  }, false },
        Mutation{ "line_extra_key", [](OrderedJson &r) { line(r, 0)["lang"] = "en"; }, false },
        Mutation{ "line_without_id", [](OrderedJson &r) { line(r, 0).erase("id"); }, false },
        Mutation{ "duplicate_line_id", [](OrderedJson &r) { line(r, 1)["id"] = "l1"; }, false },
        Mutation{ "line_id_with_dot", [](OrderedJson &r) { line(r, 0)["id"] = "l.1"; }, false },
        Mutation{ "line_id_64", [](OrderedJson &r) { line(r, 0)["id"] = std::string(64, 'a'); }, true },
        Mutation{ "line_id_65", [](OrderedJson &r) { line(r, 0)["id"] = std::string(65, 'a'); }, false },
        Mutation{ "empty_text", [](OrderedJson &r) { line(r, 0)["text"] = ""; }, false },
        Mutation{ "whitespace_text", [](OrderedJson &r) { line(r, 0)["text"] = " \t "; }, false },
        Mutation{ "unicode_space_text", [](OrderedJson &r) { line(r, 0)["text"] = "\xC2\xA0\xEF\xBB\xBF\xE3\x80\x80"; }, false },
        Mutation{ "text_4096_code_points",
                  [](OrderedJson &r) {
                      std::string text;
                      // This letter takes two bytes, so the text has 8192 bytes but 4096 code
                      // points; it passes because the limit of a single text counts code points.
                      for (int i = 0; i < 4096; ++i)
                          text += "\xC3\xA9";
                      line(r, 0)["text"] = text;
                  }, true },
        Mutation{ "text_4097_code_points", [](OrderedJson &r) { line(r, 0)["text"] = std::string(4097, 'a'); }, false },
        Mutation{ "texts_65536_bytes_in_all",
                  [](OrderedJson &r) {
                      // 16 texts of 4096 letters reach 65536 bytes exactly.
                      obs(r)["geometry"] = "omitted";
                      OrderedJson lines = OrderedJson::array();
                      for (int i = 0; i < 16; ++i) // 16 x 4096 bytes
                          lines.push_back({ { "id", "l" + std::to_string(i) }, { "text", std::string(4096, 'a') } });
                      obs(r)["lines"] = lines;
                  }, true },
        Mutation{ "texts_over_65536_bytes",
                  [](OrderedJson &r) {
                      obs(r)["geometry"] = "omitted";
                      OrderedJson lines = OrderedJson::array();
                      for (int i = 0; i < 16; ++i)
                          lines.push_back({ { "id", "l" + std::to_string(i) }, { "text", std::string(4096, 'a') } });
                      // One more byte makes 65537. It sits in a line of its own, because
                      // lengthening another text would break the limit of 4096 code points
                      // instead.
                      lines.push_back({ { "id", "last" }, { "text", "b" } });
                      obs(r)["lines"] = lines;
                  }, false },
        Mutation{ "confidence_zero_and_one",
                  [](OrderedJson &r) {
                      // The range includes both ends, and integers are accepted here: the value
                      // need not be written as a decimal.
                      line(r, 0)["confidence"] = 0;
                      line(r, 1)["confidence"] = 1;
                  }, true },
        Mutation{ "confidence_above_one", [](OrderedJson &r) { line(r, 0)["confidence"] = 1.01; }, false },
        Mutation{ "confidence_negative", [](OrderedJson &r) { line(r, 0)["confidence"] = -0.1; }, false },
        Mutation{ "confidence_text", [](OrderedJson &r) { line(r, 0)["confidence"] = "0.5"; }, false },
        // Boxes.
        Mutation{ "box_three_points", [](OrderedJson &r) { line(r, 0)["box"].erase(3); }, false },
        Mutation{ "box_point_extra_key", [](OrderedJson &r) { line(r, 0)["box"][0]["z"] = 0; }, false },
        Mutation{ "box_outside_image", [](OrderedJson &r) { line(r, 0)["box"] = box(0.1, 0.1, 1.2, 0.2); }, false },
        Mutation{ "box_counter_clockwise",
                  [](OrderedJson &r) {
                      // The indexes pick the corners of box(): 0 top left, 1 top right, 2 bottom
                      // right, 3 bottom left. The order 0, 3, 2, 1 starts correctly but runs the
                      // other way round.
                      OrderedJson b = box(0.1, 0.1, 0.9, 0.2);
                      line(r, 0)["box"] = OrderedJson::array({ b[0], b[3], b[2], b[1] });
                  }, false },
        Mutation{ "box_starting_top_right",
                  [](OrderedJson &r) {
                      // Still clockwise, but starting at the top right. Both upper corners have y
                      // 0.1, so the tie goes to the smaller x: the first corner has to be the one
                      // at x 0.1.
                      OrderedJson b = box(0.1, 0.1, 0.9, 0.2);
                      line(r, 0)["box"] = OrderedJson::array({ b[1], b[2], b[3], b[0] });
                  }, false },
        Mutation{ "box_starting_bottom",
                  [](OrderedJson &r) {
                      OrderedJson b = box(0.1, 0.1, 0.9, 0.2);
                      line(r, 0)["box"] = OrderedJson::array({ b[2], b[3], b[0], b[1] });
                  }, false },
        Mutation{ "box_three_collinear",
                  [](OrderedJson &r) {
                      // The first three points share y 0.1, so the middle one makes no turn and
                      // the shape is really a triangle.
                      line(r, 0)["box"] = OrderedJson::array({ { { "x", 0.1 }, { "y", 0.1 } },
                                                               { { "x", 0.5 }, { "y", 0.1 } },
                                                               { { "x", 0.9 }, { "y", 0.1 } },
                                                               { { "x", 0.5 }, { "y", 0.5 } } });
                  }, false },
        Mutation{ "box_rotated",
                  [](OrderedJson &r) {
                      // A tilted quadrilateral: top corner first, then clockwise.
                      line(r, 0)["box"] = OrderedJson::array({ { { "x", 0.5 }, { "y", 0.1 } },
                                                               { { "x", 0.9 }, { "y", 0.4 } },
                                                               { { "x", 0.6 }, { "y", 0.8 } },
                                                               { { "x", 0.2 }, { "y", 0.5 } } });
                  }, true },
        Mutation{ "box_self_crossing",
                  [](OrderedJson &r) {
                      // The side from (0.1,0.1) to (0.9,0.2) crosses the side from (0.9,0.1) to
                      // (0.1,0.2) at (0.5,0.15). The starting corner is right, but the path turns
                      // one way at two corners and the other way at the remaining two.
                      line(r, 0)["box"] = OrderedJson::array({ { { "x", 0.1 }, { "y", 0.1 } },
                                                               { { "x", 0.9 }, { "y", 0.2 } },
                                                               { { "x", 0.9 }, { "y", 0.1 } },
                                                               { { "x", 0.1 }, { "y", 0.2 } } });
                  }, false }),
    [](const testing::TestParamInfo<Mutation> &info) { return std::string(info.param.label); });

TEST(TextObservationResult, RefusesAnExpectedRequestIdThatIsNotALowerCaseUuidV4)
{
    // The first id has version 1 in its third group, the second starts its fourth group with c,
    // which is outside 8 to b, and the last is a null string.
    for (const QString &expected : { QStringLiteral("3f2c1b0a-9d8e-1c7b-a6f5-e4d3c2b1a098"),
                                     QStringLiteral("3f2c1b0a-9d8e-4c7b-c6f5-e4d3c2b1a098"), QString() }) {
        OrderedJson body = completed();
        // The body repeats the expected id, so the two are equal and only the form of the expected
        // id can cause the refusal.
        body["request_id"] = expected.toStdString();
        EXPECT_THROW(parse(body.dump(), 640, 480, expected), JsonFormatError) << expected.toStdString();
    }
}

TEST(TextObservationResult, ChecksTheImageAgainstTheUploadedOne)
{
    OrderedJson body = completed();
    // 8192 x 2048 is 16777216 pixels, the largest area accepted here. Body and arguments change
    // together so that the comparison between them holds.
    obs(body)["image"] = { { "width", 8192 }, { "height", 2048 } };
    EXPECT_NO_THROW(parse(body.dump(), 8192, 2048));
    // The side of 8193 is over the limit, although 819300 pixels are far below the area limit.
    obs(body)["image"] = { { "width", 8193 }, { "height", 100 } };
    EXPECT_THROW(parse(body.dump(), 8193, 100), JsonFormatError);
    // Both sides are within 8192, but one row more gives 16785408 pixels, over the area limit.
    obs(body)["image"] = { { "width", 8192 }, { "height", 2049 } };
    EXPECT_THROW(parse(body.dump(), 8192, 2049), JsonFormatError);
}

TEST(TextObservationResult, RefusesWhatTheStrictReaderRefuses)
{
    std::string body = completed().dump();
    // The duplicate is spliced in as text before the closing brace, because a JSON tree holds a
    // key only once.
    body.insert(body.size() - 1, ",\"kind\":\"result\"");
    EXPECT_THROW(parse(body), JsonFormatError);
    EXPECT_THROW(parse(completed().dump() + ","), JsonFormatError);
}

TEST(TextObservationOutcome, TextFormsAndWireNames)
{
    // The text form is the type name, a dot and the enumerator; the wire name is the snake case of
    // the JSON contract.
    EXPECT_EQ(toString(TextObservationOutcome::noReadableText), QStringLiteral("TextObservationOutcome.noReadableText"));
    EXPECT_EQ(wireName(TextObservationOutcome::capacityRefused), QStringLiteral("capacity_refused"));
    EXPECT_EQ(toString(TextObservationGeometry::partial), QStringLiteral("TextObservationGeometry.partial"));
    EXPECT_EQ(toString(TextObservationCompleteness::incomplete), QStringLiteral("TextObservationCompleteness.incomplete"));
    EXPECT_EQ(toString(TextObservationTruncation::none), QStringLiteral("TextObservationTruncation.none"));
    // Every outcome reads back from its wire name; other texts read as none.
    for (int i = 0; i <= int(TextObservationOutcome::expired); ++i) {
        // The cast needs values from 0 to expired without gaps; an outcome placed after expired
        // would be left out.
        const auto outcome = TextObservationOutcome(i);
        EXPECT_EQ(textObservationOutcomeFromWire(wireName(outcome).toStdString()), outcome) << i;
    }
    EXPECT_EQ(textObservationOutcomeFromWire("noReadableText"), std::nullopt);
    EXPECT_EQ(textObservationOutcomeFromWire(""), std::nullopt);
}

} // namespace
