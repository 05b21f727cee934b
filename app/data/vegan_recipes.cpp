#include "data/vegan_recipes.h"

namespace {

// kRnn is the nn-th recipe of the table; kRnnIm the match words of its m-th ingredient.

constexpr std::string_view kR01I1Words[] = { "chickpea", "garbanzo" };
constexpr RecipeIngredient kR01Ingredients[] = {
    { "chickpeas", kR01I1Words },
    { "cucumber" },
    { "tomato" },
};
constexpr std::string_view kR01Pantry[] = { "olive oil", "salt" };
constexpr std::string_view kR01Steps[] = {
    "Rinse and drain the chickpeas.",
    "Chop the cucumber and tomato.",
    "Toss everything with olive oil and a pinch of salt.",
};

constexpr std::string_view kR02I1Words[] = { "chickpea", "garbanzo" };
constexpr std::string_view kR02I3Words[] = { "lemon", "lime" };
constexpr RecipeIngredient kR02Ingredients[] = {
    { "chickpeas", kR02I1Words },
    { "tomato" },
    { "lemon or lime", kR02I3Words },
};
constexpr std::string_view kR02Pantry[] = { "olive oil", "salt" };
constexpr std::string_view kR02Steps[] = {
    "Crush the chickpeas with a fork.",
    "Fold in chopped tomato and a squeeze of lemon.",
    "Season and serve on toast or crackers.",
};

constexpr std::string_view kR03I2Words[] = { "peanut butter", "almond butter", "nut butter" };
constexpr std::string_view kR03I3Words[] = { "lemon", "lime" };
constexpr RecipeIngredient kR03Ingredients[] = {
    { "cucumber" },
    { "peanut butter", kR03I2Words },
    { "lemon or lime", kR03I3Words },
};
constexpr std::string_view kR03Pantry[] = { "soy sauce", "water" };
constexpr std::string_view kR03Steps[] = {
    "Whisk peanut butter, lemon juice, soy sauce and a splash of water.",
    "Slice the cucumber.",
    "Pour the dressing over and serve cold.",
};

constexpr std::string_view kR04I1Words[] = { "tofu", "tempeh" };
constexpr std::string_view kR04I2Words[] = { "broccoli", "cauliflower" };
constexpr std::string_view kR04I3Words[] = { "bell pepper", "capsicum", "red pepper", "green pepper", "yellow pepper" };
constexpr RecipeIngredient kR04Ingredients[] = {
    { "tofu", kR04I1Words },
    { "broccoli", kR04I2Words },
    { "bell pepper", kR04I3Words },
    { "carrot" },
    { "rice" },
};
constexpr std::string_view kR04Pantry[] = { "oil", "soy sauce", "garlic" };
constexpr std::string_view kR04Steps[] = {
    "Cube the tofu and fry until golden.",
    "Add sliced vegetables and stir-fry for 5 minutes.",
    "Splash in soy sauce and serve over rice.",
};

constexpr std::string_view kR05I1Words[] = { "black bean", "kidney bean", "pinto bean", "bean" };
constexpr std::string_view kR05I2Words[] = { "tortilla", "wrap" };
constexpr std::string_view kR05I5Words[] = { "onion", "shallot", "scallion" };
constexpr RecipeIngredient kR05Ingredients[] = {
    { "black beans", kR05I1Words },
    { "tortillas", kR05I2Words },
    { "avocado" },
    { "tomato" },
    { "onion", kR05I5Words },
};
constexpr std::string_view kR05Pantry[] = { "cumin", "salt" };
constexpr std::string_view kR05Steps[] = {
    "Warm the beans with cumin and salt, then mash lightly.",
    "Warm the tortillas.",
    "Fill with beans, avocado, tomato and onion.",
};

constexpr std::string_view kR06I1Words[] = { "lentil" };
constexpr std::string_view kR06I3Words[] = { "onion", "shallot", "scallion" };
constexpr std::string_view kR06I5Words[] = { "spinach", "kale", "chard" };
constexpr RecipeIngredient kR06Ingredients[] = {
    { "lentils", kR06I1Words },
    { "carrot" },
    { "onion", kR06I3Words },
    { "tomato" },
    { "spinach", kR06I5Words },
};
constexpr std::string_view kR06Pantry[] = { "vegetable stock", "oil", "cumin" };
constexpr std::string_view kR06Steps[] = {
    "Soften the onion and carrot in a little oil.",
    "Add lentils, tomato and stock; simmer 25 minutes.",
    "Stir in the greens until wilted.",
};

constexpr std::string_view kR07I1Words[] = { "pasta", "spaghetti", "penne" };
constexpr std::string_view kR07I3Words[] = { "onion", "shallot", "scallion" };
constexpr RecipeIngredient kR07Ingredients[] = {
    { "pasta", kR07I1Words },
    { "tomato" },
    { "onion", kR07I3Words },
};
constexpr std::string_view kR07Pantry[] = { "olive oil", "garlic", "salt" };
constexpr std::string_view kR07Steps[] = {
    "Cook the pasta.",
    "Simmer chopped tomato with garlic, onion and olive oil.",
    "Toss the pasta in the sauce.",
};

constexpr std::string_view kR08I1Words[] = { "pasta", "spaghetti", "penne" };
constexpr std::string_view kR08I2Words[] = { "mushroom" };
constexpr std::string_view kR08I3Words[] = { "spinach", "kale", "chard" };
constexpr std::string_view kR08I4Words[] = { "lemon", "lime" };
constexpr RecipeIngredient kR08Ingredients[] = {
    { "pasta", kR08I1Words },
    { "mushrooms", kR08I2Words },
    { "spinach", kR08I3Words },
    { "lemon or lime", kR08I4Words },
};
constexpr std::string_view kR08Pantry[] = { "olive oil", "garlic" };
constexpr std::string_view kR08Steps[] = {
    "Cook the pasta.",
    "Brown the mushrooms with garlic, then wilt in the spinach.",
    "Toss with pasta and a squeeze of lemon.",
};

constexpr std::string_view kR09I1Words[] = { "bread", "bagel", "toast" };
constexpr std::string_view kR09I4Words[] = { "lemon", "lime" };
constexpr RecipeIngredient kR09Ingredients[] = {
    { "bread", kR09I1Words },
    { "avocado" },
    { "tomato" },
    { "lemon or lime", kR09I4Words },
};
constexpr std::string_view kR09Pantry[] = { "salt", "pepper" };
constexpr std::string_view kR09Steps[] = {
    "Toast the bread.",
    "Mash avocado with lemon, salt and pepper.",
    "Spread and top with sliced tomato.",
};

constexpr std::string_view kR10I3Words[] = { "onion", "shallot", "scallion" };
constexpr std::string_view kR10I4Words[] = { "tofu", "tempeh" };
constexpr std::string_view kR10I5Words[] = { "corn", "sweetcorn" };
constexpr RecipeIngredient kR10Ingredients[] = {
    { "rice" },
    { "carrot" },
    { "onion", kR10I3Words },
    { "tofu", kR10I4Words },
    { "corn", kR10I5Words },
};
constexpr std::string_view kR10Pantry[] = { "oil", "soy sauce" };
constexpr std::string_view kR10Steps[] = {
    "Fry the onion, carrot and crumbled tofu.",
    "Add cooked rice and corn; fry until hot.",
    "Season with soy sauce.",
};

constexpr std::string_view kR11I1Words[] = { "oat" };
constexpr std::string_view kR11I2Words[]
    = { "oat milk", "soy milk", "almond milk", "rice milk", "plant milk", "oat drink", "soy drink" };
constexpr std::string_view kR11I4Words[] = { "berry", "berries" };
constexpr RecipeIngredient kR11Ingredients[] = {
    { "oats", kR11I1Words },
    { "plant milk", kR11I2Words },
    { "banana" },
    { "berries", kR11I4Words },
};
constexpr std::string_view kR11Pantry[] = { "cinnamon" };
constexpr std::string_view kR11Steps[] = {
    "Simmer oats in plant milk for 4 minutes.",
    "Top with sliced banana and berries.",
    "Finish with cinnamon.",
};

constexpr std::string_view kR12I2Words[] = { "spinach", "kale", "chard" };
constexpr std::string_view kR12I3Words[]
    = { "oat milk", "soy milk", "almond milk", "rice milk", "plant milk", "oat drink", "soy drink" };
constexpr std::string_view kR12I4Words[] = { "berry", "berries" };
constexpr RecipeIngredient kR12Ingredients[] = {
    { "banana" },
    { "spinach", kR12I2Words },
    { "plant milk", kR12I3Words },
    { "berries", kR12I4Words },
};
constexpr std::string_view kR12Steps[] = {
    "Add everything to a blender.",
    "Blend until smooth.",
};

constexpr std::string_view kR13I1Words[] = { "potato" };
constexpr std::string_view kR13I2Words[] = { "spinach", "kale", "chard" };
constexpr std::string_view kR13I3Words[] = { "onion", "shallot", "scallion" };
constexpr std::string_view kR13I5Words[] = { "coconut milk", "coconut cream" };
constexpr RecipeIngredient kR13Ingredients[] = {
    { "potato", kR13I1Words },
    { "spinach", kR13I2Words },
    { "onion", kR13I3Words },
    { "tomato" },
    { "coconut milk", kR13I5Words },
};
constexpr std::string_view kR13Pantry[] = { "curry powder", "oil" };
constexpr std::string_view kR13Steps[] = {
    "Soften the onion with curry powder in oil.",
    "Add diced potato, tomato and coconut milk; simmer 20 minutes.",
    "Stir in the spinach.",
};

constexpr std::string_view kR14I1Words[] = { "lettuce", "salad", "greens", "arugula", "rocket" };
constexpr std::string_view kR14I4Words[] = { "bell pepper", "capsicum", "red pepper", "green pepper", "yellow pepper" };
constexpr std::string_view kR14I5Words[] = { "chickpea", "garbanzo" };
constexpr RecipeIngredient kR14Ingredients[] = {
    { "lettuce", kR14I1Words },
    { "cucumber" },
    { "tomato" },
    { "bell pepper", kR14I4Words },
    { "chickpeas", kR14I5Words },
};
constexpr std::string_view kR14Pantry[] = { "olive oil", "vinegar" };
constexpr std::string_view kR14Steps[] = {
    "Chop everything.",
    "Dress with olive oil and vinegar.",
};

constexpr std::string_view kR15I1Words[] = { "noodle", "ramen", "udon", "soba" };
constexpr std::string_view kR15I2Words[] = { "peanut butter", "almond butter", "nut butter" };
constexpr std::string_view kR15I3Words[] = { "cabbage", "slaw", "bok choy" };
constexpr std::string_view kR15I5Words[] = { "lemon", "lime" };
constexpr RecipeIngredient kR15Ingredients[] = {
    { "noodles", kR15I1Words },
    { "peanut butter", kR15I2Words },
    { "cabbage", kR15I3Words },
    { "carrot" },
    { "lemon or lime", kR15I5Words },
};
constexpr std::string_view kR15Pantry[] = { "soy sauce" };
constexpr std::string_view kR15Steps[] = {
    "Cook the noodles.",
    "Whisk peanut butter, soy sauce, lime and warm water.",
    "Toss with noodles and shredded vegetables.",
};

constexpr std::string_view kR16I1Words[] = { "zucchini", "courgette" };
constexpr std::string_view kR16I2Words[] = { "corn", "sweetcorn" };
constexpr std::string_view kR16I3Words[] = { "onion", "shallot", "scallion" };
constexpr std::string_view kR16I4Words[] = { "bell pepper", "capsicum", "red pepper", "green pepper", "yellow pepper" };
constexpr RecipeIngredient kR16Ingredients[] = {
    { "zucchini", kR16I1Words },
    { "corn", kR16I2Words },
    { "onion", kR16I3Words },
    { "bell pepper", kR16I4Words },
};
constexpr std::string_view kR16Pantry[] = { "oil", "paprika", "salt" };
constexpr std::string_view kR16Steps[] = {
    "Fry the onion until soft.",
    "Add zucchini, corn and pepper; cook 8 minutes.",
    "Season with paprika and salt.",
};

constexpr VeganRecipe kVeganRecipes[] = {
    { "chickpea_cucumber_bowl", "Chickpea and cucumber bowl", 10, kR01Ingredients, kR01Pantry, kR01Steps },
    { "tomato_chickpea_mash", "Chunky tomato chickpea mash", 10, kR02Ingredients, kR02Pantry, kR02Steps },
    { "cucumber_peanut_bowl", "Cucumber with peanut dressing", 10, kR03Ingredients, kR03Pantry, kR03Steps },
    { "tofu_stir_fry", "Tofu veggie stir-fry", 20, kR04Ingredients, kR04Pantry, kR04Steps },
    { "bean_tacos", "Black bean tacos", 15, kR05Ingredients, kR05Pantry, kR05Steps },
    { "lentil_soup", "Lentil and vegetable soup", 35, kR06Ingredients, kR06Pantry, kR06Steps },
    { "pasta_pomodoro", "Pasta pomodoro", 20, kR07Ingredients, kR07Pantry, kR07Steps },
    { "mushroom_spinach_pasta", "Mushroom and spinach pasta", 20, kR08Ingredients, kR08Pantry, kR08Steps },
    { "avocado_toast", "Loaded avocado toast", 5, kR09Ingredients, kR09Pantry, kR09Steps },
    { "veggie_fried_rice", "Veggie fried rice", 15, kR10Ingredients, kR10Pantry, kR10Steps },
    { "berry_oats", "Banana berry oats", 5, kR11Ingredients, kR11Pantry, kR11Steps },
    { "green_smoothie", "Green smoothie", 5, kR12Ingredients, {}, kR12Steps },
    { "potato_spinach_curry", "Potato and spinach curry", 30, kR13Ingredients, kR13Pantry, kR13Steps },
    { "big_salad", "Big crunchy salad", 10, kR14Ingredients, kR14Pantry, kR14Steps },
    { "peanut_noodles", "Peanut noodles", 15, kR15Ingredients, kR15Pantry, kR15Steps },
    { "zucchini_corn_skillet", "Zucchini and corn skillet", 15, kR16Ingredients, kR16Pantry, kR16Steps },
};

} // namespace

std::span<const VeganRecipe> veganRecipes()
{
    return kVeganRecipes;
}
