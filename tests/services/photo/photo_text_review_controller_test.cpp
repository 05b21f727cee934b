#include "services/photo/photo_text_review_controller.h"

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_refusal.h"
#include "support/scripted_photo_ports.h"
#include "support/task_wait.h"
#include "utils/json_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <list>
#include <stdexcept>

namespace {

using Status = PhotoTextReviewStatus;
using namespace std::chrono_literals;

const QList<TextObservationModel> kModels = {
    TextObservationModel(QStringLiteral("acme"), QStringLiteral("reader"), QStringLiteral("2024-05")),
};

OrderedJson box()
{
    return OrderedJson::array({ { { "x", 0.1 }, { "y", 0.1 } },
                                { { "x", 0.9 }, { "y", 0.1 } },
                                { { "x", 0.9 }, { "y", 0.2 } },
                                { { "x", 0.1 }, { "y", 0.2 } } });
}

OrderedJson completed(const QString &requestId, QList<std::string> lines = { "INGREDIENTS: oats,", "sugar" })
{
    OrderedJson read = OrderedJson::array();
    int n = 0;
    for (const std::string &text : lines)
        read.push_back({ { "id", "l" + std::to_string(++n) }, { "text", text }, { "box", box() } });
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

OrderedJson without(const QString &requestId, const char *outcome)
{
    OrderedJson r = completed(requestId);
    r.erase("observation");
    r["outcome"] = outcome;
    if (std::string(outcome) == "cancelled" || std::string(outcome) == "expired")
        r["cancellation"] = { { "delivery_stopped", true }, { "compute", "in_flight" } };
    return r;
}

QByteArray bytesOf(const OrderedJson &json) { return QByteArray::fromStdString(json.dump()); }

class PhotoTextReviewControllerTest : public testing::Test {
public:
    PhotoTextReviewControllerTest() { make(); }

    void make(bool enabled = true, std::optional<PhotoTextReviewPolicy> policy = PhotoTextReviewPolicy(kModels, 30s))
    {
        controller.reset();
        controller = std::make_unique<PhotoTextReviewController>(
            enabled, &review, erasure,
            PhotoTextReviewController::Ports{ capture, observation, std::move(policy), [this] { return current; } },
            clock, std::make_shared<SeededRandom>(7));
        spy = std::make_unique<QSignalSpy>(controller.get(), &PhotoTextReviewController::changed);
    }

    QCoro::Task<> &begin()
    {
        tasks.push_back(controller->start());
        return tasks.back();
    }

    // Starts and returns the image the capture gave, now reading.
    std::shared_ptr<CapturedTextImage> reading()
    {
        begin();
        auto photo = scripted_photo::image();
        capture->calls.last().answer.setValue(photo);
        EXPECT_TRUE(spinUntil([&] { return controller->status() == Status::reading; }));
        EXPECT_TRUE(spinUntil([&] { return !observation->calls.isEmpty(); }));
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
    std::unique_ptr<PhotoTextReviewController> controller;
    std::unique_ptr<QSignalSpy> spy;
    std::list<QCoro::Task<>> tasks;
};

TEST(PhotoTextReviewPolicy, NeedsABoundedDeadlineAndAModel)
{
    for (auto deadline : { 0ms, 30001ms }) {
        try {
            PhotoTextReviewPolicy(kModels, deadline);
            FAIL() << deadline.count();
        } catch (const std::invalid_argument &error) {
            EXPECT_STREQ(error.what(), "Photo text requires a bounded deadline and reviewed model policy.");
        }
    }
    EXPECT_THROW(PhotoTextReviewPolicy({}, 30s), std::invalid_argument);
    EXPECT_NO_THROW(PhotoTextReviewPolicy(kModels, 1ms));
    EXPECT_NO_THROW(PhotoTextReviewPolicy(kModels, 30s));
}

TEST_F(PhotoTextReviewControllerTest, StatusTextForm)
{
    EXPECT_EQ(toString(Status::noReadableText), QStringLiteral("PhotoTextReviewStatus.noReadableText"));
    EXPECT_EQ(toString(Status::idle), QStringLiteral("PhotoTextReviewStatus.idle"));
}

TEST_F(PhotoTextReviewControllerTest, UnavailableUnlessEnabledWithPolicyPortsSessionAndLabelDraft)
{
    struct Case {
        const char *name;
        std::function<void(PhotoTextReviewControllerTest &)> arrange;
    };
    const QList<Case> cases = {
        { "disabled", [](auto &t) { t.make(false); } },
        { "no policy", [](auto &t) { t.make(true, std::nullopt); } },
        { "capture unavailable", [](auto &t) { t.capture->available = false; } },
        { "port unavailable", [](auto &t) { t.observation->available = false; } },
        { "session not current", [](auto &t) { t.current = false; } },
        { "cooking draft",
          [](auto &t) {
              t.review.importFridgeObservation(
                  t.review.bindFridgeObservation(),
                  FridgeObservation(FridgeObservationProvenance(QStringLiteral("acme"), QStringLiteral("eye"),
                                                                QStringLiteral("1"),
                                                                QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC)),
                                    { FridgeIngredientCandidate(QStringLiteral("tofu"), QStringLiteral("Tofu")) }));
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        capture->available = observation->available = true;
        current = true;
        c.arrange(*this);
        spy->clear();
        begin();
        settle();
        EXPECT_EQ(controller->status(), Status::unavailable);
        EXPECT_EQ(spy->count(), 1);
        EXPECT_TRUE(capture->calls.isEmpty());
    }
}

TEST_F(PhotoTextReviewControllerTest, RequestIdIsAVersion4Uuid)
{
    begin();
    const QString id = controller->requestId();
    EXPECT_EQ(id, uuid4(*std::make_shared<SeededRandom>(7)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    controller->cancel();
    capture->calls.last().answer.setValue(nullptr);
    settle();
}

TEST_F(PhotoTextReviewControllerTest, CaptureOutcomes)
{
    struct Case {
        const char *name;
        std::function<void(Completion<std::shared_ptr<CapturedTextImage>> &)> answer;
        Status expected;
    };
    const QList<Case> cases = {
        { "dialog dismissed", [](auto &c) { c.setValue(nullptr); }, Status::cancelled },
        { "outside the source limits", [](auto &c) { c.setValue(scripted_photo::image(0, 480)); },
          Status::inputRefused },
        { "refused by preparation",
          [](auto &c) { c.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("too large")))); },
          Status::inputRefused },
        { "sign-in refused",
          [](auto &c) {
              c.setError(std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::unauthenticated)));
          },
          Status::signInRequired },
        { "other failure", [](auto &c) { c.setError(std::make_exception_ptr(std::runtime_error("boom"))); },
          Status::failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        EXPECT_EQ(controller->status(), Status::capturing);
        c.answer(capture->calls.last().answer);
        settle();
        EXPECT_EQ(controller->status(), c.expected);
        EXPECT_TRUE(observation->calls.isEmpty());
    }
}

// No deadline runs while the file dialog is open, so an attempt that died
// there must still end instead of staying capturing.
TEST_F(PhotoTextReviewControllerTest, AnAttemptThatDiesInTheFileDialogEnds)
{
    struct Case {
        const char *name;
        std::function<void(PhotoTextReviewControllerTest &, scripted_photo::Capture::Call &)> answer;
        Status expected;
    };
    const QList<Case> cases = {
        { "signed out while choosing",
          [](auto &t, auto &call) {
              t.current = false;
              call.answer.setValue(scripted_photo::image());
          },
          Status::expired },
        { "refused by preparation after signing out",
          [](auto &t, auto &call) {
              t.current = false;
              call.answer.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("too large"))));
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
        spy->clear();
        c.answer(*this, capture->calls.last());
        settle();
        EXPECT_EQ(controller->status(), c.expected);
        EXPECT_EQ(spy->count(), 1);
        EXPECT_TRUE(observation->calls.isEmpty());
    }
}

TEST_F(PhotoTextReviewControllerTest, ReadsACandidateAndImportsItIntoTheDraft)
{
    const auto photo = reading();
    const TextObservationRequest &request = observation->calls.last().request;
    EXPECT_EQ(request.image, photo);
    EXPECT_EQ(request.requestId, controller->requestId());
    EXPECT_EQ(request.remaining, 30s);
    answer(bytesOf(completed(controller->requestId())));

    EXPECT_EQ(controller->status(), Status::candidate);
    EXPECT_EQ(controller->candidateText(), QStringLiteral("INGREDIENTS: oats,\nsugar"));
    EXPECT_TRUE(photo->bytes().isWiped());
    ASSERT_TRUE(controller->provenance());
    EXPECT_EQ(controller->provenance()->readAt, clock->nowLocal());
    EXPECT_TRUE(controller->canImport());

    controller->editCandidate(QStringLiteral("Oats, sugar"));
    EXPECT_EQ(controller->candidateText(), QStringLiteral("Oats, sugar"));
    // Importing makes a new draft revision; that must not count as an edit under the attempt.
    EXPECT_TRUE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_EQ(review.draft().labelText(), QStringLiteral("Oats, sugar"));
    EXPECT_TRUE(review.draft().provenance().has_value());
}

TEST_F(PhotoTextReviewControllerTest, ReadingOutcomes)
{
    struct Case {
        const char *name;
        std::function<std::optional<QByteArray>(const QString &)> body;
        Status expected;
    };
    const QList<Case> cases = {
        { "no answer", [](const QString &) { return std::nullopt; }, Status::unavailable },
        { "no readable text", [](const QString &id) { return bytesOf(without(id, "no_readable_text")); },
          Status::noReadableText },
        { "service unavailable", [](const QString &id) { return bytesOf(without(id, "unavailable")); },
          Status::unavailable },
        { "input refused", [](const QString &id) { return bytesOf(without(id, "input_refused")); },
          Status::inputRefused },
        { "capacity refused", [](const QString &id) { return bytesOf(without(id, "capacity_refused")); },
          Status::capacityRefused },
        { "cancelled", [](const QString &id) { return bytesOf(without(id, "cancelled")); }, Status::cancelled },
        { "expired", [](const QString &id) { return bytesOf(without(id, "expired")); }, Status::expired },
        { "another request's answer",
          [](const QString &) { return bytesOf(completed(QStringLiteral("00000000-0000-4000-8000-000000000000"))); },
          Status::failed },
        { "not JSON", [](const QString &) { return QByteArray("{"); }, Status::failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = reading();
        answer(c.body(controller->requestId()));
        EXPECT_EQ(controller->status(), c.expected);
        EXPECT_TRUE(controller->candidateText().isEmpty());
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TEST_F(PhotoTextReviewControllerTest, UsageRefusalsWhileReading)
{
    const QList<std::pair<PhotoAssistanceRefusal, Status>> cases = {
        { PhotoAssistanceRefusal::unauthenticated, Status::signInRequired },
        { PhotoAssistanceRefusal::allowanceExhausted, Status::dailyLimit },
        { PhotoAssistanceRefusal::reservationActive, Status::busy },
    };
    for (const auto &[refusal, expected] : cases) {
        const auto photo = reading();
        observation->calls.last().answer.setError(std::make_exception_ptr(PhotoAssistanceRefused(refusal)));
        settle();
        EXPECT_EQ(controller->status(), expected) << toString(refusal).toStdString();
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TEST_F(PhotoTextReviewControllerTest, AnswerBoundIs262144Bytes)
{
    for (const qsizetype extra : { 0, 1 }) {
        reading();
        QByteArray body = bytesOf(completed(controller->requestId()));
        body += QByteArray(kPhotoReadingAnswerBound - body.size() + extra, ' ');
        answer(body);
        EXPECT_EQ(controller->status(), extra ? Status::failed : Status::candidate) << extra;
    }
}

TEST_F(PhotoTextReviewControllerTest, CandidateOver8000CharactersCannotBeImportedUntilShortened)
{
    reading();
    answer(bytesOf(completed(controller->requestId(), { std::string(4000, 'a'), std::string(4000, 'a') })));
    ASSERT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->canImport());
    EXPECT_FALSE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::candidate);
    controller->editCandidate(QString(8000, QLatin1Char('a')));
    EXPECT_TRUE(controller->canImport());
    controller->editCandidate(QStringLiteral("   "));
    EXPECT_FALSE(controller->canImport());
}

TEST_F(PhotoTextReviewControllerTest, ASecondStartSupersedesTheFirst)
{
    begin();
    const TextObservationCancellation first = capture->calls.last().cancellation;
    begin();
    EXPECT_TRUE(first.isCancelled());
    spy->clear();
    const auto late = scripted_photo::image();
    capture->calls.first().answer.setValue(late);
    ASSERT_TRUE(spinUntil([&] { return late->bytes().isWiped(); }));
    EXPECT_EQ(controller->status(), Status::capturing);
    EXPECT_EQ(spy->count(), 0);
    capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return !observation->calls.isEmpty(); }));
    answer(bytesOf(completed(controller->requestId())));
    EXPECT_EQ(controller->status(), Status::candidate);
}

TEST_F(PhotoTextReviewControllerTest, LateResultsAreDroppedAfterTheAttemptEnds)
{
    struct Case {
        const char *name;
        std::function<void(PhotoTextReviewControllerTest &)> interrupt;
        Status expected;
    };
    const QList<Case> cases = {
        { "draft edited", [](auto &t) { t.review.importPhotoText(t.review.draft().revision(), {}, QStringLiteral("x")); },
          Status::cancelled },
        { "cancelled", [](auto &t) { t.controller->cancel(); }, Status::cancelled },
        { "session invalidated", [](auto &t) { t.controller->invalidateSession(); }, Status::idle },
        { "signed out", [](auto &t) { t.current = false; }, Status::reading },
        { "gameplay erased", [](auto &t) { t.erasure.notifyListeners(); }, Status::idle },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        current = true;
        const auto photo = reading();
        const TextObservationCancellation token = observation->calls.last().cancellation;
        c.interrupt(*this);
        EXPECT_EQ(controller->status(), c.expected);
        answer(bytesOf(completed(observation->calls.last().request.requestId)));
        EXPECT_EQ(controller->status(), c.expected);
        EXPECT_TRUE(controller->candidateText().isEmpty());
        EXPECT_TRUE(photo->bytes().isWiped());
        EXPECT_EQ(token.isCancelled(), c.expected != Status::reading);
    }
}

TEST_F(PhotoTextReviewControllerTest, GameplayErasureDropsThePhotoTextFromTheDraft)
{
    ASSERT_TRUE(review.importPhotoText(0, PhotoTextProvenance{ clock->nowLocal() }, QStringLiteral("Oats")));
    ASSERT_TRUE(review.hasImageSource());
    erasure.notifyListeners();
    EXPECT_FALSE(review.hasImageSource());
    EXPECT_EQ(controller->status(), Status::idle);
}

TEST_F(PhotoTextReviewControllerTest, DeadlineCountsFromTheReturnedImage)
{
    begin();
    clock->advance(10min); // the file dialog's time does not count
    capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return !observation->calls.isEmpty(); }));
    EXPECT_EQ(observation->calls.last().request.remaining, 30s);
    answer(bytesOf(completed(controller->requestId())));
    ASSERT_EQ(controller->status(), Status::candidate);

    clock->advance(30s);
    EXPECT_EQ(controller->status(), Status::candidate);
    EXPECT_FALSE(controller->canImport());
    EXPECT_FALSE(controller->importCandidate());
    EXPECT_EQ(controller->status(), Status::expired);
}

TEST_F(PhotoTextReviewControllerTest, DeadlineTimerExpiresTheAttempt)
{
    make(true, PhotoTextReviewPolicy(kModels, 1ms));
    const auto photo = reading();
    ASSERT_TRUE(spinUntil([&] { return controller->status() == Status::expired; }));
    EXPECT_TRUE(observation->calls.last().cancellation.isCancelled());
    answer(bytesOf(completed(observation->calls.last().request.requestId)));
    EXPECT_EQ(controller->status(), Status::expired);
    EXPECT_TRUE(photo->bytes().isWiped());
}

TEST_F(PhotoTextReviewControllerTest, NoTimeLeftAfterCaptureNeverReads)
{
    make(true, PhotoTextReviewPolicy(kModels, 1ms));
    begin();
    const auto photo = scripted_photo::image();
    // The status change to reading happens synchronously after the capture; move the clock there.
    QObject::connect(controller.get(), &PhotoTextReviewController::changed, controller.get(), [&] {
        if (controller->status() == Status::reading)
            clock->advance(1ms);
    });
    capture->calls.last().answer.setValue(photo);
    settle();
    ASSERT_TRUE(spinUntil([&] { return controller->status() == Status::expired; }));
    EXPECT_TRUE(observation->calls.isEmpty());
    EXPECT_TRUE(photo->bytes().isWiped());
}

TEST_F(PhotoTextReviewControllerTest, DisposeDuringReadingIgnoresTheAnswer)
{
    const auto photo = reading();
    spy->clear();
    controller->dispose();
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_EQ(spy->count(), 0);
    answer(bytesOf(completed(observation->calls.last().request.requestId)));
    EXPECT_EQ(controller->status(), Status::idle);
    EXPECT_TRUE(photo->bytes().isWiped());
    begin();
    settle();
    EXPECT_EQ(capture->calls.size(), 1);
    controller->dispose();
}

TEST_F(PhotoTextReviewControllerTest, DestroyedDuringReadingLeavesTheReadHarmless)
{
    const auto photo = reading();
    controller.reset();
    answer(bytesOf(completed(observation->calls.last().request.requestId)));
    EXPECT_TRUE(photo->bytes().isWiped());
}

} // namespace
