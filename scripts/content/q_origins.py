from common import *

C = "origins"
R = "R"
N = "N"

# --- where crops were domesticated
mcq(C, "crops", 1, "The potato was first domesticated in which region?",
    ["The Andes of South America", "Ireland", "Northern Europe", "Central Africa"], 0,
    "Genetic studies point to a single domestication in the Andes of southern Peru, thousands of years before potatoes reached Europe in the 16th century.",
    ["spooner_2005"], food="potato", fact="potato_andes")
tf(C, "crops", 2, "Potatoes were first domesticated in Ireland.", False,
   "Potatoes come from the Andes of South America and reached Europe only in the 16th century.",
   ["spooner_2005"], food="potato", fact="potato_andes")
mcq(C, "crops", 2, "Maize (corn) was domesticated from a wild grass in which present-day country?",
    ["Mexico", "Italy", "China", "Egypt"], 0,
    "Maize descends from a wild teosinte of southern Mexico, domesticated about 9,000 years ago in a single event.",
    ["matsuoka_2002"], food="maize", fact="maize_mexico")
slider(C, "crops", 4, "About how many years ago was maize domesticated, according to genetic evidence?",
       1000, 20000, 9000, 500, "years ago", 1500,
       "Microsatellite genotyping points to a single domestication in southern Mexico about 9,000 years ago.",
       ["matsuoka_2002"], food="maize", fact="maize_9000")
mcq(C, "crops", 3, "Where was cacao, the source of chocolate, first used and domesticated, according to a 2018 study?",
    ["The upper Amazon in South America", "West Africa", "Madagascar", "Southern Spain"], 0,
    "Residues found in Ecuador show cacao use in the upper Amazon about 5,300 years ago, long before it reached Mesoamerica. West Africa grows most cacao today.",
    ["zarrillo_2018"], food="cacao", fact="cacao_amazon")
two(C, "crops", 3, "Cacao trees are native to which continent?",
    ["South America", "Africa"], 0,
    "Cacao originated in the upper Amazon. It was taken to West Africa only in the 19th century, where most of the world's crop now grows.",
    ["zarrillo_2018"], food="cacao", fact="cacao_amazon")
mcq(C, "crops", 2, "Coffee (Coffea arabica) originated in which country?",
    ["Ethiopia", "Brazil", "Colombia", "Vietnam"], 0,
    "Arabica coffee is native to the highlands of Ethiopia; it later spread through Yemen to the rest of the world.",
    ["britannica_coffee"], food="coffee", fact="coffee_ethiopia")
mcq(C, "crops", 3, "Chickpeas and lentils were among the first crops domesticated in which region?",
    ["The Fertile Crescent", "The Amazon basin", "Scandinavia", "Australia"], 0,
    "Pulses such as lentils, chickpeas and peas were domesticated alongside wheat and barley in the Fertile Crescent of the Near East.",
    ["meyer_2012", "larson_2014"], food="chickpeas", starter=R)
mcq(C, "crops", 2, "Soybeans were first domesticated in which part of the world?",
    ["East Asia", "South America", "Western Europe", "North Africa"], 0,
    "Soybeans were domesticated in East Asia, in what is now China, from a wild vine.",
    ["meyer_2012", "larson_2014"], food="soybeans", starter=N, opener=True, fact="soy_east_asia")
mcq(C, "crops", 4, "Cassava, a staple root for hundreds of millions of people, was domesticated where?",
    ["The southern rim of the Amazon basin", "West Africa", "India", "The Caribbean only"], 0,
    "Genetic evidence traces cassava to wild populations along the southern border of the Amazon basin in Brazil; it later became a staple in Africa.",
    ["olsen_1999"], food="cassava")
slider(C, "crops", 5, "About how many years ago was the squash Cucurbita pepo domesticated in Mexico, according to Smith (1997)?",
       1000, 20000, 10000, 500, "years ago", 1500,
       "Squash seeds from a cave in Oaxaca, Mexico, show that people there were growing domesticated squash about 10,000 years ago.",
       ["smith_1997"], food="squash")
match(C, "crops", 3, "Match each crop to the region where it was domesticated.",
      [("Potato", "The Andes"), ("Maize", "Southern Mexico"), ("Soybean", "East Asia"), ("Lentil", "The Fertile Crescent")],
      "Each of these staples began as a wild plant in its own home region.",
      ["spooner_2005", "matsuoka_2002", "meyer_2012"], starter=R)
ttl(C, "crops", 3, "Two truths and a lie about where foods come from:",
    ["Tomatoes, potatoes and chilli peppers all come from the Americas.",
     "Citrus fruits originated in Southeast Asia and the Himalayan foothills.",
     "Bananas were first domesticated in Central America."], 2,
    "Bananas were domesticated in Southeast Asia and New Guinea; they reached the Americas only after 1500.",
    ["larson_2014", "wu_2018"])
tf(C, "crops", 3, "Oranges, lemons and other citrus fruits have their origins in Southeast Asia and the Himalayan foothills.", True,
   "A genomic study traced the citrus family to the southeast foothills of the Himalayas, from which it spread through Asia.",
   ["wu_2018"])
mcq(C, "crops", 3, "Which three crops were grown together by many Indigenous peoples of North America as the \"Three Sisters\"?",
    ["Maize, beans and squash", "Wheat, barley and oats", "Rice, soy and millet", "Potatoes, tomatoes and peppers"], 0,
    "Maize gives beans a pole to climb, beans fix nitrogen and squash shades the soil; all three were domesticated in the Americas.",
    ["smith_1997", "matsuoka_2002"])

# --- origins of dishes and plant proteins
mcq(C, "dishes", 1, "Tofu was first made in which country?",
    ["China", "Italy", "Mexico", "India"], 0,
    "Tofu originated in China more than a thousand years ago and later spread to Japan, Korea and Southeast Asia.",
    ["britannica_tofu"], food="tofu", starter=R, opener=True, fact="tofu_china")
two(C, "dishes", 1, "Where does tempeh come from?",
    ["Indonesia", "Norway"], 0,
    "Tempeh is a traditional food of Java, in Indonesia, made by fermenting soybeans with a mould.",
    ["britannica_tempeh"], food="tempeh", fact="tempeh_indonesia")
mcq(C, "dishes", 2, "On which island did tempeh originate?",
    ["Java", "Sicily", "Cuba", "Madagascar"], 0,
    "Tempeh comes from Java, where it has been made for centuries and remains an everyday protein.",
    ["britannica_tempeh"], food="tempeh", fact="tempeh_indonesia")
match(C, "dishes", 2, "Match each plant food to its country of origin.",
      [("Tofu", "China"), ("Tempeh", "Indonesia"), ("Arabica coffee", "Ethiopia"), ("Potato", "Peru")],
      "Tofu from China, tempeh from Java in Indonesia, arabica coffee from the Ethiopian highlands and the potato from the Andes of southern Peru.",
      ["britannica_tofu", "britannica_tempeh", "britannica_coffee", "spooner_2005"], starter=N)
two(C, "dishes", 3, "Which legume is the main ingredient of traditional hummus?",
    ["Chickpeas", "Kidney beans"], 0,
    "Hummus is chickpeas blended with tahini, lemon and garlic; the word itself is Arabic for chickpea.",
    ["mw_hummus"], food="chickpeas")
mcq(C, "dishes", 2, "Tahini, used in hummus, is a paste made from which seed?",
    ["Sesame", "Sunflower", "Pumpkin", "Flax"], 0,
    "Tahini is ground sesame seed paste and a useful source of calcium, at over 400 mg per 100 g.",
    ["usda_fdc"], food="tahini")

# --- origins of words
W = "words"
match(C, W, 4, "Match each food word to the language it came from.",
      [("Tomato", "Nahuatl (tomatl)"), ("Quinoa", "Quechua (kinwa)"), ("Hummus", "Arabic (ḥummuṣ, chickpea)"), ("Tofu", "Chinese (doufu)")],
      "Many food words travelled with the foods themselves, from the languages of the people who first grew or made them.",
      ["mw_tomato", "mw_quinoa", "mw_hummus", "mw_tofu", "britannica_tofu"])
mcq(C, "crops", 2, "The avocado is native to which region?",
    ["Mexico and Central America", "The Mediterranean", "Southeast Asia", "Australia"], 0,
    "Avocados come from Mesoamerica, where they were eaten and cultivated for thousands of years before spreading worldwide.",
    ["meyer_2012"], food="avocado")
tf(C, W, 2, "The word \"vegan\" was made from the word \"vegetarian\".", True,
   "Donald Watson formed it from the first three and last two letters of \"vegetarian\" in 1944.",
   ["vegsoc_history"], fact="vegan_word_formed")
mcq(C, W, 3, "Quinoa, a seed eaten like a grain, was domesticated in which region?",
    ["The Andes around Lake Titicaca", "The Sahara", "The Ganges plain", "The Danube basin"], 0,
    "Quinoa was domesticated in the Andes, near Lake Titicaca, thousands of years ago. Its name comes from Quechua.",
    ["meyer_2012"], food="quinoa")

# --- plant families
F = "botany"
mcq(C, F, 3, "Peanuts belong to which plant family?",
    ["Legumes (pea family)", "Tree nuts", "Grasses", "Palms"], 0,
    "Peanuts are legumes that ripen underground, like beans and lentils, not tree nuts. They were domesticated in South America.",
    ["meyer_2012"], food="peanuts", fact="peanut_legume")
two(C, F, 2, "Where were peanuts first domesticated?",
    ["South America", "West Africa"], 0,
    "Peanuts come from South America; they later became an important crop in Africa and Asia.",
    ["meyer_2012"], food="peanuts")
rank(C, F, 4, "Rank these plant foods by protein per 100 g, highest first.",
     [("Hulled hemp seeds", 31.6), ("Pumpkin seeds", 30.2), ("Almonds", 21.2), ("Chickpeas (cooked)", 8.9)],
     False, "g per 100 g", "protein",
     "Hemp seeds give about 32 g, pumpkin seeds about 30 g, almonds about 21 g and cooked chickpeas about 9 g per 100 g.",
     ["usda_fdc"])
ttl(C, F, 3, "Two truths and a lie about plant families:",
    ["Peanuts are legumes, related to beans and peas.",
     "Almonds are the seeds of a fruit related to peaches.",
     "Cashews grow inside pine cones."], 2,
    "Cashews grow at the bottom of the cashew apple, the fruit of a tropical tree from Brazil.",
    ["meyer_2012"])
