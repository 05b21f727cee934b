#pragma once

// The words the learning pages share: kind labels and icons, block and
// rights labels, and the dates they print.

#include "models/learning/editorial_catalog.h"

#include <QDate>
#include <QString>

namespace editorial_texts {

// "Sourced fact", "Event notice", ...
QString kindLabel(EditorialKind kind);
// The icon's ligature name.
QString kindIcon(EditorialKind kind);
// "Author opinion", "Attributed quotation", "Recipe instruction", "Sourced statement".
QString blockLabel(const QString &blockKind);
// The page's rights label for a basis.
QString rightsLabel(const QString &basis);
// The card's rights line for a basis and holder.
QString cardRightsLine(const QString &basis, const QString &holder);
// Year-month-day.
QString isoDay(const QDate &date);
// A context value printed as published: a text as it is, anything else as JSON.
QString contextValue(const OrderedJson &context, const char *key);

} // namespace editorial_texts
