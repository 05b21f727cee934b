#include "services/photo/photo_text_review_controller.h"

#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_refusal.h"

#include <QMetaEnum>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds kLongestAttempt{ 30000 };
constexpr qsizetype kLongestCandidate = 8000;

PhotoTextReviewStatus statusFor(PhotoAssistanceRefusal refusal)
{
    switch (refusal) {
    case PhotoAssistanceRefusal::unauthenticated:
        return PhotoTextReviewStatus::signInRequired;
    case PhotoAssistanceRefusal::allowanceExhausted:
        return PhotoTextReviewStatus::dailyLimit;
    case PhotoAssistanceRefusal::reservationActive:
        return PhotoTextReviewStatus::busy;
    }
    return PhotoTextReviewStatus::failed;
}

PhotoTextReviewStatus statusFor(TextObservationOutcome outcome)
{
    switch (outcome) {
    case TextObservationOutcome::noReadableText:
        return PhotoTextReviewStatus::noReadableText;
    case TextObservationOutcome::unavailable:
        return PhotoTextReviewStatus::unavailable;
    case TextObservationOutcome::inputRefused:
        return PhotoTextReviewStatus::inputRefused;
    case TextObservationOutcome::capacityRefused:
        return PhotoTextReviewStatus::capacityRefused;
    case TextObservationOutcome::cancelled:
        return PhotoTextReviewStatus::cancelled;
    case TextObservationOutcome::expired:
        return PhotoTextReviewStatus::expired;
    case TextObservationOutcome::completed:
        break;
    }
    return PhotoTextReviewStatus::failed;
}

} // namespace

PhotoTextReviewPolicy::PhotoTextReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline)
    : m_models(std::move(models)), m_deadline(deadline)
{
    if (m_deadline < std::chrono::milliseconds(1) || m_deadline > kLongestAttempt || m_models.isEmpty())
        throw std::invalid_argument("Photo text requires a bounded deadline and reviewed model policy.");
}

QString toString(PhotoTextReviewController::Status status)
{
    return QStringLiteral("PhotoTextReviewStatus.")
        + QString::fromLatin1(QMetaEnum::fromType<PhotoTextReviewStatus>().valueToKey(int(status)));
}

PhotoTextReviewController::PhotoTextReviewController(bool enabled, FoodInputReviewController *review,
                                                     FoodReviewGameplayErasure &erasure, Ports ports,
                                                     std::shared_ptr<Clock> clock,
                                                     std::shared_ptr<RandomSource> random, QObject *parent)
    : QObject(parent)
    , m_enabled(enabled)
    , m_review(review)
    , m_capture(ports.capture ? std::move(ports.capture) : std::make_shared<UnavailablePhotoTextCapturePort>())
    , m_port(ports.port ? std::move(ports.port) : std::make_shared<UnavailableTextObservationPort>())
    , m_policy(std::move(ports.policy))
    , m_isCurrentSession(ports.isCurrentSession ? std::move(ports.isCurrentSession) : [] { return true; })
    , m_clock(std::move(clock))
    , m_random(std::move(random))
{
    if (!m_review || !m_clock || !m_random)
        throw std::invalid_argument("PhotoTextReviewController needs a review, a clock and a random source.");
    m_reviewConnection = connect(m_review, &FoodInputReviewController::changed, this,
                                 &PhotoTextReviewController::_draftChanged);
    m_erasureConnection = connect(&erasure, &FoodReviewGameplayErasure::changed, this,
                                  &PhotoTextReviewController::_gameplayErased);
}

PhotoTextReviewController::~PhotoTextReviewController() { dispose(); }

bool PhotoTextReviewController::isAvailable() const
{
    return m_enabled && m_policy && m_isCurrentSession() && m_port->isAvailable() && m_capture->isAvailable();
}

QString PhotoTextReviewController::requestId() const { return m_binding ? m_binding->requestId : QString(); }

bool PhotoTextReviewController::_live(const std::shared_ptr<Binding> &binding) const
{
    return !m_disposed && m_isCurrentSession() && binding && m_binding == binding
        && !binding->cancellation.isCancelled() && binding->sessionGeneration == m_sessionGeneration
        && binding->attempt == m_attempts && m_review && binding->draftRevision == m_review->draft().revision()
        && (!binding->deadline || m_clock->monotonicMs() < *binding->deadline);
}

void PhotoTextReviewController::_clear(Status status)
{
    ++m_attempts;
    if (m_binding)
        m_binding->cancellation.cancel();
    m_binding.reset();
    if (m_image) {
        m_image->release();
        m_image.reset();
    }
    delete m_timer;
    m_timer = nullptr;
    m_provenance.reset();
    m_candidateText.clear();
    m_status = status;
}

void PhotoTextReviewController::_finish(const std::shared_ptr<Binding> &binding, Status status)
{
    if (!_live(binding))
        return;
    _clear(status);
    emit changed();
}

void PhotoTextReviewController::_expire(const std::shared_ptr<Binding> &binding)
{
    if (m_disposed || !binding || m_binding != binding)
        return;
    _clear(Status::expired);
    emit changed();
}

void PhotoTextReviewController::_abandonCapture(const std::shared_ptr<Binding> &binding)
{
    // No deadline runs while the file dialog is open, so an attempt that died
    // there would otherwise stay capturing: a photo over the profile's limits
    // (its token cancelled) is refused, anything else ends as out of time.
    if (m_disposed || !binding || m_binding != binding || binding->deadline)
        return;
    _clear(binding->cancellation.isCancelled() ? Status::inputRefused : Status::expired);
    emit changed();
}

QCoro::Task<> PhotoTextReviewController::start()
{
    if (m_disposed)
        co_return;
    _clear(Status::idle);
    if (!isAvailable() || !m_review || m_review->draft().kind() != FoodInputKind::label) {
        m_status = Status::unavailable;
        emit changed();
        co_return;
    }
    auto binding = std::make_shared<Binding>();
    binding->requestId = uuid4(*m_random);
    binding->sessionGeneration = m_sessionGeneration;
    binding->draftRevision = m_review->draft().revision();
    binding->attempt = m_attempts;
    m_binding = binding;
    m_status = Status::capturing;
    emit changed();
    co_await run(binding);
}

QCoro::Task<> PhotoTextReviewController::run(std::shared_ptr<Binding> binding)
{
    QPointer<PhotoTextReviewController> self(this);
    std::shared_ptr<PhotoTextCapturePort> capture = m_capture;
    std::shared_ptr<TextObservationPort> port = m_port;
    const PhotoTextReviewPolicy policy = *m_policy;
    std::shared_ptr<CapturedTextImage> image;
    std::optional<SecureBytes> answer;
    std::optional<SecureBytes> copy;
    try {
        if (!_live(binding))
            co_return;
        image = co_await capture->capture(binding->cancellation);
        if (!self || !_live(binding)) {
            if (image)
                image->release();
            if (self)
                _abandonCapture(binding);
            co_return;
        }
        m_image = image;
        if (!image) {
            _finish(binding, Status::cancelled);
            co_return;
        }
        if (!image->isWithinSourceLimits()) {
            image->release();
            _finish(binding, Status::inputRefused);
            co_return;
        }
        binding->deadline = m_clock->monotonicMs() + policy.deadline().count();
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        std::weak_ptr<Binding> timed = binding;
        connect(m_timer, &QTimer::timeout, this, [this, timed] { _expire(timed.lock()); });
        m_timer->start(policy.deadline());
        m_status = Status::reading;
        emit changed();
        if (!self || !_live(binding)) {
            image->release();
            co_return;
        }
        const std::chrono::milliseconds remaining(*binding->deadline - m_clock->monotonicMs());
        if (remaining < std::chrono::milliseconds(1)) {
            image->release();
            _expire(binding);
            co_return;
        }
        TextObservationRequest request{ binding->requestId, image, remaining };
        answer = co_await port->observe(std::move(request), binding->cancellation);
        if (!self || !_live(binding)) {
            wipeTextObservationBuffer(answer ? &*answer : nullptr);
            image->release();
            co_return;
        }
        if (!answer) {
            image->release();
            _finish(binding, Status::unavailable);
            co_return;
        }
        if (answer->size() > kPhotoReadingAnswerBound) {
            answer->wipe();
            image->release();
            _finish(binding, Status::failed);
            co_return;
        }
        copy = SecureBytes::copyOf(answer->view());
        answer->wipe();
        const TextObservationResult result = TextObservationResult::parse(copy->view(), policy.models(),
                                                                          binding->requestId, image->width(),
                                                                          image->height());
        copy->wipe();
        image->release();
        if (!_live(binding))
            co_return;
        if (!result.observation()) {
            _finish(binding, statusFor(result.outcome()));
            co_return;
        }
        m_image.reset();
        m_candidateText = result.observation()->text();
        m_provenance = PhotoTextProvenance{ m_clock->nowLocal() };
        m_status = Status::candidate;
        emit changed();
        co_return;
    } catch (const PhotoAssistanceRefused &refused) {
        if (self)
            _finish(binding, statusFor(refused.refusal()));
    } catch (const PhotoInputRefused &) {
        if (self)
            _finish(binding, Status::inputRefused);
    } catch (...) {
        if (self)
            _finish(binding, Status::failed);
    }
    if (self)
        _abandonCapture(binding);
    wipeTextObservationBuffer(answer ? &*answer : nullptr);
    wipeTextObservationBuffer(copy ? &*copy : nullptr);
    if (image)
        image->release();
    if (self && m_image == image)
        m_image.reset();
}

void PhotoTextReviewController::cancel()
{
    if (m_disposed)
        return;
    _clear(Status::cancelled);
    emit changed();
}

void PhotoTextReviewController::invalidateSession()
{
    if (m_disposed)
        return;
    ++m_sessionGeneration;
    _clear(Status::idle);
    emit changed();
}

void PhotoTextReviewController::editCandidate(const QString &text)
{
    if (!_live(m_binding) || m_status != Status::candidate || text == m_candidateText)
        return;
    m_candidateText = text;
    emit changed();
}

bool PhotoTextReviewController::canImport() const
{
    return _live(m_binding) && m_status == Status::candidate && !m_candidateText.trimmed().isEmpty()
        && m_candidateText.size() <= kLongestCandidate;
}

bool PhotoTextReviewController::importCandidate()
{
    if (!canImport()) {
        if (m_binding && m_binding->deadline && m_clock->monotonicMs() >= *m_binding->deadline)
            _expire(m_binding);
        return false;
    }
    m_importing = true;
    bool imported = false;
    try {
        imported = m_review->importPhotoText(m_binding->draftRevision, *m_provenance, m_candidateText);
    } catch (...) {
        m_importing = false;
        throw;
    }
    m_importing = false;
    _clear(Status::idle);
    emit changed();
    return imported;
}

void PhotoTextReviewController::_draftChanged()
{
    if (m_disposed || m_importing || !m_binding || !m_review)
        return;
    if (m_binding->draftRevision != m_review->draft().revision())
        cancel();
}

void PhotoTextReviewController::_gameplayErased()
{
    invalidateSession();
    if (!m_disposed && m_review)
        m_review->clearPhotoSource();
}

void PhotoTextReviewController::dispose()
{
    if (m_disposed)
        return;
    disconnect(m_erasureConnection);
    disconnect(m_reviewConnection);
    _clear(Status::idle);
    m_disposed = true;
}
