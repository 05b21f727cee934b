#include "widgets/daily/daily_challenge_texts.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

QString DailyChallengeTexts::completedLine(qint64 streak)
{
    if (streak >= 2)
        return QString::number(streak) + QStringLiteral("-day daily streak");
    return QStringLiteral("Come back tomorrow.");
}

QString DailyChallengeTexts::communityLine(std::optional<qint64> count, bool correct, qint64 seed)
{
    if (count && *count > 1)
        return QString::number(*count) + QStringLiteral(" people answered today. ")
            + (correct ? QStringLiteral("Nice one!") : QStringLiteral("Fresh question tomorrow."));
    static const QStringList shortRight{QStringLiteral("Nice one!"), QStringLiteral("Got it!"),
                                        QStringLiteral("Spot on."), QStringLiteral("Solid call.")};
    static const QStringList shortWrong{QStringLiteral("Better luck tomorrow!"),
                                        QStringLiteral("No worries. Tomorrow's a new one."),
                                        QStringLiteral("Close call."),
                                        QStringLiteral("Tough one. There's always tomorrow.")};
    static const QStringList firstRight{QStringLiteral("You're the first to answer today. Nice one!"),
                                        QStringLiteral("First answer of the day, and you got it right."),
                                        QStringLiteral("You kicked off today's challenge. Spot on.")};
    static const QStringList firstWrong{QStringLiteral("You're the first to try today's challenge. Tough one!"),
                                        QStringLiteral("First in. Better luck on tomorrow's."),
                                        QStringLiteral("You were the trailblazer today. Catch the next one."),
                                        QStringLiteral("First to answer today. The streak's all yours to start.")};
    const bool first = count && *count == 1;
    const QStringList &lines = first ? (correct ? firstRight : firstWrong) : (correct ? shortRight : shortWrong);
    // Seeded by the question: the same line on every layout of the card.
    QRandomGenerator generator(quint32(quint64(seed) & 0xffffffffu));
    return lines.at(int(generator.bounded(quint32(lines.size()))));
}

QString DailyChallengeTexts::sourceUrl(const QString &dataSource)
{
    const QUrl url(dataSource, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
    return web ? dataSource : QString();
}
