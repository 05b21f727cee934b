#pragma once

#include <QString>

// Where the award artwork of titles, category badges and milestones lives,
// as asset keys ("assets/award_badges/…"). Each lookup gives an empty key
// for an id it does not know, and the view then draws its generic icon.
struct AwardArt {
    // The title's still picture.
    static QString titleArt(const QString &title);
    // The title's award animation; several titles share one.
    static QString titleAnimation(const QString &title);
    // A category badge, by its category key.
    static QString badgeArt(const QString &categoryKey, bool unlocked);
    // An unlocked badge, by its display name ("Nutrition Nerd").
    static QString badgeArtByName(const QString &badgeName);
    static QString milestoneArt(const QString &milestoneId);
};
