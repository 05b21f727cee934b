#include "widgets/engagement_asks/rate_prompt_ask.h"

#include "utils/clock.h"
#include "services/storage/preferences_store.h"

#include <stdexcept>

namespace {

// Local wall-clock readings compared as they read, whatever zone they carry.
QDateTime wallClock(const QDateTime &value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

qint64 wholeDaysBetween(const QDateTime &from, const QDateTime &to)
{
    return wallClock(from).msecsTo(wallClock(to)) / (24LL * 60 * 60 * 1000);
}

std::optional<QDateTime> parseIso(const QString &text)
{
    for (Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime parsed = QDateTime::fromString(text.trimmed(), format);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<bool> DesktopStoreReview::isAvailable()
{
    co_return false;
}

QCoro::Task<> DesktopStoreReview::requestReview()
{
    throw std::runtime_error("Store review is not available on this platform");
    co_return;
}

RatePromptAsk::RatePromptAsk(std::shared_ptr<RatePromptProgress> progress, std::shared_ptr<PreferencesStore> preferences,
                             std::shared_ptr<Clock> clock, std::shared_ptr<StoreReviewPort> storeReview)
    : m_progress(std::move(progress)), m_preferences(std::move(preferences)), m_clock(std::move(clock)),
      m_storeReview(std::move(storeReview))
{
}

QString RatePromptAsk::countKey(int year)
{
    return QString::fromLatin1(kCountKeyPrefix) + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QCoro::Task<bool> RatePromptAsk::isEligible(QVariantMap signalMap)
{
    // Held locally: the ask may be dropped while this runs.
    auto progress = m_progress;
    auto preferences = m_preferences;
    auto clock = m_clock;
    auto storeReview = m_storeReview;

    const QVariant peak = signalMap.value(QStringLiteral("is_positive_peak"));
    if (peak.metaType() != QMetaType::fromType<bool>() || !peak.toBool())
        co_return false;

    const RatePromptProgress::Lifetime lifetime = co_await progress->lifetimeStats();
    if (lifetime.quizzesCompleted < 5)
        co_return false;
    const QDateTime now = clock->nowLocal();
    if (!lifetime.firstPlayDate || !lifetime.firstPlayDate->isValid()
        || wholeDaysBetween(*lifetime.firstPlayDate, now) < 3)
        co_return false;

    const QList<RatePromptProgress::Score> scores = co_await progress->scoresNewestFirst();
    if (scores.size() < 2)
        co_return false;
    for (int i = 0; i < 2; ++i) {
        const auto &record = scores[i];
        if (record.total > 0 && record.score * 5 < record.total * 3) // below 60 %
            co_return false;
    }

    if (const auto lastAt = preferences->getString(QString::fromLatin1(kLastAtKey))) {
        if (const auto last = parseIso(*lastAt); last && wholeDaysBetween(*last, now) < 90)
            co_return false;
    }

    if (preferences->getInt(countKey(now.date().year())).value_or(0) >= 2)
        co_return false;

    co_return co_await storeReview->isAvailable();
}

QCoro::Task<EngagementAskOutcome> RatePromptAsk::show(QPointer<QObject>)
{
    auto preferences = m_preferences;
    auto storeReview = m_storeReview;
    const QDateTime now = m_clock->nowLocal();
    preferences->setString(QString::fromLatin1(kLastAtKey), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    const QString key = countKey(now.date().year());
    preferences->setInt(key, preferences->getInt(key).value_or(0) + 1);
    try {
        co_await storeReview->requestReview();
    } catch (const std::exception &) {
        co_return EngagementAskOutcome::dismissed;
    }
    co_return EngagementAskOutcome::shown;
}
