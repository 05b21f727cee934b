/*
 * Keeps an ingredient text, its verdict and the body the label page shows. Text comes from the
 * initial value, from typing through setText, or from a photo through _photoChanged and then
 * _importCandidate. Each path cuts it to kTextLimit and sets the new verdict before textChanged
 * goes out, so listeners find text and verdict in step. labelScanView picks the body from a
 * snapshot of inputs, and _rebuild announces the view only when it changed.
 */
#include "label_scan_screen_state.h"

#include <QTimer>

QString labelScanProblem(PhotoTextReviewStatus status)
{
    switch (status) {
    case PhotoTextReviewStatus::dailyLimit:
        return QStringLiteral("You've used today's photo scans. Try again tomorrow.");
    case PhotoTextReviewStatus::busy:
        return QStringLiteral("A scan is still finishing. Try again in a moment.");
    case PhotoTextReviewStatus::noReadableText:
        return QStringLiteral("Couldn't find any text. Try a closer, sharper photo.");
    case PhotoTextReviewStatus::inputRefused:
        return QStringLiteral("That photo couldn't be used. Try a brighter one.");
    case PhotoTextReviewStatus::capacityRefused:
        return QStringLiteral("Scanning is busy right now. Try again soon.");
    case PhotoTextReviewStatus::expired:
        return QStringLiteral("That took too long. Please try again.");
    case PhotoTextReviewStatus::unavailable:
        return QStringLiteral("Photo scanning isn't available right now.");
    case PhotoTextReviewStatus::failed:
        return QStringLiteral("Couldn't read the photo. Check your connection.");
    default:
        return {};
    }
}

LabelScanView labelScanView(const LabelScanInputs &in)
{
    LabelScanView view;
    const bool working = in.status == PhotoTextReviewStatus::capturing || in.status == PhotoTextReviewStatus::reading;
    const bool blank = in.text.trimmed().isEmpty();
    view.available = in.available;
    view.signInShown = in.enabled && !in.available
        && (in.signInNeeded || in.status == PhotoTextReviewStatus::signInRequired);
    view.problem = labelScanProblem(in.status);
    // Typing opens unasked when the text is empty and neither a photo nor sign-in can be offered,
    // so the user still has a way to enter a label.
    const bool typingShown = in.typing || (in.text.isEmpty() && !in.available && !view.signInShown && !working);
    if (working) {
        view.body = LabelScanBody::Working;
        view.workingText = in.status == PhotoTextReviewStatus::capturing ? QStringLiteral("Waiting for your photo")
                                                                         : QStringLiteral("Reading the label");
    } else if (typingShown) {
        // Typing outranks the result, so the field stays open while the text in it grows.
        view.body = LabelScanBody::Typing;
        view.photoLabel = QStringLiteral("Choose a photo instead");
    } else if (!blank) {
        view.body = LabelScanBody::Result;
        view.photoLabel = in.fromPhoto ? QStringLiteral("Scan another label") : PhotoScanner::takePhotoLabel();
    } else if (view.signInShown) {
        view.body = LabelScanBody::SignIn;
    } else {
        view.body = LabelScanBody::Hero;
        view.photoLabel = PhotoScanner::takePhotoLabel();
    }
    // With a failed read and the text "oats" outside typing, the body is Result and this is true;
    // with no text and photos available, the body is Hero and it is false.
    view.problemAfter = !working && !view.problem.isEmpty() && (typingShown || !blank);
    return view;
}

LabelScanScreenState::LabelScanScreenState(QObject *parent) : ScanScreenState(parent), m_verdictCard(this) {}

// Only stores the value: the current text takes it up when _initState runs.
void LabelScanScreenState::setInitialText(const QString &text)
{
    if (m_initialText == text)
        return;
    m_initialText = text;
    emit initialTextChanged();
}

void LabelScanScreenState::setTypeFirst(bool typeFirst)
{
    if (m_typeFirst == typeFirst)
        return;
    m_typeFirst = typeFirst;
    emit typeFirstChanged();
}

QString LabelScanScreenState::cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // The text is longer than the limit here, so reading at end is in range. With limit 8000 and a
    // pair at indexes 7999 and 8000, the cut moves back to 7999 units and drops the whole pair.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

void LabelScanScreenState::setText(const QString &text)
{
    const QString bounded = cut(text, kTextLimit);
    // Compared after the cut, so characters added at the end of a full text change nothing and
    // send no signal.
    if (m_text == bounded)
        return;
    m_text = bounded;
    m_verdictCard.setVerdict(sharedVeganClassifier().classify(m_text));
    emit textChanged();
    _rebuild();
}

void LabelScanScreenState::_initState()
{
    PhotoScanner *photo = scanner();
    m_text = cut(m_initialText, kTextLimit);
    m_verdictCard.setVerdict(sharedVeganClassifier().classify(m_text));
    // Opens in typing when asked to, or when label photos are off and there is no text to judge. A
    // given text without typeFirst starts outside typing, even with label photos off.
    m_typing = m_typeFirst || ((!photo || !photo->labelEnabled()) && m_text.isEmpty());
    if (photo && photo->label()) {
        connect(photo->label(), &PhotoTextReviewController::statusChanged, this, &LabelScanScreenState::_photoChanged);
        // Either signal can be the one that finds the status at candidate; m_importQueued keeps
        // the two to one import.
        connect(photo->label(), &PhotoTextReviewController::candidateChanged, this,
                &LabelScanScreenState::_photoChanged);
    }
    emit textChanged();
}

void LabelScanScreenState::_photoChanged()
{
    PhotoScanner *photo = scanner();
    if (photo && photo->label() && photo->label()->status() == PhotoTextReviewStatus::candidate && !m_importQueued) {
        // The review finishes notifying before it is asked to import.
        m_importQueued = true;
        QTimer::singleShot(0, this, &LabelScanScreenState::_importCandidate);
    }
    _rebuild();
}

void LabelScanScreenState::_importCandidate()
{
    // Cleared before the early returns, so a later candidate can be queued whatever happens to
    // this one.
    m_importQueued = false;
    PhotoScanner *photo = scanner();
    PhotoTextReviewController *label = photo ? photo->label() : nullptr;
    // The status is checked again because the review may have moved on between queueing and this
    // call.
    if (!label || label->status() != PhotoTextReviewStatus::candidate)
        return;
    // An overlong candidate is shortened before the import takes it; the draft's text is cut again
    // when read back below.
    if (label->candidateText().size() > kTextLimit)
        label->editCandidate(cut(label->candidateText(), kTextLimit));
    if (!label->importCandidate())
        return;
    // Typing would outrank the result in labelScanView, so it has to end for the imported text's
    // verdict to show.
    m_typing = false;
    m_fromPhoto = true;
    const QString imported = cut(photo->review().draft().labelText(), kTextLimit);
    if (imported != m_text) {
        m_text = imported;
        m_verdictCard.setVerdict(sharedVeganClassifier().classify(m_text));
        emit textChanged();
    }
    _rebuild();
}

void LabelScanScreenState::_rebuild()
{
    PhotoScanner *photo = scanner();
    PhotoTextReviewController *label = photo ? photo->label() : nullptr;
    LabelScanInputs inputs;
    inputs.status = label ? label->status() : PhotoTextReviewStatus::idle;
    inputs.enabled = photo && photo->labelEnabled();
    inputs.available = label && label->isAvailable();
    inputs.signInNeeded = photo && photo->signInNeeded();
    inputs.typing = m_typing;
    inputs.fromPhoto = m_fromPhoto;
    inputs.text = m_text;
    const LabelScanView view = labelScanView(inputs);
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

void LabelScanScreenState::takePhoto()
{
    if (!m_view.available)
        return;
    _takePhoto(false);
}

void LabelScanScreenState::typeInstead()
{
    // The text is kept for editing; this stays on until a photo import succeeds.
    m_typing = true;
    _rebuild();
}

void LabelScanScreenState::cancelRead()
{
    if (PhotoScanner *photo = scanner(); photo && photo->label())
        photo->label()->cancel();
    _rebuild();
}
