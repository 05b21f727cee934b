#pragma once

#include "providers/stats_provider.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// One of the four headline numbers.
struct StatCard {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString label;
    QString value;
    QString icon;
    bool operator==(const StatCard &) const = default;
};

// A category's mastery row: its badge, accuracy, answers towards the badge.
struct CategoryMastery {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString accuracy MEMBER accuracy)
    Q_PROPERTY(QString count MEMBER count)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool unlocked MEMBER unlocked)
    Q_PROPERTY(QString art MEMBER art)
public:
    QString key;
    QString badge;
    QString accuracy;
    QString count;
    double progress = 0;
    bool unlocked = false;
    // Asset key of the badge's picture, locked or unlocked.
    QString art;
    bool operator==(const CategoryMastery &) const = default;
};

// A milestone chip; `milestoneId` is the milestone's stored id.
struct MilestoneChip {
    Q_GADGET
    Q_PROPERTY(QString milestoneId MEMBER milestoneId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool achieved MEMBER achieved)
    Q_PROPERTY(QString art MEMBER art)
    Q_PROPERTY(QColor tint MEMBER tint)
public:
    QString milestoneId;
    QString name;
    QString description;
    bool achieved = false;
    QString art;
    // Transparent: the art in colour; not reached yet, a flat grey silhouette.
    QColor tint = Qt::transparent;
    bool operator==(const MilestoneChip &) const = default;
};

struct StatsScreenDeps {
    QPointer<StatsProvider> stats;
};

// What "Your Stats" shows, read from the statistics provider and computed
// again whenever it notifies: the title card, the four headline numbers, one
// mastery row per category and the milestone chips.
class StatsScreenState : public QObject, public ResolvedFromEngine<StatsScreenState, StatsScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY titleChanged)
    Q_PROPERTY(bool hasNextTitle READ hasNextTitle NOTIFY titleChanged)
    Q_PROPERTY(QString nextTitleLine READ nextTitleLine NOTIFY titleChanged)
    Q_PROPERTY(double titleProgress READ titleProgress NOTIFY titleChanged)
    Q_PROPERTY(QString titleProgressText READ titleProgressText NOTIFY titleChanged)
    Q_PROPERTY(QString titleArt READ titleArt NOTIFY titleChanged)
    Q_PROPERTY(QString titleAnimation READ titleAnimation NOTIFY titleChanged)
    Q_PROPERTY(ValueListModelBase *statCards READ statCards CONSTANT)
    Q_PROPERTY(ValueListModelBase *categoryRows READ categoryRows CONSTANT)
    Q_PROPERTY(ValueListModelBase *milestones READ milestones CONSTANT)
public:
    static constexpr qint64 kBadgeAnswers = 50;

    explicit StatsScreenState(QObject *parent = nullptr);

    static StatsScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    QString title() const;
    QString subtitle() const;
    bool hasNextTitle() const;
    QString nextTitleLine() const;
    double titleProgress() const;
    QString titleProgressText() const;
    QString titleArt() const;
    QString titleAnimation() const;
    // The flat grey of a milestone not yet reached.
    static QColor silhouette() { return QColor::fromRgba(0xFF4A5568); }
    ValueListModel<StatCard> *statCards() { return &m_statCards; }
    ValueListModel<CategoryMastery> *categoryRows() { return &m_categoryRows; }
    ValueListModel<MilestoneChip> *milestones() { return &m_milestones; }

    // "--" when nothing was answered, else the whole percentage (halves up).
    static QString accuracyText(qint64 correct, qint64 answered);
    // "0 days", "1 day", "5 days".
    static QString daysText(qint64 days);

signals:
    void titleChanged();

private:
    TitleInfo titleInfo() const;
    qint64 lifetimeCorrect() const;
    void _fillStatCards();
    void _fillCategoryRows();
    void _fillMilestones();

    StatsProvider *stats() const { return deps().stats; }

    ValueListModel<StatCard> m_statCards;
    ValueListModel<CategoryMastery> m_categoryRows;
    ValueListModel<MilestoneChip> m_milestones;
};
