#include "data/ingredient_table.h"

namespace {

// Every name is lower case a-z, digits and single spaces, so normalising it
// changes nothing. Rows are matched in this order, earlier rows win plurals.

// 1: notVegan, milk, 59 names
constexpr std::string_view kRow01[] = {
    "milk", "whole milk", "skim milk", "skimmed milk", "semi skimmed milk", "milk powder",
    "skim milk powder", "skimmed milk powder", "whole milk powder", "dried milk", "milk solids",
    "nonfat milk", "nonfat dry milk", "condensed milk", "sweetened condensed milk",
    "evaporated milk", "buttermilk", "milk fat", "milkfat", "anhydrous milk fat", "butter",
    "butterfat", "butter oil", "ghee", "cream", "sour cream", "heavy cream", "whipping cream",
    "cream powder", "cheese", "cheddar", "parmesan", "mozzarella", "cream cheese", "yogurt",
    "yoghurt", "kefir", "curd", "quark", "whey", "whey powder", "whey protein",
    "whey protein concentrate", "whey protein isolate", "casein", "caseinate",
    "sodium caseinate", "calcium caseinate", "milk protein", "milk protein concentrate",
    "lactose", "lactalbumin", "lactoglobulin", "lactoferrin", "dairy", "lactitol", "e966",
    "milk chocolate", "white chocolate",
};

// 2: notVegan, egg, 14 names
constexpr std::string_view kRow02[] = {
    "egg", "whole egg", "egg white", "egg yolk", "dried egg", "egg powder", "albumen",
    "albumin", "egg albumin", "ovalbumin", "lysozyme", "e1105", "mayonnaise", "meringue",
};

// 3: notVegan, bees, 7 names
constexpr std::string_view kRow03[] = {
    "honey", "royal jelly", "propolis", "bee pollen", "beeswax", "e901", "honeycomb",
};

// 4: notVegan, insects, 10 names
constexpr std::string_view kRow04[] = {
    "carmine", "cochineal", "carminic acid", "e120", "natural red 4", "crimson lake", "shellac",
    "e904", "confectioners glaze", "resinous glaze",
};

// 5: notVegan, wool, 4 names
constexpr std::string_view kRow05[] = {
    "lanolin", "e913", "wool fat", "wool grease",
};

// 6: notVegan, animal, 21 names
constexpr std::string_view kRow06[] = {
    "gelatin", "gelatine", "e441", "collagen", "hydrolyzed collagen", "collagen peptides",
    "bone phosphate", "e542", "bone meal", "bone broth", "pepsin", "keratin", "animal rennet",
    "rennet", "castoreum", "animal fat", "lard", "tallow", "suet", "dripping", "schmaltz",
};

// 7: notVegan, meat, 22 names
constexpr std::string_view kRow07[] = {
    "meat", "beef", "pork", "chicken", "turkey", "lamb", "mutton", "veal", "duck", "goose",
    "bacon", "ham", "salami", "pepperoni", "beef fat", "chicken fat", "beef stock",
    "chicken stock", "beef broth", "chicken broth", "beef extract", "chicken extract",
};

// 8: notVegan, fish, 28 names
constexpr std::string_view kRow08[] = {
    "fish", "anchovy", "tuna", "salmon", "cod", "sardine", "mackerel", "shrimp", "prawn",
    "crab", "lobster", "oyster", "oyster sauce", "fish sauce", "clam", "mussel", "scallop",
    "squid", "octopus", "shellfish", "crustacean", "mollusc", "fish oil", "cod liver oil",
    "fish gelatin", "isinglass", "worcestershire sauce", "chitosan",
};

// 9: usuallyVegan, source, 4 names
constexpr std::string_view kRow09[] = {
    "glycerin", "glycerine", "glycerol", "e422",
};

// 10: usuallyVegan, source, 13 names
constexpr std::string_view kRow10[] = {
    "natural flavor", "natural flavour", "natural flavoring", "natural flavouring",
    "natural and artificial flavor", "natural and artificial flavour",
    "natural and artificial flavoring", "artificial and natural flavor", "flavor", "flavour",
    "flavoring", "flavouring", "natural flavor and artificial flavor",
};

// 11: usuallyVegan, source, 38 names
constexpr std::string_view kRow11[] = {
    "mono and diglycerides", "mono and di glycerides", "monoglycerides", "diglycerides",
    "mono and diglycerides of fatty acids", "mono and diglycerides of fatty acid", "e471",
    "e472a", "e472b", "e472c", "e472e", "datem", "sodium stearoyl lactylate", "e481",
    "calcium stearoyl lactylate", "e482", "polysorbate 80", "polysorbate 60", "polysorbate 20",
    "e433", "sorbitan monostearate", "e491", "sucrose esters", "e473", "stearic acid", "e570",
    "magnesium stearate", "calcium stearate", "e470a", "e470b", "lecithin", "e322", "fat",
    "shortening", "enzyme", "omega 3", "dha", "epa",
};

// 12: usuallyVegan, source, 7 names
constexpr std::string_view kRow12[] = {
    "disodium inosinate", "e631", "disodium guanylate", "e627", "disodium ribonucleotides",
    "disodium 5 ribonucleotides", "e635",
};

// 13: usuallyVegan, feathers, 4 names
constexpr std::string_view kRow13[] = {
    "l cysteine", "cysteine", "e920", "e921",
};

// 14: usuallyVegan, lanolin, 2 names
constexpr std::string_view kRow14[] = {
    "vitamin d3", "cholecalciferol",
};

// 15: usuallyVegan, source, 1 names
constexpr std::string_view kRow15[] = {
    "vitamin d",
};

// 16: usuallyVegan, refining, 9 names
constexpr std::string_view kRow16[] = {
    "sugar", "cane sugar", "brown sugar", "icing sugar", "powdered sugar",
    "confectioners sugar", "raw sugar", "caster sugar", "granulated sugar",
};

// 17: usuallyVegan, dairy, 5 names
constexpr std::string_view kRow17[] = {
    "chocolate", "dark chocolate", "caramel", "margarine", "butterscotch",
};

// 18: usuallyVegan, fining, 4 names
constexpr std::string_view kRow18[] = {
    "wine", "red wine", "white wine", "beer",
};

// 19: vegan, 26 names
constexpr std::string_view kRow19[] = {
    "water", "filtered water", "carbonated water", "salt", "sea salt", "iodized salt",
    "rock salt", "pepper", "black pepper", "white pepper", "vinegar", "apple cider vinegar",
    "white vinegar", "balsamic vinegar", "rice vinegar", "malt vinegar", "wine vinegar",
    "spirit vinegar", "yeast", "yeast extract", "nutritional yeast", "baking soda",
    "sodium bicarbonate", "baking powder", "cream of tartar", "ice",
};

// 20: vegan, 68 names
constexpr std::string_view kRow20[] = {
    "organic sugar", "organic cane sugar", "beet sugar", "coconut sugar", "date sugar",
    "maple syrup", "maple sugar", "agave", "agave syrup", "agave nectar", "molasses",
    "rice syrup", "brown rice syrup", "corn syrup", "corn syrup solids", "glucose syrup",
    "glucose", "glucose fructose syrup", "high fructose corn syrup", "fructose", "dextrose",
    "maltose", "maltodextrin", "invert sugar", "invert syrup", "golden syrup", "date syrup",
    "malt", "barley malt", "malt extract", "barley malt extract", "evaporated cane juice",
    "cane juice", "cane syrup", "tapioca syrup", "stevia", "stevia leaf extract",
    "steviol glycosides", "rebaudioside a", "monk fruit", "monk fruit extract", "sucralose",
    "aspartame", "acesulfame potassium", "acesulfame k", "saccharin", "neotame", "advantame",
    "cyclamate", "sodium cyclamate", "sorbitol", "xylitol", "maltitol", "maltitol syrup",
    "mannitol", "erythritol", "isomalt", "polyglycitol syrup", "allulose", "tagatose",
    "trehalose", "polydextrose", "inulin", "chicory root fiber", "oligofructose", "sweetener",
    "gum base", "chewing gum base",
};

// 21: vegan, 56 names
constexpr std::string_view kRow21[] = {
    "citric acid", "malic acid", "ascorbic acid", "tartaric acid", "fumaric acid",
    "acetic acid", "phosphoric acid", "lactic acid", "adipic acid", "succinic acid",
    "sorbic acid", "benzoic acid", "propionic acid", "gluconic acid", "glucono delta lactone",
    "sodium citrate", "potassium citrate", "calcium citrate", "trisodium citrate",
    "sodium lactate", "calcium lactate", "potassium lactate", "sodium acetate",
    "sodium diacetate", "sodium benzoate", "potassium benzoate", "potassium sorbate",
    "calcium sorbate", "calcium propionate", "sodium propionate", "sodium nitrite",
    "sodium nitrate", "potassium nitrate", "sulfur dioxide", "sodium metabisulfite",
    "potassium metabisulfite", "sodium sulfite", "bht", "bha", "tbhq", "tocopherol",
    "mixed tocopherols", "vitamin e", "rosemary extract", "ascorbyl palmitate",
    "propyl gallate", "edta", "calcium disodium edta", "disodium edta", "nisin", "natamycin",
    "propylene glycol", "propylene glycol alginate", "polyglycerol polyricinoleate", "pgpr",
    "triacetin",
};

// 22: vegan, 42 names
constexpr std::string_view kRow22[] = {
    "xanthan gum", "guar gum", "gum arabic", "acacia gum", "acacia", "locust bean gum",
    "carob bean gum", "gellan gum", "tara gum", "konjac", "konjac gum", "glucomannan",
    "carrageenan", "agar", "agar agar", "pectin", "fruit pectin", "alginate", "sodium alginate",
    "alginic acid", "cellulose", "cellulose gum", "carboxymethylcellulose", "methylcellulose",
    "microcrystalline cellulose", "hydroxypropyl methylcellulose", "modified starch",
    "modified corn starch", "modified food starch", "modified tapioca starch", "starch",
    "corn starch", "cornstarch", "potato starch", "tapioca starch", "rice starch",
    "wheat starch", "pea starch", "tapioca", "arrowroot", "dextrin", "gum",
};

// 23: vegan, 33 names
constexpr std::string_view kRow23[] = {
    "thickener", "stabilizer", "stabiliser", "gelling agent", "emulsifier", "humectant",
    "anticaking agent", "anti caking agent", "raising agent", "leavening", "leavening agent",
    "acidity regulator", "acidulant", "firming agent", "flavor enhancer", "flavour enhancer",
    "preservative", "antioxidant", "color", "colour", "coloring", "colouring", "food coloring",
    "color added", "artificial color", "glazing agent", "sequestrant", "acid", "bulking agent",
    "carrier", "thickening agent", "seasoning", "spice extract",
};

// 24: vegan, 16 names
constexpr std::string_view kRow24[] = {
    "soy lecithin", "soya lecithin", "sunflower lecithin", "rapeseed lecithin",
    "canola lecithin", "vegetable glycerin", "vegetable glycerine", "microbial rennet",
    "vegetable rennet", "vegetarian rennet", "vitamin d2", "ergocalciferol", "algal oil",
    "vegetable mono and diglycerides", "vegetable fat", "vegetable shortening",
};

// 25: vegan, 45 names
constexpr std::string_view kRow25[] = {
    "calcium carbonate", "calcium phosphate", "tricalcium phosphate", "dicalcium phosphate",
    "monocalcium phosphate", "calcium sulfate", "calcium chloride", "magnesium chloride",
    "magnesium carbonate", "magnesium oxide", "magnesium sulfate", "potassium chloride",
    "potassium iodide", "sodium phosphate", "disodium phosphate", "trisodium phosphate",
    "sodium aluminum phosphate", "sodium acid pyrophosphate", "tetrasodium pyrophosphate",
    "sodium hexametaphosphate", "sodium tripolyphosphate", "ammonium bicarbonate",
    "ammonium carbonate", "iron", "reduced iron", "ferrous sulfate", "ferrous fumarate",
    "ferric phosphate", "electrolytic iron", "zinc", "zinc oxide", "zinc sulfate",
    "copper sulfate", "manganese sulfate", "sodium selenite", "silicon dioxide",
    "titanium dioxide", "iron oxide", "calcium silicate", "talc", "mineral oil", "paraffin",
    "carnauba wax", "candelilla wax", "mineral",
};

// 26: vegan, 38 names
constexpr std::string_view kRow26[] = {
    "vitamin", "vitamin a", "vitamin a palmitate", "retinyl palmitate", "beta carotene",
    "vitamin c", "vitamin b1", "thiamine", "thiamin", "thiamine mononitrate",
    "thiamine hydrochloride", "vitamin b2", "riboflavin", "vitamin b3", "niacin", "niacinamide",
    "nicotinamide", "vitamin b5", "pantothenic acid", "calcium pantothenate", "vitamin b6",
    "pyridoxine", "pyridoxine hydrochloride", "vitamin b7", "biotin", "vitamin b9",
    "folic acid", "folate", "vitamin b12", "cyanocobalamin", "methylcobalamin", "vitamin k",
    "vitamin k1", "phylloquinone", "taurine", "caffeine", "choline", "choline chloride",
};

// 27: vegan, 27 names
constexpr std::string_view kRow27[] = {
    "artificial flavor", "artificial flavour", "artificial flavoring", "artificial flavouring",
    "vanillin", "ethyl vanillin", "vanilla", "vanilla extract", "vanilla bean",
    "vanilla flavor", "smoke flavor", "smoke flavoring", "liquid smoke", "menthol",
    "peppermint oil", "spearmint oil", "mint", "peppermint", "spearmint", "wintergreen",
    "monosodium glutamate", "msg", "hydrolyzed vegetable protein", "hydrolyzed soy protein",
    "soy sauce", "tamari", "miso",
};

// 28: vegan, 34 names
constexpr std::string_view kRow28[] = {
    "caramel color", "caramel colour", "annatto", "annatto extract", "turmeric",
    "turmeric extract", "paprika extract", "paprika oleoresin", "beet juice", "beetroot red",
    "beet red", "spirulina", "spirulina extract", "chlorophyll", "chlorophyllin",
    "copper chlorophyllin", "anthocyanin", "carotene", "lycopene", "lutein", "curcumin",
    "vegetable carbon", "vegetable juice", "fruit juice", "fruit and vegetable juice",
    "saffron", "allura red", "tartrazine", "sunset yellow", "brilliant blue", "indigo carmine",
    "indigotine", "erythrosine", "lake",
};

// 29: vegan, 38 names
constexpr std::string_view kRow29[] = {
    "oil", "vegetable oil", "plant oil", "sunflower oil", "high oleic sunflower oil",
    "canola oil", "rapeseed oil", "olive oil", "extra virgin olive oil", "coconut oil",
    "palm oil", "palm kernel oil", "palm fat", "palm kernel fat", "soybean oil", "soy oil",
    "corn oil", "cottonseed oil", "peanut oil", "sesame oil", "avocado oil", "safflower oil",
    "rice bran oil", "flaxseed oil", "linseed oil", "grapeseed oil", "walnut oil", "almond oil",
    "hazelnut oil", "shea butter", "shea", "cocoa butter", "cacao butter",
    "hydrogenated vegetable oil", "canola", "sunflower", "rapeseed", "palm",
};

// 30: vegan, 49 names
constexpr std::string_view kRow30[] = {
    "wheat", "wheat flour", "flour", "enriched flour", "enriched wheat flour",
    "whole wheat flour", "whole grain wheat", "durum wheat", "semolina", "spelt", "rye",
    "rye flour", "barley", "oat", "oat flour", "rolled oats", "rice", "brown rice",
    "white rice", "rice flour", "corn", "maize", "cornmeal", "corn flour", "masa", "polenta",
    "quinoa", "millet", "sorghum", "buckwheat", "amaranth", "teff", "bulgur", "couscous",
    "wheat gluten", "vital wheat gluten", "gluten", "seitan", "bran", "wheat bran", "oat bran",
    "wheat germ", "malted barley flour", "pasta", "noodle", "tortilla", "bread", "cracker",
    "cereal",
};

// 31: vegan, 31 names
constexpr std::string_view kRow31[] = {
    "soy", "soya", "soybean", "soy bean", "soy protein", "soy protein isolate", "soy flour",
    "tofu", "tempeh", "edamame", "pea", "pea protein", "chickpea", "garbanzo bean", "lentil",
    "bean", "black bean", "kidney bean", "pinto bean", "navy bean", "white bean", "butter bean",
    "lima bean", "fava bean", "broad bean", "mung bean", "green bean", "peanut", "lupin",
    "hummus", "falafel",
};

// 32: vegan, 47 names
constexpr std::string_view kRow32[] = {
    "almond", "cashew", "hazelnut", "walnut", "pecan", "pistachio", "macadamia", "brazil nut",
    "pine nut", "chestnut", "coconut", "desiccated coconut", "coconut milk", "coconut cream",
    "coconut water", "coconut butter", "sesame", "sesame seed", "tahini", "sunflower seed",
    "pumpkin seed", "flaxseed", "flax", "linseed", "chia", "chia seed", "hemp seed",
    "poppy seed", "nut", "seed", "peanut butter", "almond butter", "nut butter",
    "cashew butter", "apple butter", "almond milk", "oat milk", "soy milk", "soya milk",
    "rice milk", "cashew milk", "hemp milk", "pea milk", "plant milk", "oat drink", "soy drink",
    "milk thistle",
};

// 33: vegan, 50 names
constexpr std::string_view kRow33[] = {
    "fruit", "apple", "apple juice", "banana", "orange", "orange juice", "lemon", "lemon juice",
    "lime", "lime juice", "grape", "raisin", "sultana", "currant", "strawberry", "raspberry",
    "blueberry", "blackberry", "cranberry", "cherry", "peach", "pear", "pineapple", "mango",
    "papaya", "apricot", "plum", "prune", "date", "fig", "kiwi", "melon", "watermelon",
    "pomegranate", "berry", "juice", "juice concentrate", "fruit juice concentrate",
    "fruit puree", "citrus fiber", "orange peel", "lemon peel", "zest", "avocado", "olive",
    "tomato", "tomato paste", "tomato puree", "grapefruit", "passion fruit",
};

// 34: vegan, 71 names
constexpr std::string_view kRow34[] = {
    "vegetable", "onion", "onion powder", "garlic", "garlic powder", "carrot", "potato",
    "sweet potato", "spinach", "kale", "lettuce", "cabbage", "broccoli", "cauliflower",
    "celery", "cucumber", "bell pepper", "red pepper", "green pepper", "chili", "chilli",
    "chili pepper", "jalapeno", "zucchini", "courgette", "eggplant", "egg plant", "aubergine",
    "mushroom", "oyster mushroom", "pumpkin", "squash", "beet", "beetroot", "radish", "leek",
    "asparagus", "artichoke", "okra", "ginger", "shallot", "scallion", "spring onion", "chive",
    "parsley", "cilantro", "coriander", "basil", "oregano", "thyme", "rosemary", "sage", "dill",
    "bay leaf", "vegetable powder", "vegetable stock", "vegetable broth", "seaweed", "nori",
    "kelp", "kombu", "wakame", "algae", "herb", "salad", "greens", "arugula", "rocket",
    "bok choy", "corn kernel", "sprout",
};

// 35: vegan, 22 names
constexpr std::string_view kRow35[] = {
    "spice", "spices and herbs", "cinnamon", "nutmeg", "clove", "cumin", "paprika", "cayenne",
    "chili powder", "curry powder", "curry", "mustard", "mustard seed", "mustard flour",
    "cardamom", "allspice", "anise", "fennel", "fenugreek", "sumac", "star anise",
    "garam masala",
};

// 36: vegan, 20 names
constexpr std::string_view kRow36[] = {
    "cocoa", "cocoa powder", "cocoa mass", "cocoa liquor", "cocoa solids", "chocolate liquor",
    "cacao", "cacao nibs", "unsweetened chocolate", "coffee", "tea", "green tea", "black tea",
    "matcha", "carob", "alcohol", "ethanol", "ethyl alcohol", "rum", "vodka",
};

constexpr IngredientRow kIngredientTable[] = {
    {IngredientStatus::notVegan, kRow01, "milk"},
    {IngredientStatus::notVegan, kRow02, "egg"},
    {IngredientStatus::notVegan, kRow03, "bees"},
    {IngredientStatus::notVegan, kRow04, "insects"},
    {IngredientStatus::notVegan, kRow05, "wool"},
    {IngredientStatus::notVegan, kRow06, "animal"},
    {IngredientStatus::notVegan, kRow07, "meat"},
    {IngredientStatus::notVegan, kRow08, "fish"},
    {IngredientStatus::usuallyVegan, kRow09, "source"},
    {IngredientStatus::usuallyVegan, kRow10, "source"},
    {IngredientStatus::usuallyVegan, kRow11, "source"},
    {IngredientStatus::usuallyVegan, kRow12, "source"},
    {IngredientStatus::usuallyVegan, kRow13, "feathers"},
    {IngredientStatus::usuallyVegan, kRow14, "lanolin"},
    {IngredientStatus::usuallyVegan, kRow15, "source"},
    {IngredientStatus::usuallyVegan, kRow16, "refining"},
    {IngredientStatus::usuallyVegan, kRow17, "dairy"},
    {IngredientStatus::usuallyVegan, kRow18, "fining"},
    {IngredientStatus::vegan, kRow19, {}},
    {IngredientStatus::vegan, kRow20, {}},
    {IngredientStatus::vegan, kRow21, {}},
    {IngredientStatus::vegan, kRow22, {}},
    {IngredientStatus::vegan, kRow23, {}},
    {IngredientStatus::vegan, kRow24, {}},
    {IngredientStatus::vegan, kRow25, {}},
    {IngredientStatus::vegan, kRow26, {}},
    {IngredientStatus::vegan, kRow27, {}},
    {IngredientStatus::vegan, kRow28, {}},
    {IngredientStatus::vegan, kRow29, {}},
    {IngredientStatus::vegan, kRow30, {}},
    {IngredientStatus::vegan, kRow31, {}},
    {IngredientStatus::vegan, kRow32, {}},
    {IngredientStatus::vegan, kRow33, {}},
    {IngredientStatus::vegan, kRow34, {}},
    {IngredientStatus::vegan, kRow35, {}},
    {IngredientStatus::vegan, kRow36, {}},
};

} // namespace

std::span<const IngredientRow> ingredientTable()
{
    return kIngredientTable;
}
