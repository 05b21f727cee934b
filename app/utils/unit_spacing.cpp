#include "utils/unit_spacing.h"

#include <QRegularExpression>

QString keepNumbersWithUnits(const QString &text)
{
    // Units the question bank writes after a number; a word that only
    // starts like one ("3 grams" is fine, "2 lentils" stays) is left alone.
    static const QRegularExpression numberThenUnit(
        QStringLiteral(R"((\d) (?=(?:kg|g|mg|µg|mcg|ml|cl|dl|l|L|kcal|cal|kJ|km|cm|mm|m|%|°C|°F|min|h)(?![\p{L}\p{N}])))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(numberThenUnit, QStringLiteral("\\1\u00a0"));
    return result;
}
