#include "data/award_art.h"

#include <QLatin1StringView>

namespace {

const QString kFolder = QStringLiteral("assets/award_badges/");

struct Title {
    QLatin1StringView title;
    QLatin1StringView art;
    QLatin1StringView animation;
};

constexpr Title kTitles[] = {
    {QLatin1StringView("Curious Sprout"), QLatin1StringView("curious_sprout"), QLatin1StringView("curious_sprout")},
    {QLatin1StringView("Seedling Scholar"), QLatin1StringView("seedling_scholar"), QLatin1StringView("curious_sprout")},
    {QLatin1StringView("Bean Counter"), QLatin1StringView("bean_counter"), QLatin1StringView("bean_counter")},
    {QLatin1StringView("Tofu Apprentice"), QLatin1StringView("tofu_apprentice"), QLatin1StringView("tofu_master")},
    {QLatin1StringView("Tempeh Titan"), QLatin1StringView("tempeh_titan"), QLatin1StringView("tempeh_titan")},
    {QLatin1StringView("Seitan Sage"), QLatin1StringView("seitan_sage"), QLatin1StringView("eco_warrior")},
    {QLatin1StringView("Quinoa Quizmaster"), QLatin1StringView("quinoa_quizmaster"),
     QLatin1StringView("nutrition_nerd")},
    {QLatin1StringView("Level 99 Vegan Guru"), QLatin1StringView("level_99_guru"), QLatin1StringView("level_99_guru")},
};

struct Badge {
    QLatin1StringView key;
    QLatin1StringView name;
    QLatin1StringView art;
};

constexpr Badge kBadges[] = {
    {QLatin1StringView("nutrition"), QLatin1StringView("Nutrition Nerd"), QLatin1StringView("nutrition_nerd")},
    {QLatin1StringView("environment"), QLatin1StringView("Eco-Warrior"), QLatin1StringView("eco_warrior")},
    {QLatin1StringView("ingredients"), QLatin1StringView("Label Detective"), QLatin1StringView("label_detective")},
    {QLatin1StringView("supplements"), QLatin1StringView("Supplement Sage"), QLatin1StringView("supplement_sage")},
    {QLatin1StringView("history"), QLatin1StringView("History Buff"), QLatin1StringView("history_buff")},
    {QLatin1StringView("origins"), QLatin1StringView("Globe Trotter"), QLatin1StringView("globe_trotter")},
    {QLatin1StringView("people"), QLatin1StringView("People Power"), QLatin1StringView("people_power")},
    {QLatin1StringView("would_you_believe"), QLatin1StringView("Myth Buster"), QLatin1StringView("myth_buster")},
};

struct Milestone {
    QLatin1StringView id;
    QLatin1StringView art;
};

constexpr Milestone kMilestones[] = {
    {QLatin1StringView("first_quiz"), QLatin1StringView("milestone_footprint")},
    {QLatin1StringView("first_perfect"), QLatin1StringView("milestone_diamond")},
    {QLatin1StringView("q_100"), QLatin1StringView("milestone_100_wreath")},
    {QLatin1StringView("q_500"), QLatin1StringView("milestone_graduation")},
    {QLatin1StringView("q_1000"), QLatin1StringView("milestone_crown")},
    {QLatin1StringView("streak_7"), QLatin1StringView("milestone_streak_7")},
    {QLatin1StringView("streak_30"), QLatin1StringView("milestone_streak_30")},
};

QString file(QLatin1StringView stem, QLatin1StringView suffix)
{
    return kFolder + stem + suffix;
}

const Title *findTitle(const QString &title)
{
    for (const Title &entry : kTitles) {
        if (entry.title == title)
            return &entry;
    }
    return nullptr;
}

} // namespace

QString AwardArt::titleArt(const QString &title)
{
    const Title *entry = findTitle(title);
    return entry ? file(entry->art, QLatin1StringView(".svg")) : QString();
}

QString AwardArt::titleAnimation(const QString &title)
{
    const Title *entry = findTitle(title);
    return entry ? file(entry->animation, QLatin1StringView(".json")) : QString();
}

QString AwardArt::badgeArt(const QString &categoryKey, bool unlocked)
{
    for (const Badge &badge : kBadges) {
        if (badge.key == categoryKey)
            return file(badge.art, unlocked ? QLatin1StringView("_unlocked.svg") : QLatin1StringView("_locked.svg"));
    }
    return {};
}

QString AwardArt::badgeArtByName(const QString &badgeName)
{
    for (const Badge &badge : kBadges) {
        if (badge.name == badgeName)
            return file(badge.art, QLatin1StringView("_unlocked.svg"));
    }
    return {};
}

QString AwardArt::milestoneArt(const QString &milestoneId)
{
    for (const Milestone &milestone : kMilestones) {
        if (milestone.id == milestoneId)
            return file(milestone.art, QLatin1StringView(".svg"));
    }
    return {};
}
