#pragma once

#include "models/progress/score_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// The rows of the recent-scores list, made in C++ so they can be checked.
namespace ScoreHistory {

constexpr int kMaxRows = 10;

QString categoryLabel(const QString &key);
// Elapsed time from `playedAt` to `now`, both local.
QString timeAgo(const QDateTime &playedAt, const QDateTime &now);
// Unrounded percentage; 0 without questions.
double percentage(const ScoreRecord &record);
// Halves away from zero.
int roundedPercentage(const ScoreRecord &record);

// One map per shown row: "percentText", "high" (at least 70 unrounded),
// "title", "timeAgo". At most the first kMaxRows records, in the order given.
QVariantList rows(const QList<ScoreRecord> &records, const QDateTime &now);

} // namespace ScoreHistory
