from common import *

C = "ingredients"
R = "R"

# --- hidden animal ingredients (shopping trainer)
H = "hidden_animal"
mcq(C, H, 1, "Gelatin, found in many gummy sweets, is made from what?",
    ["Animal skin, bones and connective tissue", "Seaweed", "Fruit peel", "Corn starch"], 0,
    "Gelatin is made by boiling the collagen-rich skin, bones and connective tissue of animals such as pigs and cattle. Agar and pectin are plant-based setting agents.",
    ["britannica_gelatin"], food="gummy sweets", starter=R, opener=True, fact="gelatin_source")
tf(C, H, 1, "Gelatin is a plant-based thickener.", False,
   "Gelatin comes from animal collagen. Plant-based alternatives include agar from red seaweed and pectin from fruit.",
   ["britannica_gelatin"], fact="gelatin_source")
mcq(C, H, 2, "The red colouring carmine (E120) comes from which source?",
    ["Crushed cochineal insects", "Beetroot", "Red cabbage", "Tomato skins"], 0,
    "Carmine and carminic acid are extracted from the dried bodies of female cochineal insects. Beetroot red (E162) is a plant-based alternative.",
    ["efsa_e120_2015"], starter=R, fact="carmine_insects")
two(C, H, 2, "Is the red food colour E120 (carmine) vegan?",
    ["No, it comes from insects", "Yes, it comes from beetroot"], 0,
    "E120 is extracted from cochineal insects, so it is not vegan.",
    ["efsa_e120_2015", "fsa_additives"], fact="carmine_insects")
mcq(C, H, 3, "Isinglass, traditionally used to clarify some beers and wines, is made from what?",
    ["Fish swim bladders", "Egg shells", "Pine resin", "Clay"], 0,
    "Isinglass is a collagen obtained from the dried swim bladders of fish. Many drinks are now clarified with plant or mineral agents instead.",
    ["britannica_isinglass"], fact="isinglass")
mcq(C, H, 3, "Which glazing agent on some sweets and coated tablets is a resin secreted by insects?",
    ["Shellac (E904)", "Carnauba wax (E903)", "Pectin (E440)", "Guar gum (E412)"], 0,
    "Shellac is made from the resin secreted by lac insects. Carnauba wax, from palm leaves, is a plant-based glaze.",
    ["britannica_shellac", "fsa_additives"], fact="shellac_insects")
mcq(C, H, 3, "Most vitamin D3 in supplements and fortified foods is made from lanolin. Where does lanolin come from?",
    ["Grease from sheep's wool", "Cod liver", "Yeast", "Sunflower oil"], 0,
    "Lanolin is the waxy grease in sheep's wool. Vitamin D2, by contrast, is made from yeast, so it suits vegans.",
    ["britannica_lanolin", "ods_vitd"], fact="lanolin_d3")
mcq(C, H, 4, "Traditional cheese-making uses rennet. Where does animal rennet come from?",
    ["The stomach lining of young calves", "Cow's udder", "Whey after cheese-making", "Fermented barley"], 0,
    "Animal rennet comes from the fourth stomach of young calves. Microbial and plant coagulants are alternatives.",
    ["britannica_rennet"], fact="rennet_calf")
two(C, H, 3, "Which ingredient on a label is made from milk?",
    ["Casein", "Lecithin"], 0,
    "Casein is the main protein of milk. Lecithin, by contrast, is usually made from soy or sunflower.",
    ["mw_casein"], fact="casein_milk")
ttl(C, H, 3, "Two truths and a lie about hidden animal ingredients:",
    ["Some red sweets are coloured with crushed insects.",
     "Some beers and wines have been clarified with fish swim bladders.",
     "Gelatin is extracted from apple peel."], 2,
    "Gelatin comes from animal collagen. It is pectin that comes from apples and citrus peel.",
    ["britannica_gelatin", "efsa_e120_2015", "britannica_isinglass"], starter=R)
match(C, H, 3, "Match each hidden animal ingredient to its source.",
      [("Carmine", "Cochineal insects"), ("Isinglass", "Fish swim bladders"), ("Lanolin", "Sheep's wool"), ("Shellac", "Lac insect resin")],
      "All four turn up in food or supplements: carmine as a red dye, isinglass in drink clarification, lanolin as the raw material of most vitamin D3, and shellac as a glaze.",
      ["efsa_e120_2015", "britannica_isinglass", "britannica_lanolin", "britannica_shellac"])

# --- spot the animal (shopping trainer)
P = "spot_the_animal"
mcq(C, P, 2, "Spot the animal: which ingredient in this list is not vegan?",
    ["Whey powder", "Oat flour", "Sunflower oil", "Sea salt"], 0,
    "Whey is the liquid left after milk is curdled to make cheese, so whey powder is a dairy ingredient.",
    ["mw_whey"], food="whey")
mcq(C, P, 2, "Spot the animal: which ingredient here comes from an animal?",
    ["Lactose", "Dextrose", "Maltodextrin", "Sucrose"], 0,
    "Lactose is milk sugar. Dextrose and maltodextrin are usually made from starch, and sucrose from cane or beet.",
    ["mw_lactose"], food="lactose")
mcq(C, P, 3, "Spot the animal: which of these is made from milk?",
    ["Ghee", "Coconut oil", "Cocoa butter", "Shea butter"], 0,
    "Ghee is clarified butter. Cocoa butter, shea butter and coconut oil are all plant fats despite their names.",
    ["mw_ghee", "mw_cocoa_butter"], food="ghee")
mcq(C, P, 3, "Spot the animal: which ingredient in a pastry is animal fat?",
    ["Lard", "Margarine made from plant oils", "Rapeseed oil", "Palm oil"], 0,
    "Lard is rendered pig fat, traditionally used in some pastry. Palm and rapeseed oil are plant fats. Not every margarine is vegan, though, even one based on plant oils: some contain whey, buttermilk or fish oil, so check the label.",
    ["mw_lard", "mw_margarine", "britannica_margarine"], food="lard")
mcq(C, P, 4, "Spot the animal: which additive is from an animal source?",
    ["Beeswax (E901)", "Agar (E406)", "Pectin (E440)", "Carrageenan (E407)"], 0,
    "Beeswax is made by honeybees. Agar and carrageenan come from red seaweeds and pectin from fruit.",
    ["fsa_additives"])
mcq(C, P, 4, "Spot the animal: the traditional recipe of which sauce contains anchovies?",
    ["Worcestershire sauce", "Soy sauce", "Tomato ketchup", "Sweet chilli sauce"], 0,
    "Traditional Worcestershire sauce is made with fermented anchovies; vegan versions leave them out.",
    ["britannica_worcestershire"], food="worcestershire sauce")
two(C, P, 2, "Spot the animal: which one contains egg?",
    ["Mayonnaise", "Mustard"], 0,
    "Classic mayonnaise is an emulsion of oil and egg yolk. Vegan versions use aquafaba or soy protein.",
    ["mw_mayonnaise"], food="mayonnaise")
two(C, P, 3, "Spot the animal: which ingredient comes from eggs?",
    ["Albumen", "Amaranth"], 0,
    "Albumen is egg white. Amaranth is a grain-like seed (and also the name of a synthetic red dye).",
    ["mw_albumen"])
tf(C, P, 3, "Lactic acid (E270) is a dairy ingredient.", False,
   "Despite the name, lactic acid is an acid made by fermenting sugars, usually from plant sources such as corn or beet; it is not a milk product.",
   ["eu_reg_231_2012", "britannica_lactic_acid"])
rank(C, P, 4, "Rank these E numbers from lowest to highest number.",
     [("Carmine (E120)", 120), ("Lactic acid (E270)", 270), ("Agar (E406)", 406), ("Shellac (E904)", 904)],
     True, "", "E number",
     "Colours sit in the E100s, preservatives and acids in the E200s, thickeners in the E400s and glazing agents in the E900s. Carmine and shellac are the animal-derived ones here.",
     ["fsa_additives"])

# --- plant vs animal (shopping trainer)
V = "plant_vs_animal"
two(C, V, 1, "Plant or animal: cocoa butter?",
    ["Plant", "Animal"], 0,
    "Cocoa butter is the fat pressed from cacao beans. It contains no dairy, despite its name.",
    ["mw_cocoa_butter"], food="cocoa butter")
two(C, V, 1, "Plant or animal: butter beans?",
    ["Plant", "Animal"], 0,
    "Butter beans, also called lima beans, are legumes. The name refers to their creamy texture.",
    ["mw_butter_bean"], food="butter beans")
two(C, V, 2, "Plant or animal: cream of tartar?",
    ["Plant", "Animal"], 0,
    "Cream of tartar is potassium bitartrate, a by-product of winemaking from grapes. It contains no cream.",
    ["britannica_tartaric_acid"])
two(C, V, 2, "Plant or animal: ghee?",
    ["Animal", "Plant"], 0,
    "Ghee is clarified butter, made from milk.",
    ["mw_ghee"], animal=True, food="ghee")
two(C, V, 2, "Plant or animal: agar?",
    ["Plant", "Animal"], 0,
    "Agar (E406) is extracted from red seaweed and sets jellies just like gelatin does.",
    ["fsa_additives"], food="agar")
two(C, V, 3, "Plant or animal: isinglass?",
    ["Animal", "Plant"], 0,
    "Isinglass is collagen from fish swim bladders.",
    ["britannica_isinglass"], animal=True, fact="isinglass")
two(C, V, 3, "Plant or animal: xanthan gum?",
    ["Not animal: bacterial fermentation", "Animal"], 0,
    "Xanthan gum (E415) is made by bacteria fermenting sugars. It involves no animal ingredient.",
    ["eu_reg_231_2012"])
two(C, V, 3, "Plant or animal: rennet in traditional cheese?",
    ["Animal", "Plant"], 0,
    "Traditional rennet comes from the stomach of young calves.",
    ["britannica_rennet"], animal=True, fact="rennet_calf")
two(C, V, 1, "Plant or animal: coconut milk?",
    ["Plant", "Animal"], 0,
    "Coconut milk is made from grated coconut flesh pressed with water.",
    ["mw_coconut_milk"], food="coconut milk")
match(C, V, 2, "Match each vegan setting or thickening agent to its source.",
      [("Agar", "Red seaweed"), ("Pectin", "Fruit such as apples and citrus"), ("Guar gum", "Guar bean seeds"), ("Xanthan gum", "Bacterial fermentation")],
      "Agar, pectin and guar gum come from plants; xanthan gum is made by bacteria fermenting sugars. All four can replace gelatin or egg in some recipes, and none comes from an animal.",
      ["eu_reg_231_2012"])

# --- kitchen swaps and everyday ingredients
K = "swaps"
mcq(C, K, 2, "What is aquafaba, used as a vegan egg-white substitute?",
    ["The cooking liquid of chickpeas", "Whipped coconut water", "Soaked flaxseed", "Potato starch"], 0,
    "Aquafaba, the liquid from cooked or canned chickpeas, whips into a foam much like egg whites and can be used for meringues.",
    ["stantiall_2018"], food="chickpeas", starter=R)
mcq(C, K, 2, "Tofu is made by curdling what?",
    ["Soy milk", "Coconut milk", "Rice water", "Almond milk"], 0,
    "Tofu is made by coagulating soy milk, often with calcium sulfate or nigari, and pressing the curds into blocks.",
    ["britannica_tofu"], food="tofu", fact="tofu_curdled")
two(C, K, 1, "Which of these can replace gelatin in a vegan jelly?",
    ["Agar", "Lard"], 0,
    "Agar from red seaweed sets firmly and even sets at room temperature.",
    ["eu_reg_231_2012"], food="agar")
mcq(C, K, 3, "Tempeh is made by fermenting soybeans with what?",
    ["A mould (Rhizopus)", "Lactic acid bacteria only", "Brewer's yeast", "Vinegar"], 0,
    "Tempeh is made by fermenting cooked soybeans with Rhizopus mould, which binds them into a firm cake.",
    ["britannica_tempeh"], food="tempeh", fact="tempeh_mould")
ttl(C, K, 2, "Two truths and a lie about vegan swaps:",
    ["Ground flaxseed mixed with water can bind a batter like egg.",
     "Nutritional yeast gives a savoury, cheesy flavour.",
     "Seitan is made from soybeans."], 2,
    "Seitan is made from wheat gluten, so it is not suitable for people who must avoid gluten.",
    ["mw_seitan"])
