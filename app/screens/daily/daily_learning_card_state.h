#pragma once

#include "models/learning/daily_learning.h"
#include "links/learning_link.h"
#include "screens/discover/practice_source.h"
#include "links/forum_link.h"
#include "utils/value_list_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <qqmlregistration.h>

#include <optional>

// A verified edition handed from the card that verified it to the "Daily
// edition" page it opens; the opener learns through `closed` when that page
// is gone.
class DailyEditionHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the daily learning card")
public:
    explicit DailyEditionHandle(DailyLearningEdition edition, QObject *parent = nullptr)
        : QObject(parent), m_edition(std::move(edition))
    {
    }
    const DailyLearningEdition &edition() const { return m_edition; }
    Q_INVOKABLE void pageClosed() { emit closed(); }

signals:
    void closed();

private:
    DailyLearningEdition m_edition;
};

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

// The day's verified learning edition: loads it (at start, at the next UTC
// midnight, on resume), drops results of older loads or of another UTC day,
// and runs the three flows the card starts: the "Daily edition" page, the
// fact's practice and the day's discussion or a community section.
class DailyLearningCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY servicesChanged)
    Q_PROPERTY(ForumLink *forum MEMBER m_forum NOTIFY servicesChanged)
    // An edition the opener already verified.
    Q_PROPERTY(DailyEditionHandle *retained READ retained WRITE setRetained NOTIFY servicesChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY loadChanged)
    Q_PROPERTY(bool hasEdition READ hasEdition NOTIFY loadChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

    // The edition's texts; empty without an edition.
    Q_PROPERTY(bool updated READ updated NOTIFY loadChanged)
    Q_PROPERTY(QString factId READ factId NOTIFY loadChanged)
    Q_PROPERTY(QString factTitle READ factTitle NOTIFY loadChanged)
    Q_PROPERTY(QString factClaim READ factClaim NOTIFY loadChanged)
    Q_PROPERTY(QString factExplanation READ factExplanation NOTIFY loadChanged)
    Q_PROPERTY(QString compactText READ compactText NOTIFY loadChanged)
    // "notAdmitted", "pending", "available" or "unavailable".
    Q_PROPERTY(QString discussionState READ discussionState NOTIFY loadChanged)
    // The discussion's sentence; empty when it is available (a button instead).
    Q_PROPERTY(QString discussionLine READ discussionLine NOTIFY loadChanged)
    Q_PROPERTY(QString announcementTitle READ announcementTitle NOTIFY loadChanged)
    Q_PROPERTY(QString announcementLead READ announcementLead NOTIFY loadChanged)
    Q_PROPERTY(QString announcementSummary READ announcementSummary NOTIFY loadChanged)
    Q_PROPERTY(QString editionDayLine READ editionDayLine NOTIFY loadChanged)
    Q_PROPERTY(QString revisionLine READ revisionLine NOTIFY loadChanged)
    Q_PROPERTY(QString attributionLine READ attributionLine NOTIFY loadChanged)
    Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY loadChanged)
    Q_PROPERTY(ValueListModelBase *factSources READ factSources CONSTANT)
    Q_PROPERTY(ValueListModelBase *blocks READ blocks CONSTANT)
    Q_PROPERTY(ValueListModelBase *announcementSources READ announcementSources CONSTANT)
    Q_PROPERTY(ValueListModelBase *sections READ sections CONSTANT)
public:
    explicit DailyLearningCardState(QObject *parent = nullptr);
    ~DailyLearningCardState() override;

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);
    DailyEditionHandle *retained() const { return m_retained; }
    void setRetained(DailyEditionHandle *retained);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool hasEdition() const { return m_edition.has_value(); }
    bool opening() const { return m_opening; }
    bool suspended() const { return m_suspended; }
    quint64 generation() const { return m_generation; }
    const std::optional<DailyLearningEdition> &edition() const { return m_edition; }
    // The running rollover timer's interval in milliseconds; -1 when none runs.
    qint64 rolloverMs() const { return m_rollover.isActive() ? m_rollover.interval() : -1; }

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
    ValueListModelBase *factSources() { return &m_factSources; }
    ValueListModelBase *blocks() { return &m_blocks; }
    ValueListModelBase *announcementSources() { return &m_announcementSources; }
    ValueListModelBase *sections() { return &m_sections; }

    // The eleven fields that make an edition the same edition.
    static bool sameEdition(const DailyLearningBinding &a, const DailyLearningBinding &b);
    // Milliseconds from `nowUtc` to 00:00 UTC of the next day.
    static qint64 msUntilNextUtcMidnight(const QDateTime &nowUtc);
    // The label of an announcement block's kind.
    static QString blockLabel(const QString &kind);

    // When the card is first shown.
    Q_INVOKABLE void start();
    // "Retry fact", the midnight timer and resume.
    Q_INVOKABLE void load();
    // The compact link when no discussion is open, and "Read today's fact and
    // announcement".
    Q_INVOKABLE void openEdition();
    // "Practice today's fact".
    Q_INVOKABLE void practice();
    // "Join this discussion" (no key), a section button (its key), and the
    // compact link when the discussion is open (falling back to the edition).
    Q_INVOKABLE void openCommunity(bool fallbackToEdition = false, const QString &sectionKey = {});
    // A source button.
    Q_INVOKABLE void openSource(const QString &url);

    QCoro::Task<> _load();

signals:
    void servicesChanged();
    void loadChanged();
    void openingChanged();
    // Ask the view to push a page; each one reports back when it is gone.
    void editionPageRequested(DailyEditionHandle *edition);
    void practiceRequested(PracticeSource *source, const QString &factId, int revision, const QString &releaseVersion);
    void topicRequested(double categoryId, double topicId);
    void forumRequested();
    void snack(const QString &text);

private:
    QCoro::Task<> _openEdition();
    QCoro::Task<> _openCommunity(bool fallbackToEdition, QString sectionKey);
    QCoro::Task<> _openSource(QString url);
    void _finishOpen(quint64 generation, bool thenEdition = false);
    void _scheduleRollover();
    QString _today() const;
    bool _matchesRetained(const DailyLearningBinding &binding) const;
    const FactRecord *_shownFact() const;
    void _setLoad(bool loading, bool failed, std::optional<DailyLearningEdition> edition);
    void _setOpening(bool opening);
    void _connectLifecycle();

    QPointer<LearningLink> m_learning;
    QPointer<ForumLink> m_forum;
    QPointer<DailyEditionHandle> m_retained;
    std::optional<DailyLearningBinding> m_retainedBinding;
    std::optional<DailyLearningEdition> m_edition;
    bool m_loading = true;
    bool m_failed = false;
    bool m_opening = false;
    bool m_suspended = false;
    bool m_started = false;
    quint64 m_generation = 0;
    QTimer m_rollover;
    QMetaObject::Connection m_lifecycle;
    ValueListModel<DailySourceLink> m_factSources;
    ValueListModel<DailyAnnouncementBlock> m_blocks;
    ValueListModel<DailySourceLink> m_announcementSources;
    ValueListModel<DailySectionButton> m_sections;
};
