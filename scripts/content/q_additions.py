"""Questions shipped as dated additions; each list becomes one file."""
from common import *
import common

BATCHES = []


def batch(date):
    start = len(common.QUESTIONS)
    return date, start


def close(b):
    date, start = b
    qs = common.QUESTIONS[start:]
    del common.QUESTIONS[start:]
    BATCHES.append((date, qs))


b = batch("2025-03-03")
mcq("nutrition", "minerals", 2, "Which of these seeds is the richest in iron per 100 g?",
    ["Pumpkin seeds", "Chia seeds", "Sunflower seeds", "Flaxseed"], 0,
    "Dried pumpkin seeds have about 8.8 mg of iron per 100 g, ahead of chia, flax and sunflower seeds.",
    ["usda_fdc"], food="pumpkin seeds", qid=3001)
two("supplements", "iodine", 3, "During pregnancy, the recommended daily iodine intake rises from 150 µg to what?",
    ["220 µg", "1,500 µg"], 0,
    "The RDA in pregnancy is 220 micrograms a day, and 290 micrograms while breastfeeding.",
    ["ods_iodine"], qid=3002)
ttl("environment", "water", 3, "Two truths and a lie about water footprints:",
    ["Beef needs more water per kilogram than pork.",
     "Most of the water behind meat is used to grow animal feed.",
     "A kilogram of milk has a larger water footprint than a kilogram of beef."], 2,
    "Milk averages about 1,000 litres per kg, beef about 15,400.",
    ["mekonnen_2012"], qid=3003)
mcq("ingredients", "hidden_animal", 3, "L-cysteine (E920), used to condition some bread dough, can be made from what?",
    ["Feathers or hair", "Seaweed only", "Sugar beet", "Limestone"], 0,
    "L-cysteine has traditionally been extracted from keratin such as poultry feathers or hair (EU rules bar human hair as a source); it can also be made by fermentation.",
    ["eu_reg_231_2012"], animal=True, qid=3004)
close(b)

b = batch("2025-06-16")
slider("nutrition", "fibre", 3, "About how many grams of fibre are in 100 g of chia seeds?",
       0, 60, 34.4, 0.5, "g", 4,
       "Chia seeds contain about 34 g of fibre per 100 g, one of the highest values of any food.",
       ["usda_fdc"], food="chia seeds", qid=3005)
tf("history", "vegan_movement", 2, "The Vegan Society was founded in England.", True,
   "It was founded in November 1944 in England by Donald Watson and a small group of non-dairy vegetarians.",
   ["vegsoc_history"], qid=3006)
match("origins", "crops", 4, "Match each crop to its home region.",
      [("Cassava", "Southern Amazon basin"), ("Cacao", "Upper Amazon"), ("Arabica coffee", "Ethiopian highlands"), ("Citrus", "Himalayan foothills")],
      "Each of these crops now grows far from where it was first used or domesticated.",
      ["olsen_1999", "zarrillo_2018", "britannica_coffee", "wu_2018"], qid=3007)
two("would_you_believe", "numbers", 3, "Would you believe it: which has more calcium per 100 g?",
    ["Almonds", "Whole cow's milk"], 0,
    "Almonds have about 269 mg of calcium per 100 g, over twice the 113 mg of whole milk, though portions differ.",
    ["usda_fdc"], food="almonds", qid=3008)
close(b)

b = batch("2025-09-01")
rank("environment", "climate", 4, "Rank these protein foods by greenhouse gas emissions per kilogram, highest first.",
     [("Lamb and mutton", 39.7), ("Pig meat", 12.3), ("Eggs", 4.7), ("Peas", 1.0)],
     False, "kg CO2-eq per kg", "emissions",
     "Average emissions: lamb about 39.7, pig meat about 12.3, eggs about 4.7 and peas about 1 kg CO2-equivalents per kg.",
     ["owid_food_env", "poore_2018"], qid=3009)
mcq("people", "thinkers", 3, "Which philosopher's Animal Liberation popularised the term \"speciesism\"?",
    ["Peter Singer", "Jeremy Bentham", "Tom Regan", "Henry Salt"], 0,
    "Peter Singer's 1975 book made \"speciesism\", a term coined by Richard Ryder, widely known.",
    ["singer_1975", "sep_moral_animal"], qid=3010)
tf("supplements", "omega3", 3, "Algal oil supplements can provide DHA without any fish.", True,
   "Microalgae are the original producers of DHA; algal oil is a fish-free source.",
   ["ods_omega3"], fact="algal_oil", qid=3011)
two("ingredients", "plant_vs_animal", 2, "Plant or animal: carnauba wax?",
    ["Plant", "Animal"], 0,
    "Carnauba wax (E903) comes from the leaves of a Brazilian palm, and is a plant-based alternative to beeswax and shellac glazes.",
    ["eu_reg_231_2012"], qid=3012)
close(b)
