/*
 * Turns one classifier verdict into what the card displays. setVerdict() stores the verdict, fills
 * the chip and row models and then emits one signal for the remaining properties. Their getters
 * keep no copies: they derive text, icon and colour slot from the stored verdict on each read.
 */
#include "vegan_verdict_card_state.h"

const VeganClassifier &sharedVeganClassifier()
{
    // Initialised on the first call, which the language makes thread safe.
    static const VeganClassifier classifier;
    return classifier;
}

VeganVerdictCardState::VeganVerdictCardState(QObject *parent) : QObject(parent), m_chips(this), m_rows(this) {}

void VeganVerdictCardState::setVerdict(const VeganVerdict &verdict)
{
    // Equal findings leave the models and bindings untouched, so setting the same verdict again
    // does not reset the lists.
    if (verdict.findings() == m_verdict.findings())
        return;
    m_verdict = verdict;
    const VeganVerdictKind kind = m_verdict.kind();
    // Stays empty for a vegan or an empty verdict, so neither shows chips.
    QList<IngredientFinding> decided;
    if (kind == VeganVerdictKind::notVegan)
        decided = m_verdict.notVegan();
    else if (kind == VeganVerdictKind::checkThese)
        decided = m_verdict.unknown();
    QList<VerdictChip> chips;
    for (qsizetype i = 0; i < decided.size() && i < kChipLimit; ++i) {
        const IngredientFinding &finding = decided.at(i);
        QString label = finding.name;
        // Only a not vegan verdict adds the family, as "name (family)"; an unknown ingredient
        // shows its bare name.
        if (kind == VeganVerdictKind::notVegan && finding.family)
            label += QStringLiteral(" (") + *finding.family + QLatin1Char(')');
        chips.append({label});
    }
    // With 11 deciding findings the loop adds 8 chips and this adds "+3 more"; with exactly 8
    // there is no extra chip.
    if (decided.size() > kChipLimit)
        chips.append({QStringLiteral("+%1 more").arg(decided.size() - kChipLimit)});
    QList<VerdictRow> rows;
    if (kind != VeganVerdictKind::empty) {
        for (const IngredientFinding &finding : m_verdict.findings())
            rows.append(_row(finding));
    }
    m_chips.setItems(std::move(chips));
    m_rows.setItems(std::move(rows));
    // Emitted last, so a handler finds both models already matching the new verdict.
    emit verdictChanged();
}

QString VeganVerdictCardState::kind() const
{
    switch (m_verdict.kind()) {
    case VeganVerdictKind::vegan:
        return QStringLiteral("vegan");
    case VeganVerdictKind::notVegan:
        return QStringLiteral("notVegan");
    case VeganVerdictKind::checkThese:
        return QStringLiteral("checkThese");
    case VeganVerdictKind::empty:
        break;
    }
    return {};
}

QString VeganVerdictCardState::title() const
{
    switch (m_verdict.kind()) {
    case VeganVerdictKind::vegan:
        return QStringLiteral("Vegan");
    case VeganVerdictKind::notVegan:
        return QStringLiteral("Not vegan");
    case VeganVerdictKind::checkThese:
        return QStringLiteral("Check these");
    case VeganVerdictKind::empty:
        break;
    }
    return {};
}

QString VeganVerdictCardState::icon() const
{
    switch (m_verdict.kind()) {
    case VeganVerdictKind::vegan:
        return QStringLiteral("check_circle");
    case VeganVerdictKind::notVegan:
        return QStringLiteral("cancel");
    case VeganVerdictKind::checkThese:
        return QStringLiteral("help");
    case VeganVerdictKind::empty:
        break;
    }
    return {};
}

int VeganVerdictCardState::slot() const
{
    // Slots 19 and 7 mean the same outcome here as in _row(), while 15 stands for "check these"
    // here and for "usually vegan" there. A change in one place needs the other looked at.
    switch (m_verdict.kind()) {
    case VeganVerdictKind::notVegan:
        return 19;
    case VeganVerdictKind::checkThese:
        return 15;
    case VeganVerdictKind::vegan:
    case VeganVerdictKind::empty:
        break;
    }
    return 7;
}

QString VeganVerdictCardState::summary() const
{
    switch (m_verdict.kind()) {
    case VeganVerdictKind::vegan: {
        const QList<IngredientFinding> usually = m_verdict.usuallyVegan();
        if (!usually.isEmpty())
            return QStringLiteral("Usually vegan: ") + _names(usually);
        return QStringLiteral("No animal ingredients found.");
    }
    case VeganVerdictKind::checkThese:
        // Equal counts mean that no ingredient was recognised, so nothing can be said about the
        // rest: 3 unknown of 3 gives the first text, 1 of 3 the second.
        if (m_verdict.unknown().size() == m_verdict.findings().size())
            return QStringLiteral("We don't know these ingredients yet.");
        return QStringLiteral("Everything else looks vegan.");
    case VeganVerdictKind::notVegan:
    case VeganVerdictKind::empty:
        break;
    }
    return {};
}

QString VeganVerdictCardState::_names(const QList<IngredientFinding> &findings)
{
    QStringList names;
    for (qsizetype i = 0; i < findings.size() && i < 3; ++i)
        names.append(findings.at(i).name);
    QString text = names.join(QStringLiteral(", "));
    // Five findings A to E give "A, B, C +2"; three or fewer get no suffix.
    if (findings.size() > 3)
        text += QStringLiteral(" +%1").arg(findings.size() - 3);
    return text;
}

VerdictRow VeganVerdictCardState::_row(const IngredientFinding &finding)
{
    const QString family = finding.family ? QStringLiteral(", ") + *finding.family : QString();
    // Must come before the switch, which dereferences the optional status. The family is left out
    // of this row even if the finding has one.
    if (!finding.status)
        return {finding.name, QStringLiteral("Unknown"), 9};
    switch (*finding.status) {
    case IngredientStatus::vegan:
        return {finding.name, QStringLiteral("Vegan"), 7};
    case IngredientStatus::usuallyVegan:
        return {finding.name, QStringLiteral("Usually vegan") + family, 15};
    case IngredientStatus::notVegan:
        return {finding.name, QStringLiteral("Not vegan") + family, 19};
    }
    // A status matching none of the cases reads like an unknown ingredient.
    return {finding.name, QStringLiteral("Unknown"), 9};
}
