/*
 * Turns editorial kinds, block kinds, rights bases, dates and JSON context values into the strings
 * shown on cards and pages. The functions keep no state and depend only on their arguments. The
 * enum lookups end in an empty string, while the lookups by text end in a default label.
 */
#include "screens/discover/editorial_texts.h"

namespace editorial_texts {

QString kindLabel(EditorialKind kind)
{
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // added without a label.
    switch (kind) {
    case EditorialKind::fact:
        return QStringLiteral("Sourced fact");
    case EditorialKind::restaurantListing:
        return QStringLiteral("Sourced restaurant listing");
    case EditorialKind::restaurantReview:
        return QStringLiteral("Firsthand restaurant review");
    case EditorialKind::interview:
        return QStringLiteral("Interview");
    case EditorialKind::recipe:
        return QStringLiteral("Recipe");
    case EditorialKind::announcement:
        return QStringLiteral("Announcement");
    case EditorialKind::event:
        return QStringLiteral("Event notice");
    case EditorialKind::discussion:
        return QStringLiteral("Discussion");
    case EditorialKind::poll:
        return QStringLiteral("Poll");
    }
    // Reached only by a value outside the listed kinds, for example one cast from a number.
    return {};
}

QString kindIcon(EditorialKind kind)
{
    // Must cover the same kinds as kindLabel(); a kind added to one switch needs a case in the
    // other, or it ends up with an empty icon name.
    switch (kind) {
    case EditorialKind::fact:
        return QStringLiteral("fact_check");
    case EditorialKind::restaurantListing:
        return QStringLiteral("place");
    case EditorialKind::restaurantReview:
        return QStringLiteral("rate_review");
    case EditorialKind::interview:
        return QStringLiteral("mic");
    case EditorialKind::recipe:
        return QStringLiteral("restaurant_menu");
    case EditorialKind::announcement:
        return QStringLiteral("campaign");
    case EditorialKind::event:
        return QStringLiteral("event");
    case EditorialKind::discussion:
        return QStringLiteral("forum");
    case EditorialKind::poll:
        return QStringLiteral("poll");
    }
    return {};
}

QString blockLabel(const QString &blockKind)
{
    if (blockKind == QLatin1String("opinion"))
        return QStringLiteral("Author opinion");
    if (blockKind == QLatin1String("quotation"))
        return QStringLiteral("Attributed quotation");
    if (blockKind == QLatin1String("instruction"))
        return QStringLiteral("Recipe instruction");
    // The default also takes in a block kind that matches none of the three tests; the comparison
    // is case-sensitive, so "Opinion" lands here.
    return QStringLiteral("Sourced statement");
}

QString rightsLabel(const QString &basis)
{
    if (basis == QLatin1String("source_summary"))
        return QStringLiteral("Original source summary");
    if (basis == QLatin1String("original"))
        return QStringLiteral("Original material");
    return QStringLiteral("Permission granted");
}

QString cardRightsLine(const QString &basis, const QString &holder)
{
    // Only this case uses the holder: "permission" with the holder "City Museum" gives "Published
    // with permission from City Museum".
    if (basis == QLatin1String("permission"))
        return QStringLiteral("Published with permission from ") + holder;
    if (basis == QLatin1String("original"))
        return QStringLiteral("Original material");
    // The basis "source_summary" has no test of its own and arrives here.
    return QStringLiteral("Source summary");
}

QString isoDay(const QDate &date)
{
    // 5 March 2024 becomes "2024-03-05" whatever the locale; an invalid date gives an empty
    // string.
    return date.toString(Qt::ISODate);
}

QString contextValue(const OrderedJson &context, const char *key)
{
    // The key is checked before at(), which throws for a missing one; an absent value therefore
    // prints as nothing.
    if (!context.is_object() || !context.contains(key))
        return {};
    const OrderedJson &value = context.at(key);
    // Strings are taken out directly because dump() would keep the JSON quotes around them.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // The number 12 becomes "12", a list becomes "[1,2]", and a JSON null becomes the word "null".
    return QString::fromStdString(value.dump());
}

} // namespace editorial_texts
