from common import *

C = "would_you_believe"

M = "myths"
tf(C, M, 1, "Myth or fact: vegans cannot get enough protein.", False,
   "Myth. Beans, lentils, soy foods, seeds and grains supply plenty of protein, and well-planned vegan diets meet protein needs.",
   ["melina_2016"], fact="vegan_protein_myth")
tf(C, M, 2, "Myth or fact: dairy cows produce milk all their lives without ever giving birth.", False,
   "Myth. Like all mammals, cows produce milk after giving birth, so dairy cows are made pregnant regularly to keep milk flowing.",
   ["britannica_lactation", "britannica_dairy_farming"], fact="cows_calve")
tf(C, M, 1, "Myth or fact: fibre is found only in plant foods.", True,
   "Fact. Meat, eggs and dairy contain no dietary fibre at all.",
   ["usda_fdc"], fact="fibre_plants_only")
tf(C, M, 2, "Myth or fact: most adults in the world have a reduced ability to digest lactose.", True,
   "Fact. A 2017 meta-analysis estimated that about 68 % of the world's population has lactose malabsorption.",
   ["storhaug_2017"], fact="lactose_68")
slider(C, M, 4, "What share of the world's population has lactose malabsorption, according to a 2017 meta-analysis?",
       0, 100, 68, 1, "%", 6,
       "About 68 % worldwide, with large differences between regions; it is least common in parts of northern Europe.",
       ["storhaug_2017"], fact="lactose_68")
tf(C, M, 3, "Myth or fact: spinach is the best plant source of absorbable calcium.", False,
   "Myth. Spinach's calcium is tied up by oxalate, so only about 5 % is absorbed. Kale, bok choy and calcium-set tofu are better.",
   ["ods_calcium"], food="spinach", fact="spinach_oxalate")
tf(C, M, 2, "Myth or fact: eating lots of carrots lets healthy people see in the dark.", False,
   "Myth. Vitamin A deficiency can cause night blindness, but extra vitamin A does not improve normal night vision.",
   ["ods_vita"], food="carrots")
tf(C, M, 3, "Myth or fact: plant milks fortified with calcium can contain about as much calcium as cow's milk.", True,
   "Fact. Many plant milks are fortified to give calcium similar to dairy milk; choose fortified, unsweetened versions and check the label.",
   ["nhs_vegan"])
tf(C, M, 2, "Myth or fact: you must combine beans and rice in the same meal to get complete protein.", False,
   "Myth. Eating a variety of plant proteins over the day is enough; they need not be combined at each meal.",
   ["melina_2016"], fact="protein_combining")
ttl(C, M, 2, "Myth or fact? Two truths and a lie:",
    ["Vegans need a reliable source of vitamin B12.",
     "Soy, quinoa and hemp are plant sources of complete protein.",
     "Plant foods contain lots of cholesterol."], 2,
    "Plants make only small amounts of cholesterol, so plant foods supply negligible dietary cholesterol; nearly all of it comes from animal foods.",
    ["melina_2016", "craig_2009", "behrman_2005"], fact="no_dietary_cholesterol")

B = "botany"
tf(C, B, 2, "Would you believe it: peanuts grow underground.", True,
   "True. After flowering, the peanut plant pushes its stalks into the soil, where the pods ripen. Peanuts are legumes, not nuts.",
   ["britannica_peanut"], food="peanuts", fact="peanut_legume")
tf(C, B, 3, "Would you believe it: a cashew nut grows hanging below a fleshy fruit called the cashew apple.", True,
   "True. Each cashew grows in a kidney-shaped shell at the bottom of the cashew apple, a fleshy stalk that is also eaten. The tree is native to Brazil.",
   ["britannica_cashew"], food="cashews")
tf(C, B, 3, "Would you believe it: almonds are related to peaches and plums.", True,
   "True. Almonds belong to the genus Prunus; the part we eat is the seed inside the stone of the almond fruit.",
   ["britannica_almond"], food="almonds")
mcq(C, B, 4, "Would you believe it: cashews are sold shelled because their shells contain what?",
    ["An irritating oil related to that of poison ivy", "Sharp glass-like crystals", "A strong red dye", "Nothing special"], 0,
    "The cashew is in the same plant family as poison ivy, and its shell holds a caustic oil that must be removed with heat before the nut is safe to handle.",
    ["britannica_cashew"], food="cashews")

A = "animals"
tf(C, A, 2, "Would you believe it: some red sweets are coloured with crushed insects.", True,
   "True. Carmine (E120) is extracted from cochineal insects.",
   ["efsa_e120_2015"], fact="carmine_insects")
tf(C, A, 3, "Would you believe it: some beers and wines are clarified with a product made from fish.", True,
   "True. Isinglass, from fish swim bladders, has long been used to clarify drinks, though many producers now use other agents.",
   ["britannica_isinglass"], fact="isinglass")
tf(C, A, 3, "Would you believe it: most vitamin D3 added to foods comes from sheep's wool.", True,
   "True. Most D3 is made from lanolin, the grease in sheep's wool; vitamin D2 is made from yeast.",
   ["ods_vitd", "britannica_lanolin"], fact="lanolin_d3")
tf(C, A, 2, "Would you believe it: a cow's stomach has four compartments.", True,
   "True. The rumen, reticulum, omasum and abomasum let cattle digest grass with the help of microbes, which also produce methane.",
   ["britannica_ruminant", "gerber_2013"], fact="enteric_methane")
tf(C, A, 2, "Would you believe it: cattle release most of their methane through burps, not the other end.", True,
   "True. Methane from enteric fermentation in the rumen is mostly belched out.",
   ["gerber_2013"], fact="enteric_methane")
mcq(C, A, 3, "Would you believe it: fish get their omega-3 fats EPA and DHA mainly from where?",
    ["The algae at the base of the food chain", "Sea water", "Sunlight", "Their own livers, from nothing"], 0,
    "Microalgae make EPA and DHA, and fish build them up by eating algae or smaller fish that did.",
    ["ods_omega3"], fact="algal_oil")
tf(C, A, 4, "Would you believe it: an egg contains more protein per 100 g than the same weight of cooked lentils.", True,
   "True, but only a little: about 12.6 g for a raw egg versus about 9 g for cooked lentils, and lentils bring fibre and no cholesterol.",
   ["usda_fdc"], animal=True, food="egg")

N = "numbers"
mcq(C, N, 3, "Would you believe it: how many Brazil nuts can meet an adult's daily selenium need?",
    ["About one", "About twenty", "About fifty", "None; they contain no selenium"], 0,
    "Brazil nuts are so rich in selenium that a single nut can exceed the 55 µg adult recommendation.",
    ["ods_selenium"], food="brazil nuts", fact="brazil_selenium")
rank(C, N, 3, "Would you believe these water footprints? Rank them, highest first.",
     [("1 kg of beef", 15415), ("1 kg of pork", 5988), ("1 kg of eggs", 3265), ("1 kg of cow's milk", 1020)],
     False, "litres", "water footprint",
     "Global averages from Mekonnen and Hoekstra: beef about 15,400 litres per kg, pork about 6,000, eggs about 3,300 and milk about 1,000.",
     ["mekonnen_2012"], fact="water_footprints")
slider(C, N, 3, "Would you believe it: about how many grams of protein are in 100 g of calcium-set firm tofu?",
       0, 40, 15.8, 0.5, "g", 2.5,
       "Firm tofu made with calcium sulfate has about 16 g of protein per 100 g, along with a lot of calcium.",
       ["usda_fdc"], food="tofu")
match(C, N, 4, "Would you believe these numbers? Match each to what it measures.",
      [("2.4 µg", "Daily vitamin B12 need of an adult"), ("15,415 litres", "Water footprint of 1 kg of beef"), ("26 %", "Food's share of global emissions"), ("1944", "Year the word \"vegan\" was coined")],
      "Tiny, huge, large and historic: each number tells part of the vegan food story.",
      ["ods_b12", "mekonnen_2012", "poore_2018", "vegsoc_history"])
match(C, B, 3, "Would you believe these are all plants? Match each to what it really is.",
      [("Butter beans", "Lima beans, a legume"), ("Cocoa butter", "Fat from cacao beans"), ("Cream of tartar", "A by-product of winemaking"), ("Coconut milk", "Pressed coconut flesh")],
      "Despite their dairy-sounding names, all four are plant-based.",
      ["usda_fdc", "fsa_additives"])
ttl(C, B, 3, "Would you believe it? Two truths and a lie:",
    ["Peanuts are legumes.",
     "Almonds are related to peaches and plums.",
     "Cashews grow inside a hard pod underground."], 2,
    "Cashews hang from the cashew apple on a tree; it is peanuts that ripen underground.",
    ["britannica_cashew", "britannica_peanut", "britannica_almond"])
ttl(C, A, 4, "Would you believe it? Two truths and a lie about animal-derived additives:",
    ["Shellac glaze comes from insects.",
     "Beeswax is used as a glazing agent.",
     "Agar is made from fish bones."], 2,
    "Agar is made from red seaweed and is a common vegan alternative to gelatin.",
    ["britannica_shellac", "fsa_additives"])
two(C, M, 3, "Myth or fact: humans need to eat meat to get vitamin B12.",
    ["Myth: bacteria make it and supplements work", "Fact: only meat provides it"], 0,
    "B12 is made by bacteria. Fortified foods and supplements provide it without meat.",
    ["ods_b12"], fact="b12_bacteria")
two(C, M, 3, "Myth or fact: honey is made by bees from pollen.",
    ["Myth: it is made from nectar", "Fact: it is made from pollen"], 0,
    "Bees make honey from flower nectar, which they process and store in the comb as food for the colony. Vegans avoid it as an animal product.",
    ["britannica_honey"])
tf(C, M, 2, "Myth or fact: dark chocolate can be vegan.", True,
   "Fact. Cocoa mass, cocoa butter and sugar are all plant-based; check for milk ingredients on the label.",
   ["britannica_chocolate"], food="dark chocolate")
tf(C, M, 4, "Myth or fact: most of the world's soy is eaten by people as tofu and soy milk.", False,
   "Myth. About three quarters of soy is fed to livestock; only about 7 % is eaten directly as foods like tofu.",
   ["owid_soy"], food="soybeans", fact="soy_feed")
tf(C, M, 3, "Myth or fact: for most foods, transport is only a small part of their greenhouse gas footprint.", True,
   "Fact. What you eat matters far more than how far it travelled; transport is usually a small share of a food's emissions.",
   ["owid_food_env", "poore_2018"])
tf(C, N, 5, "Would you believe it: one ounce of Brazil nuts contains more selenium than the adult upper limit of 400 µg.", True,
   "True. An ounce (6 to 8 nuts) holds about 544 µg of selenium, so a nut or two a day is plenty.",
   ["ods_selenium"], food="brazil nuts", fact="brazil_selenium")
