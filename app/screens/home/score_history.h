#pragma once

#include "models/progress/score_record.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// One row of the recent-scores list; `high` is at least 70 unrounded.
struct ScoreRow {
    Q_GADGET
    Q_PROPERTY(QString percentText MEMBER percentText)
    Q_PROPERTY(bool high MEMBER high)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString timeAgo MEMBER timeAgo)
public:
    QString percentText;
    bool high = false;
    QString title;
    QString timeAgo;
    bool operator==(const ScoreRow &) const = default;
};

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

// At most the first kMaxRows records, in the order given.
QList<ScoreRow> rows(const QList<ScoreRecord> &records, const QDateTime &now);

} // namespace ScoreHistory
