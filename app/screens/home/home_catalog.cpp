/*
 * Supplies the fixed lists behind the home screen's category choices and its length picker. One
 * ordered list holds all the categories, and the lead and further ones are cut from it at the same
 * index, so together they give the whole list without gap or repeat. An entry's position therefore
 * also decides which group it lands in.
 */
#include "screens/home/home_catalog.h"

namespace HomeCatalog {

QList<HomeCategory> categories()
{
    // Literals: their texts are static data, shared by every copy.
    return {
        {QStringLiteral("Reasons to Be Vegan"), QStringLiteral("starter_reasons"), QStringLiteral("favorite_border")},
        {QStringLiteral("Nutritional Basics"), QStringLiteral("starter_nutrition"), QStringLiteral("restaurant_menu")},
        {QStringLiteral("All Questions"), QStringLiteral("all"), QStringLiteral("shuffle")},
        {QStringLiteral("Nutrition"), QStringLiteral("nutrition"), QStringLiteral("restaurant_menu")},
        {QStringLiteral("Environment"), QStringLiteral("environment"), QStringLiteral("eco")},
        {QStringLiteral("Ingredients"), QStringLiteral("ingredients"), QStringLiteral("checklist")},
        {QStringLiteral("Supplements"), QStringLiteral("supplements"), QStringLiteral("medication")},
        {QStringLiteral("History"), QStringLiteral("history"), QStringLiteral("history_edu")},
        {QStringLiteral("Origins"), QStringLiteral("origins"), QStringLiteral("public")},
        {QStringLiteral("People"), QStringLiteral("people"), QStringLiteral("groups")},
        {QStringLiteral("Myth or Fact?"), QStringLiteral("would_you_believe"), QStringLiteral("lightbulb")},
    };
}

QList<HomeCategory> leadCategories()
{
    // With a cut at 3 this ends with "All Questions"; a new entry placed before it would push it
    // into the other group.
    return categories().mid(0, kLeadCategories);
}

QList<HomeCategory> moreCategories()
{
    // Eight of the eleven entries remain, from "Nutrition" on.
    return categories().mid(kLeadCategories);
}

QList<QuizLengthChoice> lengthChoices()
{
    // Each length appears three times, in the label, the number and the object name, so a change
    // has to touch all of them.
    return {
        {QStringLiteral("Quick 5"), 5, QStringLiteral("home_length_5")},
        {QStringLiteral("Standard 10"), 10, QStringLiteral("home_length_10")},
        {QStringLiteral("Challenge 15"), 15, QStringLiteral("home_length_15")},
        {QStringLiteral("Deep Dive 20"), 20, QStringLiteral("home_length_20")},
    };
}

} // namespace HomeCatalog
