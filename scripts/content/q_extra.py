from common import *

# history
two("history", "ancient", 3, "Which Roman poet put a long speech against eating animals into the mouth of Pythagoras?",
    ["Ovid", "Virgil"], 0,
    "In Book 15 of the Metamorphoses, Ovid has Pythagoras urge people not to eat the flesh of animals.",
    ["britannica_vegetarianism"], fact="pythagorean_diet_ovid")
tf("history", "vegan_movement", 4, "The Vegan Society first registered as a charity in 1979.", False,
   "False. The society first registered as a charity in 1964; in 1979 it became a charitable company.",
   ["vegsoc_definition", "vegsoc_history"])
two("history", "modern", 2, "Which came first?",
    ["The Vegetarian Society (1847)", "The Vegan Society (1944)"], 0,
    "The Vegetarian Society was nearly a century older than The Vegan Society.",
    ["britannica_vegetarianism", "vegsoc_history"], fact="society_years")

# people
two("people", "thinkers", 2, "Which 18th-century philosopher argued that the capacity to suffer, not to reason, matters morally?",
    ["Jeremy Bentham", "René Descartes"], 0,
    "Bentham made suffering the test; Descartes, by contrast, regarded animals as machines.",
    ["sep_moral_animal"])
two("people", "founders", 3, "Donald Watson, who coined \"vegan\", worked as what for much of his life?",
    ["A woodwork teacher", "A surgeon"], 0,
    "Watson taught woodwork and lived to 95, a long life he attributed partly to his diet.",
    ["vegsoc_history"])
tf("people", "scientists", 2, "George Washington Carver encouraged farmers to grow peanuts and sweet potatoes to restore their soils.", True,
   "Carver's crop-rotation work helped Southern farmers whose soils had been exhausted by cotton.",
   ["britannica_carver"])

# origins
tf("origins", "crops", 2, "Arabica coffee originated in Ethiopia.", True,
   "Coffea arabica is native to the highlands of southwestern Ethiopia.",
   ["britannica_coffee"], food="coffee", fact="coffee_ethiopia")
two("origins", "crops", 2, "Maize was domesticated in which part of the world?",
    ["Mexico", "China"], 0,
    "Maize was domesticated from teosinte in southern Mexico about 9,000 years ago.",
    ["matsuoka_2002"], food="maize", fact="maize_mexico")
tf("origins", "crops", 3, "Cassava was first domesticated in Africa.", False,
   "Cassava comes from the southern edge of the Amazon basin in Brazil; it became an African staple much later.",
   ["olsen_1999"], food="cassava")

# environment
two("environment", "land", 2, "Per gram of protein, which usually needs less farmland?",
    ["Peas", "Beef"], 0,
    "Pulses such as peas need a small fraction of the land that beef needs for the same protein.",
    ["poore_2018", "owid_food_env"], food="peas")
tf("environment", "climate", 2, "Methane from cattle mostly comes from the animals' digestion.", True,
   "Microbes in the rumen produce methane during enteric fermentation, and the animals belch it out.",
   ["gerber_2013"], fact="enteric_methane")

# supplements
two("supplements", "vitamin_d", 2, "How many micrograms of vitamin D a day does the NHS suggest in autumn and winter?",
    ["10 µg", "1,000 µg"], 0,
    "The NHS suggests a daily 10 microgram (400 IU) supplement in autumn and winter.",
    ["nhs_vitd"])

# would you believe
tf("would_you_believe", "myths", 3, "Myth or fact: cooked lentils contain more iron per 100 g than raw spinach.", True,
   "Fact. Cooked lentils have about 3.3 mg per 100 g, raw spinach about 2.7 mg, and neither is a match for pumpkin seeds at about 8.8 mg.",
   ["usda_fdc"], food="lentils")
two("would_you_believe", "animals", 3, "Would you believe it: which is made from fish?",
    ["Isinglass", "Agar"], 0,
    "Isinglass comes from fish swim bladders; agar comes from red seaweed.",
    ["britannica_isinglass", "fsa_additives"], animal=True, fact="isinglass")

# harder questions
slider("ingredients", "swaps", 5, "About how many milligrams of calcium are in 100 g of firm tofu set with calcium sulfate?",
       0, 1000, 683, 1, "mg", 70,
       "About 683 mg per 100 g: the calcium sulfate used to set the curds stays in the tofu, making it one of the richest calcium foods.",
       ["usda_fdc"], food="tofu", fact="tofu_calcium")
mcq("ingredients", "additives", 5, "Which of these additives can be made from animal fat as well as from plant oils, so its source is not clear from the name?",
    ["Mono- and diglycerides of fatty acids (E471)", "Agar (E406)", "Pectin (E440)", "Carnauba wax (E903)"], 0,
    "E471 emulsifiers are made from fats that may be vegetable or animal; only the maker can say which. Agar, pectin and carnauba wax are always plant-based.",
    ["eu_reg_231_2012", "efsa_e471_2017"])
mcq("history", "modern", 5, "In which year did the UK's Farm Animal Welfare Council set out the Five Freedoms?",
    ["1979", "1945", "1999", "2010"], 0,
    "The council was set up in 1979 and expressed the Five Freedoms that year, building on the Brambell Report of 1965.",
    ["fawc_five_freedoms"], fact="five_freedoms_origin")
mcq("history", "vegan_movement", 5, "In which year was the International Vegetarian Union founded?",
    ["1908", "1847", "1944", "1971"], 0,
    "The International Vegetarian Union was founded in 1908, bringing together vegetarian societies from several countries.",
    ["britannica_vegetarianism"], fact="society_years")
mcq("people", "thinkers", 5, "Who coined the word \"speciesism\", later made famous by Peter Singer?",
    ["Richard Ryder", "Tom Regan", "Henry Salt", "Jeremy Bentham"], 0,
    "The British psychologist Richard Ryder coined \"speciesism\" in 1970; Singer credited him and spread the term in Animal Liberation.",
    ["singer_1975", "sep_moral_animal"])
mcq("people", "leaders", 5, "In which town did the poet al-Maʿarrī, who refused meat, milk, eggs and honey, live?",
    ["Maʿarrat al-Nuʿmān", "Baghdad", "Cairo", "Córdoba"], 0,
    "He took his name from his home town of Maʿarrat al-Nuʿmān in Syria, where he spent most of his life.",
    ["britannica_maarri"])
