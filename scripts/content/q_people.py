from common import *

C = "people"
R = "R"

mcq(C, "founders", 1, "Who coined the word \"vegan\" and co-founded The Vegan Society?",
    ["Donald Watson", "Peter Singer", "Leo Tolstoy", "George Bernard Shaw"], 0,
    "Donald Watson, an English woodwork teacher, co-founded The Vegan Society in 1944 and coined its name.",
    ["vegsoc_history"], fact="watson_coined")
tf(C, "founders", 2, "Donald Watson, who coined the word \"vegan\", was English.", True,
   "Watson was born in Yorkshire in 1910 and founded The Vegan Society in England in 1944.",
   ["vegsoc_history"], fact="watson_coined")
mcq(C, "founders", 3, "Which co-founder of The Vegan Society attended its first meeting alongside Donald Watson in 1944?",
    ["Elsie Shrigley", "Ruth Harrison", "Frances Moore Lappé", "Rachel Carson"], 0,
    "Elsie Shrigley was among the small group who met with Donald Watson in November 1944 to found the society.",
    ["vegsoc_history"])
mcq(C, "founders", 4, "Leslie Cross is remembered for what contribution to the vegan movement?",
    ["Urging that veganism be formally defined", "Inventing tofu", "Writing Animal Liberation", "Founding the Vegetarian Society"], 0,
    "In 1949 Leslie Cross argued that The Vegan Society needed a definition of veganism, leading to the principle of ending the exploitation of animals by humans.",
    ["vegsoc_history"])
mcq(C, "thinkers", 2, "Which philosopher wrote Animal Liberation (1975)?",
    ["Peter Singer", "Tom Regan", "Jeremy Bentham", "Henry Salt"], 0,
    "Australian philosopher Peter Singer's Animal Liberation argued against \"speciesism\" and became a founding text of the modern animal movement.",
    ["singer_1975", "sep_moral_animal"], starter=R, fact="singer_book")
two(C, "thinkers", 2, "Who wrote Animal Liberation (1975)?",
    ["Peter Singer", "Ruth Harrison"], 0,
    "Peter Singer wrote Animal Liberation; Ruth Harrison wrote Animal Machines (1964).",
    ["singer_1975"], fact="singer_book")
mcq(C, "thinkers", 3, "Which philosopher asked of animals: \"The question is not, Can they reason? nor, Can they talk? but, Can they suffer?\"",
    ["Jeremy Bentham", "René Descartes", "Immanuel Kant", "Thomas Hobbes"], 0,
    "Jeremy Bentham wrote this in An Introduction to the Principles of Morals and Legislation (1789), making suffering the test of moral concern.",
    ["sep_moral_animal", "bentham_1789"], starter=R)
mcq(C, "thinkers", 3, "Which American philosopher wrote The Case for Animal Rights (1983)?",
    ["Tom Regan", "Peter Singer", "Henry David Thoreau", "Ralph Waldo Emerson"], 0,
    "Tom Regan argued that animals are \"subjects-of-a-life\" with inherent value, a rights-based view distinct from Singer's utilitarian one.",
    ["regan_1983", "sep_moral_animal"])
mcq(C, "thinkers", 4, "Which English campaigner wrote Animals' Rights (1892) and A Plea for Vegetarianism (1886)?",
    ["Henry Salt", "Charles Darwin", "John Stuart Mill", "William Morris"], 0,
    "Henry Salt's writing influenced many, including the young Mohandas Gandhi, who read A Plea for Vegetarianism in London.",
    ["sep_moral_animal", "britannica_vegetarianism"], fact="salt_gandhi")
mcq(C, "writers", 3, "Which writer published the 1971 best-seller Diet for a Small Planet?",
    ["Frances Moore Lappé", "Rachel Carson", "Alice Waters", "Julia Child"], 0,
    "Frances Moore Lappé argued that feeding grain to livestock wastes food that could feed people directly.",
    ["lappe_1971"], starter=R, fact="lappe_book")
mcq(C, "writers", 3, "Who wrote Animal Machines (1964), which exposed intensive farming in Britain?",
    ["Ruth Harrison", "Jane Goodall", "Rachel Carson", "Iris Murdoch"], 0,
    "Ruth Harrison's book led to the Brambell inquiry; Rachel Carson, author of Silent Spring, wrote its foreword.",
    ["harrison_1964"], fact="animal_machines")
tf(C, "writers", 4, "Rachel Carson, author of Silent Spring, wrote the foreword to Ruth Harrison's Animal Machines.", True,
   "Carson contributed the foreword to the 1964 book, linking concern about pesticides with concern about factory farming.",
   ["harrison_1964"], fact="animal_machines_carson")
mcq(C, "writers", 3, "Which Romantic poet wrote A Vindication of Natural Diet (1813)?",
    ["Percy Bysshe Shelley", "William Wordsworth", "John Keats", "Lord Byron"], 0,
    "Shelley argued for a vegetable diet on grounds of health and morality in this 1813 pamphlet.",
    ["britannica_vegetarianism"], fact="shelley_vindication")
mcq(C, "writers", 3, "Which Russian novelist wrote the vegetarian essay \"The First Step\" (1892)?",
    ["Leo Tolstoy", "Fyodor Dostoevsky", "Anton Chekhov", "Ivan Turgenev"], 0,
    "Tolstoy became a vegetarian and wrote \"The First Step\" after visiting a slaughterhouse, calling abstinence from meat the first step to a moral life.",
    ["britannica_vegetarianism"], fact="tolstoy_first_step")
match(C, "writers", 3, "Match each author to their work.",
      [("Peter Singer", "Animal Liberation"), ("Frances Moore Lappé", "Diet for a Small Planet"), ("Ruth Harrison", "Animal Machines"), ("Percy Bysshe Shelley", "A Vindication of Natural Diet")],
      "Four landmark works, from a Romantic poet's pamphlet of 1813 to Singer's philosophy of 1975.",
      ["singer_1975", "lappe_1971", "harrison_1964", "britannica_vegetarianism"], starter=R)
rank(C, "writers", 4, "Put these writers' works in order of publication, earliest first.",
     [("Shelley: A Vindication of Natural Diet", 1813), ("Salt: A Plea for Vegetarianism", 1886), ("Tolstoy: The First Step", 1892), ("Lappé: Diet for a Small Planet", 1971)],
     True, "", "year",
     "Shelley 1813, Salt 1886, Tolstoy 1892 and Lappé 1971.",
     ["britannica_vegetarianism", "lappe_1971"])
mcq(C, "leaders", 2, "Which leader of Indian independence joined the executive committee of the London Vegetarian Society as a student?",
    ["Mohandas Gandhi", "Jawaharlal Nehru", "Subhas Chandra Bose", "Muhammad Ali Jinnah"], 0,
    "As a law student in London around 1890, Gandhi joined the vegetarian movement, and later lectured and wrote on the morals of vegetarianism.",
    ["britannica_vegetarianism"], fact="salt_gandhi")
mcq(C, "leaders", 3, "Which 11th-century Syrian poet and philosopher abstained from meat, milk, eggs and honey?",
    ["Al-Maʿarrī", "Ibn Sina", "Al-Farabi", "Rumi"], 0,
    "Abu al-ʿAlaʾ al-Maʿarrī (973-1057), a blind poet of Maʿarrat al-Nuʿmān, refused animal foods on ethical grounds, an early vegan-like stance.",
    ["britannica_maarri"])
tf(C, "leaders", 3, "The Mauryan emperor Ashoka converted to Buddhism and had edicts carved that restricted the killing of animals.", True,
   "His rock edicts of the 3rd century BCE record limits on animal slaughter, including in the royal kitchens.",
   ["britannica_ashoka"], fact="ashoka_edicts")
mcq(C, "leaders", 2, "Which ancient Greek philosopher and mathematician gave his name to meatless diets for centuries?",
    ["Pythagoras", "Aristotle", "Archimedes", "Euclid"], 0,
    "Pythagoras taught kindness to animals, and until the 1840s a meatless diet was known as a \"Pythagorean\" one.",
    ["britannica_vegetarianism"], starter=R, fact="pythagorean_diet")
mcq(C, "scientists", 3, "Which agricultural scientist at Tuskegee developed hundreds of uses for peanuts?",
    ["George Washington Carver", "Gregor Mendel", "Luther Burbank", "Norman Borlaug"], 0,
    "George Washington Carver promoted peanuts, sweet potatoes and soybeans to restore soils worn out by cotton, and found hundreds of uses for them.",
    ["britannica_carver"], food="peanuts")
two(C, "scientists", 3, "George Washington Carver promoted peanuts and soybeans because legumes do what for soil?",
    ["Restore nitrogen", "Remove all nutrients"], 0,
    "Legumes host bacteria that fix nitrogen, so rotating them with cotton helped restore exhausted Southern soils.",
    ["britannica_carver"])
mcq(C, "scientists", 4, "Which physician led the 1990 Lifestyle Heart Trial, using a low-fat vegetarian diet and other lifestyle changes?",
    ["Dean Ornish", "Ancel Keys", "Linus Pauling", "Jonas Salk"], 0,
    "Dean Ornish's trial reported that after a year of comprehensive lifestyle change, coronary artery narrowing regressed in the experimental group.",
    ["ornish_1990"])
mcq(C, "movements", 3, "Which 19th-century teacher, father of the author of Little Women, co-founded the Fruitlands community?",
    ["Amos Bronson Alcott", "Ralph Waldo Emerson", "Henry David Thoreau", "Nathaniel Hawthorne"], 0,
    "Amos Bronson Alcott, father of Louisa May Alcott, co-founded Fruitlands in 1843 with Charles Lane; it avoided animal foods and animal labour.",
    ["britannica_alcott"], fact="fruitlands")
mcq(C, "movements", 3, "Sylvester Graham, an early American champion of a meatless diet, was by profession a what?",
    ["Presbyterian minister", "Army general", "Ship captain", "Banker"], 0,
    "Graham was a Presbyterian minister who lectured on temperance, diet and health in the 1830s.",
    ["britannica_graham"], fact="graham")
ttl(C, "thinkers", 3, "Two truths and a lie about animal ethics thinkers:",
    ["Peter Singer is an Australian philosopher.",
     "Tom Regan defended animal rights in The Case for Animal Rights.",
     "Jeremy Bentham argued that only animals that can talk deserve moral concern."], 2,
    "Bentham argued the opposite: the question is not whether animals can talk or reason, but whether they can suffer.",
    ["sep_moral_animal", "singer_1975", "regan_1983"])
ttl(C, "writers", 4, "Two truths and a lie about famous vegetarians:",
    ["Leo Tolstoy wrote an essay on vegetarianism called \"The First Step\".",
     "Percy Bysshe Shelley published A Vindication of Natural Diet.",
     "Gandhi first became interested in vegetarianism as a student in Paris."], 2,
    "Gandhi was a student in London, where he joined the London Vegetarian Society.",
    ["britannica_vegetarianism"])
slider(C, "founders", 3, "In which year was Donald Watson, coiner of the word \"vegan\", born?",
       1850, 1950, 1910, 1, "", 3,
       "Donald Watson was born in 1910 and lived to 95, dying in 2005.",
       ["vegsoc_history"])
