from common import *

C = "nutrition"
N = "N"  # starter_nutrition collection

# --- protein
mcq(C, "protein", 1, "Which of these plant foods is the richest source of protein per 100 g?",
    ["Cooked lentils", "Cucumber", "Apple", "Lettuce"], 0,
    "Cooked lentils give about 9 g of protein per 100 g, far more than the watery fruit and vegetables listed.",
    ["usda_fdc"], food="lentils", starter=N, opener=True, fact="lentil_protein")
tf(C, "protein", 2, "Plant proteins eaten over the course of a day can supply all the essential amino acids an adult needs, without combining them at every meal.", True,
    "The dietetics position paper on vegetarian diets says that a variety of plant foods eaten across the day supplies enough essential amino acids; careful combining at each meal is not needed.",
    ["melina_2016"], starter=N, opener=True, fact="protein_combining")
mcq(C, "protein", 3, "How many amino acids are classed as essential for adults, meaning the body cannot make them?",
    ["Nine", "Three", "Twenty", "Fifteen"], 0,
    "Nine amino acids are essential and must come from food; soy and quinoa are plant foods that contain all nine.",
    ["melina_2016"], starter=N, fact="essential_amino_acids")
two(C, "protein", 2, "Which of these plant foods is the richer source of complete protein?",
    ["Soybeans", "Cucumber"], 0,
    "Every plant protein contains all nine essential amino acids, in differing proportions. Soybeans are rich in protein with a well-balanced amino acid profile, which is why tofu, tempeh and edamame are staples of many vegan diets; cucumber is mostly water and supplies very little protein.",
    ["melina_2016", "usda_fdc"], food="soybeans", fact="essential_amino_acids")
rank(C, "protein", 3, "Rank these foods by protein per 100 g, highest first.",
     [("Raw peanuts", 25.8), ("Cooked lentils", 9.0), ("Raw green peas", 5.4), ("Cooked quinoa", 4.4)],
     False, "g per 100 g", "protein",
     "Peanuts, a legume, lead with about 26 g; lentils give about 9 g once cooked, peas about 5 g and cooked quinoa about 4 g.",
     ["usda_fdc"], starter=N)
slider(C, "protein", 4, "What is the recommended daily protein intake for adults, in grams per kilogram of body weight?",
       0.2, 2.0, 0.8, 0.1, "g/kg", 0.1,
       "The recommended dietary allowance for adult protein is 0.8 g per kilogram of body weight a day; well-planned vegan diets meet it.",
       ["melina_2016"], fact="protein_rda")
two(C, "protein", 3, "Which is usually the limiting essential amino acid in cereal grains such as wheat and rice?",
    ["Lysine", "Leucine"], 0,
    "Grains are comparatively low in lysine, while legumes such as beans and lentils are rich in it, so the two complement each other over a day.",
    ["melina_2016"], fact="lysine_grains")

# --- fibre and fats
mcq(C, "fibre", 1, "Which of these foods contains dietary fibre?",
    ["Black beans", "Butter", "Eggs", "Chicken breast"], 0,
    "Fibre comes only from plants. Cooked black beans give around 9 g per 100 g, while meat, eggs and butter contain none.",
    ["usda_fdc"], food="black beans", starter=N, opener=True, fact="fibre_plants_only")
tf(C, "fibre", 2, "Meat, eggs and dairy products contain no dietary fibre.", True,
   "Dietary fibre is the part of plant foods that our enzymes cannot digest. Animal foods provide none of it.",
   ["usda_fdc"], fact="fibre_plants_only")
rank(C, "fibre", 3, "Rank these foods by dietary fibre per 100 g, highest first.",
     [("Chia seeds", 34.4), ("Cooked lentils", 7.9), ("Raw broccoli", 2.6), ("Cooked white rice", 0.4)],
     False, "g per 100 g", "fibre",
     "Chia seeds are remarkably fibre-rich at about 34 g per 100 g; lentils give about 8 g, broccoli under 3 g and white rice almost none.",
     ["usda_fdc"])
tf(C, "fats", 1, "Plant foods supply only negligible amounts of dietary cholesterol.", True,
   "Plants do make small amounts of cholesterol alongside other sterols, but plant foods supply negligible dietary cholesterol; nearly all the cholesterol in a diet comes from animal foods.",
   ["craig_2009", "behrman_2005"], starter=N, fact="no_dietary_cholesterol")
two(C, "fats", 3, "Which of these contains more of the plant omega-3 fat ALA per 100 g?",
    ["Ground flaxseed", "Walnuts"], 0,
    "Flaxseed has about 23 g of ALA per 100 g, walnuts about 9 g. Both are among the best plant sources.",
    ["ods_omega3", "usda_fdc"], food="flaxseed")

# --- minerals and vitamins
mcq(C, "minerals", 2, "Drinking which of these with a meal helps the body absorb iron from plant foods?",
    ["Orange juice", "Black tea", "Coffee", "Cow's milk"], 0,
    "Vitamin C greatly improves the absorption of non-heme iron, while the polyphenols in tea and coffee and the calcium in milk reduce it.",
    ["ods_iron"], starter=N, opener=True, fact="vitc_iron")
two(C, "minerals", 2, "With a lentil curry, which drink helps you absorb more of its iron?",
    ["A glass of orange juice", "A cup of black tea"], 0,
    "Vitamin C from the juice enhances absorption of non-heme iron; tea polyphenols inhibit it, so tea is best enjoyed between meals.",
    ["ods_iron"], food="lentils", fact="vitc_iron")
mcq(C, "minerals", 3, "Which type of iron is found only in animal foods?",
    ["Heme iron", "Non-heme iron", "Ferric citrate", "Chelated iron"], 0,
    "Heme iron comes from haemoglobin and myoglobin in animal flesh. Plants provide non-heme iron, which is absorbed less readily but can be boosted with vitamin C.",
    ["ods_iron"], starter=N, fact="heme_iron")
rank(C, "minerals", 4, "Rank these foods by calcium per 100 g, highest first.",
     [("Calcium-set firm tofu", 683), ("Almonds", 269), ("Cow's milk (whole)", 113), ("Raw broccoli", 47)],
     False, "mg per 100 g", "calcium",
     "Tofu set with calcium sulfate is exceptional at about 680 mg per 100 g. Almonds give about 270 mg, whole milk about 113 mg and broccoli about 47 mg.",
     ["usda_fdc"], food="tofu", starter=N, fact="tofu_calcium")
two(C, "minerals", 3, "Per 100 g, which has more calcium?",
    ["Calcium-set firm tofu", "Whole cow's milk"], 0,
    "Firm tofu made with calcium sulfate has about 680 mg per 100 g, several times the roughly 113 mg in whole milk.",
    ["usda_fdc"], food="tofu", fact="tofu_calcium")
mcq(C, "minerals", 4, "Why is the calcium in spinach poorly absorbed?",
    ["It is bound by oxalate", "It is destroyed by cooking", "Spinach contains no calcium", "It is bound by fibre only in raw leaves"], 0,
    "Spinach is high in oxalate, which binds calcium; only about 5 % of it is absorbed. Low-oxalate greens such as kale and bok choy are much better sources.",
    ["ods_calcium"], food="spinach", fact="spinach_oxalate")
ttl(C, "minerals", 3, "Two truths and a lie about calcium:",
    ["Kale and bok choy are low-oxalate greens with well-absorbed calcium.",
     "Some tofu is set with calcium sulfate, making it rich in calcium.",
     "Spinach is the best-absorbed plant source of calcium."], 2,
    "Spinach's oxalate binds most of its calcium, so only a small share is absorbed, unlike kale and bok choy.",
    ["ods_calcium"], fact="spinach_oxalate")
slider(C, "minerals", 3, "How many milligrams of calcium a day is the adult recommended intake (ages 19 to 50)?",
       200, 2000, 1000, 50, "mg", 100,
       "The recommended dietary allowance for adults aged 19 to 50 is 1,000 mg of calcium a day.",
       ["ods_calcium"], starter=N)
rank(C, "vitamins", 3, "Rank these foods by vitamin C per 100 g, highest first.",
     [("Guava", 228), ("Red bell pepper", 128), ("Kiwifruit", 93), ("Orange", 53)],
     False, "mg per 100 g", "vitamin C",
     "Guava tops the list at about 228 mg; red peppers give about 128 mg and kiwifruit about 93 mg, all beating the familiar orange at about 53 mg.",
     ["usda_fdc"], food="guava")
two(C, "vitamins", 2, "Per 100 g, which has more vitamin C?",
    ["Red bell pepper", "Orange"], 0,
    "Red bell pepper has about 128 mg of vitamin C per 100 g, more than twice the 53 mg of an orange.",
    ["usda_fdc"], food="red bell pepper")
mcq(C, "vitamins", 2, "Which of these nutrients is the hardest to get from unfortified plant foods?",
    ["Vitamin B12", "Vitamin C", "Folate", "Potassium"], 0,
    "Vitamin B12 is made by bacteria and is not reliably present in plant foods, so vegans need fortified foods or a supplement. Plants are rich in vitamin C, folate and potassium.",
    ["ods_b12", "melina_2016"], starter=N, opener=True, fact="b12_not_in_plants")
mcq(C, "vitamins", 3, "Which vitamin is abundant in leafy greens, beans and lentils, and takes its name from the Latin for leaf?",
    ["Folate", "Vitamin B12", "Vitamin D", "Retinol"], 0,
    "Folate (from the Latin folium) is plentiful in legumes and dark green leaves; cooked lentils give about 180 micrograms per 100 g.",
    ["ods_folate"], starter=N)
match(C, "vitamins", 3, "Match each nutrient to a good plant source.",
      [("Selenium", "Brazil nuts"), ("Omega-3 ALA", "Ground flaxseed"), ("Vitamin C", "Red bell pepper"), ("Calcium", "Calcium-set tofu")],
      "Brazil nuts are famously rich in selenium, flaxseed in ALA, red peppers in vitamin C, and tofu set with calcium sulfate in calcium.",
      ["ods_selenium", "ods_omega3", "usda_fdc"], starter=N)
match(C, "minerals", 4, "Match each mineral to the main role it plays in the body.",
      [("Iron", "Carrying oxygen in red blood cells"), ("Iodine", "Making thyroid hormones"), ("Calcium", "Building bones and teeth"), ("Zinc", "Immune function and wound healing")],
      "Iron is part of haemoglobin, iodine is built into thyroid hormones, calcium is the main mineral of bone, and zinc supports immunity and wound healing.",
      ["ods_iron", "ods_iodine", "ods_calcium", "ods_zinc"])

# --- health and diet patterns
tf(C, "health", 3, "The World Health Organization classifies processed meat as carcinogenic to humans (Group 1).", True,
   "In 2015 the International Agency for Research on Cancer classified processed meat as Group 1 and red meat as Group 2A (probably carcinogenic), mainly for colorectal cancer.",
   ["bouvard_2015"], fact="iarc_processed_meat")
slider(C, "health", 5, "By how many percent does each 50 g of processed meat eaten daily raise colorectal cancer risk, according to the IARC working group?",
       0, 50, 18, 1, "%", 3,
       "The working group estimated that every 50 g portion of processed meat eaten daily increases the risk of colorectal cancer by about 18 %.",
       ["bouvard_2015"], fact="iarc_processed_meat_18")
mcq(C, "health", 4, "In the EPIC-Oxford study, compared with meat eaters, vegetarians had what risk of ischaemic heart disease?",
    ["About 22 % lower", "About 22 % higher", "The same", "About 60 % lower"], 0,
    "Over 18 years vegetarians had about 22 % lower risk of ischaemic heart disease, though a higher risk of haemorrhagic stroke, a reminder that diet quality matters.",
    ["tong_2019"], fact="epic_oxford_ihd")
mcq(C, "health", 2, "At least how many grams of fruit and vegetables a day does the WHO recommend for a healthy diet?",
    ["400 g", "100 g", "150 g", "1,500 g"], 0,
    "The WHO advises eating at least 400 g, about five portions, of fruit and vegetables a day, not counting starchy roots such as potatoes.",
    ["who_healthy_diet"], starter=N, fact="who_400g")
tf(C, "health", 3, "The WHO recommends adults keep salt intake below 5 g a day.", True,
   "Less than 5 g of salt a day, just under a teaspoon, is the WHO recommendation for adults.",
   ["who_healthy_diet"])
ttl(C, "health", 4, "Two truths and a lie about vegetarian diets:",
    ["A major dietetics body states that well-planned vegan diets are appropriate for all stages of life.",
     "Well-planned vegan diets need a reliable source of vitamin B12.",
     "Vegetarians in the EPIC-Oxford study had a lower risk of every type of stroke."], 2,
    "The study found a higher risk of haemorrhagic stroke among vegetarians, alongside a lower risk of heart disease.",
    ["melina_2016", "tong_2019"])

# --- nutrient showdown (shopping trainer)
S = "nutrient_showdown"
two(C, S, 2, "Nutrient showdown: which has more fibre per 100 g?",
    ["Cooked chickpeas", "Beef steak"], 0,
    "Cooked chickpeas give about 7.6 g of fibre per 100 g; beef, like all meat, has none.",
    ["usda_fdc"], food="chickpeas")
two(C, S, 2, "Nutrient showdown: which contains vitamin B12 naturally?",
    ["Beef liver", "Raw spinach"], 0,
    "B12 builds up in animal tissues from bacteria; beef liver is one of the richest sources. Unfortified plants like spinach contain essentially none, so vegans use fortified foods or supplements.",
    ["ods_b12"], animal=True, food="beef liver", fact="b12_not_in_plants")
two(C, S, 3, "Nutrient showdown: which has more iron per 100 g?",
    ["Dried pumpkin seeds", "Whole cow's milk"], 0,
    "Pumpkin seeds have about 8.8 mg of iron per 100 g; milk is a poor source at well under 0.1 mg.",
    ["usda_fdc"], food="pumpkin seeds")
two(C, S, 3, "Nutrient showdown: which has more protein per 100 g?",
    ["A whole raw egg", "Cooked quinoa"], 0,
    "A raw egg has about 12.6 g of protein per 100 g; cooked quinoa about 4.4 g, because it is mostly water once cooked.",
    ["usda_fdc"], animal=True, food="egg")
two(C, S, 2, "Nutrient showdown: which has more potassium per 100 g?",
    ["Cooked white beans", "Banana"], 0,
    "Bananas are famous for potassium at about 360 mg per 100 g, but cooked white beans give about 560 mg.",
    ["usda_fdc"], food="white beans")
two(C, S, 4, "Nutrient showdown: which has more vitamin E per 100 g?",
    ["Sunflower seeds", "Olive oil"], 0,
    "Sunflower seeds have about 35 mg of vitamin E per 100 g, more than twice the roughly 14 mg of olive oil.",
    ["usda_fdc"], food="sunflower seeds")
two(C, S, 3, "Nutrient showdown: which has more calcium per 100 g?",
    ["Sesame seeds", "Whole cow's milk"], 0,
    "Whole sesame seeds contain about 975 mg of calcium per 100 g versus about 113 mg in whole milk, though a typical serving of seeds is small.",
    ["usda_fdc"], food="sesame seeds")
two(C, S, 4, "Nutrient showdown: which contains the long-chain omega-3 fat DHA?",
    ["Salmon", "Walnuts"], 0,
    "Walnuts provide the plant omega-3 ALA but no DHA. Fish such as salmon carry DHA, which they get from algae; vegans can take algal oil instead.",
    ["ods_omega3"], animal=True, food="salmon")
