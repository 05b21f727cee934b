from common import *

C = "environment"
R = "R"  # starter_reasons collection

mcq(C, "climate", 1, "Which of these foods has the highest greenhouse gas emissions per kilogram?",
    ["Beef", "Tofu", "Peas", "Potatoes"], 0,
    "Beef from dedicated beef herds averages close to 100 kg of CO2-equivalents per kg, dozens of times more than tofu, peas or potatoes.",
    ["owid_food_env", "poore_2018"], food="beef", starter=R, opener=True, fact="beef_ghg_highest")
two(C, "climate", 1, "Which has the larger climate footprint per kilogram of food?",
    ["Beef", "Lentils"], 0,
    "Beef produces many times more greenhouse gas per kilogram than pulses such as lentils, which even fix their own nitrogen.",
    ["owid_food_env", "poore_2018"], food="beef", fact="beef_ghg_highest")
rank(C, "climate", 3, "Rank these foods by greenhouse gas emissions per kilogram, highest first.",
     [("Beef (beef herd)", 99.5), ("Cheese", 23.9), ("Poultry meat", 9.9), ("Tofu", 3.2)],
     False, "kg CO2-eq per kg", "emissions",
     "Average emissions from the global food database: beef about 99.5, cheese about 23.9, poultry about 9.9 and tofu about 3.2 kg CO2-equivalents per kg.",
     ["owid_food_env", "poore_2018"], starter=R, fact="ghg_per_kg_ranking")
slider(C, "climate", 3, "What share of global greenhouse gas emissions comes from the food system, according to the largest review of farm data?",
       0, 60, 26, 1, "%", 4,
       "Food accounts for about 26 % of human-caused greenhouse gas emissions, counting farms, land use change and supply chains.",
       ["poore_2018", "owid_food_env"], starter=R, fact="food_share_ghg")
slider(C, "climate", 4, "What share of human-caused greenhouse gas emissions did the FAO attribute to livestock in its 2013 assessment?",
       0, 40, 14.5, 0.5, "%", 2,
       "The FAO estimated livestock supply chains at 7.1 gigatonnes of CO2-equivalent a year, 14.5 % of all human-caused emissions.",
       ["gerber_2013"], fact="livestock_14_5")
tf(C, "climate", 3, "The FAO estimated that livestock supply chains cause 14.5 % of human-induced greenhouse gas emissions.", True,
   "The 2013 FAO assessment puts the livestock sector at about 7.1 gigatonnes of CO2-equivalent a year, or 14.5 % of the total.",
   ["gerber_2013"], fact="livestock_14_5")
mcq(C, "climate", 3, "Which animals are responsible for about two thirds of the livestock sector's emissions?",
    ["Cattle", "Chickens", "Pigs", "Goats"], 0,
    "Cattle, raised for beef and milk, account for about 65 % of the sector's emissions, largely through methane from their digestion.",
    ["gerber_2013"], starter=R)
mcq(C, "climate", 2, "Cattle release most of their methane by which route?",
    ["Burping", "Breathing in", "Sweating", "Through their hooves"], 0,
    "Methane forms during enteric fermentation in the rumen and is mostly belched out. Enteric fermentation is the second-largest source of livestock emissions.",
    ["gerber_2013"], fact="enteric_methane")
two(C, "climate", 3, "Which is the larger source of livestock emissions in the FAO assessment?",
    ["Feed production and processing", "Manure storage"], 0,
    "Feed production and processing make up about 45 % of the sector's emissions, enteric fermentation about 39 % and manure storage and processing about 10 %.",
    ["gerber_2013"])
ttl(C, "climate", 4, "Two truths and a lie about food and climate:",
    ["Methane from cattle digestion is a major source of livestock emissions.",
     "Food accounts for roughly a quarter of global greenhouse gas emissions.",
     "Transport is usually the biggest part of a food's carbon footprint."], 2,
    "For most foods, what is produced matters far more than how far it travels; transport is usually a small share of the total.",
    ["owid_food_env", "poore_2018"], starter=R)
mcq(C, "climate", 5, "By roughly how much could a shift to diets without animal products cut food's greenhouse gas emissions, according to Poore and Nemecek?",
    ["About 49 %", "About 5 %", "About 15 %", "About 95 %"], 0,
    "Their model found food's emissions would fall by about 6.6 billion tonnes of CO2-equivalent a year, a 49 % reduction.",
    ["poore_2018"], fact="vegan_shift_49")

# --- land
mcq(C, "land", 2, "Animal products use most of the world's farmland. How much of our calories do they supply?",
    ["About 18 %", "About 50 %", "About 70 %", "About 83 %"], 0,
    "Meat, aquaculture, eggs and dairy use about 83 % of farmland but provide only about 18 % of calories and 37 % of protein.",
    ["poore_2018"], starter=R, opener=True, fact="farmland_83_18")
slider(C, "land", 3, "What share of the world's farmland is used for meat, aquaculture, eggs and dairy?",
       0, 100, 83, 1, "%", 5,
       "About 83 % of farmland goes to animal products, which provide about 37 % of protein and 18 % of calories.",
       ["poore_2018"], fact="farmland_83_18")
tf(C, "land", 2, "Animal products provide most of the world's protein supply.", False,
   "They supply about 37 % of protein while using about 83 % of farmland; most of the world's protein comes from plants.",
   ["poore_2018"], fact="farmland_83_18")
mcq(C, "land", 4, "By how much could global farmland use fall if diets excluded animal products, according to Poore and Nemecek?",
    ["About 76 %", "About 10 %", "About 30 %", "It would rise"], 0,
    "Their model estimated a fall of about 3.1 billion hectares, a 76 % reduction.",
    ["poore_2018"], starter=R, fact="vegan_shift_76")
tf(C, "land", 3, "Agriculture uses a little under half (about 44%) of the world's habitable land.", True,
   "Agriculture uses about 44% of all habitable land, and most of that farmland is used to raise livestock, as pasture or to grow their feed.",
   ["owid_land_use"], starter=R)
mcq(C, "land", 2, "Where does most of the world's soy end up?",
    ["As animal feed", "As tofu and soy milk", "As biofuel", "As soy sauce"], 0,
    "About three quarters of the world's soy is fed to livestock, mainly poultry and pigs; only a small share is eaten directly as foods like tofu.",
    ["owid_soy"], food="soybeans", starter=R, opener=True, fact="soy_feed")
slider(C, "land", 4, "What share of the world's soy is fed to livestock?",
       0, 100, 77, 1, "%", 6,
       "About 77 % of soy goes to animal feed; just 7 % is eaten directly as foods such as tofu, soy milk, edamame and tempeh.",
       ["owid_soy"], food="soybeans", fact="soy_feed")
match(C, "land", 3, "Match each figure to what it describes in Poore and Nemecek's study.",
      [("83 %", "Farmland used by animal products"), ("37 %", "Protein supplied by animal products"),
       ("18 %", "Calories supplied by animal products"), ("76 %", "Farmland saved by diets without animal products")],
      "Animal products use 83 % of farmland for 37 % of protein and 18 % of calories; removing them could cut farmland use by 76 %.",
      ["poore_2018"])
mcq(C, "land", 3, "Which land use took about 30 % of the earth's land surface in the FAO's 2006 report on livestock?",
    ["Livestock grazing and feed", "Cities and roads", "Forestry plantations", "Rice paddies"], 0,
    "Livestock's Long Shadow reported that livestock use about 30 % of the planet's land surface, mostly as permanent pasture, plus a third of arable land for feed.",
    ["steinfeld_2006"])

# --- water
rank(C, "water", 3, "Rank these foods by their global average water footprint per kilogram, highest first.",
     [("Beef", 15415), ("Pork", 5988), ("Chicken meat", 4325), ("Cow's milk", 1020)],
     False, "litres per kg", "water footprint",
     "Mekonnen and Hoekstra found about 15,400 litres per kg for beef, 6,000 for pork, 4,300 for chicken and 1,000 for milk.",
     ["mekonnen_2012"], fact="water_footprints")
slider(C, "water", 4, "What is the global average water footprint of a kilogram of beef, in litres?",
       1000, 30000, 15415, 100, "litres", 2000,
       "Mekonnen and Hoekstra estimated about 15,400 litres per kilogram of beef, most of it the rain and irrigation water used to grow feed.",
       ["mekonnen_2012"], food="beef", fact="water_beef")
two(C, "water", 2, "Which has the larger water footprint per kilogram, globally averaged?",
    ["Beef", "Cow's milk"], 0,
    "About 15,400 litres per kg for beef versus about 1,000 for milk.",
    ["mekonnen_2012"], food="beef", fact="water_footprints")

# --- oceans, health of the planet
mcq(C, "oceans", 3, "In the FAO's 2022 fisheries report, roughly what share of assessed fish stocks were overfished?",
    ["About a third", "About 2 %", "About 10 %", "About 90 %"], 0,
    "The FAO found 35.4 % of fishery stocks fished at biologically unsustainable levels in 2019, and the share has grown since the 1970s.",
    ["fao_sofia_2022"], starter=R, fact="overfished_third")
tf(C, "oceans", 2, "Fish make the long-chain omega-3 fats EPA and DHA themselves, without help from their diet.", False,
   "Microalgae make EPA and DHA, and fish accumulate them through the food chain. Algal oil supplements go straight to the source.",
   ["ods_omega3"])
slider(C, "health_planet", 4, "What share of all antimicrobials sold worldwide is used in animals raised for food, according to a 2019 Science study?",
       0, 100, 73, 1, "%", 6,
       "About 73 % of antimicrobials sold globally are used in food animals, a major concern for antimicrobial resistance.",
       ["vanboeckel_2019"], starter=R, fact="antimicrobials_73")
tf(C, "health_planet", 3, "Most antimicrobials sold worldwide are used in animals raised for food.", True,
   "Van Boeckel and colleagues estimated that about 73 % go to food animals, which helps drive drug resistance.",
   ["vanboeckel_2019"], fact="antimicrobials_73")
mcq(C, "health_planet", 4, "What share of emerging infectious disease events between 1940 and 2004 were zoonoses, diseases that jump from animals?",
    ["About 60 %", "About 6 %", "About 25 %", "All of them"], 0,
    "Jones and colleagues found 60.3 % of emerging infectious disease events were zoonotic, most of them from wildlife.",
    ["jones_2008"])
ttl(C, "health_planet", 3, "Two truths and a lie about the EAT-Lancet planetary health diet:",
    ["It was designed to feed about 10 billion people by 2050.",
     "It roughly doubles global intake of fruit, vegetables, nuts and legumes.",
     "It recommends red meat at every meal."], 2,
    "The planetary health diet allows only small amounts of red meat, around 14 g a day, while greatly increasing plant foods.",
    ["willett_2019"], starter=R)
mcq(C, "health_planet", 5, "How did the IPCC's 2019 report on climate and land describe balanced diets featuring plant-based foods?",
    ["As a major opportunity for adaptation and mitigation", "As having no effect on emissions", "As raising emissions overall", "As suitable only for hot countries"], 0,
    "The report says balanced diets featuring plant-based foods, with sustainably produced animal foods, present major opportunities for climate adaptation and mitigation.",
    ["ipcc_srccl_2019"])
