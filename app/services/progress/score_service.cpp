/*
 * Keeps the score history as a list of JSON texts in the preferences store. Writing appends to the
 * raw texts, while reading decodes them all and sorts a copy, so the stored order stays oldest
 * first.
 */
#include "services/progress/score_service.h"

#include "utils/compact_json.h"
#include "utils/service_locator.h"

#include <algorithm>

ScoreService::ScoreService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_preferences(requireService(std::move(preferences), "PreferencesStore"))
    , m_clock(requireService(std::move(clock), "Clock"))
{
}

QCoro::Task<> ScoreService::saveScore(ScoreRecord record)
{
    appendScore(record);
    co_return;
}

void ScoreService::appendScore(const ScoreRecord &record)
{
    QStringList entries = m_preferences->getStringList(QString::fromLatin1(kKey)).value_or(QStringList());
    entries.append(QString::fromStdString(compactJson(record.toJson())));
    // The newest entry is at the end, so the surplus goes from the front: with 51 entries, one is
    // removed.
    if (entries.size() > kMaxEntries)
        entries.remove(0, entries.size() - kMaxEntries);
    m_preferences->setStringList(QString::fromLatin1(kKey), entries);
    // Observers hear of the record only once the store reports it stored.
    m_preferences->whenStored(this, [this] { emit changed(); });
}

QCoro::Task<QList<ScoreRecord>> ScoreService::getScores()
{
    const QString key = QString::fromLatin1(kKey);
    QList<ScoreRecord> records;
    // Tells a missing history, which gives an empty list, from a value that is not a string list,
    // which is an error.
    if (m_preferences->contains(key)) {
        const auto entries = m_preferences->getStringList(key);
        if (!entries)
            throw JsonFormatError(std::string("Invalid score history."));
        const LocalZone zone = LocalZone::of(*m_clock);
        for (const QString &entry : *entries) {
            const auto json = json_util::tryParseOrdered(entry.toUtf8());
            if (!json)
                throw JsonFormatError(std::string("Invalid score record."));
            records.append(ScoreRecord::fromJson(*json, zone));
        }
    }
    // Records with equal times keep their stored order.
    std::stable_sort(records.begin(), records.end(),
        [](const ScoreRecord &a, const ScoreRecord &b) { return a.playedAt > b.playedAt; });
    co_return records;
}
