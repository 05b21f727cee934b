from common import *

C = "history"
R = "R"

mcq(C, "vegan_movement", 1, "In which year was the word \"vegan\" coined?",
    ["1944", "1847", "1969", "1999"], 0,
    "The word was coined in 1944, when a small group led by Donald Watson founded The Vegan Society in England.",
    ["vegsoc_history"], starter=R, opener=True, fact="vegan_word_1944")
slider(C, "vegan_movement", 2, "In which year was The Vegan Society founded?",
       1900, 2000, 1944, 1, "", 2,
       "The Vegan Society was founded in November 1944 by members who wanted to go beyond vegetarianism and avoid dairy and eggs too.",
       ["vegsoc_history"], fact="vegan_word_1944")
mcq(C, "vegan_movement", 2, "How was the word \"vegan\" formed?",
    ["From the first three and last two letters of \"vegetarian\"", "From Latin for \"green\"", "From the name of a village", "From a Sanskrit word for \"plant\""], 0,
    "Donald Watson took the beginning and end of \"vegetarian\", seeing veganism as its starting point and logical conclusion.",
    ["vegsoc_history"], starter=R, fact="vegan_word_formed")
mcq(C, "vegan_movement", 4, "Which of these names was suggested but rejected before \"vegan\" was chosen?",
    ["Dairyban", "Herbivorist", "Greenfolk", "Leafling"], 0,
    "Suggestions for the new word included \"dairyban\", \"vitan\" and \"benevore\" before the founders settled on \"vegan\".",
    ["vegsoc_history"])
mcq(C, "vegan_movement", 2, "On which date is World Vegan Day celebrated?",
    ["1 November", "1 January", "22 April", "5 June"], 0,
    "World Vegan Day, first held in 1994 for The Vegan Society's 50th anniversary, falls on 1 November.",
    ["vegsoc_history"], fact="world_vegan_day")
tf(C, "vegan_movement", 2, "World Vegan Day was first celebrated to mark The Vegan Society's 50th anniversary.", True,
   "It began in 1994, fifty years after the society's founding in November 1944.",
   ["vegsoc_history"], fact="world_vegan_day")
mcq(C, "vegan_movement", 3, "Who first pointed out that The Vegan Society needed a formal definition of veganism, in 1949?",
    ["Leslie Cross", "Peter Singer", "Henry Salt", "Frances Moore Lappé"], 0,
    "Leslie J Cross raised the need for a definition in 1949. The society first registered as a charity in 1964 and became a charitable company in 1979.",
    ["vegsoc_history", "vegsoc_definition"])
tf(C, "vegan_movement", 3, "The Vegan Society's definition of veganism covers animals used for clothing as well as for food.", True,
   "The definition seeks to exclude, as far as is possible and practicable, all forms of exploitation of and cruelty to animals for food, clothing or any other purpose.",
   ["vegsoc_definition"], starter=R)
rank(C, "vegan_movement", 3, "Put these societies in order of founding, earliest first.",
     [("Vegetarian Society (England)", 1847), ("American Vegetarian Society", 1850), ("International Vegetarian Union", 1908), ("The Vegan Society", 1944)],
     True, "", "founding year",
     "The Vegetarian Society formed in 1847, the American Vegetarian Society in 1850, the International Vegetarian Union in 1908 and The Vegan Society in 1944.",
     ["britannica_vegetarianism", "vegsoc_history"], fact="society_years")
mcq(C, "vegan_movement", 3, "In which English seaside town was the Vegetarian Society founded in 1847?",
    ["Ramsgate", "Brighton", "Blackpool", "Whitby"], 0,
    "The Vegetarian Society was founded at a meeting in Ramsgate, Kent, in 1847, helping spread the word \"vegetarian\".",
    ["britannica_vegetarianism"], fact="society_years")
mcq(C, "ancient", 2, "Before the word \"vegetarian\" spread in the 1840s, a meatless diet was often called what?",
    ["The Pythagorean diet", "The Roman diet", "The Spartan diet", "The Druid diet"], 0,
    "The Greek philosopher Pythagoras was associated with abstaining from meat, and \"Pythagorean\" was the usual name for such a diet.",
    ["britannica_vegetarianism"], fact="pythagorean_diet")
mcq(C, "ancient", 3, "Which Indian emperor of the 3rd century BCE issued edicts restricting the killing of animals?",
    ["Ashoka", "Akbar", "Chandragupta II", "Shah Jahan"], 0,
    "After the bloody Kalinga war, the Mauryan emperor Ashoka embraced Buddhism and his rock edicts curbed animal slaughter.",
    ["britannica_ashoka"], fact="ashoka_edicts")
mcq(C, "ancient", 2, "Which religion's principle of ahimsa leads its followers to a strict vegetarian diet?",
    ["Jainism", "Zoroastrianism", "Shinto", "Norse paganism"], 0,
    "Ahimsa, non-harm to all living beings, is central to Jainism, and Jains follow a strict vegetarian diet.",
    ["britannica_jainism"], starter=R, fact="jain_ahimsa")
tf(C, "ancient", 3, "Many Jains avoid root vegetables such as onions and potatoes as well as meat.", True,
   "Uprooting a plant kills it and the small organisms in the soil around it, so many Jains avoid root vegetables.",
   ["britannica_jainism"], fact="jain_roots")
ttl(C, "ancient", 4, "Two truths and a lie about meatless diets in the ancient world:",
    ["Plutarch wrote an essay arguing against eating flesh.",
     "Porphyry wrote a treatise on abstaining from animal food.",
     "Pythagoras is famous for recommending a diet of only meat."], 2,
    "Pythagoras was associated with abstaining from meat, so much so that meatless diets were long called \"Pythagorean\".",
    ["britannica_vegetarianism"], fact="pythagorean_diet")
mcq(C, "modern", 3, "Which 1964 book exposed intensive \"factory farming\" in Britain and led to a government inquiry?",
    ["Animal Machines", "Silent Spring", "Animal Liberation", "Diet for a Small Planet"], 0,
    "Ruth Harrison's Animal Machines prompted the UK government to set up the Brambell committee, whose 1965 report shaped farm animal welfare rules.",
    ["harrison_1964", "fawc_five_freedoms"], fact="animal_machines")
mcq(C, "modern", 4, "The \"Five Freedoms\" of farm animal welfare grew out of which 1965 UK report?",
    ["The Brambell Report", "The Beveridge Report", "The Brundtland Report", "The Stern Review"], 0,
    "The Brambell Report of 1965 listed basic freedoms for farm animals; the Farm Animal Welfare Council formalised them as the Five Freedoms in 1979.",
    ["fawc_five_freedoms"], fact="five_freedoms_origin")
match(C, "modern", 3, "Match each of the Five Freedoms to its wording.",
      [("Freedom from hunger and thirst", "Ready access to fresh water and a healthy diet"),
       ("Freedom from discomfort", "An appropriate environment with shelter and a resting area"),
       ("Freedom from pain, injury or disease", "Prevention or rapid diagnosis and treatment"),
       ("Freedom to express normal behaviour", "Sufficient space, proper facilities and company of the animal's own kind")],
      "The fifth freedom, freedom from fear and distress, asks for conditions and treatment that avoid mental suffering.",
      ["fawc_five_freedoms"])
rank(C, "modern", 4, "Put these influential books in order of publication, earliest first.",
     [("Animal Machines (Harrison)", 1964), ("Diet for a Small Planet (Lappé)", 1971), ("Animal Liberation (Singer)", 1975), ("The Case for Animal Rights (Regan)", 1983)],
     True, "", "year published",
     "Animal Machines came out in 1964, Diet for a Small Planet in 1971, Animal Liberation in 1975 and The Case for Animal Rights in 1983.",
     ["harrison_1964", "lappe_1971", "singer_1975", "regan_1983"], fact="book_years")
mcq(C, "modern", 3, "What was the title of the FAO's influential 2006 report on the environmental impact of livestock?",
    ["Livestock's Long Shadow", "The Limits to Growth", "Our Common Future", "Silent Spring"], 0,
    "Livestock's Long Shadow (2006) brought the environmental cost of animal farming to wide attention; the FAO revised its emissions estimate in 2013.",
    ["steinfeld_2006"], starter=R, fact="long_shadow")
two(C, "modern", 4, "What share of greenhouse gas emissions did the FAO's 2006 report attribute to livestock?",
    ["18 %", "3 %"], 0,
    "Livestock's Long Shadow put the figure at 18 % in CO2-equivalent terms; the FAO's later 2013 assessment, with updated methods, gave 14.5 %.",
    ["steinfeld_2006", "gerber_2013"], fact="long_shadow_18")
slider(C, "modern", 3, "In which year did the International Agency for Research on Cancer classify processed meat as carcinogenic to humans?",
       1990, 2024, 2015, 1, "", 1,
       "The IARC working group met in October 2015 and classified processed meat as Group 1 and red meat as Group 2A.",
       ["bouvard_2015"], fact="iarc_processed_meat")
mcq(C, "modern", 2, "The EAT-Lancet Commission published its planetary health diet in which year?",
    ["2019", "1999", "2009", "1989"], 0,
    "The commission's report, Food in the Anthropocene, appeared in 2019 and set out a diet for about 10 billion people by 2050.",
    ["willett_2019"])
match(C, "modern", 4, "Match each year to its event.",
      [("1847", "Vegetarian Society founded in Ramsgate"), ("1944", "The word \"vegan\" coined"), ("1965", "Brambell Report on farm animal welfare"), ("2006", "FAO publishes Livestock's Long Shadow")],
      "From the first vegetarian society to the FAO's landmark report, these dates mark the road to today's plant-based movement.",
      ["britannica_vegetarianism", "vegsoc_history", "fawc_five_freedoms", "steinfeld_2006"])
tf(C, "movements", 3, "Fruitlands, an 1843 utopian community in Massachusetts, tried to live on a diet without animal products.", True,
   "Amos Bronson Alcott and Charles Lane founded Fruitlands in 1843; its members avoided animal foods and animal labour, and it lasted only months.",
   ["britannica_alcott"], fact="fruitlands")
mcq(C, "movements", 3, "Which 19th-century American preacher promoted a vegetarian diet and whole-wheat flour, giving his name to a cracker?",
    ["Sylvester Graham", "Horace Greeley", "John Chapman", "Henry Ward Beecher"], 0,
    "Sylvester Graham lectured in the 1830s on temperance and a meatless diet, and championed coarse whole-wheat \"Graham\" flour.",
    ["britannica_graham"], fact="graham")
mcq(C, "movements", 4, "Members of which church, known for promoting vegetarian diets, were studied in the Adventist Health Study 2?",
    ["Seventh-day Adventists", "Quakers", "Mennonites", "Shakers"], 0,
    "Many Seventh-day Adventists follow vegetarian diets; in the study, vegetarians had about 12 % lower all-cause mortality than non-vegetarians.",
    ["orlich_2013"], fact="ahs2")
ttl(C, "movements", 3, "Two truths and a lie about vegetarian history:",
    ["The Vegetarian Society predates The Vegan Society by nearly a century.",
     "Fruitlands was a short-lived 19th-century community in Massachusetts.",
     "The word \"vegan\" was coined in the 1970s."], 2,
    "\"Vegan\" dates from 1944, when The Vegan Society was founded in England.",
    ["vegsoc_history", "britannica_alcott"], fact="vegan_word_1944")
