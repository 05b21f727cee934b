#pragma once

#include "utils/json_util.h"
#include "utils/local_time.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One finished classic quiz in the score history.
struct ScoreRecord {
    Q_GADGET
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(qint64 score MEMBER score)
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(QDateTime playedAt MEMBER playedAt)

public:
    QString category;
    qint64 score = 0;
    qint64 total = 0;
    QDateTime playedAt; // local time

    // Strict: every member present with its type (7.0 is not an integer) and
    // an ISO 8601 "playedAt"; throws JsonFormatError otherwise.
    static ScoreRecord fromJson(const OrderedJson &json, const LocalZone &zone = LocalZone::system());
    OrderedJson toJson() const;
    bool operator==(const ScoreRecord &) const = default;
};

Q_DECLARE_METATYPE(ScoreRecord)
