#pragma once

#include "models/progress/progress_records.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The hero card's texts and values; not `loaded` until the statistics are.
struct HomeHero {
    Q_GADGET
    QML_VALUE_TYPE(homeHero)
    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(QString nextText MEMBER nextText)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString streakLabel MEMBER streakLabel)
    Q_PROPERTY(int streak MEMBER streak)
    Q_PROPERTY(int freezes MEMBER freezes)
    // Asset keys of the title's still picture and award animation.
    Q_PROPERTY(QString art MEMBER art)
    Q_PROPERTY(QString animation MEMBER animation)
public:
    bool loaded = false;
    QString title;
    double progress = 0;
    QString nextText;
    QString countText;
    QString streakLabel;
    int streak = 0;
    int freezes = 0;
    QString art;
    QString animation;
    bool operator==(const HomeHero &) const = default;

    // The card for `totalCorrect` right answers and `streak`.
    static HomeHero of(qint64 totalCorrect, const StreakData &streak);
};
