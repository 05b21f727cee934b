#pragma once

#include "links/play_data.h"
#include "models/progress/score_record.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the home screen reads from the play data: the recent scores, the
// bank-wide question counts, today's question for the preview and the
// weak-spot count. A read that fails keeps the value it had.
class HomeLoads : public QObject {
    Q_OBJECT
public:
    static constexpr int kWeakSpotLimit = 99;

    explicit HomeLoads(PlayData data, QObject *parent = nullptr);

    const QList<ScoreRecord> &scores() const { return m_scores; }
    const CategoryCounts &categoryCounts() const { return m_categoryCounts; }
    const std::optional<QString> &dailyPreview() const { return m_dailyPreview; }
    int weakSpotCount() const { return m_weakSpotCount; }

    // The four reads, started together without waiting; each failure is one debug line.
    void startAll();
    // After a round: the scores, and the weak spots its misses changed.
    void startAfterRound();
    // After the weak-spots review: the count, then the scores.
    void startAfterWeakSpots();

    QCoro::Task<> loadScores();
    QCoro::Task<> loadCategoryCounts();
    // Any failure leaves no preview.
    QCoro::Task<> loadDailyPreview();
    QCoro::Task<> loadWeakSpotCount();
    // A refresh's steps: scores, counts, a newer bundle, the preview, the
    // weak spots; the first failure ends them.
    QCoro::Task<> loadInOrder();

signals:
    void scoresChanged();
    void dailyPreviewChanged();
    void weakSpotCountChanged();

private:
    QCoro::Task<std::optional<QString>> _previewText();

    PlayData m_data;
    QList<ScoreRecord> m_scores;
    CategoryCounts m_categoryCounts;
    std::optional<QString> m_dailyPreview;
    int m_weakSpotCount = 0;
};
