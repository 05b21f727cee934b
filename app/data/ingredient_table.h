#pragma once

#include <optional>
#include <span>
#include <string_view>

// The verdict of an ingredient name. A name the table does not know has no
// status at all ("unknown").
enum class IngredientStatus { vegan, usuallyVegan, notVegan };

// One row of the ingredient table: every name of the row shares its verdict.
// Names are already in normalised form; the first is the row's headword.
struct IngredientRow {
    IngredientStatus status;
    std::span<const std::string_view> names;
    // notVegan rows: the animal family; usuallyVegan rows: what to check.
    std::optional<std::string_view> family;
};

// The built-in ingredient table, 36 rows in a fixed order.
std::span<const IngredientRow> ingredientTable();
