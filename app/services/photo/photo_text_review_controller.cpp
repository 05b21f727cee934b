/*
 * Turns the text read from a label photo into an editable candidate and imports it into the food
 * draft. The base class drives the attempt through the hooks overridden here: newAttempt records
 * the session, draft revision and attempt number, isStillBound compares them later, and read
 * delivers the candidate. Clearing the candidate or changing the session moves a counter on, so a
 * late answer no longer matches. A change of the draft cancels the attempt, except while this
 * class is importing into the draft itself.
 */
#include "services/photo/photo_text_review_controller.h"

#include "services/food/food_input_review.h"

#include <QMetaEnum>

namespace {

// Counted in UTF-16 code units, as QString::size() does.
constexpr qsizetype kLongestCandidate = 8000;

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
    // A completed outcome has no status of its own here: read() asks only when there is no
    // observation, so a completed result without one ends as failed.
    case TextObservationOutcome::completed:
        break;
    }
    return PhotoTextReviewStatus::failed;
}

} // namespace

PhotoTextReviewPolicy::PhotoTextReviewPolicy(QList<TextObservationModel> models, std::chrono::milliseconds deadline)
    : PhotoReadingPolicy(std::move(models), deadline, "Photo text requires a bounded deadline and reviewed model policy.")
{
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
    : PhotoReadingReviewController(
          enabled, review, erasure, std::move(ports.capture),
          readerOf<TextObservationPort>(ports.port ? std::move(ports.port)
                                                   : std::make_shared<UnavailableTextObservationPort>()),
          ports.policy, std::move(ports.isCurrentSession), std::move(clock), std::move(random),
          "PhotoTextReviewController needs a review, a clock and a random source.", parent)
{
    // Status and Step are converted by plain casts, so their values must line up. This checks two
    // points of the shared order; a value inserted in one enum alone, before either point, stops
    // the build.
    static_assert(int(Status::noReadableText) == int(Step::nothingFound) && int(Status::expired) == int(Step::expired));
    // The candidate and whether it can be imported change with every status.
    connect(this, &PhotoReadingReviewController::statusChanged, this, &PhotoTextReviewController::candidateChanged);
}

// Disposes while this class's members and overrides still exist; from the base destructor a
// virtual call would no longer reach them.
PhotoTextReviewController::~PhotoTextReviewController() { dispose(); }

bool PhotoTextReviewController::canStart() const { return review()->draft().kind() == FoodInputKind::label; }

std::shared_ptr<PhotoReadingReviewController::Attempt> PhotoTextReviewController::newAttempt(QString requestId)
{
    auto attempt = std::make_shared<LabelAttempt>();
    attempt->requestId = std::move(requestId);
    attempt->sessionGeneration = m_sessionGeneration;
    attempt->draftRevision = review()->draft().revision();
    attempt->attempt = m_attempts;
    return attempt;
}

// The cast relies on newAttempt() making a LabelAttempt for every attempt of this controller.
bool PhotoTextReviewController::isStillBound(const Attempt &attempt) const
{
    const auto &label = static_cast<const LabelAttempt &>(attempt);
    return label.sessionGeneration == m_sessionGeneration && label.attempt == m_attempts
        && label.draftRevision == review()->draft().revision();
}

PhotoReadingReviewController::Reading PhotoTextReviewController::read(QByteArrayView answer,
                                                                      const std::shared_ptr<Attempt> &attempt,
                                                                      const QList<TextObservationModel> &models,
                                                                      qint64 width, qint64 height)
{
    const TextObservationResult result
        = TextObservationResult::parse(answer, models, attempt->requestId, width, height);
    if (!result.observation())
        return { {}, Step(statusFor(result.outcome())) };
    // The candidate is not stored here but by the returned function, so parsing an answer changes
    // nothing in the controller. The function holds its own copy of the text and must run while
    // the controller exists.
    return { [this, text = result.observation()->text()] {
                m_candidateText = text;
                m_provenance = PhotoTextProvenance{ clock().nowLocal() };
            },
             Step::candidate };
}

void PhotoTextReviewController::clearCandidate()
{
    // Unbinds the attempt that was running: one made at number 3 fails isStillBound() once the
    // counter is 4.
    ++m_attempts;
    m_provenance.reset();
    m_candidateText.clear();
}

void PhotoTextReviewController::invalidateSession()
{
    if (isDisposed())
        return;
    ++m_sessionGeneration;
    clear(Step::idle);
    emit statusChanged();
}

void PhotoTextReviewController::editCandidate(const QString &text)
{
    // Unchanged text returns early, so a view that writes back what it was just told does not set
    // off another signal.
    if (!isLive(attempt()) || status() != Status::candidate || text == m_candidateText)
        return;
    m_candidateText = text;
    emit candidateChanged();
}

bool PhotoTextReviewController::canImport() const
{
    // Trimming serves only the test for blank text. The length limit and the import both take the
    // candidate as it stands, outer spaces included.
    return isLive(attempt()) && status() == Status::candidate && !m_candidateText.trimmed().isEmpty()
        && m_candidateText.size() <= kLongestCandidate;
}

bool PhotoTextReviewController::importCandidate()
{
    if (!canImport()) {
        // An import tried at or after the deadline marks the attempt as expired at once. Other
        // reasons, such as blank or overlong text, leave the candidate in place for more editing.
        if (attempt() && attempt()->deadline && clock().monotonicMs() >= *attempt()->deadline)
            expire(attempt());
        return false;
    }
    const auto &label = static_cast<const LabelAttempt &>(*attempt());
    // The import may change the draft's revision, which onReviewChanged() would otherwise take for
    // a foreign edit and cancel this attempt. The flag is lowered on a throw too, or later edits
    // would go unnoticed.
    m_importing = true;
    bool imported = false;
    try {
        imported = review()->importPhotoText(label.draftRevision, *m_provenance, m_candidateText);
    } catch (...) {
        m_importing = false;
        throw;
    }
    m_importing = false;
    // The attempt ends whether or not the review accepted the text, so one candidate is offered to
    // the draft once.
    clear(Step::idle);
    emit statusChanged();
    return imported;
}

void PhotoTextReviewController::onReviewChanged()
{
    if (isDisposed() || m_importing || !attempt() || !review())
        return;
    // With the attempt made at revision 7, a draft now at 8 is no longer the one the photo was
    // taken for.
    if (static_cast<const LabelAttempt &>(*attempt()).draftRevision != review()->draft().revision())
        cancel();
}

void PhotoTextReviewController::onGameplayErased()
{
    invalidateSession();
    // Asked again because handlers of the signal just sent may have disposed of this controller or
    // removed the review.
    if (!isDisposed() && review())
        review()->clearPhotoSource();
}
