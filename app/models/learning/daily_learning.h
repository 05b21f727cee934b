#pragma once

// The day's learning binding, its forum discussion reference and the forum
// sections, as the daily-challenge answer carries them. The parsers never
// throw: a value that breaks a rule is simply not admitted.

#include "models/learning/editorial_catalog.h"
#include "models/learning/fact_catalog.h"
#include "utils/json_util.h"

#include <QList>
#include <QString>

#include <optional>

struct ForumSection {
    QString key;
    QString name;
    qint64 categoryId = 0;

    bool operator==(const ForumSection &) const = default;
};

class DailyForumSections {
public:
    // The keys every admitted section list holds exactly once.
    static const QStringList &sectionKeys();

    static std::optional<DailyForumSections> tryParse(const OrderedJson &value) noexcept;

    const QString &scopeSha256() const { return m_scopeSha256; }
    const QList<ForumSection> &sections() const { return _sections; }
    // The one section with this key; throws std::out_of_range when there is
    // none (or several, which a parsed list never has).
    const ForumSection &section(const QString &key) const;

private:
    DailyForumSections() = default;
    QString m_scopeSha256;
    QList<ForumSection> _sections;
};

enum class DailyDiscussionState { notAdmitted, pending, available, unavailable };

class DailyDiscussionReference {
public:
    // A reference that carries only its state.
    explicit DailyDiscussionReference(DailyDiscussionState state = DailyDiscussionState::unavailable)
        : _state(state)
    {
    }

    static DailyDiscussionReference parseOptional(const OrderedJson &discussion, const OrderedJson &dailyLearning,
        const std::optional<DailyForumSections> &sections) noexcept;

    bool sameTarget(const DailyDiscussionReference &other) const;

    DailyDiscussionState state() const { return _state; }
    const std::optional<qint64> &categoryId() const { return m_categoryId; }
    const std::optional<qint64> &topicId() const { return m_topicId; }
    const std::optional<QString> &scopeSha256() const { return m_scopeSha256; }
    const std::optional<QString> &receiptSha256() const { return m_receiptSha256; }

private:
    DailyDiscussionState _state;
    std::optional<qint64> m_categoryId;
    std::optional<qint64> m_topicId;
    std::optional<QString> m_scopeSha256;
    std::optional<QString> m_receiptSha256;
};

class DailyLearningBinding {
public:
    static std::optional<DailyLearningBinding> tryParse(const OrderedJson &dailyLearning, const QString &challengeDate,
        qint64 questionId, const OrderedJson &forumSections) noexcept;

    QString challengeDate;
    QString releaseVersion;
    QString releaseChecksum;
    qint64 questionId = 0;
    QString snapshotSha256;
    QString factId;
    qint64 factRevision = 0;
    QString factChecksum;
    QString itemId;
    qint64 announcementRevision = 0;
    QString announcementChecksum;
    DailyDiscussionReference discussion;
    std::optional<DailyForumSections> forumSections;

private:
    DailyLearningBinding() = default;
};

// A practice set: one fact's questions with the release they came from.
struct FactPractice {
    std::optional<QString> contentRelease;
    bool isOffline = false;
    FactRecord fact;
    QList<QuestionPtr> questions;
};

// The verified Daily edition that the daily card shows.
struct DailyLearningEdition {
    DailyLearningBinding binding;
    FactRecord fact;
    std::optional<FactRecord> newerFact;
    EditorialRecord announcement;
    FactPractice practice;
};
