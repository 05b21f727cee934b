#pragma once

#include "utils/json_util.h"
#include "utils/local_time.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The player's progress records as the preferences store keeps them, each as
// JSON text. Readers never fail: a value that cannot be read gives the
// record's empty form. Writers always write every key, a missing value as null.

struct LifetimeStats {
    Q_GADGET
    Q_PROPERTY(qint64 totalAnswered MEMBER totalAnswered)
    Q_PROPERTY(qint64 totalCorrect MEMBER totalCorrect)
    Q_PROPERTY(qint64 totalQuizzes MEMBER totalQuizzes)
    Q_PROPERTY(QDateTime firstPlayDate READ firstPlayDateOrInvalid)

public:
    qint64 totalAnswered = 0;
    qint64 totalCorrect = 0;
    qint64 totalQuizzes = 0;
    std::optional<QDateTime> firstPlayDate;

    QDateTime firstPlayDateOrInvalid() const { return firstPlayDate.value_or(QDateTime()); }

    static LifetimeStats fromJson(const OrderedJson &json, const LocalZone &zone);
    static LifetimeStats fromText(const std::optional<QString> &text, const LocalZone &zone);
    OrderedJson toJson() const;
    bool operator==(const LifetimeStats &) const = default;
};

struct CategoryRecord {
    Q_GADGET
    Q_PROPERTY(qint64 answered MEMBER answered)
    Q_PROPERTY(qint64 correct MEMBER correct)

public:
    qint64 answered = 0;
    qint64 correct = 0;

    OrderedJson toJson() const;
    bool operator==(const CategoryRecord &) const = default;
};

// Answer counts per category key, in the order the categories first appeared.
class CategoryStats {
    Q_GADGET
    Q_PROPERTY(QStringList keys READ keys)

public:
    using Records = std::vector<std::pair<QString, CategoryRecord>>;

    const Records &records() const { return m_records; }
    QStringList keys() const;
    bool isEmpty() const { return m_records.empty(); }
    // The record of `key`, or nothing.
    const CategoryRecord *find(const QString &key) const;
    // The record of `key`, made with zero counts when there is none.
    CategoryRecord &operator[](const QString &key);
    Q_INVOKABLE CategoryRecord record(const QString &key) const;

    static CategoryStats fromJson(const OrderedJson &json);
    static CategoryStats fromText(const std::optional<QString> &text);
    OrderedJson toJson() const;
    bool operator==(const CategoryStats &) const = default;

private:
    Records m_records;
};

struct StreakData {
    Q_GADGET
    Q_PROPERTY(qint64 currentStreak MEMBER currentStreak)
    Q_PROPERTY(qint64 longestStreak MEMBER longestStreak)
    Q_PROPERTY(QDateTime lastPlayDate READ lastPlayDateOrInvalid)
    Q_PROPERTY(qint64 streakFreezes MEMBER streakFreezes)
    Q_PROPERTY(QString lastMonthlyFreezeAwarded READ lastMonthlyFreezeAwardedOrEmpty)
    Q_PROPERTY(bool pendingFreezeToast MEMBER pendingFreezeToast)

public:
    qint64 currentStreak = 0;
    qint64 longestStreak = 0;
    std::optional<QDateTime> lastPlayDate; // local midnight of the last counted day
    qint64 streakFreezes = 0;
    std::optional<QString> lastMonthlyFreezeAwarded; // "yyyy-MM", local
    bool pendingFreezeToast = false;

    QDateTime lastPlayDateOrInvalid() const { return lastPlayDate.value_or(QDateTime()); }
    QString lastMonthlyFreezeAwardedOrEmpty() const { return lastMonthlyFreezeAwarded.value_or(QString()); }

    static StreakData fromJson(const OrderedJson &json, const LocalZone &zone);
    static StreakData fromText(const std::optional<QString> &text, const LocalZone &zone);
    OrderedJson toJson() const;
    bool operator==(const StreakData &) const = default;
};

struct MissedQuestion {
    qint64 questionId = 0;
    QString category;
    QDateTime missedAt;
    qint64 missCount = 1;

    // Nothing when the entry cannot be read (it is then skipped).
    static std::optional<MissedQuestion> fromJson(const OrderedJson &json, const LocalZone &zone);
    static std::optional<MissedQuestion> fromText(const QString &text, const LocalZone &zone);
    OrderedJson toJson() const;
    bool operator==(const MissedQuestion &) const = default;
};

struct DailyChallengeData {
    Q_GADGET
    Q_PROPERTY(qint64 streak MEMBER streak)
    Q_PROPERTY(qint64 allTimeCompletions MEMBER allTimeCompletions)
    Q_PROPERTY(qint64 allTimeCorrect MEMBER allTimeCorrect)
    Q_PROPERTY(QString lastCompletedDate READ lastCompletedDateOrEmpty)

public:
    qint64 streak = 0;
    qint64 allTimeCompletions = 0;
    qint64 allTimeCorrect = 0;
    std::optional<QString> lastCompletedDate; // "yyyy-MM-dd", UTC

    QString lastCompletedDateOrEmpty() const { return lastCompletedDate.value_or(QString()); }
    // Completed on the UTC day of `nowUtc`.
    bool completedToday(const QDateTime &nowUtc) const;

    static DailyChallengeData fromJson(const OrderedJson &json);
    static DailyChallengeData fromText(const std::optional<QString> &text);
    OrderedJson toJson() const;
    bool operator==(const DailyChallengeData &) const = default;
};

// One tier of the title ladder for a number of correct answers.
struct TitleInfo {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(qint64 threshold MEMBER threshold)
    Q_PROPERTY(bool hasNextThreshold READ hasNextThreshold)
    Q_PROPERTY(qint64 nextThreshold READ nextThresholdOrZero)

public:
    QString title;
    QString subtitle;
    qint64 threshold = 0;
    std::optional<qint64> nextThreshold; // none at the top tier

    bool hasNextThreshold() const { return nextThreshold.has_value(); }
    qint64 nextThresholdOrZero() const { return nextThreshold.value_or(0); }
    bool operator==(const TitleInfo &) const = default;
};

struct MilestoneDef {
    QString id;
    QString title;
    QString description;
};

Q_DECLARE_METATYPE(LifetimeStats)
Q_DECLARE_METATYPE(CategoryRecord)
Q_DECLARE_METATYPE(CategoryStats)
Q_DECLARE_METATYPE(StreakData)
Q_DECLARE_METATYPE(DailyChallengeData)
Q_DECLARE_METATYPE(TitleInfo)
