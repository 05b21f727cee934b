#include "data/starter_question_collections.h"

const QList<StarterQuestionCollection> &StarterQuestionCollections::collections()
{
    static const QList<StarterQuestionCollection> all {
        {QStringLiteral("starter_reasons"),
         {15, 96, 104, 177, 233, 251, 470, 2007, 2023, 2103, 2106, 2107, 2108, 2111, 2114, 2115, 2116,
          2118, 2121, 2122}},
        {QStringLiteral("starter_nutrition"),
         {9, 11, 18, 21, 24, 42, 44, 48, 55, 57, 82, 97, 386, 2105, 2109, 2110, 2112, 2113, 2117,
          2119}},
    };
    return all;
}

const StarterQuestionCollection *StarterQuestionCollections::find(const QString &key)
{
    for (const auto &collection : collections()) {
        if (collection.key == key)
            return &collection;
    }
    return nullptr;
}
