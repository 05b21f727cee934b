#pragma once

#include <QList>
#include <QString>

// Hand-picked question sets that are played like categories; the first quiz
// is drawn from them.
struct StarterQuestionCollection {
    QString key;
    QList<qint64> questionIds;
};

struct StarterQuestionCollections {
    // "starter_reasons" then "starter_nutrition", ids in their fixed order.
    static const QList<StarterQuestionCollection> &collections();
    // The collection with this key, or null.
    static const StarterQuestionCollection *find(const QString &key);
};
