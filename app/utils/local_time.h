#pragma once

#include "utils/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

// The device's time zone as a clock sees it. Progress dates are stored as
// local wall-clock text without a zone and are read back in this zone, so a
// fixed clock in a test and the real zone on a desktop behave alike.
class LocalZone {
public:
    static LocalZone of(const Clock &clock);
    static LocalZone system();

    // The date-time of that wall clock reading in this zone.
    QDateTime at(QDate date, QTime time = QTime(0, 0)) const;
    // The same instant, seen in this zone.
    QDateTime toLocal(const QDateTime &instant) const;

private:
    Qt::TimeSpec m_spec = Qt::LocalTime;
    int m_offset = 0;
    QTimeZone m_zone;
};

// Wall-clock text of a local date-time, without a zone: 2025-03-09T14:05:07.123.
QString writeLocalDateTime(const QDateTime &local);

// Any ISO 8601 date-time (or date) text. A text with a zone designator reads
// as that instant; one without is a wall-clock reading in `zone`. The result
// is always seen in `zone`. Nothing for any other text or an impossible date.
std::optional<QDateTime> parseIsoDateTime(const QString &text, const LocalZone &zone);

// Year-month-day with zero padding, as the daily records keep UTC days.
QString isoDateText(QDate date);
