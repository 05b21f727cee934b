#include "services/photo/ingredient_review_controller.h"

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_refusal.h"
#include "services/photo/photo_text_review_controller.h"

#include <QMetaEnum>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds kLongestAttempt{ 30000 };

IngredientReviewStatus statusFor(PhotoAssistanceRefusal refusal)
{
    switch (refusal) {
    case PhotoAssistanceRefusal::unauthenticated:
        return IngredientReviewStatus::signInRequired;
    case PhotoAssistanceRefusal::allowanceExhausted:
        return IngredientReviewStatus::dailyLimit;
    case PhotoAssistanceRefusal::reservationActive:
        return IngredientReviewStatus::busy;
    }
    return IngredientReviewStatus::failed;
}

IngredientReviewStatus statusFor(IngredientObservationOutcome outcome)
{
    switch (outcome) {
    case IngredientObservationOutcome::noIngredients:
        return IngredientReviewStatus::noIngredients;
    case IngredientObservationOutcome::unavailable:
        return IngredientReviewStatus::unavailable;
    case IngredientObservationOutcome::inputRefused:
        return IngredientReviewStatus::inputRefused;
    case IngredientObservationOutcome::capacityRefused:
        return IngredientReviewStatus::capacityRefused;
    case IngredientObservationOutcome::cancelled:
        return IngredientReviewStatus::cancelled;
    case IngredientObservationOutcome::expired:
        return IngredientReviewStatus::expired;
    case IngredientObservationOutcome::completed:
        break;
    }
    return IngredientReviewStatus::failed;
}

} // namespace

IngredientReviewPolicy::IngredientReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline)
    : m_models(std::move(models)), m_deadline(deadline)
{
    if (m_deadline < std::chrono::milliseconds(1) || m_deadline > kLongestAttempt || m_models.isEmpty())
        throw std::invalid_argument("Ingredient recognition needs a bounded reviewed model policy.");
}

QString toString(IngredientReviewController::Status status)
{
    return QStringLiteral("IngredientReviewStatus.")
        + QString::fromLatin1(QMetaEnum::fromType<IngredientReviewStatus>().valueToKey(int(status)));
}

IngredientReviewController::IngredientReviewController(bool enabled, FoodInputReviewController *review,
                                                       FoodReviewGameplayErasure &erasure, Ports ports,
                                                       std::shared_ptr<Clock> clock,
                                                       std::shared_ptr<RandomSource> random, QObject *parent)
    : QObject(parent)
    , m_enabled(enabled)
    , m_review(review)
    , m_capture(ports.capture ? std::move(ports.capture) : std::make_shared<UnavailablePhotoTextCapturePort>())
    , m_port(ports.port ? std::move(ports.port) : std::make_shared<UnavailableIngredientObservationPort>())
    , m_policy(std::move(ports.policy))
    , m_isCurrentSession(ports.isCurrentSession ? std::move(ports.isCurrentSession) : [] { return true; })
    , m_clock(std::move(clock))
    , m_random(std::move(random))
{
    if (!m_review || !m_clock || !m_random)
        throw std::invalid_argument("IngredientReviewController needs a review, a clock and a random source.");
    m_reviewConnection = connect(m_review, &FoodInputReviewController::changed, this,
                                 &IngredientReviewController::_reviewChanged);
    m_erasureConnection = connect(&erasure, &FoodReviewGameplayErasure::changed, this,
                                  &IngredientReviewController::cancel);
}

IngredientReviewController::~IngredientReviewController() { dispose(); }

bool IngredientReviewController::isAvailable() const
{
    return m_enabled && m_policy && m_isCurrentSession() && m_port->isAvailable() && m_capture->isAvailable();
}

QString IngredientReviewController::requestId() const { return m_attempt ? m_attempt->requestId : QString(); }

bool IngredientReviewController::_live(const Attempt &attempt) const
{
    if (m_disposed || !attempt || m_attempt != attempt || !m_isCurrentSession() || attempt->cancellation.isCancelled())
        return false;
    if (attempt->deadline && m_clock->monotonicMs() >= *attempt->deadline)
        return false;
    if (!m_review || m_review->isDisposed())
        return false;
    const FridgeObservationBinding now = m_review->bindFridgeObservation();
    return attempt->binding.owner() == now.owner() && attempt->binding.generation() == now.generation()
        && attempt->binding.revision() == now.revision();
}

void IngredientReviewController::_clear(Status status)
{
    if (m_attempt)
        m_attempt->cancellation.cancel();
    m_attempt.reset();
    if (m_image) {
        m_image->release();
        m_image.reset();
    }
    m_offer.reset();
    delete m_timer;
    m_timer = nullptr;
    m_status = status;
}

void IngredientReviewController::_finish(const Attempt &attempt, Status status)
{
    if (m_disposed || !attempt || m_attempt != attempt)
        return;
    _clear(status);
    emit changed();
}

void IngredientReviewController::_abandonCapture(const Attempt &attempt)
{
    // No deadline runs while the file dialog is open, so an attempt that died
    // there would otherwise stay capturing: a photo over the profile's limits
    // (its token cancelled) is refused, anything else ends as out of time.
    if (m_disposed || !attempt || m_attempt != attempt || attempt->deadline)
        return;
    _clear(attempt->cancellation.isCancelled() ? Status::inputRefused : Status::expired);
    emit changed();
}

std::shared_ptr<const FridgeImportOffer> IngredientReviewController::offer() const
{
    return _live(m_attempt) ? m_offer : nullptr;
}

bool IngredientReviewController::canImport() const { return offer() && m_status == Status::candidate; }

QCoro::Task<> IngredientReviewController::start()
{
    if (m_disposed)
        co_return;
    _clear(Status::idle);
    if (!isAvailable() || !m_review) {
        m_status = Status::unavailable;
        emit changed();
        co_return;
    }
    auto attempt = std::make_shared<_IngredientAttempt>(
        _IngredientAttempt{ uuid4(*m_random), m_review->bindFridgeObservation(), std::nullopt, {} });
    m_attempt = attempt;
    m_status = Status::capturing;
    emit changed();
    co_await run(attempt);
}

QCoro::Task<> IngredientReviewController::run(Attempt attempt)
{
    QPointer<IngredientReviewController> self(this);
    std::shared_ptr<PhotoTextCapturePort> capture = m_capture;
    std::shared_ptr<IngredientObservationPort> port = m_port;
    const IngredientReviewPolicy policy = *m_policy;
    std::shared_ptr<CapturedTextImage> image;
    std::optional<SecureBytes> answer;
    std::optional<SecureBytes> copy;
    try {
        if (!_live(attempt))
            co_return;
        image = co_await capture->capture(attempt->cancellation);
        if (!self || !_live(attempt)) {
            if (image)
                image->release();
            if (self)
                _abandonCapture(attempt);
            co_return;
        }
        m_image = image;
        if (!image) {
            _finish(attempt, Status::cancelled);
            co_return;
        }
        if (!image->isWithinSourceLimits()) {
            image->release();
            _finish(attempt, Status::inputRefused);
            co_return;
        }
        attempt->deadline = m_clock->monotonicMs() + policy.deadline().count();
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        std::weak_ptr<_IngredientAttempt> timed = attempt;
        connect(m_timer, &QTimer::timeout, this, [this, timed] { _finish(timed.lock(), Status::expired); });
        m_timer->start(policy.deadline());
        m_status = Status::reading;
        emit changed();
        if (!self || !_live(attempt)) {
            image->release();
            co_return;
        }
        TextObservationRequest request{ attempt->requestId, image,
                                        std::chrono::milliseconds(*attempt->deadline - m_clock->monotonicMs()) };
        answer = co_await port->observe(std::move(request), attempt->cancellation);
        if (!self || !_live(attempt)) {
            wipeTextObservationBuffer(answer ? &*answer : nullptr);
            image->release();
            co_return;
        }
        if (!answer) {
            image->release();
            _finish(attempt, Status::unavailable);
            co_return;
        }
        if (answer->size() > kPhotoReadingAnswerBound) {
            answer->wipe();
            image->release();
            _finish(attempt, Status::failed);
            co_return;
        }
        copy = SecureBytes::copyOf(answer->view());
        answer->wipe();
        IngredientObservationResult result = IngredientObservationResult::parse(
            copy->view(), policy.models(), attempt->requestId, image->width(), image->height());
        copy->wipe();
        image->release();
        if (!_live(attempt))
            co_return;
        if (!result.observation()) {
            _finish(attempt, statusFor(result.outcome()));
            co_return;
        }
        m_image.reset();
        m_offer = std::make_shared<const FridgeImportOffer>(attempt->binding, *result.observation());
        m_status = Status::candidate;
        emit changed();
        co_return;
    } catch (const PhotoAssistanceRefused &refused) {
        if (self && _live(attempt))
            _finish(attempt, statusFor(refused.refusal()));
    } catch (const PhotoInputRefused &) {
        if (self && _live(attempt))
            _finish(attempt, Status::inputRefused);
    } catch (...) {
        if (self && _live(attempt))
            _finish(attempt, Status::failed);
    }
    if (self)
        _abandonCapture(attempt);
    wipeTextObservationBuffer(answer ? &*answer : nullptr);
    wipeTextObservationBuffer(copy ? &*copy : nullptr);
    if (image)
        image->release();
    if (self && m_image == image)
        m_image.reset();
}

bool IngredientReviewController::importCandidate(const std::shared_ptr<const FridgeImportOffer> &seen)
{
    const std::shared_ptr<const FridgeImportOffer> current = offer();
    if (!canImport() || !current || (seen && seen != current))
        return false;
    _clear(Status::idle);
    const bool imported = m_review->importFridgeObservation(current->binding(), current->observation());
    emit changed();
    return imported;
}

void IngredientReviewController::cancel()
{
    if (m_disposed)
        return;
    _clear(Status::cancelled);
    emit changed();
}

void IngredientReviewController::_reviewChanged()
{
    if (m_attempt && !_live(m_attempt))
        cancel();
}

void IngredientReviewController::dispose()
{
    if (m_disposed)
        return;
    disconnect(m_erasureConnection);
    disconnect(m_reviewConnection);
    _clear(Status::idle);
    m_disposed = true;
}
