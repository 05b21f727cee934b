#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

// One recipe idea as its card shows it.
struct RecipeCard {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString minutes MEMBER minutes)
    Q_PROPERTY(QStringList matched MEMBER matched)
    Q_PROPERTY(QString pickUp MEMBER pickUp)
    Q_PROPERTY(QStringList steps MEMBER steps)
    Q_PROPERTY(QString also MEMBER also)
public:
    QString title;
    QString minutes;
    QStringList matched;
    QString pickUp;
    QStringList steps;
    QString also;
    bool operator==(const RecipeCard &) const = default;
};

// The recipe section of the fridge list: its heading and cards.
struct FridgeRecipes {
    // "Recipe ideas", "Grocery ideas" when nothing matched, empty for no foods.
    QString heading;
    QList<RecipeCard> cards;
};

// The recipe ideas for the vegan foods listed; nothing when no food is
// listed at all (`anyListed` false).
FridgeRecipes fridgeRecipes(const QStringList &veganNames, bool anyListed);
