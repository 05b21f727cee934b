#!/usr/bin/env python3
"""Writes the shipped question bank, additions and references from the
authored modules. Ids are assigned in authoring order: once published, new
questions must be appended (or given an explicit id) so existing ids never move."""
import json, os, sys, collections

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..")

import common
import q_nutrition, q_environment, q_ingredients, q_supplements, q_history, q_origins, q_people, q_wyb, q_extra  # noqa
main_questions = list(common.QUESTIONS)
del common.QUESTIONS[:]
import q_additions  # noqa
from refs import REFS

REASONS_OPENERS = [2103, 2106, 2115, 2121, 233]
REASONS_REST = [15, 96, 104, 177, 251, 470, 2007, 2023, 2107, 2108, 2111, 2114, 2116, 2118, 2122]
NUTRITION_OPENERS = [9, 42, 2105, 2112, 2119]
NUTRITION_REST = [11, 18, 21, 24, 44, 48, 55, 57, 82, 97, 386, 2109, 2110, 2113, 2117]

# Curated down to the collections' exact size.
NOT_STARTER = [
    "What is aquafaba", "The Vegan Society's definition of veganism covers",
    "What was the title of the FAO's influential 2006", "Chickpeas and lentils were among",
    "Match each crop to the region", "Tofu was first made", "Which philosopher asked of animals",
    "Which writer published the 1971", "Which ancient Greek philosopher",
    "Soybeans were first domesticated", "Match each plant food to its country",
    "Which vitamin is abundant in leafy greens", "At least how many grams of fruit",
    "In the UK, the NHS advises", "What is the recommended dietary allowance of iron",
    "Which omega-3 supplement is made without fish",
]
NOT_OPENER = ["Plant proteins eaten over the course", "Which of these nutrients is the hardest"]


def pick(qs, prefixes):
    for p in prefixes:
        hits = [q for q in qs if q["question"].startswith(p)]
        assert len(hits) == 1, (p, len(hits))
        yield hits[0]


for q in pick(main_questions, NOT_STARTER):
    q["_starter"] = None
    q["_opener"] = False
for q in pick(main_questions, NOT_OPENER):
    q["_opener"] = False


def take(pool, kind, opener):
    return [q for q in main_questions if q["_starter"] == kind and q["_opener"] == opener]


def assign(qs, ids, what):
    assert len(qs) == len(ids), (what, len(qs), len(ids))
    for q, i in zip(qs, ids):
        q["_id"] = i


assign(take(main_questions, "R", True), REASONS_OPENERS, "reasons openers")
assign(take(main_questions, "R", False), REASONS_REST, "reasons")
assign(take(main_questions, "N", True), NUTRITION_OPENERS, "nutrition openers")
assign(take(main_questions, "N", False), NUTRITION_REST, "nutrition")

reserved = set(REASONS_OPENERS + REASONS_REST + NUTRITION_OPENERS + NUTRITION_REST)
next_id = 1
for q in main_questions:
    if q["_id"] is None:
        while next_id in reserved:
            next_id += 1
        q["_id"] = next_id
        next_id += 1

all_questions = main_questions + [q for _, qs in q_additions.BATCHES for q in qs]
ids = [q["_id"] for q in all_questions]
assert len(ids) == len(set(ids)), "duplicate id"

# Every question whose correct answer is the animal-based option says so.
for q in all_questions:
    if q["subcategory"] in ("hidden_animal", "spot_the_animal") and q["type"] in ("mcq", "binary") \
            and q["options"] != ["True", "False"]:
        q["is_animal_correct"] = True

# Spread the stored position of the right answer. Binary questions are shown
# in stored order, so their right answer must not always come first; "Plant or
# animal" and True/False keep one fixed order so players learn where to look.
import random
FIXED_PAIRS = (["True", "False"], ["Plant", "Animal"])
for q in all_questions:
    if q["type"] not in ("mcq", "binary"):
        continue
    right = q["options"][q["correct_index"]]
    opts = list(q["options"])
    if q["subcategory"] == "plant_vs_animal":
        opts.sort(key=lambda o: 1 if o == "Animal" else 0)
    elif opts not in FIXED_PAIRS:
        random.Random(q["_id"] * 7919 + 17).shuffle(opts)
    q["options"] = opts
    q["correct_index"] = opts.index(right)

facts = collections.defaultdict(list)
for q in all_questions:
    if q["_fact"]:
        facts[q["_fact"]].append(q["_id"])

ORDER = ["id", "category", "subcategory", "type", "difficulty", "question", "options", "correct_index",
         "rank_items", "rank_ascending", "rank_unit", "rank_by",
         "slider_min", "slider_max", "slider_answer", "slider_step", "slider_unit", "slider_tolerance",
         "match_pairs", "statements", "lie_index", "explanation", "data_source", "source_ids",
         "fact_id", "related_question_ids", "primary_food", "is_animal_correct"]


def record(q):
    out = dict(q)
    out["id"] = q["_id"]
    out["source_ids"] = q["_src"]
    out["data_source"] = REFS[q["_src"][0]]["label"]
    if q["_fact"]:
        out["fact_id"] = q["_fact"]
        related = [i for i in facts[q["_fact"]] if i != q["_id"]]
        if related:
            out["related_question_ids"] = related
    if q["_food"]:
        out["primary_food"] = q["_food"]
    extra = [k for k in out if not k.startswith("_") and k not in ORDER]
    assert not extra, extra
    return {k: out[k] for k in ORDER if k in out}


def write(rel, value):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write("\n")


write("assets/questions.json", [record(q) for q in main_questions])
catalog = {"additions": []}
for date, qs in q_additions.BATCHES:
    rel = "content/additions/%s.json" % date.replace("-", ".")
    write(rel, [record(q) for q in qs])
    catalog["additions"].append({"path": rel, "introduced_on": date})
write("content/catalog.json", catalog)
write("assets/references.json", REFS)
write("assets/source_id_map.json", {str(q["_id"]): q["_src"] for q in all_questions})
print("questions:", len(main_questions), "additions:", sum(len(qs) for _, qs in q_additions.BATCHES),
      "references:", len(REFS))
