#pragma once

#include "models/progress/score_record.h"
#include "utils/clock.h"
#include "services/storage/preferences_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

// The score history: the last 50 finished classic quizzes, oldest first under
// "score_history", one JSON text per quiz.
class ScoreService : public QObject {
    Q_OBJECT
public:
    explicit ScoreService(std::shared_ptr<PreferencesStore> preferences,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    // Appends one record, dropping the oldest beyond 50. Stored entries are
    // not decoded, so an unreadable one never blocks a new record.
    QCoro::Task<> saveScore(ScoreRecord record);
    // The same, done at once: for a batch of the preferences store, whose
    // commit then stores it.
    void appendScore(const ScoreRecord &record);
    // Every record, latest first. All or nothing: one unreadable entry fails
    // the whole read with JsonFormatError.
    QCoro::Task<QList<ScoreRecord>> getScores();

    PreferencesStore &preferences() const { return *m_preferences; }

    static constexpr const char *kKey = "score_history";
    static constexpr int kMaxEntries = 50;

signals:
    // A record was stored.
    void changed();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
};
