/*
 * Holds one edition and turns it into the strings and lists a card binds to. `show` stores the
 * edition, rebuilds the four lists and emits `changed`; the getters build their text from the
 * stored edition at each read, so nothing else has to be kept in step. Fact texts go through
 * `_shownFact`, which prefers the correction, while the ids, dates, discussion and announcement
 * come from the edition as it was bound.
 */
#include "screens/daily/daily_edition_texts.h"

#include "utils/friendly_date.h"

// Kinds are matched exactly, case included. An empty or unknown kind gets "Sourced statement", so
// a new kind shows under that label until it has a branch here.
QString DailyEditionTexts::blockLabel(const QString &kind)
{
    if (kind == QLatin1String("opinion"))
        return QStringLiteral("Author opinion");
    if (kind == QLatin1String("quotation"))
        return QStringLiteral("Attributed quotation");
    if (kind == QLatin1String("instruction"))
        return QStringLiteral("Recipe instruction");
    return QStringLiteral("Sourced statement");
}

// The pointer leads into `m_edition` and dangles once `show` stores another edition, so callers
// use it at once and do not keep it. Null means there is no edition.
const FactRecord *DailyEditionTexts::_shownFact() const
{
    if (!m_edition)
        return nullptr;
    return m_edition->newerFact ? &*m_edition->newerFact : &m_edition->fact;
}

QString DailyEditionTexts::factId() const
{
    // Taken from the binding and not from `_shownFact`: the id stays the one the day binds, even
    // while the title, claim and explanation come from the correction.
    return m_edition ? m_edition->binding.factId : QString();
}

QString DailyEditionTexts::factTitle() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->title : QString();
}

QString DailyEditionTexts::factClaim() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->claim : QString();
}

QString DailyEditionTexts::factExplanation() const
{
    const FactRecord *fact = _shownFact();
    return fact ? fact->explanation : QString();
}

QString DailyEditionTexts::compactText() const
{
    if (!m_edition)
        return {};
    // `updated()` holds in just the case where `_shownFact` picks the newer fact, so the lead-in
    // and the title speak of the same record.
    return (updated() ? QStringLiteral("Today\u2019s fact has an update: ") : QStringLiteral("Read today\u2019s fact first: "))
        + factTitle();
}

QString DailyEditionTexts::discussionState() const
{
    if (!m_edition)
        return {};
    switch (m_edition->binding.discussion.state()) {
    case DailyDiscussionState::notAdmitted:
        return QStringLiteral("notAdmitted");
    case DailyDiscussionState::pending:
        return QStringLiteral("pending");
    case DailyDiscussionState::available:
        return QStringLiteral("available");
    case DailyDiscussionState::unavailable:
        // Leaves the switch to share the return below, which also gives a value outside the listed
        // states a text.
        break;
    }
    return QStringLiteral("unavailable");
}

QString DailyEditionTexts::discussionLine() const
{
    if (!m_edition)
        return {};
    switch (m_edition->binding.discussion.state()) {
    case DailyDiscussionState::notAdmitted:
        return QStringLiteral("The daily discussion is not open yet.");
    case DailyDiscussionState::pending:
        return QStringLiteral("Today\u2019s discussion is being prepared.");
    case DailyDiscussionState::available:
        return {};
    case DailyDiscussionState::unavailable:
        break;
    }
    return QStringLiteral("Today\u2019s discussion is currently unavailable.");
}

QString DailyEditionTexts::announcementTitle() const
{
    return m_edition ? m_edition->announcement.title : QString();
}

QString DailyEditionTexts::announcementLead() const
{
    if (!m_edition)
        return {};
    // With a correction this sentence takes the place of the summary, which `announcementSummary`
    // still returns.
    return updated() ? QStringLiteral(
               "The fact in this edition has been corrected. Read the update and the retained announcement.")
                     : m_edition->announcement.summary;
}

QString DailyEditionTexts::announcementSummary() const
{
    return m_edition ? m_edition->announcement.summary : QString();
}

QString DailyEditionTexts::editionDayLine() const
{
    return m_edition ? QStringLiteral("Daily edition ") + friendlyDay(m_edition->binding.challengeDate) : QString();
}

QString DailyEditionTexts::revisionLine() const
{
    if (!m_edition)
        return {};
    // For day 2026-01-15 and revision 3: "Edition 2026-01-15 · Announcement revision 3".
    return QStringLiteral("Edition ") + m_edition->binding.challengeDate + QStringLiteral(" \u00b7 Announcement revision ")
        + QString::number(m_edition->announcement.revision);
}

QString DailyEditionTexts::attributionLine() const
{
    if (!m_edition)
        return {};
    return m_edition->announcement.attributionName + QStringLiteral(" \u00b7 Published ")
        + m_edition->announcement.publishedOn.toString(Qt::ISODate);
}

QString DailyEditionTexts::reviewedLine() const
{
    if (!m_edition)
        return {};
    return QStringLiteral("Reviewed ") + m_edition->announcement.reviewedOn.toString(Qt::ISODate)
        + QStringLiteral(" by ") + m_edition->announcement.reviewer;
}

void DailyEditionTexts::show(const std::optional<DailyLearningEdition> &edition)
{
    // Stored before the lists are built, because `_shownFact` and the reads below work on the
    // member and not on the parameter.
    m_edition = edition;
    QList<DailySourceLink> factSources;
    QList<DailyAnnouncementBlock> blocks;
    QList<DailySourceLink> announcementSources;
    QList<DailySectionButton> sections;
    // A fact implies an edition, so `m_edition` is dereferenced below without a check of its own.
    // Without one the local lists stay empty, and setting them clears what was shown.
    if (const FactRecord *fact = _shownFact()) {
        for (const FactEvidence &entry : fact->evidence)
            factSources.append({entry.citation, entry.url.toString()});
        const EditorialRecord &announcement = m_edition->announcement;
        for (const EditorialBlock &block : announcement.blocks) {
            QStringList citations;
            // Citations follow the order of the block's ids, and the first evidence entry with the
            // id wins. An id without evidence adds nothing: ids a, x, b with evidence for a and b
            // give "Sources: A; B", where A and B are their citations.
            for (const QString &id : block.sourceIds) {
                for (const FactEvidence &entry : announcement.evidence) {
                    if (entry.sourceId == id) {
                        citations << entry.citation;
                        break;
                    }
                }
            }
            blocks.append({blockLabel(block.kind), block.text,
                           citations.isEmpty() ? QString() : QStringLiteral("Sources: ") + citations.join(QStringLiteral("; "))});
        }
        for (const FactEvidence &entry : announcement.evidence)
            announcementSources.append({entry.citation + QStringLiteral(" \u00b7 ") + entry.locator, entry.url.toString()});
        // The sections are optional in a binding; without them the section list is empty while the
        // rest is filled.
        if (m_edition->binding.forumSections) {
            for (const ForumSection &section : m_edition->binding.forumSections->sections())
                sections.append({section.key, section.name});
        }
    }
    // The lists are replaced before `changed` goes out, so a handler that reads both texts and
    // lists finds them from the same edition.
    m_factSources.setItems(std::move(factSources));
    m_blocks.setItems(std::move(blocks));
    m_announcementSources.setItems(std::move(announcementSources));
    m_sections.setItems(std::move(sections));
    emit changed();
}

