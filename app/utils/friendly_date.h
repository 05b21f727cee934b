#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "Mar 7, 2025": English month abbreviation, day without a leading zero,
// full year. A date-time is read in its own zone; nothing is converted.
QString friendlyDate(QDate date);
QString friendlyDate(const QDateTime &dateTime);

// friendlyDate of a "yyyy-MM-dd" text that is a real date; any other text
// comes back unchanged.
QString friendlyDay(const QString &text);
