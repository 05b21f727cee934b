#include "services/photo/ingredient_review_controller.h"

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_refusal.h"
#include "services/photo/photo_text_review_controller.h"
#include "support/scripted_photo_ports.h"
#include "support/task_wait.h"
#include "utils/json_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <list>
#include <stdexcept>

namespace {

using Status = IngredientReviewStatus;
using namespace std::chrono_literals;

const QList<TextObservationModel> kModels = {
    TextObservationModel(QStringLiteral("acme"), QStringLiteral("fridge-eye"), QStringLiteral("3.1")),
};

OrderedJson completed(const QString &requestId)
{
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

OrderedJson without(const QString &requestId, const char *outcome)
{
    OrderedJson r = completed(requestId);
    r.erase("observation");
    r["outcome"] = outcome;
    if (std::string(outcome) == "cancelled" || std::string(outcome) == "expired")
        r["cancellation"] = { { "delivery_stopped", true }, { "compute", "not_dispatched" } };
    return r;
}

QByteArray bytesOf(const OrderedJson &json) { return QByteArray::fromStdString(json.dump()); }

class IngredientReviewControllerTest : public testing::Test {
public:
    IngredientReviewControllerTest() { make(); }

    void make(bool enabled = true,
              std::optional<IngredientReviewPolicy> policy = IngredientReviewPolicy(kModels, 30s))
    {
        controller.reset();
        controller = std::make_unique<IngredientReviewController>(
            enabled, &review, erasure,
            IngredientReviewController::Ports{ capture, observation, std::move(policy), [this] { return current; } },
            clock, std::make_shared<SeededRandom>(11));
    }

    void begin() { tasks.push_back(controller->start()); }

    std::shared_ptr<CapturedTextImage> reading()
    {
        begin();
        auto photo = scripted_photo::image();
        capture->calls.last().answer.setValue(photo);
        EXPECT_TRUE(spinUntil([&] { return !observation->calls.isEmpty() && controller->status() == Status::reading; }));
        return photo;
    }

    void answer(std::optional<QByteArray> bytes)
    {
        observation->calls.last().answer.setValue(std::move(bytes));
        settle();
    }

    void settle()
    {
        for (QCoro::Task<> &task : tasks)
            waitForTask(std::move(task));
        tasks.clear();
    }

    FoodReviewGameplayErasure erasure;
    FoodInputReviewController review;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<scripted_photo::Capture> capture = std::make_shared<scripted_photo::Capture>();
    std::shared_ptr<scripted_photo::Observation> observation = std::make_shared<scripted_photo::Observation>();
    bool current = true;
    std::unique_ptr<IngredientReviewController> controller;
    std::list<QCoro::Task<>> tasks;
};

TEST(IngredientReviewPolicy, NeedsABoundedDeadlineAndAModel)
{
    for (auto deadline : { 0ms, 30001ms }) {
        try {
            IngredientReviewPolicy(kModels, deadline);
            FAIL() << deadline.count();
        } catch (const std::invalid_argument &error) {
            EXPECT_STREQ(error.what(), "Ingredient recognition needs a bounded reviewed model policy.");
        }
    }
    EXPECT_THROW(IngredientReviewPolicy({}, 30s), std::invalid_argument);
    EXPECT_EQ(toString(Status::noIngredients), QStringLiteral("IngredientReviewStatus.noIngredients"));
}

TEST_F(IngredientReviewControllerTest, UnavailableStates)
{
    const QList<std::pair<const char *, std::function<void(IngredientReviewControllerTest &)>>> cases = {
        { "disabled", [](auto &t) { t.make(false); } },
        { "no policy", [](auto &t) { t.make(true, std::nullopt); } },
        { "capture unavailable", [](auto &t) { t.capture->available = false; } },
        { "port unavailable", [](auto &t) { t.observation->available = false; } },
        { "session not current", [](auto &t) { t.current = false; } },
    };
    for (const auto &[name, arrange] : cases) {
        SCOPED_TRACE(name);
        make();
        capture->available = observation->available = true;
        current = true;
        arrange(*this);
        begin();
        settle();
        EXPECT_EQ(controller->status(), Status::unavailable);
        EXPECT_TRUE(capture->calls.isEmpty());
    }
}

TEST_F(IngredientReviewControllerTest, CaptureOutcomes)
{
    const QList<std::pair<std::function<void(Completion<std::shared_ptr<CapturedTextImage>> &)>, Status>> cases = {
        { [](auto &c) { c.setValue(nullptr); }, Status::cancelled },
        { [](auto &c) { c.setValue(scripted_photo::image(640, 0)); }, Status::inputRefused },
        { [](auto &c) { c.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("not a PNG")))); },
          Status::inputRefused },
        { [](auto &c) {
             c.setError(std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::reservationActive)));
         },
          Status::busy },
        { [](auto &c) { c.setError(std::make_exception_ptr(std::runtime_error("boom"))); }, Status::failed },
    };
    for (const auto &[complete, expected] : cases) {
        begin();
        EXPECT_EQ(controller->status(), Status::capturing);
        complete(capture->calls.last().answer);
        settle();
        EXPECT_EQ(controller->status(), expected) << toString(expected).toStdString();
    }
}

// No deadline runs while the file dialog is open, so an attempt that died
// there must still end instead of staying capturing.
TEST_F(IngredientReviewControllerTest, AnAttemptThatDiesInTheFileDialogEnds)
{
    struct Case {
        const char *name;
        std::function<void(IngredientReviewControllerTest &, scripted_photo::Capture::Call &)> answer;
        Status expected;
    };
    const QList<Case> cases = {
        { "signed out while choosing",
          [](auto &t, auto &call) {
              t.current = false;
              call.answer.setValue(scripted_photo::image());
          },
          Status::expired },
        { "a usage refusal after signing out",
          [](auto &t, auto &call) {
              t.current = false;
              call.answer.setError(
                  std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::reservationActive)));
          },
          Status::expired },
        { "photo over the port's limits",
          [](auto &, auto &call) {
              call.cancellation.cancel();
              call.answer.setValue(nullptr);
          },
          Status::inputRefused },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        current = true;
        begin();
        QSignalSpy spy(controller.get(), &IngredientReviewController::changed);
        c.answer(*this, capture->calls.last());
        settle();
        EXPECT_EQ(controller->status(), c.expected);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(observation->calls.isEmpty());
    }
}

TEST_F(IngredientReviewControllerTest, OffersTheFoodsAndImportsThemIntoACookingDraft)
{
    const auto photo = reading();
    EXPECT_EQ(observation->calls.last().request.remaining, 30s);
    answer(bytesOf(completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);
    EXPECT_TRUE(photo->bytes().isWiped());
    const auto offer = controller->offer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->observation().candidates().size(), 2);
    EXPECT_TRUE(controller->canImport());
    EXPECT_TRUE(controller->importCandidate(offer));
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_EQ(review.draft().kind(), FoodInputKind::cooking);
    EXPECT_EQ(review.draft().ingredients().size(), 2);
}

TEST_F(IngredientReviewControllerTest, ReadingOutcomes)
{
    const QList<std::pair<std::function<std::optional<QByteArray>(const QString &)>, Status>> cases = {
        { [](const QString &) { return std::nullopt; }, Status::unavailable },
        { [](const QString &id) { return bytesOf(without(id, "no_ingredients")); }, Status::noIngredients },
        { [](const QString &id) { return bytesOf(without(id, "unavailable")); }, Status::unavailable },
        { [](const QString &id) { return bytesOf(without(id, "input_refused")); }, Status::inputRefused },
        { [](const QString &id) { return bytesOf(without(id, "capacity_refused")); }, Status::capacityRefused },
        { [](const QString &id) { return bytesOf(without(id, "cancelled")); }, Status::cancelled },
        { [](const QString &id) { return bytesOf(without(id, "expired")); }, Status::expired },
        { [](const QString &) { return QByteArray("[]"); }, Status::failed },
        { [](const QString &id) {
             QByteArray body = bytesOf(completed(id));
             return body + QByteArray(kPhotoReadingAnswerBound - body.size() + 1, ' ');
         },
          Status::failed },
        { [](const QString &id) {
             QByteArray body = bytesOf(completed(id));
             return body + QByteArray(kPhotoReadingAnswerBound - body.size(), ' ');
         },
          Status::candidate },
    };
    for (const auto &[body, expected] : cases) {
        const auto photo = reading();
        answer(body(controller->requestId()));
        EXPECT_EQ(controller->status(), expected) << toString(expected).toStdString();
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TEST_F(IngredientReviewControllerTest, UsageRefusalsWhileReading)
{
    const QList<std::pair<PhotoAssistanceRefusal, Status>> cases = {
        { PhotoAssistanceRefusal::unauthenticated, Status::signInRequired },
        { PhotoAssistanceRefusal::allowanceExhausted, Status::dailyLimit },
        { PhotoAssistanceRefusal::reservationActive, Status::busy },
    };
    for (const auto &[refusal, expected] : cases) {
        reading();
        observation->calls.last().answer.setError(std::make_exception_ptr(PhotoAssistanceRefused(refusal)));
        settle();
        EXPECT_EQ(controller->status(), expected);
    }
}

TEST_F(IngredientReviewControllerTest, AnOldOfferCannotBeImportedAfterANewStart)
{
    reading();
    answer(bytesOf(completed(controller->requestId())));
    const auto old = controller->offer();
    ASSERT_TRUE(old);
    begin();
    capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return observation->calls.size() == 2; }));
    answer(bytesOf(completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->importCandidate(old));
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
    EXPECT_TRUE(controller->importCandidate(controller->offer()));
}

TEST_F(IngredientReviewControllerTest, InterruptionsDuringReadingCancel)
{
    const QList<std::pair<const char *, std::function<void(IngredientReviewControllerTest &)>>> cases = {
        { "ingredient typed", [](auto &t) { t.review.importPhotoText(t.review.draft().revision(), {}, QStringLiteral("x")); } },
        { "gameplay erased", [](auto &t) { t.erasure.notifyListeners(); } },
        { "cancel", [](auto &t) { t.controller->cancel(); } },
    };
    for (const auto &[name, interrupt] : cases) {
        SCOPED_TRACE(name);
        const auto photo = reading();
        interrupt(*this);
        EXPECT_EQ(controller->status(), Status::cancelled);
        EXPECT_TRUE(observation->calls.last().cancellation.isCancelled());
        answer(bytesOf(completed(observation->calls.last().request.requestId)));
        EXPECT_EQ(controller->status(), Status::cancelled);
        EXPECT_FALSE(controller->offer());
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TEST_F(IngredientReviewControllerTest, DeadlinePassingWithAnOfferPending)
{
    begin();
    clock->advance(5min); // time in the file dialog does not count
    capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return !observation->calls.isEmpty(); }));
    answer(bytesOf(completed(controller->requestId())));
    const auto offer = controller->offer();
    ASSERT_TRUE(offer);
    clock->advance(30s);
    EXPECT_FALSE(controller->offer());
    EXPECT_FALSE(controller->importCandidate(offer));
    EXPECT_EQ(review.draft().kind(), FoodInputKind::label);
}

TEST_F(IngredientReviewControllerTest, DeadlineTimerExpiresAndDisposeIsFinal)
{
    make(true, IngredientReviewPolicy(kModels, 1ms));
    const auto photo = reading();
    ASSERT_TRUE(spinUntil([&] { return controller->status() == Status::expired; }));
    answer(bytesOf(completed(observation->calls.last().request.requestId)));
    EXPECT_EQ(controller->status(), Status::expired);
    EXPECT_TRUE(photo->bytes().isWiped());

    make();
    const auto second = reading();
    controller->dispose();
    EXPECT_EQ(controller->status(), Status::idle);
    answer(bytesOf(completed(observation->calls.last().request.requestId)));
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_TRUE(second->bytes().isWiped());
    begin();
    settle();
    EXPECT_EQ(controller->status(), Status::idle);
}

} // namespace
