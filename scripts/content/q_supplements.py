from common import *

C = "supplements"
N = "N"

# --- vitamin B12
mcq(C, "b12", 1, "Which organisms make vitamin B12?",
    ["Bacteria", "Plants", "Cows", "Chickens"], 0,
    "B12 is made only by certain bacteria and archaea. Animal foods contain it because animals take it up from those microbes; vegans get it from fortified foods or a supplement.",
    ["ods_b12"], starter=N, opener=True, fact="b12_bacteria")
tf(C, "b12", 2, "Plants and animals make vitamin B12 themselves.", False,
   "Neither does: only certain microorganisms synthesise B12.",
   ["ods_b12"], fact="b12_bacteria")
slider(C, "b12", 3, "What is the recommended dietary allowance of vitamin B12 for adults, in micrograms a day?",
       0, 10, 2.4, 0.1, "µg", 0.3,
       "Adults need 2.4 micrograms a day; the amount rises to 2.6 in pregnancy and 2.8 while breastfeeding.",
       ["ods_b12"], starter=N, fact="b12_rda")
mcq(C, "b12", 2, "How many micrograms of vitamin B12 a day are recommended for adults?",
    ["2.4", "24", "240", "0.02"], 0,
    "The adult recommended dietary allowance is 2.4 micrograms a day, a tiny amount that fortified foods or a supplement cover easily.",
    ["ods_b12"], fact="b12_rda")
mcq(C, "b12", 3, "Which of these is a reliable vegan source of vitamin B12?",
    ["Fortified nutritional yeast", "Raw spinach", "Unwashed carrots", "Mushrooms picked from the wild"], 0,
    "Fortified foods and supplements are reliable sources. Unfortified plant foods, soil residues and wild mushrooms are not dependable.",
    ["ods_b12", "vegsoc_b12"], starter=N, fact="b12_reliable")
mcq(C, "b12", 4, "Which of these is one of the daily or weekly B12 routines The Vegan Society recommends?",
    ["A 10 µg supplement daily", "A 10 µg supplement once a month", "Seaweed twice a week", "No supplement at all"], 0,
    "The society's advice is fortified foods giving at least 3 µg a day, or a 10 µg supplement daily, or a 2,000 µg supplement weekly.",
    ["vegsoc_b12"], fact="b12_routines")
tf(C, "b12", 4, "A high intake of folic acid can hide the anaemia of vitamin B12 deficiency while nerve damage continues.", True,
   "Folic acid can correct the blood changes of B12 deficiency but not the neurological damage, so a B12 shortage can go unnoticed.",
   ["ods_b12"], starter=N)
mcq(C, "b12", 5, "Which protein made in the stomach is needed to absorb vitamin B12 from food?",
    ["Intrinsic factor", "Pepsin", "Ferritin", "Albumin"], 0,
    "B12 binds to intrinsic factor, which is made by the stomach lining and lets the vitamin be absorbed in the last part of the small intestine.",
    ["ods_b12"])
ttl(C, "b12", 3, "Two truths and a lie about vitamin B12:",
    ["It is made by bacteria.",
     "It is added to some plant milks and breakfast cereals.",
     "Eating more spinach is a reliable way to get it."], 2,
    "Spinach contains essentially no B12. Fortified foods or a supplement are the reliable sources.",
    ["ods_b12"], fact="b12_reliable")

# --- vitamin D
mcq(C, "vitamin_d", 1, "What does the skin need to make vitamin D?",
    ["Sunlight (UVB)", "Cold water", "Iron", "Fibre"], 0,
    "UVB rays in sunlight convert a cholesterol precursor in the skin into vitamin D. At high latitudes there is too little UVB in winter.",
    ["ods_vitd"], starter=N, opener=True, fact="vitd_sun")
slider(C, "vitamin_d", 3, "What is the US recommended dietary allowance of vitamin D for adults aged 19 to 70, in micrograms a day?",
       0, 50, 15, 1, "µg", 2,
       "The RDA is 15 micrograms (600 IU) a day, rising to 20 micrograms (800 IU) after age 70.",
       ["ods_vitd"], fact="vitd_rda")
two(C, "vitamin_d", 4, "One microgram of vitamin D is equal to how many international units (IU)?",
    ["40 IU", "4 IU"], 0,
    "1 µg of vitamin D equals 40 IU, so 15 µg is 600 IU.",
    ["ods_vitd"], fact="vitd_iu")
mcq(C, "vitamin_d", 2, "In the UK, the NHS advises everyone to consider a daily vitamin D supplement in which seasons?",
    ["Autumn and winter", "Spring and summer", "Summer only", "Never"], 0,
    "The NHS suggests 10 micrograms a day in autumn and winter, when sunlight is too weak for the skin to make enough.",
    ["nhs_vitd"], starter=N)
two(C, "vitamin_d", 3, "Which form of vitamin D is made from yeast or fungi, and so suits vegans?",
    ["Vitamin D2", "Vitamin D3 from lanolin"], 0,
    "Vitamin D2 (ergocalciferol) is made by irradiating ergosterol from yeast. Most D3 is made from lanolin from sheep's wool.",
    ["ods_vitd"], fact="vitd_forms")
tf(C, "vitamin_d", 3, "Mushrooms exposed to ultraviolet light can contain substantial vitamin D.", True,
   "Mushrooms make vitamin D2 when exposed to UV light, and some are sold UV-treated for this reason.",
   ["ods_vitd"])

# --- iodine, iron, zinc, omega-3, selenium
mcq(C, "iodine", 2, "Which of these is a common way to get iodine on a vegan diet?",
    ["Iodised salt", "White rice", "Olive oil", "Apple juice"], 0,
    "Iodised salt is a major iodine source in many countries. Iodine in plant foods depends on the soil and is often low.",
    ["ods_iodine"], starter=N, fact="iodised_salt")
slider(C, "iodine", 4, "What is the recommended dietary allowance of iodine for adults, in micrograms a day?",
       0, 500, 150, 10, "µg", 20,
       "Adults need 150 micrograms a day, rising to 220 in pregnancy and 290 while breastfeeding.",
       ["ods_iodine"], fact="iodine_rda")
tf(C, "iodine", 4, "The iodine content of seaweed is highly variable, and kelp can be very high in it.", True,
   "Seaweeds are among the richest iodine sources, but amounts vary widely from one product to another, so they are not a dependable everyday source.",
   ["ods_iodine"], fact="kelp_iodine")
two(C, "iron", 3, "According to the US recommendations, how much more iron do vegetarians need than meat eaters?",
    ["1.8 times as much", "The same amount"], 0,
    "Because non-heme iron is less well absorbed, the recommended intake for vegetarians is 1.8 times that of meat eaters.",
    ["ods_iron"], fact="iron_1_8")
slider(C, "iron", 3, "What is the recommended dietary allowance of iron for women aged 19 to 50, in milligrams a day?",
       0, 40, 18, 1, "mg", 2,
       "Women aged 19 to 50 need 18 mg a day and men 8 mg; the figures for vegetarians are 1.8 times higher.",
       ["ods_iron"], starter=N, fact="iron_rda_women")
mcq(C, "zinc", 4, "Why may vegetarians need up to 50 % more zinc than the standard recommendation?",
    ["Phytates in grains and legumes reduce absorption", "Plants contain no zinc", "Zinc is destroyed by fibre", "Vegetables raise zinc excretion"], 0,
    "Phytates bind zinc in whole grains and legumes. Soaking, sprouting and fermenting, as in leavened bread, reduce them.",
    ["ods_zinc"], fact="zinc_phytate")
mcq(C, "omega3", 3, "Which omega-3 supplement is made without fish?",
    ["Algal oil", "Cod liver oil", "Krill oil", "Salmon oil"], 0,
    "Algal oil is made from microalgae, the original source of the DHA and EPA that fish accumulate.",
    ["ods_omega3"], starter=N, fact="algal_oil")
two(C, "omega3", 3, "Which omega-3 fat is essential, meaning it must come from food?",
    ["ALA (alpha-linolenic acid)", "DHA (docosahexaenoic acid)"], 0,
    "ALA is the essential omega-3. The body can convert some ALA into EPA and DHA, but only in small amounts.",
    ["ods_omega3"], fact="ala_essential")
slider(C, "selenium", 5, "About how many micrograms of selenium are in one ounce (6 to 8) of Brazil nuts?",
       0, 1000, 544, 1, "µg", 60,
       "One ounce of Brazil nuts contains about 544 µg of selenium, almost ten times the adult recommendation of 55 µg and above the upper limit of 400 µg.",
       ["ods_selenium"], food="brazil nuts", fact="brazil_selenium")
tf(C, "selenium", 3, "A single Brazil nut can provide more than the adult daily recommendation for selenium.", True,
   "An ounce of 6 to 8 nuts has about 544 µg, so one nut averages well above the 55 µg recommendation. A nut or two is plenty.",
   ["ods_selenium"], food="brazil nuts", fact="brazil_selenium")
rank(C, "limits", 4, "Rank these by the adult recommended daily amount, highest first (all in micrograms).",
     [("Iodine", 150), ("Selenium", 55), ("Vitamin D", 15), ("Vitamin B12", 2.4)],
     False, "µg per day", "recommended amount",
     "Adult RDAs: iodine 150 µg, selenium 55 µg, vitamin D 15 µg and vitamin B12 just 2.4 µg.",
     ["ods_iodine", "ods_selenium", "ods_vitd", "ods_b12"], starter=N)
rank(C, "limits", 5, "Rank these adult tolerable upper intake levels, highest first.",
     [("Calcium (ages 19-50)", 2500), ("Iodine", 1100), ("Selenium", 400), ("Vitamin D", 100)],
     False, "mg or µg per day", "upper limit",
     "Upper limits: calcium 2,500 mg; iodine 1,100 µg; selenium 400 µg; vitamin D 100 µg (4,000 IU). Note calcium is in milligrams, the rest in micrograms.",
     ["ods_calcium", "ods_iodine", "ods_selenium", "ods_vitd"])
match(C, "limits", 3, "Match each supplement to the vegan-friendly form or source.",
      [("Vitamin B12", "Cyanocobalamin made by bacterial fermentation"), ("Omega-3 DHA", "Algal oil"), ("Vitamin D", "Vitamin D2 from yeast"), ("Iodine", "Iodised salt")],
      "Each of these gives the nutrient without animal products.",
      ["ods_b12", "ods_omega3", "ods_vitd", "ods_iodine"], starter=N)
match(C, "limits", 4, "Match each nutrient to its adult recommended daily amount.",
      [("Vitamin B12", "2.4 µg"), ("Vitamin D (ages 19-70)", "15 µg"), ("Iodine", "150 µg"), ("Selenium", "55 µg")],
      "These are the US recommended dietary allowances for adults.",
      ["ods_b12", "ods_vitd", "ods_iodine", "ods_selenium"])
ttl(C, "limits", 4, "Two truths and a lie about supplements:",
    ["Vitamin B12 has no established upper intake level.",
     "The upper limit for vitamin D in adults is 100 µg (4,000 IU) a day.",
     "Taking more iron is always harmless."], 2,
    "Iron has an upper limit of 45 mg a day for adults, and high doses can cause harm; supplements should follow need.",
    ["ods_b12", "ods_vitd", "ods_iron"])
tf(C, "b12", 3, "Vitamin B12 has no tolerable upper intake level set in the US recommendations.", True,
   "Because no adverse effects have been linked to high intakes from food and supplements in healthy people, no upper level has been set.",
   ["ods_b12"])
