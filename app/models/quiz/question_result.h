#pragma once

#include <QString>

// One answered question of a quiz: its id, its category key and whether the
// answer was right.
struct QuestionResult {
    qint64 questionId = 0;
    QString category;
    bool correct = false;
    bool operator==(const QuestionResult &) const = default;
};
