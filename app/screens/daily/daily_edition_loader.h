#pragma once

#include "models/learning/daily_learning.h"
#include "screens/discover/practice_source.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class AppLifecycle;
class Clock;
class ContentSyncService;
class PublishedLearningService;

// Today's verified learning edition: loaded at start, at the next UTC
// midnight and on resume. A load clears what was shown, drops the results of
// older loads and of another UTC day, and takes only the edition the opener
// retained. The card's flows ask it again what the server binds now.
class DailyEditionLoader : public QObject {
    Q_OBJECT
public:
    struct Parts {
        // None: the server is never asked and no day has an edition.
        std::shared_ptr<ContentSyncService> contentSync;
        // None: a day that binds an edition fails to load.
        std::shared_ptr<PublishedLearningService> learning;
        // None: nothing reloads on resume.
        std::shared_ptr<AppLifecycle> lifecycle;
        std::shared_ptr<Clock> clock;
    };
    explicit DailyEditionLoader(Parts parts, QObject *parent = nullptr);
    ~DailyEditionLoader() override;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    const std::optional<DailyLearningEdition> &edition() const { return m_edition; }
    quint64 generation() const { return m_generation; }
    bool suspended() const { return m_suspended; }
    // The running rollover timer's interval in milliseconds; -1 when none runs.
    qint64 rolloverMs() const { return m_rollover.isActive() ? m_rollover.interval() : -1; }
    // "2026-01-15": the UTC day on the clock.
    QString today() const;

    // The first load: an edition the opener retained is shown without a
    // request when it is today's; only an edition the same as it is taken
    // from then on. Resume reloads from now on.
    void start(const std::optional<DailyLearningEdition> &retained);
    // Starts a load without waiting for it.
    void load();
    // A load; nothing while suspended.
    QCoro::Task<> reload();
    // While the edition's page is open over the card: no load and no rollover.
    void suspend();
    void resume() { m_suspended = false; }

    // What the server binds today; none without the sync service.
    QCoro::Task<std::optional<DailyLearningBinding>> fetchBinding() const;
    // The edition `binding` names; none without the learning service.
    QCoro::Task<std::optional<DailyLearningEdition>> fetchEdition(DailyLearningBinding binding) const;
    // The practice of `binding`'s fact, verified again on each load: refused
    // on another UTC day and once the fact was corrected.
    PracticeSource::Loader practiceLoader(DailyLearningBinding binding) const;

    // The eleven fields that make an edition the same edition.
    static bool sameEdition(const DailyLearningBinding &a, const DailyLearningBinding &b);
    // Milliseconds from `nowUtc` to 00:00 UTC of the next day.
    static qint64 msUntilNextUtcMidnight(const QDateTime &nowUtc);

signals:
    // Loading, failed or the edition changed.
    void changed();

private:
    bool _matchesRetained(const DailyLearningBinding &binding) const;
    void _scheduleRollover();
    void _set(bool loading, bool failed, std::optional<DailyLearningEdition> edition);

    Parts m_parts;
    std::optional<DailyLearningBinding> m_retained;
    std::optional<DailyLearningEdition> m_edition;
    bool m_loading = true;
    bool m_failed = false;
    bool m_suspended = false;
    quint64 m_generation = 0;
    QTimer m_rollover;
    QMetaObject::Connection m_lifecycle;
};
