#include "utils/friendly_date.h"

#include <QRegularExpression>

QString friendlyDate(QDate date)
{
    static const char *const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(months[date.month() - 1])).arg(date.day()).arg(date.year());
}

QString friendlyDate(const QDateTime &dateTime)
{
    return friendlyDate(dateTime.date());
}

QString friendlyDay(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A[0-9]{4}-[0-9]{2}-[0-9]{2}\z)"));
    if (!pattern.match(text).hasMatch())
        return text;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? friendlyDate(date) : text;
}
