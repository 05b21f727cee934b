/*
 * Turns the statistics provider's data into the texts and list rows of the stats page. takeDeps()
 * subscribes to three provider signals and then fills everything once; after that a change of
 * totals renews the title, the cards and the category rows, a streak change renews the cards, and
 * a milestone change renews the chips. The title getters keep no copy of their own: they derive
 * their answer from the provider's lifetime correct count at each call, so titleChanged is enough
 * to refresh them. The fill methods build a complete list and hand it to their model.
 */
#include "stats_screen_state.h"

#include "data/award_art.h"
#include "services/progress/stats_service.h"

#include <algorithm>

namespace {

// Ties the key under which the provider files a category to the badge name shown for it. The key
// is also what the unlock check and the badge art are looked up by, so it must match the
// provider's spelling exactly.
struct Badge {
    const char *key;
    const char *name;
};

// The rows' order and each category's badge.
constexpr Badge kBadges[] = {
    {"nutrition", "Nutrition Nerd"},     {"environment", "Eco-Warrior"},  {"ingredients", "Label Detective"},
    {"supplements", "Supplement Sage"},  {"history", "History Buff"},     {"origins", "Globe Trotter"},
    {"people", "People Power"},          {"would_you_believe", "Myth Buster"},
};

// The id is matched against the provider's seen milestones and picks the art; the name and
// description are display text only.
struct Milestone {
    const char *id;
    const char *name;
    const char *description;
};

// Chips appear in this order, reached or not. A milestone whose id is not listed here gets no
// chip.
constexpr Milestone kMilestones[] = {
    {"first_quiz", "First Steps", "Completed your first quiz!"},
    {"first_perfect", "Flawless", "Got a perfect score!"},
    {"q_100", "Century", "Answered 100 questions!"},
    {"q_500", "Scholar", "Answered 500 questions!"},
    {"q_1000", "Grandmaster", "Answered 1,000 questions!"},
    {"streak_7", "On Fire", "7-day streak!"},
    {"streak_30", "Unstoppable", "30-day streak!"},
};

} // namespace

StatsScreenState::StatsScreenState(QObject *parent) : QObject(parent)
{
}

// The result holds a QPointer, so it does not own the provider and reads as null once the provider
// is destroyed.
StatsScreenDeps StatsScreenState::resolveDeps(ServiceLocator &services)
{
    return {.stats = services.get<StatsProvider>().get()};
}

// Needs resolved dependencies with a live provider, which is used here without a null check.
void StatsScreenState::takeDeps()
{
    StatsProvider *stats = deps().stats;
    // Totals feed the title, two of the cards and the answer counts of the rows, hence three
    // refreshes from one signal.
    connect(stats, &StatsProvider::totalsChanged, this, [this] {
        emit titleChanged();
        _fillStatCards();
        _fillCategoryRows();
    });
    connect(stats, &StatsProvider::streakChanged, this, &StatsScreenState::_fillStatCards);
    connect(stats, &StatsProvider::milestonesChanged, this, &StatsScreenState::_fillMilestones);
    // The signals report later changes only, so the values that already exist are shown by this
    // first fill.
    emit titleChanged();
    _fillStatCards();
    _fillCategoryRows();
    _fillMilestones();
}

qint64 StatsScreenState::lifetimeCorrect() const
{
    return stats()->lifetimeStats().totalCorrect;
}

// Worked out afresh on each call; the other title getters all build on it.
TitleInfo StatsScreenState::titleInfo() const
{
    return StatsService::getTitleInfo(lifetimeCorrect());
}

QString StatsScreenState::title() const
{
    return titleInfo().title;
}

QString StatsScreenState::subtitle() const
{
    return titleInfo().subtitle;
}

bool StatsScreenState::hasNextTitle() const
{
    return titleInfo().nextThreshold.has_value();
}

// The title info gives the next rank only as a threshold, so its name is found by searching the
// ladder for the step with that same threshold. At the top rank there is no next threshold and the
// line is empty.
QString StatsScreenState::nextTitleLine() const
{
    const TitleInfo info = titleInfo();
    if (!info.nextThreshold)
        return {};
    QString next;
    for (const TitleInfo &step : StatsService::titleLadder()) {
        if (step.threshold == *info.nextThreshold)
            next = step.title;
    }
    return info.title + QStringLiteral("  →  ") + next;
}

// The share of the way from the current rank's threshold to the next one. With thresholds of 50
// and 100, for example, 60 correct answers give (60 - 50) / (100 - 50) = 0.2.
double StatsScreenState::titleProgress() const
{
    const TitleInfo info = titleInfo();
    // The top rank yields 0, and a next threshold not above the current one is turned away so that
    // the divisor below stays positive.
    if (!info.nextThreshold || *info.nextThreshold <= info.threshold)
        return 0;
    const double share = double(lifetimeCorrect() - info.threshold) / double(*info.nextThreshold - info.threshold);
    return std::clamp(share, 0.0, 1.0);
}

// Counts from zero, unlike the bar: in the example of 60 correct between 50 and 100 the text reads
// "60 / 100 correct to next rank" while the bar stands at 0.2.
QString StatsScreenState::titleProgressText() const
{
    const TitleInfo info = titleInfo();
    if (!info.nextThreshold)
        return {};
    return QString::number(lifetimeCorrect()) + QStringLiteral(" / ") + QString::number(*info.nextThreshold)
        + QStringLiteral(" correct to next rank");
}

QString StatsScreenState::titleArt() const
{
    return AwardArt::titleArt(title());
}

QString StatsScreenState::titleAnimation() const
{
    return AwardArt::titleAnimation(title());
}

// Adding half the divisor before the integer division rounds halves up: 1 of 8 gives (200 + 8) /
// 16 = 13, and 2 of 3 gives (400 + 3) / 6 = 67.
QString StatsScreenState::accuracyText(qint64 correct, qint64 answered)
{
    if (answered <= 0)
        return QStringLiteral("--");
    // Whole numbers, halves up: (200c + a) / 2a in integers.
    const qint64 percent = (200 * correct + answered) / (2 * answered);
    return QString::number(percent) + QStringLiteral("%");
}

QString StatsScreenState::daysText(qint64 days)
{
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// Totals and streaks share one model, so a change of either rebuilds all four cards.
void StatsScreenState::_fillStatCards()
{
    const LifetimeStats lifetime = stats()->lifetimeStats();
    const StreakData streak = stats()->streakData();
    auto card = [](const QString &label, const QString &value, const QString &icon) {
        return StatCard{label, value, icon};
    };
    m_statCards.setItems({
        card(QStringLiteral("Questions"), QString::number(lifetime.totalAnswered), QStringLiteral("quiz")),
        card(QStringLiteral("Accuracy"), accuracyText(lifetime.totalCorrect, lifetime.totalAnswered),
             QStringLiteral("track_changes")),
        card(QStringLiteral("Current Streak"), daysText(streak.currentStreak),
             QStringLiteral("local_fire_department")),
        card(QStringLiteral("Best Streak"), daysText(streak.longestStreak), QStringLiteral("emoji_events")),
    });
}

void StatsScreenState::_fillCategoryRows()
{
    QList<CategoryMastery> rows;
    for (const Badge &badge : kBadges) {
        const QString key = QString::fromLatin1(badge.key);
        // Null when the provider has no record for the category; the row still appears, with "--"
        // for accuracy and no progress.
        const CategoryRecord *record = stats()->categoryStats().find(key);
        const qint64 answered = record ? record->answered : 0;
        const qint64 correct = record ? record->correct : 0;
        const bool unlocked = stats()->isBadgeUnlocked(key);
        // The bar stops at full while the text keeps counting: 20 answers give 0.4, and 75 answers
        // give 1.0 beside "75 / 50 Qs". Whether the badge is unlocked is the provider's answer and
        // is not derived from this count.
        rows.append(CategoryMastery{
            .key = key,
            .badge = QString::fromUtf8(badge.name),
            .accuracy = accuracyText(correct, answered),
            .count = QString::number(answered) + QStringLiteral(" / ") + QString::number(kBadgeAnswers)
                + QStringLiteral(" Qs"),
            .progress = std::clamp(double(answered) / double(kBadgeAnswers), 0.0, 1.0),
            .unlocked = unlocked,
            .art = AwardArt::badgeArt(key, unlocked),
        });
    }
    m_categoryRows.setItems(std::move(rows));
}

void StatsScreenState::_fillMilestones()
{
    QList<MilestoneChip> chips;
    for (const Milestone &milestone : kMilestones) {
        const QString id = QString::fromLatin1(milestone.id);
        const bool achieved = stats()->isMilestoneSeen(id);
        chips.append(MilestoneChip{
            .milestoneId = id,
            .name = QString::fromUtf8(milestone.name),
            .description = QString::fromUtf8(milestone.description),
            .achieved = achieved,
            .art = AwardArt::milestoneArt(id),
            .tint = achieved ? QColor(Qt::transparent) : silhouette(),
        });
    }
    m_milestones.setItems(std::move(chips));
}
