#pragma once

#include "models/learning/daily_learning.h"
#include "utils/value_list_model.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// A link to a source: its button text and address.
struct DailySourceLink {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString label;
    QString url;
    bool operator==(const DailySourceLink &) const = default;
};

// One block of the announcement: its kind's label, its text and its sources
// line ("" when it cites none).
struct DailyAnnouncementBlock {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString sourcesLine MEMBER sourcesLine)
public:
    QString label;
    QString text;
    QString sourcesLine;
    bool operator==(const DailyAnnouncementBlock &) const = default;
};

// One community section button.
struct DailySectionButton {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
public:
    QString key;
    QString name;
    bool operator==(const DailySectionButton &) const = default;
};

// What the Daily learning card writes about the edition it shows: the fact
// (its correction when there is one), the announcement, the day's discussion
// and the community sections. Every text is empty without an edition.
class DailyEditionTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the daily learning card")
    Q_PROPERTY(bool updated READ updated NOTIFY changed)
    Q_PROPERTY(QString factId READ factId NOTIFY changed)
    Q_PROPERTY(QString factTitle READ factTitle NOTIFY changed)
    Q_PROPERTY(QString factClaim READ factClaim NOTIFY changed)
    Q_PROPERTY(QString factExplanation READ factExplanation NOTIFY changed)
    Q_PROPERTY(QString compactText READ compactText NOTIFY changed)
    // "notAdmitted", "pending", "available" or "unavailable".
    Q_PROPERTY(QString discussionState READ discussionState NOTIFY changed)
    // The discussion's sentence; empty when it is available (a button instead).
    Q_PROPERTY(QString discussionLine READ discussionLine NOTIFY changed)
    Q_PROPERTY(QString announcementTitle READ announcementTitle NOTIFY changed)
    Q_PROPERTY(QString announcementLead READ announcementLead NOTIFY changed)
    Q_PROPERTY(QString announcementSummary READ announcementSummary NOTIFY changed)
    Q_PROPERTY(QString editionDayLine READ editionDayLine NOTIFY changed)
    Q_PROPERTY(QString revisionLine READ revisionLine NOTIFY changed)
    Q_PROPERTY(QString attributionLine READ attributionLine NOTIFY changed)
    Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY changed)
    Q_PROPERTY(ValueListModelBase *factSources READ factSources CONSTANT)
    Q_PROPERTY(ValueListModelBase *blocks READ blocks CONSTANT)
    Q_PROPERTY(ValueListModelBase *announcementSources READ announcementSources CONSTANT)
    Q_PROPERTY(ValueListModelBase *sections READ sections CONSTANT)
public:
    using QObject::QObject;

    // Writes about `edition` from now on; none empties every text and list.
    void show(const std::optional<DailyLearningEdition> &edition);

    bool updated() const { return m_edition && m_edition->newerFact; }
    QString factId() const;
    QString factTitle() const;
    QString factClaim() const;
    QString factExplanation() const;
    QString compactText() const;
    QString discussionState() const;
    QString discussionLine() const;
    QString announcementTitle() const;
    QString announcementLead() const;
    QString announcementSummary() const;
    QString editionDayLine() const;
    QString revisionLine() const;
    QString attributionLine() const;
    QString reviewedLine() const;
    ValueListModel<DailySourceLink> *factSources() { return &m_factSources; }
    ValueListModel<DailyAnnouncementBlock> *blocks() { return &m_blocks; }
    ValueListModel<DailySourceLink> *announcementSources() { return &m_announcementSources; }
    ValueListModel<DailySectionButton> *sections() { return &m_sections; }

    // The label of an announcement block's kind.
    static QString blockLabel(const QString &kind);

signals:
    void changed();

private:
    const FactRecord *_shownFact() const;

    std::optional<DailyLearningEdition> m_edition;
    ValueListModel<DailySourceLink> m_factSources;
    ValueListModel<DailyAnnouncementBlock> m_blocks;
    ValueListModel<DailySourceLink> m_announcementSources;
    ValueListModel<DailySectionButton> m_sections;
};
