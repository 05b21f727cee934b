/*
 * Lets one set of tests run over two photo reading controllers. Label and Fridge hold what differs
 * between them: the controller types, the reviewed model, the wire answers and the way a candidate
 * is seen and imported. ReviewFixture takes one of the two and builds its controller over ports
 * the test answers by hand. A test usually calls reading() to bring a run up to the reader, then
 * answer() with bytes made by completed() or without(), and then looks at the controller and the
 * spy. Started tasks wait in a shared list until settle() has seen each one end.
 */
#pragma once

// A label or fridge photo reading under test: scripted capture and reading
// ports, a fake clock, and the answers each contract gives.

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/ingredient_review_controller.h"
#include "services/photo/photo_text_review_controller.h"
#include "support/scripted_photo_ports.h"
#include "support/task_wait.h"
#include "utils/json_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace photo_review {

using namespace std::chrono_literals;

inline QByteArray bytesOf(const OrderedJson &json) { return QByteArray::fromStdString(json.dump()); }

inline OrderedJson box()
{
    // The corners run around the rectangle from the smallest x and y: 0.8 wide and 0.1 high. Each
    // line of a label reading gets this same box, so lines differ by id and text but not by place.
    return OrderedJson::array({ { { "x", 0.1 }, { "y", 0.1 } },
                                { { "x", 0.9 }, { "y", 0.1 } },
                                { { "x", 0.9 }, { "y", 0.2 } },
                                { { "x", 0.1 }, { "y", 0.2 } } });
}

// The label reading: text lines, imported as the label text.
struct Label {
    using Controller = PhotoTextReviewController;
    using Policy = PhotoTextReviewPolicy;
    using Status = PhotoTextReviewStatus;
    // One outcome in three spellings: the enum value, the string that goes into an answer's
    // `outcome`, and the enumerator's name. They must be changed together.
    static constexpr Status kNothingFound = Status::noReadableText;
    static constexpr const char *kNothingFoundWire = "no_readable_text";
    static constexpr const char *kNothingFoundName = "noReadableText";
    static constexpr const char *kPolicyRefusal = "Photo text requires a bounded deadline and reviewed model policy.";
    static constexpr const char *kStatusPrefix = "PhotoTextReviewStatus.";

    static QList<TextObservationModel> models()
    {
        return { TextObservationModel(QStringLiteral("acme"), QStringLiteral("reader"), QStringLiteral("2024-05")) };
    }

    static OrderedJson completed(const QString &requestId, QList<std::string> lines = { "INGREDIENTS: oats,", "sugar" })
    {
        // Made an array from the start, because a default JSON value is null: with an empty
        // `lines` the answer still carries [] here.
        OrderedJson read = OrderedJson::array();
        // Raised before use, so ids count from 1: the two default lines become l1 and l2.
        int n = 0;
        for (const std::string &text : lines)
            read.push_back({ { "id", "l" + std::to_string(++n) }, { "text", text }, { "box", box() } });
        // Provider, model and version repeat the entry in models(), from which the fixture builds
        // its default policy. Change one and the other must follow, or the answer names a model
        // the policy does not list.
        return {
            { "$schema", "../text-observation.schema.json" },
            { "kind", "result" },
            { "contract_version", 1 },
            { "operation", "text_read" },
            { "request_id", requestId.toStdString() },
            { "outcome", "completed" },
            { "observation",
              { { "provider", "acme" },
                { "model", "reader" },
                { "model_version", "2024-05" },
                { "image", { { "width", 640 }, { "height", 480 } } },
                { "completeness", "complete" },
                { "truncation", "none" },
                { "geometry", "complete" },
                { "lines", read } } },
        };
    }

    static bool holdsCandidate(const Controller &controller) { return !controller.candidateText().isEmpty(); }
    static bool importCandidate(Controller &controller) { return controller.importCandidate(); }
};

// The fridge reading: foods, offered for import into a cooking draft.
struct Fridge {
    using Controller = IngredientReviewController;
    using Policy = IngredientReviewPolicy;
    using Status = IngredientReviewStatus;
    static constexpr Status kNothingFound = Status::noIngredients;
    static constexpr const char *kNothingFoundWire = "no_ingredients";
    static constexpr const char *kNothingFoundName = "noIngredients";
    static constexpr const char *kPolicyRefusal = "Ingredient recognition needs a bounded reviewed model policy.";
    static constexpr const char *kStatusPrefix = "IngredientReviewStatus.";

    static QList<TextObservationModel> models()
    {
        return { TextObservationModel(QStringLiteral("acme"), QStringLiteral("fridge-eye"), QStringLiteral("3.1")) };
    }

    static OrderedJson completed(const QString &requestId)
    {
        // In these brace lists a list of string-led pairs becomes an object and any other list an
        // array. So each candidate is an object, and the two together form the array under
        // `candidates`.
        return {
            { "$schema", "../ingredient-observation.schema.json" },
            { "kind", "result" },
            { "contract_version", 1 },
            { "operation", "ingredient_observation" },
            { "request_id", requestId.toStdString() },
            { "outcome", "completed" },
            { "observation",
              { { "provider", "acme" },
                { "model", "fridge-eye" },
                { "model_version", "3.1" },
                { "observed_at", "2025-03-14T09:26:53.589Z" },
                { "image", { { "width", 640 }, { "height", 480 } } },
                { "candidates",
                  { { { "id", "c1" }, { "name", "Tofu" }, { "uncertain", false } },
                    { { "id", "c2" }, { "name", "Oat milk" }, { "uncertain", true } } } } } },
        };
    }

    // Here the candidate is an object, not text, so a null offer means there is none.
    static bool holdsCandidate(const Controller &controller) { return controller.offer() != nullptr; }
    // Asks for the offer at the moment of import, so the controller is handed the one it holds
    // now, not one a test kept from earlier.
    static bool importCandidate(Controller &controller) { return controller.importCandidate(controller.offer()); }
};

// An answer of the reading's contract without an observation.
template<typename Reading>
OrderedJson without(const QString &requestId, const char *outcome)
{
    // Starts from a completed answer so that the schema, operation and request id stay those of
    // the reading's own contract, then takes out what only a completed one has.
    OrderedJson r = Reading::completed(requestId);
    r.erase("observation");
    r["outcome"] = outcome;
    // Compared as strings, since == on two char pointers would compare addresses. Only these two
    // outcomes get a cancellation block; "no_ingredients", for example, leaves with just its
    // outcome changed.
    if (std::string(outcome) == "cancelled" || std::string(outcome) == "expired")
        r["cancellation"] = { { "delivery_stopped", true }, { "compute", "in_flight" } };
    return r;
}

template<typename Reading>
class ReviewFixture : public testing::Test {
public:
    using Controller = typename Reading::Controller;
    using Policy = typename Reading::Policy;
    using Status = typename Reading::Status;

    // Each test begins with an enabled controller and a 30 second policy. A test that needs other
    // settings calls make() again, for instance with std::nullopt as the policy.
    ReviewFixture() { make(); }

    void make(bool enabled = true, std::optional<Policy> policy = Policy(Reading::models(), 30s))
    {
        // The old controller goes before the new one is built. Assignment alone would build the
        // new one first, and for a moment two controllers would share the same review and ports.
        // The ports are not renewed, so calls recorded earlier stay in their lists.
        controller.reset();
        controller = std::make_unique<Controller>(
            enabled, &review, erasure,
            typename Controller::Ports{ capture, observation, std::move(policy), [this] { return current; } },
            clock, std::make_shared<SeededRandom>(7));
        // Attached after construction, so the count starts at zero for every controller make()
        // builds.
        spy = std::make_unique<QSignalSpy>(controller.get(), &PhotoReadingReviewController::statusChanged);
    }

    // Keeps the task instead of waiting for it: a full run needs answers from the capture and the
    // reader, which the test gives only after this returns.
    void begin() { tasks.push_back(controller->start()); }

    // Starts and returns the image the capture gave, now reading.
    std::shared_ptr<CapturedTextImage> reading()
    {
        begin();
        auto photo = scripted_photo::image();
        // No event loop runs between begin() and this line, so start() must already have asked the
        // capture for a photo; last() needs at least one call.
        capture->calls.last().answer.setValue(photo);
        // Both conditions count: in a second run the call list is already filled from the first,
        // and only the status tells that the new run has got there. It is EXPECT because a fatal
        // ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(spinUntil([&] { return !observation->calls.isEmpty() && controller->status() == Status::reading; }));
        return photo;
    }

    void answer(std::optional<QByteArray> bytes)
    {
        // Answers the latest call only. std::nullopt is passed on as it is, for a reader that
        // delivers no bytes.
        observation->calls.last().answer.setValue(std::move(bytes));
        settle();
    }

    void settle()
    {
        // Every task must be able to end by now, as each is waited for in turn. Moving leaves
        // empty tasks behind, so the list is cleared or the next settle() would wait on them.
        for (QCoro::Task<> &task : tasks)
            waitForTask(std::move(task));
        tasks.clear();
    }

    // Members are destroyed from the bottom up: the controller goes before the review it points
    // to, so the review must stay declared above it.
    FoodReviewGameplayErasure erasure;
    FoodInputReviewController review;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<scripted_photo::Capture> capture = std::make_shared<scripted_photo::Capture>();
    std::shared_ptr<scripted_photo::Observation> observation = std::make_shared<scripted_photo::Observation>();
    // Read through the port's lambda at each call, so a test can turn it false in the middle of a
    // run.
    bool current = true;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<QSignalSpy> spy;
    std::list<QCoro::Task<>> tasks;
};

} // namespace photo_review
