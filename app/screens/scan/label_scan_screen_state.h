#pragma once

#include "scan_screen_state.h"
#include "vegan_verdict_card_state.h"

#include "services/photo/photo_text_review_controller.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// Which body the page shows.
namespace LabelScanBody {
Q_NAMESPACE
QML_ELEMENT
enum Value { Working, Typing, Result, SignIn, Hero };
Q_ENUM_NS(Value)
}

// What a build of the label scan page reads.
struct LabelScanInputs {
    PhotoTextReviewStatus status = PhotoTextReviewStatus::idle;
    bool enabled = false;
    bool available = false;
    bool signInNeeded = false;
    bool typing = false;
    bool fromPhoto = false;
    QString text;
};

// What it shows, worked out from them.
struct LabelScanView {
    LabelScanBody::Value body = LabelScanBody::Hero;
    QString workingText;
    QString problem;
    // The problem follows the body as a line of its own.
    bool problemAfter = false;
    bool available = false;
    bool signInShown = false;
    QString photoLabel;
    bool operator==(const LabelScanView &) const = default;
};

LabelScanView labelScanView(const LabelScanInputs &inputs);
// The text shown for a failed read, or none.
QString labelScanProblem(PhotoTextReviewStatus status);

// The "Ingredient label" page: a typed, pasted or photographed ingredient
// list and the offline classifier's verdict on it, recomputed on every edit.
class LabelScanScreenState : public ScanScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialText READ initialText WRITE setInitialText NOTIFY initialTextChanged)
    Q_PROPERTY(bool typeFirst READ typeFirst WRITE setTypeFirst NOTIFY typeFirstChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int textLimit READ textLimit CONSTANT)
    Q_PROPERTY(VeganVerdictCardState *verdictCard READ verdictCard CONSTANT)
    // The rest follows the label read and the typing step together.
    Q_PROPERTY(LabelScanBody::Value body READ body NOTIFY viewChanged)
    Q_PROPERTY(QString workingText READ workingText NOTIFY viewChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY viewChanged)
    Q_PROPERTY(bool problemAfter READ problemAfter NOTIFY viewChanged)
    Q_PROPERTY(bool available READ available NOTIFY viewChanged)
    Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY viewChanged)
    Q_PROPERTY(bool fromPhoto READ fromPhoto NOTIFY viewChanged)
public:
    static constexpr int kTextLimit = 8000;

    explicit LabelScanScreenState(QObject *parent = nullptr);

    QString initialText() const { return m_initialText; }
    void setInitialText(const QString &text);
    bool typeFirst() const { return m_typeFirst; }
    void setTypeFirst(bool typeFirst);
    QString text() const { return m_text; }
    // Typing in the field: the verdict follows every keystroke.
    void setText(const QString &text);
    int textLimit() const { return kTextLimit; }
    VeganVerdictCardState *verdictCard() { return &m_verdictCard; }

    const LabelScanView &view() const { return m_view; }
    LabelScanBody::Value body() const { return m_view.body; }
    QString workingText() const { return m_view.workingText; }
    QString problem() const { return m_view.problem; }
    bool problemAfter() const { return m_view.problemAfter; }
    bool available() const { return m_view.available; }
    QString photoLabel() const { return m_view.photoLabel; }
    bool fromPhoto() const { return m_fromPhoto; }
    bool typing() const { return m_typing; }

    // "Choose a photo", "Scan another label", "Choose a photo instead".
    Q_INVOKABLE void takePhoto();
    // "Type instead" and "Edit ingredients".
    Q_INVOKABLE void typeInstead();
    // Cancel of the progress panel.
    Q_INVOKABLE void cancelRead();

    // At most `limit` UTF-16 units, never half a surrogate pair.
    static QString cut(const QString &text, qsizetype limit);

signals:
    void initialTextChanged();
    void typeFirstChanged();
    void textChanged();
    void viewChanged();

private:
    void _initState() override;
    void _rebuild() override;
    void _photoChanged();
    void _importCandidate();

    QString m_initialText;
    bool m_typeFirst = false;
    QString m_text;
    bool m_typing = true;
    bool m_fromPhoto = false;
    bool m_importQueued = false;
    VeganVerdictCardState m_verdictCard;
    LabelScanView m_view;
};
