#include "data/reviewed_food_rules.h"

namespace {

constexpr std::string_view kReviewDate = "2026-10-22";
constexpr std::string_view kReviewer = "Tamsel app food-rule source review";

constexpr std::string_view kEggAliases[] = { "egg", "eggs", "egg white", "egg whites", "egg yolk", "egg yolks" };
constexpr std::string_view kEggSources[] = { "fda_animal_alternatives", "usda_rennet" };
constexpr std::string_view kMilkAliases[] = { "milk", "dairy milk", "cow's milk", "cows milk", "cow milk" };
constexpr std::string_view kMilkSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kDairyButterAliases[] = { "butter", "dairy butter", "salted butter", "unsalted butter" };
constexpr std::string_view kDairyButterSources[] = { "usda_butter" };
constexpr std::string_view kFishAliases[] = { "fish" };
constexpr std::string_view kFishSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kAnimalRennetAliases[] = { "animal rennet", "bovine rennet" };
constexpr std::string_view kAnimalRennetSources[] = { "usda_rennet" };
constexpr std::string_view kRennetAliases[] = { "rennet" };
constexpr std::string_view kRennetSources[] = { "usda_rennet" };
constexpr std::string_view kMonoDiglyceridesAliases[] = { "mono and diglycerides", "mono diglycerides",
    "mono diglyceride", "monoglycerides", "diglycerides", "mono and di glycerides" };
constexpr std::string_view kMonoDiglyceridesSources[] = { "usda_mono_diglycerides" };
constexpr std::string_view kNaturalFlavourAliases[] = { "natural flavour", "natural flavours", "natural flavor",
    "natural flavors", "natural flavouring", "natural flavoring" };
constexpr std::string_view kNaturalFlavourSources[] = { "fda_natural_flavour" };
constexpr std::string_view kEggplantAliases[] = { "eggplant", "egg plant", "aubergine" };
constexpr std::string_view kEggplantSources[] = { "kew_eggplant" };
constexpr std::string_view kCocoaButterAliases[] = { "cocoa butter", "cacao butter" };
constexpr std::string_view kCocoaButterSources[] = { "usp_cocoa_butter" };
constexpr std::string_view kPeanutAliases[] = { "peanut", "peanuts" };
constexpr std::string_view kPeanutSources[] = { "fda_peanut_butter" };
constexpr std::string_view kPeanutButterAliases[] = { "peanut butter" };
constexpr std::string_view kPeanutButterSources[] = { "fda_peanut_butter" };
constexpr std::string_view kPeanutButterComponents[] = { "peanut" };
constexpr std::string_view kAlmondAliases[] = { "almond", "almonds" };
constexpr std::string_view kAlmondSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kCoconutAliases[] = { "coconut" };
constexpr std::string_view kCoconutSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kOatsAliases[] = { "oat", "oats", "rolled oats" };
constexpr std::string_view kOatsSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kAlmondMilkAliases[] = { "almond milk" };
constexpr std::string_view kAlmondMilkSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kAlmondMilkComponents[] = { "almond" };
constexpr std::string_view kCoconutMilkAliases[] = { "coconut milk" };
constexpr std::string_view kCoconutMilkSources[] = { "fda_animal_alternatives" };
constexpr std::string_view kCoconutMilkComponents[] = { "coconut" };
constexpr std::string_view kChickpeasAliases[] = { "chickpea", "chickpeas", "garbanzo beans" };
constexpr std::string_view kChickpeasSources[] = { "kew_chickpea" };
constexpr std::string_view kCookedChickpeasAliases[]
    = { "cooked chickpeas", "plain cooked chickpeas", "cooked garbanzo beans" };
constexpr std::string_view kCookedChickpeasSources[] = { "kew_chickpea" };
constexpr std::string_view kTomatoAliases[] = { "tomato", "tomatoes" };
constexpr std::string_view kTomatoSources[] = { "nparks_tomato" };
constexpr std::string_view kCucumberAliases[] = { "cucumber", "cucumbers" };
constexpr std::string_view kCucumberSources[] = { "jircas_cucumber" };
constexpr std::string_view kOliveOilAliases[] = { "olive oil", "extra virgin olive oil", "virgin olive oil" };
constexpr std::string_view kOliveOilSources[] = { "uk_olive_oil" };
constexpr std::string_view kSaltAliases[] = { "salt", "sodium chloride" };
constexpr std::string_view kSaltSources[] = { "fda_natural_flavour" };
constexpr std::string_view kWaterAliases[] = { "water" };
constexpr std::string_view kWaterSources[] = { "fda_water" };

constexpr ReviewedFoodRule kRules[] = {
    { "egg", "Egg", kEggAliases, FoodRuleKind::animal, kEggSources,
        "An affirmative egg ingredient names an animal food; this does not match the plant name eggplant.", false, {} },
    { "milk", "Dairy milk", kMilkAliases, FoodRuleKind::animal, kMilkSources,
        "An unqualified affirmative milk ingredient is interpreted as dairy milk; qualified plant alternatives are "
        "separate exact names.",
        false, {} },
    { "dairy_butter", "Dairy butter", kDairyButterAliases, FoodRuleKind::animal, kDairyButterSources,
        "Conventional butter is made from milk or cream. Peanut and cocoa butter are different exact names.", false,
        {} },
    { "fish", "Fish", kFishAliases, FoodRuleKind::animal, kFishSources,
        "An affirmative fish ingredient names an animal food; fish alternatives are outside this exact-name rule.",
        false, {} },
    { "animal_rennet", "Animal rennet", kAnimalRennetAliases, FoodRuleKind::animal, kAnimalRennetSources,
        "The explicit animal or bovine source identifies animal-derived rennet.", false, {} },
    { "rennet", "Rennet, source unspecified", kRennetAliases, FoodRuleKind::ambiguous, kRennetSources,
        "Rennet can have different production sources; the bare name does not establish the source.", false, {} },
    { "mono_diglycerides", "Mono- and diglycerides, source unspecified", kMonoDiglyceridesAliases,
        FoodRuleKind::ambiguous, kMonoDiglyceridesSources,
        "The name does not establish whether the fat source is animal or vegetable.", false, {} },
    { "natural_flavour", "Natural flavor, source unspecified", kNaturalFlavourAliases, FoodRuleKind::ambiguous,
        kNaturalFlavourSources, "Natural flavor can have plant or animal sources; its name alone is insufficient.",
        false, {} },
    { "eggplant", "Eggplant", kEggplantAliases, FoodRuleKind::nonAnimal, kEggplantSources,
        "Eggplant is a plant fruit. The whole name is distinct from egg.", false, {} },
    { "cocoa_butter", "Cocoa butter", kCocoaButterAliases, FoodRuleKind::nonAnimal, kCocoaButterSources,
        "This exact ingredient name denotes cacao seed fat, distinct from dairy butter.", false, {} },
    { "peanut", "Peanuts", kPeanutAliases, FoodRuleKind::nonAnimal, kPeanutSources,
        "Plain peanuts are the plant material used in peanut butter.", false, {} },
    { "peanut_butter", "Peanut butter", kPeanutButterAliases, FoodRuleKind::nonAnimal, kPeanutButterSources,
        "Peanut butter is a ground-peanut food, distinct from dairy butter. Confirm its component list because added "
        "ingredients can vary.",
        true, kPeanutButterComponents },
    { "almond", "Almonds", kAlmondAliases, FoodRuleKind::nonAnimal, kAlmondSources,
        "Almonds name a plant source; prepared almond products need their own composition.", false, {} },
    { "coconut", "Coconut", kCoconutAliases, FoodRuleKind::nonAnimal, kCoconutSources,
        "Coconut names a plant source; prepared coconut products need their own composition.", false, {} },
    { "oats", "Oats", kOatsAliases, FoodRuleKind::nonAnimal, kOatsSources,
        "Oats name a grain plant source; preparation state and added ingredients are not inferred.", false, {} },
    { "almond_milk", "Almond milk", kAlmondMilkAliases, FoodRuleKind::nonAnimal, kAlmondMilkSources,
        "This is a named plant milk alternative, not an unqualified dairy-milk declaration. Confirm all components.",
        true, kAlmondMilkComponents },
    { "coconut_milk", "Coconut milk", kCoconutMilkAliases, FoodRuleKind::nonAnimal, kCoconutMilkSources,
        "This is a named plant milk alternative. Its full composition is not established by its name.", true,
        kCoconutMilkComponents },
    { "chickpeas", "Chickpeas, preparation unspecified", kChickpeasAliases, FoodRuleKind::nonAnimal, kChickpeasSources,
        "Chickpeas are plant seeds. This name does not establish that they are cooked.", false, {} },
    { "cooked_chickpeas", "Plain cooked chickpeas", kCookedChickpeasAliases, FoodRuleKind::nonAnimal,
        kCookedChickpeasSources,
        "Recognizes chickpea identity with a user-supplied cooked state; it does not verify preparation or safety.",
        false, {} },
    { "tomato", "Tomato", kTomatoAliases, FoodRuleKind::nonAnimal, kTomatoSources,
        "Plain tomato is a plant fruit; sauces and prepared tomato dishes are not inferred.", false, {} },
    { "cucumber", "Cucumber", kCucumberAliases, FoodRuleKind::nonAnimal, kCucumberSources,
        "Plain cucumber is a plant fruit; prepared products are not inferred.", false, {} },
    { "olive_oil", "Olive oil", kOliveOilAliases, FoodRuleKind::nonAnimal, kOliveOilSources,
        "The named pure oil comes from olives. Unspecified oils, infusions and blends are not inferred.", false, {} },
    { "salt", "Salt", kSaltAliases, FoodRuleKind::nonAnimal, kSaltSources,
        "Recognizes the plain mineral ingredient sodium chloride, not a seasoning mixture.", false, {} },
    { "water", "Water", kWaterAliases, FoodRuleKind::nonAnimal, kWaterSources,
        "Recognizes the plain ingredient name water only, without a quality or safety assessment.", false, {} },
};

constexpr FoodSourceReference kSources[] = {
    { "fda_animal_alternatives", "FDA. Plant-Based Milk and Animal Food Alternatives.",
        "https://www.fda.gov/food/nutrition-food-labeling-and-critical-foods/"
        "plant-based-milk-and-animal-food-alternatives",
        "Opening paragraph and Plant-Based Milk Alternatives, first paragraph; Plant-Based Alternatives, naming "
        "discussion.",
        kReviewDate,
        "Animal-food categories, plant sources of named milk alternatives and variability from added ingredients. No "
        "product-level assurance." },
    { "fda_cross_contact", "FDA. Food Allergies.",
        "https://www.fda.gov/food/nutrition-food-labeling-and-critical-foods/food-allergies",
        "Food Labels and Allergens, paragraph beginning Consumers may also see advisory statements.", kReviewDate,
        "May-contain and shared-facility notices concern possible cross-contact, separately from intentional "
        "ingredient declarations; no allergy advice derived." },
    { "usda_butter", "USDA AMS. Butter Grading Information.",
        "https://www.ams.usda.gov/grades-standards/butter-grades-and-standards/butter-grading-info",
        "Paragraph beginning Butter is made exclusively from milk or cream.", kReviewDate,
        "Conventional dairy butter identity; qualified plant compounds are distinct names." },
    { "usp_cocoa_butter", "United States Pharmacopeia. Cocoa Butter, NF Monographs (2017).", "https://www.uspnf.com/",
        "Definition in the public monograph preview.", kReviewDate,
        "Cocoa butter is fat from Theobroma cacao seed; no claim about a chocolate product." },
    { "fda_peanut_butter", "FDA, 21 CFR 164.150. Peanut butter.",
        "https://www.ecfr.gov/current/title-21/chapter-I/subchapter-B/part-164/subpart-B/section-164.150",
        "Paragraphs (a), (b), and (c), ground peanut ingredients and optional seasoning/stabilizers.", kReviewDate,
        "Peanut-butter name and possible added ingredients, not universal composition." },
    { "usda_rennet", "USDA NOP. Enzymes Technical Evaluation Report, August 19, 2011.",
        "https://www.ams.usda.gov/sites/default/files/media/Enzymes%20TR.pdf",
        "PDF page 1 Identification; page 2 lines 94-96; page 7 lines 367-369.", kReviewDate,
        "Animal-derived rennet and existence of plant/microbial alternatives; bare rennet has unspecified origin." },
    { "usda_mono_diglycerides", "USDA NOP. Sunset 2025, Handling Substances, April 2023.",
        "https://www.ams.usda.gov/rules-regulations/organic/national-list/sunset-review",
        "PDF page 22, Mono- and diglycerides, composition discussion.", kReviewDate,
        "Edible fat/oil sources can be animal or vegetable; unspecified mono/diglycerides remain unknown." },
    { "fda_natural_flavour", "FDA, 21 CFR 101.22. Food flavor labeling.",
        "https://www.ecfr.gov/current/title-21/chapter-I/subchapter-B/part-101/subpart-B/section-101.22",
        "Paragraph (a)(3), natural flavor definition; (h)(4), salt naming.", kReviewDate,
        "Natural flavor may originate from plant or animal material. Salt names sodium chloride; no hidden-ingredient "
        "guarantee." },
    { "kew_eggplant", "Royal Botanic Gardens, Kew. Solanum melongena, Plants of the World Online.",
        "https://powo.science.kew.org/results?q=Solanum%20melongena",
        "Kew Species Profiles, General Description; Flora of Iraq vernacular names.", kReviewDate,
        "Eggplant, egg plant and aubergine are plant names, distinct from egg." },
    { "kew_chickpea", "Royal Botanic Gardens, Kew. Cicer arietinum, Plants of the World Online.",
        "https://powo.science.kew.org/results?q=Cicer%20arietinum",
        "Kew Species Profiles, General Description and Uses, culinary discussion.", kReviewDate,
        "Chickpea plant/seed identity. Cooked state must be explicitly supplied, never inferred from this botanical "
        "record." },
    { "jircas_cucumber", "Japan International Research Center for Agricultural Sciences. Cucumis sativus.",
        "https://www.jircas.go.jp/en/database", "Scientific name, family, common name and fruit description.",
        kReviewDate, "Plain cucumber plant identity only; traditional medical claims on the page are not used." },
    { "nparks_tomato", "Singapore NParks. Solanum lycopersicum.", "https://www.nparks.gov.sg/florafaunaweb",
        "Common Name and Ethnobotanical Uses: Edible Plant Parts / Food.", kReviewDate,
        "Plain tomato fruit identity only; medicinal statements on the page are not used." },
    { "uk_olive_oil", "UK APHA. Olive oil: labelling, packaging and inspections.",
        "https://www.gov.uk/guidance/olive-oil-regulations-and-inspections",
        "Labelling pure olive oil: extra virgin/virgin labels and refined/virgin olive oils.", kReviewDate,
        "Pure olive-oil naming and olive origin; infused/blended products are outside the allowlist." },
    { "fda_water", "FDA, 21 CFR 165.110. Bottled water.",
        "https://www.ecfr.gov/current/title-21/chapter-I/subchapter-B/part-165/subpart-B/section-165.110",
        "Paragraph (a)(1), distinguishing water declared as an ingredient from bottled-water products.", kReviewDate,
        "Recognizes the plain ingredient name water only; no water-quality or bottled-product assurance." },
};

constexpr std::string_view kChickpeaCucumberBowlRules[] = { "cooked_chickpeas", "cucumber", "tomato", "olive_oil" };
constexpr std::string_view kChickpeaCucumberBowlSteps[] = {
    "Start with the plain cooked chickpeas specified in the ingredient list.",
    "Cut the cucumber and tomato into small pieces.",
    "Combine with the chickpeas and dress with olive oil to your preference.",
};
constexpr std::string_view kChickpeaCucumberBowlSources[]
    = { "kew_chickpea", "jircas_cucumber", "nparks_tomato", "uk_olive_oil" };
constexpr std::string_view kTomatoChickpeaMashRules[] = { "cooked_chickpeas", "tomato", "olive_oil", "salt" };
constexpr std::string_view kTomatoChickpeaMashSteps[] = {
    "Use plain chickpeas already cooked as specified, rather than uncooked dried chickpeas.",
    "Crush them with a fork and fold in finely chopped tomato.",
    "Add olive oil and salt to your preference, keeping the mixture chunky.",
};
constexpr std::string_view kTomatoChickpeaMashSources[]
    = { "kew_chickpea", "nparks_tomato", "uk_olive_oil", "fda_natural_flavour" };
constexpr std::string_view kCucumberPeanutBowlRules[] = { "cucumber", "peanut_butter", "water" };
constexpr std::string_view kCucumberPeanutBowlSteps[] = {
    "Use peanut butter whose component list you have checked, as required by the matching rules.",
    "Stir in water a little at a time until the dressing has the texture you prefer.",
    "Slice the cucumber and combine with the dressing.",
};
constexpr std::string_view kCucumberPeanutBowlSources[] = { "jircas_cucumber", "fda_peanut_butter", "fda_water" };
constexpr ReviewedFoodRecipe kRecipes[] = {
    { "chickpea_cucumber_bowl", 1, "Chickpea and cucumber bowl", kChickpeaCucumberBowlRules, kChickpeaCucumberBowlSteps,
        kChickpeaCucumberBowlSources, kReviewDate, kReviewer },
    { "tomato_chickpea_mash", 1, "Chunky tomato chickpea mash", kTomatoChickpeaMashRules, kTomatoChickpeaMashSteps,
        kTomatoChickpeaMashSources, kReviewDate, kReviewer },
    { "cucumber_peanut_bowl", 1, "Cucumber with peanut dressing", kCucumberPeanutBowlRules, kCucumberPeanutBowlSteps,
        kCucumberPeanutBowlSources, kReviewDate, kReviewer },
};

} // namespace

std::span<const ReviewedFoodRule> reviewedFoodRules()
{
    return kRules;
}

std::span<const FoodSourceReference> foodSourceReferences()
{
    return kSources;
}

std::span<const ReviewedFoodRecipe> reviewedFoodRecipes()
{
    return kRecipes;
}
