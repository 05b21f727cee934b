/*
 * Drives a photo reading as a coroutine that can be overtaken while it waits. start() ends the
 * previous attempt and hands a fresh one to run(), which awaits the capture, then the reader, and
 * closes with a candidate or another status. The shared state is m_attempt: run() keeps its own
 * pointer and compares it after each wait, so a cancel, restart or timeout takes effect simply by
 * replacing or clearing the member. clear() is the common way out, and its callers announce the
 * new status.
 */
#include "services/photo/photo_reading_review_controller.h"

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_refusal.h"

#include <QTimer>

#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds kLongestAttempt{ 30000 };

} // namespace

PhotoReadingPolicy::PhotoReadingPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline,
                                       const char *refusal)
    : m_models(std::move(models)), m_deadline(deadline)
{
    // Tests the members because `models` has already been moved from here.
    if (m_deadline < std::chrono::milliseconds(1) || m_deadline > kLongestAttempt || m_models.isEmpty())
        throw std::invalid_argument(refusal);
}

PhotoReadingReviewController::PhotoReadingReviewController(
    bool enabled, FoodInputReviewController *review, FoodReviewGameplayErasure &erasure,
    std::shared_ptr<PhotoTextCapturePort> capture, Reader reader, std::optional<PhotoReadingPolicy> policy,
    std::function<bool()> isCurrentSession, std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
    const char *refusal, QObject *parent)
    : QObject(parent)
    , m_enabled(enabled)
    , m_review(review)
    , m_capture(capture ? std::move(capture) : std::make_shared<UnavailablePhotoTextCapturePort>())
    , m_reader(std::move(reader))
    , m_policy(std::move(policy))
    , m_isCurrentSession(isCurrentSession ? std::move(isCurrentSession) : [] { return true; })
    , m_clock(std::move(clock))
    , m_random(std::move(random))
{
    // m_review is a QPointer, so it can still turn null later; isLive() and start() therefore test
    // it again.
    if (!m_review || !m_clock || !m_random)
        throw std::invalid_argument(refusal);
    m_reviewConnection = connect(m_review, &FoodInputReviewController::changed, this,
                                 &PhotoReadingReviewController::onReviewChanged);
    m_erasureConnection = connect(&erasure, &FoodReviewGameplayErasure::changed, this,
                                  &PhotoReadingReviewController::onGameplayErased);
}

// A reading disposes itself in its own destructor, while its hooks still exist.
PhotoReadingReviewController::~PhotoReadingReviewController() = default;

bool PhotoReadingReviewController::isAvailable() const
{
    // run() dereferences m_policy without a test and relies on start() having passed this check.
    return m_enabled && m_policy && m_isCurrentSession() && m_reader.isAvailable() && m_capture->isAvailable();
}

QString PhotoReadingReviewController::requestId() const { return m_attempt ? m_attempt->requestId : QString(); }

bool PhotoReadingReviewController::isLive(const std::shared_ptr<Attempt> &attempt) const
{
    // Compares pointers, not request ids: after a restart m_attempt is another object, so the
    // older coroutine fails here even if its own token was untouched.
    if (m_disposed || !attempt || m_attempt != attempt || !m_isCurrentSession() || attempt->cancellation.isCancelled())
        return false;
    // The deadline itself is already too late: set at 1000 ms with a 30000 ms budget, the attempt
    // is live at 30999 and dead at 31000.
    if (attempt->deadline && m_clock->monotonicMs() >= *attempt->deadline)
        return false;
    return m_review && isStillBound(*attempt);
}

void PhotoReadingReviewController::clear(Step step)
{
    // Cancel before letting go: a suspended run() still holds the attempt and finds it cancelled
    // when it resumes.
    if (m_attempt)
        m_attempt->cancellation.cancel();
    m_attempt.reset();
    if (m_image) {
        m_image->release();
        m_image.reset();
    }
    delete m_timer;
    m_timer = nullptr;
    clearCandidate();
    m_step = step;
}

void PhotoReadingReviewController::finish(const std::shared_ptr<Attempt> &attempt, Step step)
{
    if (!isLive(attempt))
        return;
    clear(step);
    emit statusChanged();
}

void PhotoReadingReviewController::expire(const std::shared_ptr<Attempt> &attempt)
{
    // Does not ask isLive(), which is already false once the deadline has passed; only a replaced
    // attempt is ignored.
    if (m_disposed || !attempt || m_attempt != attempt)
        return;
    clear(Step::expired);
    emit statusChanged();
}

void PhotoReadingReviewController::abandonCapture(const std::shared_ptr<Attempt> &attempt)
{
    // No deadline runs while the file dialog is open, so an attempt that died
    // there would otherwise stay capturing: a photo over the profile's limits
    // (its token cancelled) is refused, anything else ends as out of time.
    if (m_disposed || !attempt || m_attempt != attempt || attempt->deadline)
        return;
    // The step is chosen before clear() runs, since clear() cancels this same token and the answer
    // would then be inputRefused every time.
    clear(attempt->cancellation.isCancelled() ? Step::inputRefused : Step::expired);
    emit statusChanged();
}

QCoro::Task<> PhotoReadingReviewController::start()
{
    if (m_disposed)
        co_return;
    clear(Step::idle);
    if (!isAvailable() || !m_review || !canStart()) {
        m_step = Step::unavailable;
        emit statusChanged();
        co_return;
    }
    std::shared_ptr<Attempt> attempt = newAttempt(uuid4(*m_random));
    m_attempt = attempt;
    m_step = Step::capturing;
    emit statusChanged();
    co_await run(attempt);
}

QCoro::Task<> PhotoReadingReviewController::run(std::shared_ptr<Attempt> attempt)
{
    // The controller may be destroyed during a wait. Each resumption tests `self` before touching
    // a member, and what the waits need is copied into the coroutine frame first.
    QPointer<PhotoReadingReviewController> self(this);
    std::shared_ptr<PhotoTextCapturePort> capture = m_capture;
    const Reader reader = m_reader;
    const PhotoReadingPolicy policy = *m_policy;
    std::shared_ptr<CapturedTextImage> image;
    std::optional<SecureBytes> answer;
    std::optional<SecureBytes> copy;
    try {
        // A slot on the statusChanged that start() just emitted may already have cancelled or
        // restarted.
        if (!isLive(attempt))
            co_return;
        image = co_await capture->capture(attempt->cancellation);
        if (!self || !isLive(attempt)) {
            if (image)
                image->release();
            if (self)
                abandonCapture(attempt);
            co_return;
        }
        // Held as a member so that clear() can release the picture while the reader is still being
        // awaited.
        m_image = image;
        if (!image) {
            finish(attempt, Step::cancelled);
            co_return;
        }
        if (!image->isWithinSourceLimits()) {
            // finish() releases the same image again through clear(), so release() has to tolerate
            // repeated calls.
            image->release();
            finish(attempt, Step::inputRefused);
            co_return;
        }
        attempt->deadline = m_clock->monotonicMs() + policy.deadline().count();
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        // A weak pointer keeps the timer from prolonging the attempt's life; expire() ignores the
        // null it gets once the attempt is gone.
        std::weak_ptr<Attempt> timed = attempt;
        connect(m_timer, &QTimer::timeout, this, [this, timed] { expire(timed.lock()); });
        m_timer->start(policy.deadline());
        m_step = Step::reading;
        emit statusChanged();
        if (!self || !isLive(attempt)) {
            image->release();
            co_return;
        }
        // Measured afresh because slots on statusChanged use up budget too: if they took 12 ms of
        // 30000, the reader gets 29988.
        const std::chrono::milliseconds remaining(*attempt->deadline - m_clock->monotonicMs());
        if (remaining < std::chrono::milliseconds(1)) {
            image->release();
            expire(attempt);
            co_return;
        }
        TextObservationRequest request{ attempt->requestId, image, remaining };
        answer = co_await reader.observe(std::move(request), attempt->cancellation);
        // An answer that arrives too late is wiped unread, even when the controller itself is
        // gone.
        if (!self || !isLive(attempt)) {
            wipeTextObservationBuffer(answer ? &*answer : nullptr);
            image->release();
            co_return;
        }
        if (!answer) {
            image->release();
            finish(attempt, Step::unavailable);
            co_return;
        }
        // An answer of exactly 262144 bytes is still read; one byte more ends as failed.
        if (answer->size() > kPhotoReadingAnswerBound) {
            answer->wipe();
            image->release();
            finish(attempt, Step::failed);
            co_return;
        }
        copy = SecureBytes::copyOf(answer->view());
        answer->wipe();
        // A throw from read() lands in the handlers below, and the wiping after them clears
        // `copy`.
        const Reading reading = read(copy->view(), attempt, policy.models(), image->width(), image->height());
        copy->wipe();
        image->release();
        // Parsing takes time as well, so the attempt is proved once more before the candidate is
        // taken.
        if (!isLive(attempt))
            co_return;
        if (!reading.takeCandidate) {
            finish(attempt, reading.ending);
            co_return;
        }
        m_image.reset();
        reading.takeCandidate();
        // The attempt and its timer stay in place, so a candidate still held at the deadline is
        // dropped by expire() unless clear() ran earlier.
        m_step = Step::candidate;
        emit statusChanged();
        co_return;
    } catch (const PhotoAssistanceRefused &refused) {
        if (self)
            finish(attempt, stepFor(refused.refusal()));
    } catch (const PhotoInputRefused &) {
        if (self)
            finish(attempt, Step::inputRefused);
    } catch (...) {
        if (self)
            finish(attempt, Step::failed);
    }
    // Only exceptions lead here. After a successful finish() this does nothing; it serves a
    // capture that threw when its attempt was no longer live, which finish() ignores.
    if (self)
        abandonCapture(attempt);
    wipeTextObservationBuffer(answer ? &*answer : nullptr);
    wipeTextObservationBuffer(copy ? &*copy : nullptr);
    if (image)
        image->release();
    if (self && m_image == image)
        m_image.reset();
}

void PhotoReadingReviewController::cancel()
{
    if (m_disposed)
        return;
    clear(Step::cancelled);
    emit statusChanged();
}

void PhotoReadingReviewController::dispose()
{
    if (m_disposed)
        return;
    // Disconnects first so that nothing clearCandidate() sets off can come back through these two
    // signals. No status is announced.
    disconnect(m_erasureConnection);
    disconnect(m_reviewConnection);
    clear(Step::idle);
    m_disposed = true;
}

PhotoReadingReviewController::Step PhotoReadingReviewController::stepFor(PhotoAssistanceRefusal refusal)
{
    switch (refusal) {
    case PhotoAssistanceRefusal::unauthenticated:
        return Step::signInRequired;
    case PhotoAssistanceRefusal::allowanceExhausted:
        return Step::dailyLimit;
    case PhotoAssistanceRefusal::reservationActive:
        return Step::busy;
    }
    // Catches a refusal value the switch does not list.
    return Step::failed;
}
