#pragma once

#include "models/quiz/question.h"
#include "utils/app_error.h"
#include "utils/id_set.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AssetStore;
class Clock;
class PreferencesStore;
class RandomSource;

// The question asset could not be read; the bank stays unloaded.
class QuestionBankError : public AppError {
public:
    using AppError::AppError;
};

// The newest introduced-on date that is due, with the ids introduced that day.
struct DiscoveryCollection {
    QDateTime date; // midnight UTC
    QList<qint64> questionIds; // distinct, in introduced-on order
};

struct CategoryCount {
    QString key;
    int count = 0;
    bool operator==(const CategoryCount &) const = default;
};
// Keys in order of first appearance, then "all" and the starter collections.
using CategoryCounts = QList<CategoryCount>;
int categoryCountOf(const CategoryCounts &counts, const QString &key);

// The question objects of every addition that "content/catalog.json" lists,
// each stamped with its entry's "introduced_on". All or nothing: throws on any fault.
QCoro::Task<std::vector<OrderedJson>> loadBundledQuestionAdditions(std::shared_ptr<AssetStore> assets);

// The question bank (asset, listed additions, synced bundle) and the quizzes
// drawn from it; the picking rules are QuizAssembly's.
class QuestionService : public QObject {
    Q_OBJECT
public:
    // Reads the synced bundle (UTF-8 JSON text); none when there is no usable bundle.
    using BundleReader = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    // Receives a non-fatal diagnostic (error text, reason).
    using DiagnosticsReporter = std::function<void(const QString &error, const QString &reason)>;

    static constexpr int recentLimit = 300;
    static const QList<qint64> &openerIds();

    // All required: the day a week's counts start from and the draws of
    // every pick and shuffle come from the caller.
    QuestionService(std::shared_ptr<AssetStore> assets, std::shared_ptr<PreferencesStore> preferences,
                    std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random, QObject *parent = nullptr);
    ~QuestionService() override;

    BundleReader cachedBundleReader;
    DiagnosticsReporter diagnosticsReporter;

    // The merged bank; throws QuestionBankError when the question asset is unusable.
    QCoro::Task<QList<QuestionPtr>> loadQuestions();
    void invalidateCache();
    QCoro::Task<CategoryCounts> getCategoryCounts();
    QCoro::Task<std::optional<DiscoveryCollection>> latestDiscoveries();
    QCoro::Task<> markAsSeen(QList<qint64> ids);

    // At most `count` questions of the key, review questions (`priorityIds`) first.
    QCoro::Task<QList<QuestionPtr>> getQuestions(QString key, int count, QList<qint64> priorityIds = {});
    // The five questions of the very first quiz.
    QCoro::Task<QList<QuestionPtr>> pickFirstQuizQuestions();

    // Introduced-on dates (midnight UTC) by id, in merge order.
    const QList<std::pair<qint64, QDateTime>> &introducedOn() const { return m_introducedOn; }
    const QSet<qint64> &seenThisSession() const { return m_seenThisSession; }
    const std::optional<QList<qint64>> &recentIds() const { return m_recentIds; }

private:
    QCoro::Task<> _loadRecentIds();
    QCoro::Task<> _saveRecentIds(QList<qint64> ids);
    void _report(const QString &error, const QString &reason) const;
    void _markSeen(qint64 id);

    std::shared_ptr<AssetStore> m_assets;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RandomSource> _random;

    std::optional<QList<QuestionPtr>> _cache;
    // Raised by invalidateCache, so a load that began earlier cannot store an older bank.
    quint64 m_loadGeneration = 0;
    QList<std::pair<qint64, QDateTime>> m_introducedOn;
    QSet<qint64> m_seenThisSession;
    std::optional<QList<qint64>> m_recentIds;
    IdSet m_seenFast; // m_seenThisSession again, for the many lookups of quiz assembly
};
