/*
 * Captures a clock's time zone once and uses it to turn text into date-times and back.
 * LocalZone::of() copies the zone from a clock, while system() stands for the machine's own.
 * parseIsoDateTime picks between the two conversions: at() places a bare wall-clock reading in the
 * zone, toLocal() re-expresses a known instant in it. The two formatting helpers write text that
 * carries no zone.
 */
#include "utils/local_time.h"

#include <QRegularExpression>

LocalZone LocalZone::of(const Clock &clock)
{
    const QDateTime reference = clock.nowLocal();
    LocalZone zone;
    zone.m_spec = reference.timeSpec();
    // The offset is the one in force at this reading and then serves every date, whereas a
    // Qt::TimeZone keeps its daylight saving rules. Plain UTC becomes an offset of 0, because the
    // default branches of at() and toLocal() would otherwise treat it as the machine's local time.
    if (zone.m_spec == Qt::OffsetFromUTC)
        zone.m_offset = reference.offsetFromUtc();
    else if (zone.m_spec == Qt::TimeZone)
        zone.m_zone = reference.timeZone();
    else if (zone.m_spec == Qt::UTC)
        zone.m_spec = Qt::OffsetFromUTC; // a clock whose local time is UTC
    return zone;
}

LocalZone LocalZone::system()
{
    return LocalZone();
}

QDateTime LocalZone::at(QDate date, QTime time) const
{
    switch (m_spec) {
    case Qt::OffsetFromUTC:
        return QDateTime(date, time, Qt::OffsetFromUTC, m_offset);
    case Qt::TimeZone:
        return QDateTime(date, time, m_zone);
    default:
        return QDateTime(date, time, Qt::LocalTime);
    }
}

QDateTime LocalZone::toLocal(const QDateTime &instant) const
{
    switch (m_spec) {
    case Qt::OffsetFromUTC:
        return instant.toOffsetFromUtc(m_offset);
    case Qt::TimeZone:
        return instant.toTimeZone(m_zone);
    default:
        return instant.toLocalTime();
    }
}

QString writeLocalDateTime(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIsoDateTime(const QString &text, const LocalZone &zone)
{
    // Extended or basic form; 'T' or a space between date and time; any
    // number of fraction digits (kept to milliseconds); "Z" or an offset of
    // at most 23:59.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\A([0-9]{4})-?([0-9]{2})-?([0-9]{2})(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)? ?(Z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?\z)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Padding before the cut scales short fractions and truncates long ones: "5" becomes 500, "05"
    // becomes 50, "123456" becomes 123.
    const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(hour, minute, second, ms);
    // The pattern checks only digit counts, so month 13 or hour 24 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString designator = m.captured(8);
    if (designator.isEmpty())
        return zone.at(date, time);
    int offset = 0;
    if (designator != QLatin1String("Z")) {
        QString digits = designator.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds; "-03" gives -10800.
        offset = (hours * 3600 + minutes * 60) * (designator.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return zone.toLocal(QDateTime(date, time, Qt::OffsetFromUTC, offset));
}

QString isoDateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
