#pragma once

#include "services/food/vegan_classifier.h"
#include "utils/value_list_model.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The classifier every scan screen reads: its index is built once.
const VeganClassifier &sharedVeganClassifier();

// A pill naming an ingredient that decided the verdict.
struct VerdictChip {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
public:
    QString label;
    bool operator==(const VerdictChip &) const = default;
};

// One finding in the "Why" list; `slot` is the colour slot of its dot.
struct VerdictRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(int slot MEMBER slot)
public:
    QString name;
    QString statusText;
    int slot = 9;
    bool operator==(const VerdictRow &) const = default;
};

// What the verdict card shows of one verdict: header, chips, summary and the
// rows of the "Why" list. It owns nothing and calls nothing.
class VeganVerdictCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scan screens")
    // Everything below changes together, with the verdict.
    Q_PROPERTY(QString kind READ kind NOTIFY verdictChanged)
    Q_PROPERTY(QString title READ title NOTIFY verdictChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY verdictChanged)
    Q_PROPERTY(int slot READ slot NOTIFY verdictChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY verdictChanged)
    Q_PROPERTY(ValueListModelBase *chips READ chips CONSTANT)
    Q_PROPERTY(ValueListModelBase *rows READ rows CONSTANT)
public:
    static constexpr int kChipLimit = 8;

    explicit VeganVerdictCardState(QObject *parent = nullptr);

    void setVerdict(const VeganVerdict &verdict);
    const VeganVerdict &verdict() const { return m_verdict; }

    // "vegan", "notVegan", "checkThese"; empty for an empty verdict.
    QString kind() const;
    QString title() const;
    QString icon() const;
    int slot() const;
    QString summary() const;
    ValueListModel<VerdictChip> *chips() { return &m_chips; }
    ValueListModel<VerdictRow> *rows() { return &m_rows; }

    // The names of the first 3 findings, then " +" and the number of the others.
    static QString _names(const QList<IngredientFinding> &findings);
    static VerdictRow _row(const IngredientFinding &finding);

signals:
    void verdictChanged();

private:
    VeganVerdict m_verdict;
    ValueListModel<VerdictChip> m_chips;
    ValueListModel<VerdictRow> m_rows;
};
