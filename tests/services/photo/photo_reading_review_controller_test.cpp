/*
 * Takes a photo reading attempt through its stages with scripted ports, and runs the same tests
 * for the label and the fridge reading. An attempt starts with begin, which leaves a capture call
 * waiting; an image set on that call leads to a waiting observation call, and answer then delivers
 * the reading's bytes. Tests break into this path at one stage and check the status that results,
 * whether the cancellation token fired and whether the image bytes were wiped. The clock, the
 * session flag and the status spy belong to the fixture, so a loop over cases sets back whatever
 * an earlier case changed.
 */
#include "services/photo/photo_reading_review_controller.h"

#include "services/photo/photo_assistance_refusal.h"
#include "support/photo_review_fixture.h"

#include <QRegularExpression>

#include <functional>
#include <stdexcept>

// What the label and fridge readings share, run once for each.

namespace {

using namespace photo_review;

// The base class depends on Reading, so test bodies must reach its members through this->; a bare
// name would not be looked up there.
template<typename Reading>
class PhotoReadingReviewTest : public ReviewFixture<Reading> { };

using Readings = testing::Types<Label, Fridge>;
TYPED_TEST_SUITE(PhotoReadingReviewTest, Readings);

TYPED_TEST(PhotoReadingReviewTest, PolicyNeedsABoundedDeadlineAndAModel)
{
    using Policy = typename TypeParam::Policy;
    // The accepted range is 1 ms to 30 s with both ends included: 0 and 30001 ms lie just outside
    // it, and the two values at the end of this test lie on its edges.
    for (auto deadline : { 0ms, 30001ms }) {
        try {
            Policy(TypeParam::models(), deadline);
            FAIL() << deadline.count();
        } catch (const std::invalid_argument &error) {
            EXPECT_STREQ(error.what(), TypeParam::kPolicyRefusal);
        }
    }
    // The deadline is a good one here, so the empty model list alone causes the refusal.
    EXPECT_THROW(Policy({}, 30s), std::invalid_argument);
    EXPECT_NO_THROW(Policy(TypeParam::models(), 1ms));
    EXPECT_NO_THROW(Policy(TypeParam::models(), 30s));
}

TYPED_TEST(PhotoReadingReviewTest, StatusTextForm)
{
    using Status = typename TypeParam::Status;
    const QString prefix = QString::fromLatin1(TypeParam::kStatusPrefix);
    EXPECT_EQ(toString(Status::idle), prefix + QStringLiteral("idle"));
    // The nothing-found status and its name come from the type parameter, because each reading
    // states its own.
    EXPECT_EQ(toString(TypeParam::kNothingFound), prefix + QString::fromLatin1(TypeParam::kNothingFoundName));
}

TYPED_TEST(PhotoReadingReviewTest, UnavailableUnlessEnabledWithPolicyPortsAndSession)
{
    using Status = typename TypeParam::Status;
    using Test = PhotoReadingReviewTest<TypeParam>;
    // Each entry takes away one condition and leaves the others met, so a check that was dropped
    // shows up under its own name.
    const QList<std::pair<const char *, std::function<void(Test &)>>> cases = {
        { "disabled", [](Test &t) { t.make(false); } },
        { "no policy", [](Test &t) { t.make(true, std::nullopt); } },
        { "capture unavailable", [](Test &t) { t.capture->available = false; } },
        { "port unavailable", [](Test &t) { t.observation->available = false; } },
        { "session not current", [](Test &t) { t.current = false; } },
    };
    for (const auto &[name, arrange] : cases) {
        SCOPED_TRACE(name);
        // The first two cases swap in a controller of their own and the others switch a flag off,
        // so both the controller and the flags are set up again before each case.
        this->make();
        this->capture->available = this->observation->available = true;
        this->current = true;
        arrange(*this);
        // Clearing after arrange limits the count to begin itself. A count of 1 means the
        // controller went straight to unavailable, without a capturing status in between.
        this->spy->clear();
        this->begin();
        this->settle();
        EXPECT_EQ(this->controller->status(), Status::unavailable);
        EXPECT_EQ(this->spy->count(), 1);
        EXPECT_TRUE(this->capture->calls.isEmpty());
    }
}

TYPED_TEST(PhotoReadingReviewTest, RequestIdIsAVersion4Uuid)
{
    this->begin();
    const QString id = this->controller->requestId();
    // The expected id comes from a new generator with seed 7. It matches only while the
    // controller's source is in the same state when the id is drawn, so an extra draw before it
    // would break this.
    EXPECT_EQ(id, uuid4(*std::make_shared<SeededRandom>(7)));
    // The third group must start with 4 and the fourth with 8, 9, a or b, as in
    // 3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    this->controller->cancel();
    // The capture is still waiting after the cancel, so it gets an answer here to let it finish
    // within the test.
    this->capture->calls.last().answer.setValue(nullptr);
    this->settle();
}

TYPED_TEST(PhotoReadingReviewTest, CaptureOutcomes)
{
    using Status = typename TypeParam::Status;
    struct Case {
        const char *name;
        std::function<void(Completion<std::shared_ptr<CapturedTextImage>> &)> answer;
        Status expected;
    };
    // A null image counts as a dismissed dialog and not as a failure. A zero width or height ends
    // as inputRefused, the same status as a refusal thrown during preparation.
    const QList<Case> cases = {
        { "dialog dismissed", [](auto &c) { c.setValue(nullptr); }, Status::cancelled },
        { "no height", [](auto &c) { c.setValue(scripted_photo::image(640, 0)); }, Status::inputRefused },
        { "no width", [](auto &c) { c.setValue(scripted_photo::image(0, 480)); }, Status::inputRefused },
        { "refused by preparation",
          [](auto &c) { c.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("too large")))); },
          Status::inputRefused },
        { "sign-in refused",
          [](auto &c) {
              c.setError(std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::unauthenticated)));
          },
          Status::signInRequired },
        { "reservation active",
          [](auto &c) {
              c.setError(std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::reservationActive)));
          },
          Status::busy },
        { "other failure", [](auto &c) { c.setError(std::make_exception_ptr(std::runtime_error("boom"))); },
          Status::failed },
    };
    // All cases share one controller, so the loop also shows that a new attempt can start from
    // each end status but the last, for example capturing again after busy.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        this->begin();
        EXPECT_EQ(this->controller->status(), Status::capturing);
        c.answer(this->capture->calls.last().answer);
        this->settle();
        EXPECT_EQ(this->controller->status(), c.expected);
        EXPECT_TRUE(this->observation->calls.isEmpty());
    }
}

// No deadline runs while the file dialog is open, so an attempt that died
// there must still end instead of staying capturing.
TYPED_TEST(PhotoReadingReviewTest, AnAttemptThatDiesInTheFileDialogEnds)
{
    using Status = typename TypeParam::Status;
    using Test = PhotoReadingReviewTest<TypeParam>;
    // The answer gets the whole capture call and not just its completion, because the last case
    // also has to fire the call's cancellation token.
    struct Case {
        const char *name;
        std::function<void(Test &, scripted_photo::Capture::Call &)> answer;
        Status expected;
    };
    const QList<Case> cases = {
        { "signed out while choosing",
          [](Test &t, auto &call) {
              // The session must be gone before the image is set. The controller then finds it
              // missing when the capture returns, and even a good image ends as expired.
              t.current = false;
              call.answer.setValue(scripted_photo::image());
          },
          Status::expired },
        { "refused by preparation after signing out",
          [](Test &t, auto &call) {
              // The lost session outranks the refusal: with a session, the same error ends as
              // inputRefused in CaptureOutcomes.
              t.current = false;
              call.answer.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("too large"))));
          },
          Status::expired },
        { "a usage refusal after signing out",
          [](Test &t, auto &call) {
              // Here too the session decides first; this refusal would otherwise end as busy.
              t.current = false;
              call.answer.setError(
                  std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::reservationActive)));
          },
          Status::expired },
        { "photo over the port's limits",
          [](Test &, auto &call) {
              // A null image on its own means cancelled. A token that the capture side has already
              // fired turns it into inputRefused, so the cancel has to come before the value.
              call.cancellation.cancel();
              call.answer.setValue(nullptr);
          },
          Status::inputRefused },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first three cases leave the session off, and begin would then stop at unavailable
        // without a capture call.
        this->current = true;
        this->begin();
        // The change to capturing is left out of the count, so exactly one change, the one to the
        // end status, may follow.
        this->spy->clear();
        c.answer(*this, this->capture->calls.last());
        this->settle();
        EXPECT_EQ(this->controller->status(), c.expected);
        EXPECT_EQ(this->spy->count(), 1);
        EXPECT_TRUE(this->observation->calls.isEmpty());
    }
}

TYPED_TEST(PhotoReadingReviewTest, ReadsACandidateThatCanBeImported)
{
    using Status = typename TypeParam::Status;
    const auto photo = this->reading();
    const TextObservationRequest &request = this->observation->calls.last().request;
    // The port gets the very image object the capture returned, which is why a wipe can be seen
    // through photo later on.
    EXPECT_EQ(request.image, photo);
    EXPECT_EQ(request.requestId, this->controller->requestId());
    EXPECT_EQ(request.remaining, 30s);
    this->answer(bytesOf(TypeParam::completed(this->controller->requestId())));
    ASSERT_EQ(this->controller->status(), Status::candidate);
    EXPECT_TRUE(TypeParam::holdsCandidate(*this->controller));
    // The image is wiped as soon as the reading is in, before anything is imported; the import
    // works from the candidate alone.
    EXPECT_TRUE(photo->bytes().isWiped());
    EXPECT_TRUE(this->controller->canImport());
    const qint64 revision = this->review.draft().revision();
    EXPECT_TRUE(TypeParam::importCandidate(*this->controller));
    EXPECT_EQ(this->controller->status(), Status::idle);
    EXPECT_FALSE(TypeParam::holdsCandidate(*this->controller));
    // The import uses up the candidate and moves the draft to another revision, which is how the
    // test sees that the draft was changed.
    EXPECT_NE(this->review.draft().revision(), revision);
}

TYPED_TEST(PhotoReadingReviewTest, ReadingOutcomes)
{
    using Status = typename TypeParam::Status;
    struct Case {
        const char *name;
        // An empty optional stands for a port that came back without an answer, which is different
        // from an answer whose outcome says unavailable, though both end in the same status.
        std::function<std::optional<QByteArray>(const QString &)> body;
        Status expected;
    };
    // The lambda hides the function template of the same name, hence the qualified call inside.
    // Keeping only the pointer is enough because the outcomes passed in are string literals or
    // constants of the reading.
    const auto without = [](const char *outcome) {
        return [outcome](const QString &id) { return bytesOf(photo_review::without<TypeParam>(id, outcome)); };
    };
    const QList<Case> cases = {
        { "no answer", [](const QString &) { return std::nullopt; }, Status::unavailable },
        { "nothing found", without(TypeParam::kNothingFoundWire), TypeParam::kNothingFound },
        { "service unavailable", without("unavailable"), Status::unavailable },
        { "input refused", without("input_refused"), Status::inputRefused },
        { "capacity refused", without("capacity_refused"), Status::capacityRefused },
        { "cancelled", without("cancelled"), Status::cancelled },
        { "expired", without("expired"), Status::expired },
        { "another request's answer",
          [](const QString &) {
              // The document is a complete answer for a different request id, so the id has to be
              // compared before a candidate is accepted.
              return bytesOf(TypeParam::completed(QStringLiteral("00000000-0000-4000-8000-000000000000")));
          },
          Status::failed },
        { "not an object", [](const QString &) { return QByteArray("[]"); }, Status::failed },
        { "not JSON", [](const QString &) { return QByteArray("{"); }, Status::failed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = this->reading();
        this->answer(c.body(this->controller->requestId()));
        EXPECT_EQ(this->controller->status(), c.expected);
        EXPECT_FALSE(TypeParam::holdsCandidate(*this->controller));
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TYPED_TEST(PhotoReadingReviewTest, UsageRefusalsWhileReading)
{
    using Status = typename TypeParam::Status;
    const QList<std::pair<PhotoAssistanceRefusal, Status>> cases = {
        { PhotoAssistanceRefusal::unauthenticated, Status::signInRequired },
        { PhotoAssistanceRefusal::allowanceExhausted, Status::dailyLimit },
        { PhotoAssistanceRefusal::reservationActive, Status::busy },
    };
    for (const auto &[refusal, expected] : cases) {
        const auto photo = this->reading();
        // These refusals reach the controller as an exception and not as an answer, and the image
        // still has to be wiped on that path.
        this->observation->calls.last().answer.setError(std::make_exception_ptr(PhotoAssistanceRefused(refusal)));
        this->settle();
        EXPECT_EQ(this->controller->status(), expected) << toString(refusal).toStdString();
        EXPECT_TRUE(photo->bytes().isWiped());
    }
}

TYPED_TEST(PhotoReadingReviewTest, AnswerBoundIs262144Bytes)
{
    using Status = typename TypeParam::Status;
    for (const qsizetype extra : { 0, 1 }) {
        this->reading();
        QByteArray body = bytesOf(TypeParam::completed(this->controller->requestId()));
        // JSON allows trailing spaces, so the padding changes only the length: first exactly the
        // bound, which is accepted, then one byte more, which fails. The size is taken before the
        // padding is added.
        body += QByteArray(kPhotoReadingAnswerBound - body.size() + extra, ' ');
        this->answer(body);
        EXPECT_EQ(this->controller->status(), extra ? Status::failed : Status::candidate) << extra;
    }
}

TYPED_TEST(PhotoReadingReviewTest, ASecondStartSupersedesTheFirst)
{
    using Status = typename TypeParam::Status;
    this->begin();
    // This is a copy of the token, and it still sees the later cancel because copies share their
    // state.
    const TextObservationCancellation first = this->capture->calls.last().cancellation;
    this->begin();
    EXPECT_TRUE(first.isCancelled());
    this->spy->clear();
    const auto late = scripted_photo::image();
    this->capture->calls.first().answer.setValue(late);
    // The wipe is the sign that the late image was dealt with. Checking the status before it would
    // prove nothing, as the image might not have arrived yet.
    ASSERT_TRUE(spinUntil([&] { return late->bytes().isWiped(); }));
    EXPECT_EQ(this->controller->status(), Status::capturing);
    EXPECT_EQ(this->spy->count(), 0);
    this->capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return !this->observation->calls.isEmpty(); }));
    this->answer(bytesOf(TypeParam::completed(this->controller->requestId())));
    EXPECT_EQ(this->controller->status(), Status::candidate);
}

TYPED_TEST(PhotoReadingReviewTest, LateResultsAreDroppedAfterTheAttemptEnds)
{
    using Status = typename TypeParam::Status;
    using Test = PhotoReadingReviewTest<TypeParam>;
    struct Case {
        const char *name;
        std::function<void(Test &)> interrupt;
        Status expected;
    };
    // The label reading also forgets the session on erasure; the fridge one cancels.
    const Status erased = std::is_same_v<TypeParam, Label> ? Status::idle : Status::cancelled;
    // Signing out only changes a flag that the controller asks for, so nothing tells it at that
    // moment and it stays in reading. The other three reach the controller directly and end the
    // attempt at once.
    const QList<Case> cases = {
        { "draft edited",
          [](Test &t) { t.review.importPhotoText(t.review.draft().revision(), {}, QStringLiteral("x")); },
          Status::cancelled },
        { "cancelled", [](Test &t) { t.controller->cancel(); }, Status::cancelled },
        { "signed out", [](Test &t) { t.current = false; }, Status::reading },
        { "gameplay erased", [](Test &t) { t.erasure.notifyListeners(); }, erased },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        this->make();
        this->current = true;
        const auto photo = this->reading();
        const TextObservationCancellation token = this->observation->calls.last().cancellation;
        c.interrupt(*this);
        EXPECT_EQ(this->controller->status(), c.expected);
        // The id is taken from the recorded request, so the answer matches the attempt it belongs
        // to and is dropped only because that attempt is over.
        this->answer(bytesOf(TypeParam::completed(this->observation->calls.last().request.requestId)));
        EXPECT_EQ(this->controller->status(), c.expected);
        EXPECT_FALSE(TypeParam::holdsCandidate(*this->controller));
        EXPECT_TRUE(photo->bytes().isWiped());
        // The token fires exactly in the cases that left reading; after a sign-out it stays
        // unfired although the answer is dropped.
        EXPECT_EQ(token.isCancelled(), c.expected != Status::reading);
    }
}

TYPED_TEST(PhotoReadingReviewTest, DeadlineCountsFromTheReturnedImage)
{
    using Status = typename TypeParam::Status;
    this->begin();
    this->clock->advance(10min); // the file dialog's time does not count
    this->capture->calls.last().answer.setValue(scripted_photo::image());
    ASSERT_TRUE(spinUntil([&] { return !this->observation->calls.isEmpty(); }));
    // Ten minutes are far more than the policy's 30 s, so a deadline counted from begin would have
    // left nothing here.
    EXPECT_EQ(this->observation->calls.last().request.remaining, 30s);
    this->answer(bytesOf(TypeParam::completed(this->controller->requestId())));
    ASSERT_EQ(this->controller->status(), Status::candidate);
    const qint64 revision = this->review.draft().revision();

    // At exactly 30 s the time is already used up. The import asks the clock again itself, so a
    // candidate still on show can no longer change the draft.
    this->clock->advance(30s);
    EXPECT_FALSE(this->controller->canImport());
    EXPECT_FALSE(TypeParam::importCandidate(*this->controller));
    EXPECT_EQ(this->review.draft().revision(), revision);
}

TYPED_TEST(PhotoReadingReviewTest, DeadlineTimerExpiresTheAttempt)
{
    using Status = typename TypeParam::Status;
    // The fixture's clock is not moved in this test; the attempt has to end through a timer that
    // runs in real time.
    this->make(true, typename TypeParam::Policy(TypeParam::models(), 1ms));
    // The timer can fire before a poll would see the reading state, so the states are recorded as they come.
    QList<Status> seen;
    QObject recording; // ends the recording with this test, before the fixture's controller goes
    auto *controller = this->controller.get();
    QObject::connect(controller, &PhotoReadingReviewController::statusChanged, &recording,
                     [&seen, controller] { seen.append(controller->status()); });
    this->begin();
    const auto photo = scripted_photo::image();
    this->capture->calls.last().answer.setValue(photo);
    ASSERT_TRUE(spinUntil([&] { return this->controller->status() == Status::expired; }));
    // The read had already started when the time ran out, so its token must fire and its late
    // answer must not bring the attempt back.
    ASSERT_FALSE(this->observation->calls.isEmpty());
    EXPECT_TRUE(seen.contains(Status::reading));
    EXPECT_TRUE(this->observation->calls.last().cancellation.isCancelled());
    this->answer(bytesOf(TypeParam::completed(this->observation->calls.last().request.requestId)));
    EXPECT_EQ(this->controller->status(), Status::expired);
    EXPECT_TRUE(photo->bytes().isWiped());
}

TYPED_TEST(PhotoReadingReviewTest, NoTimeLeftAfterCaptureNeverReads)
{
    using Status = typename TypeParam::Status;
    this->make(true, typename TypeParam::Policy(TypeParam::models(), 1ms));
    this->begin();
    const auto photo = scripted_photo::image();
    // The status change to reading happens synchronously after the capture; move the clock there.
    auto *controller = this->controller.get();
    // The slot runs inside the status change, before the observation port is called. Moving the
    // clock by 1 ms there uses up the whole deadline, so the controller must check the time left
    // once more before it reads.
    QObject::connect(controller, &PhotoReadingReviewController::statusChanged, controller, [this, controller] {
        if (controller->status() == Status::reading)
            this->clock->advance(1ms);
    });
    this->capture->calls.last().answer.setValue(photo);
    this->settle();
    ASSERT_TRUE(spinUntil([&] { return controller->status() == Status::expired; }));
    EXPECT_TRUE(this->observation->calls.isEmpty());
    EXPECT_TRUE(photo->bytes().isWiped());
}

TYPED_TEST(PhotoReadingReviewTest, DisposeDuringReadingIsFinal)
{
    using Status = typename TypeParam::Status;
    const auto photo = this->reading();
    this->spy->clear();
    this->controller->dispose();
    EXPECT_EQ(this->controller->status(), Status::idle);
    // Dispose returns to idle without a status signal, unlike a cancel.
    EXPECT_EQ(this->spy->count(), 0);
    this->answer(bytesOf(TypeParam::completed(this->observation->calls.last().request.requestId)));
    EXPECT_EQ(this->controller->status(), Status::idle);
    EXPECT_TRUE(photo->bytes().isWiped());
    this->begin();
    this->settle();
    EXPECT_EQ(this->controller->status(), Status::idle);
    // The single call is the one made by reading; a begin after dispose opens no second capture.
    EXPECT_EQ(this->capture->calls.size(), 1);
    // Disposing twice is allowed.
    this->controller->dispose();
}

TYPED_TEST(PhotoReadingReviewTest, DestroyedDuringReadingLeavesTheReadHarmless)
{
    const auto photo = this->reading();
    // The answer arrives when the controller no longer exists. The waiting read must not touch it,
    // yet still has to wipe the image.
    this->controller.reset();
    this->answer(bytesOf(TypeParam::completed(this->observation->calls.last().request.requestId)));
    EXPECT_TRUE(photo->bytes().isWiped());
}

} // namespace
