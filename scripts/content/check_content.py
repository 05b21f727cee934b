#!/usr/bin/env python3
"""Checks the shipped question bank, additions and references against the
rules the app relies on. Usage: check_content.py [repo root]"""
import datetime, json, os, re, sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
errors = []


def err(msg):
    errors.append(msg)


def load(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return json.load(f)


STARTER_REASONS = [15, 96, 104, 177, 233, 251, 470, 2007, 2023, 2103, 2106, 2107, 2108, 2111, 2114, 2115, 2116, 2118, 2121, 2122]
STARTER_NUTRITION = [9, 11, 18, 21, 24, 42, 44, 48, 55, 57, 82, 97, 386, 2105, 2109, 2110, 2112, 2113, 2117, 2119]
OPENERS = [2103, 2106, 2115, 2121, 233, 9, 42, 2105, 2112, 2119]
CATEGORIES = ["nutrition", "environment", "ingredients", "supplements", "history", "origins", "people", "would_you_believe"]
SHOPPING = {"hidden_animal", "spot_the_animal", "plant_vs_animal", "nutrient_showdown"}
TEXT = ["type", "category", "subcategory", "question", "explanation", "data_source", "primary_food", "fact_id", "rank_unit", "rank_by", "slider_unit"]
LISTS = ["options", "source_ids", "related_question_ids", "rank_items", "match_pairs", "statements"]
NUMS = ["id", "correct_index", "difficulty", "fact_revision", "lie_index", "slider_min", "slider_max", "slider_answer", "slider_step", "slider_tolerance"]
BOOLS = ["is_animal_correct", "rank_ascending"]
KINDS = {"mcq", "binary", "rank", "slider", "match", "two_truths_lie"}
ORD = ["first", "second", "third"]


def is_num(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def readable(q, where):
    """Mirrors the question reader: wrong member types make a record unreadable."""
    if not isinstance(q, dict):
        return err("%s: not an object" % where)
    ok = True
    for k in TEXT:
        if q.get(k) is not None and not isinstance(q[k], str):
            ok = False; err("%s: %s not a text" % (where, k))
    for k in LISTS:
        if q.get(k) is not None and not isinstance(q[k], list):
            ok = False; err("%s: %s not a list" % (where, k))
    for k in NUMS:
        if q.get(k) is not None and not is_num(q[k]):
            ok = False; err("%s: %s not a number" % (where, k))
    for k in BOOLS:
        if q.get(k) is not None and not isinstance(q[k], bool):
            ok = False; err("%s: %s not a boolean" % (where, k))
    for k in ("options", "source_ids", "statements"):
        if not all(isinstance(x, str) for x in (q.get(k) or [])):
            ok = False; err("%s: %s has a non-text" % (where, k))
    if not all(isinstance(x, int) and not isinstance(x, bool) for x in (q.get("related_question_ids") or [])):
        ok = False; err("%s: related id not an integer" % where)
    for it in q.get("rank_items") or []:
        if not (isinstance(it, dict) and isinstance(it.get("label"), str) and is_num(it.get("value"))):
            ok = False; err("%s: bad rank item" % where)
    for it in q.get("match_pairs") or []:
        if not (isinstance(it, dict) and isinstance(it.get("left"), str) and isinstance(it.get("right"), str)):
            ok = False; err("%s: bad match pair" % where)
    if not ok:
        return None
    kind = q.get("type")
    if kind is None:
        kind = "binary" if len(q.get("options") or []) == 2 else "mcq"
    if kind not in KINDS:
        err("%s: unknown type %r (reads as mcq)" % (where, kind))
    if not isinstance(q.get("id"), int) or q["id"] <= 0:
        return err("%s: id must be a positive integer" % where)
    if not q.get("question"):
        return err("%s: empty question" % where)
    if kind in ("mcq", "binary") and not q.get("options"):
        return err("%s: no options" % where)
    return kind


refs = load("assets/references.json")
if not isinstance(refs, dict):
    err("references.json is not an object"); refs = {}
for rid, e in refs.items():
    if not isinstance(e, dict):
        err("reference %s is not an object" % rid); continue
    for k in ("label", "authors", "venue", "publisher", "version", "doi", "url", "archive_url", "strength", "_alias_of"):
        if k in e and not isinstance(e[k], str):
            err("reference %s: %s not a text" % (rid, k))
    if "verify" in e and not isinstance(e["verify"], bool):
        err("reference %s: verify not a boolean" % rid)
    if e.get("strength", "tertiary") not in ("primary", "secondary", "gov_data", "educational", "tertiary"):
        err("reference %s: unknown strength" % rid)
    if "_alias_of" not in e and not (e.get("doi") or e.get("url") or e.get("archive_url") or e.get("publisher")):
        err("reference %s: nothing to find it by" % rid)
    for k in ("url", "archive_url"):
        if e.get(k) and not re.match(r"^https://[^/\s]+/", e[k]):
            err("reference %s: %s is not an https address" % (rid, k))
    if e.get("doi") and not re.match(r"^10\.\d{4,9}/\S+$", e["doi"]):
        err("reference %s: malformed doi" % rid)


def resolve(rid, seen=None):
    seen = set() if seen is None else seen
    if rid in seen:
        return None
    seen.add(rid)
    e = refs.get(rid)
    if not isinstance(e, dict):
        return None
    if isinstance(e.get("_alias_of"), str):
        return resolve(e["_alias_of"], seen)
    return rid


labels = {e["label"].lower(): rid for rid, e in refs.items() if isinstance(e, dict) and isinstance(e.get("label"), str) and e["label"]}

bank = []  # (where, object, kind)
asset = load("assets/questions.json")
if not isinstance(asset, list):
    err("questions.json is not an array"); asset = []
for i, q in enumerate(asset):
    kind = readable(q, "questions.json[%d]" % i)
    if kind:
        bank.append(("asset id %s" % q["id"], q, kind))
asset_count = len(bank)

catalog = load("content/catalog.json")
today = datetime.date.today()
if not (isinstance(catalog, dict) and isinstance(catalog.get("additions"), list)):
    err("catalog.json: no additions array"); catalog = {"additions": []}
if not 2 <= len(catalog["additions"]) <= 3:
    err("catalog.json: expected two or three additions")
due = False
for entry in catalog["additions"]:
    path = entry.get("path") if isinstance(entry, dict) else None
    if not (isinstance(path, str) and re.fullmatch(r"content/additions/[0-9.]+\.json", path)):
        err("catalog.json: invalid addition path %r" % (path,)); continue
    on = entry.get("introduced_on")
    try:
        if not (isinstance(on, str) and re.fullmatch(r"\d{4}-\d{2}-\d{2}", on)):
            raise ValueError
        if datetime.date.fromisoformat(on) <= today:
            due = True
    except ValueError:
        err("catalog.json: %s has no valid introduced_on" % path)
    items = load(path)
    if not isinstance(items, list) or not items:
        err("%s: not a non-empty array" % path); continue
    for i, q in enumerate(items):
        kind = readable(q, "%s[%d]" % (path, i))
        if kind:
            bank.append(("%s id %s" % (path, q["id"]), q, kind))
if not due:
    err("catalog.json: no addition is due, so latest discoveries would be empty")

seen_ids = {}
for where, q, kind in bank:
    if q["id"] in seen_ids:
        err("duplicate id %s (%s and %s)" % (q["id"], seen_ids[q["id"]], where))
    seen_ids[q["id"]] = where
by_id = {q["id"]: (q, kind) for _, q, kind in bank}

for sid in STARTER_REASONS + STARTER_NUTRITION:
    if sid not in by_id:
        err("starter id %d missing" % sid)
for sid in OPENERS:
    if sid not in by_id:
        err("opener id %d missing" % sid)
    elif by_id[sid][0].get("difficulty", 3) > 2:
        err("opener %d should be easy" % sid)
for name, ids in (("starter_reasons", STARTER_REASONS), ("starter_nutrition", STARTER_NUTRITION)):
    kinds = {by_id[i][1] for i in ids if i in by_id}
    if len(kinds) < 3:
        err("%s has too few kinds: %s" % (name, kinds))

asset_qs = [(q, k) for _, q, k in bank[:asset_count]]
if asset_count < 260:
    err("questions.json holds %d questions, fewer than 260" % asset_count)
for cat in CATEGORIES:
    members = [(q, k) for q, k in asset_qs if q.get("category") == cat]
    if len(members) < 25:
        err("category %s has %d questions, fewer than 25" % (cat, len(members)))
    diffs = {q.get("difficulty", 3) for q, _ in members}
    if diffs != {1, 2, 3, 4, 5}:
        err("category %s lacks difficulties %s" % (cat, sorted({1, 2, 3, 4, 5} - diffs)))
    for kind in ("rank", "slider", "match", "two_truths_lie"):
        if not any(k == kind for _, k in members):
            err("category %s has no %s question" % (cat, kind))
shopping = [q for q, _ in asset_qs if q.get("subcategory") in SHOPPING]
if len(shopping) < 25:
    err("only %d shopping_trainer questions" % len(shopping))
for sub in SHOPPING:
    if not any(q.get("subcategory") == sub for q in shopping):
        err("no shopping_trainer question in %s" % sub)
two_option = [q for q, k in asset_qs if k == "binary" or (k == "mcq" and len(q["options"]) == 2)]
if len(two_option) < 60:
    err("only %d two-option questions" % len(two_option))

for where, q, kind in bank:
    if kind in ("mcq", "binary"):
        if not 0 <= q.get("correct_index", 0) < len(q["options"]):
            err("%s: correct index out of range" % where)
        if len(set(o.lower() for o in q["options"])) != len(q["options"]):
            err("%s: repeated option" % where)
        if kind == "binary" and len(q["options"]) != 2:
            err("%s: binary without two options" % where)
    if kind == "rank":
        items = q.get("rank_items") or []
        if len(items) != 4:
            err("%s: rank question without 4 items" % where)
        if len({i["value"] for i in items}) != len(items) or len({i["label"] for i in items}) != len(items):
            err("%s: rank items tie" % where)
    if kind == "match":
        pairs = q.get("match_pairs") or []
        if len(pairs) != 4:
            err("%s: match question without 4 pairs" % where)
        if len({p["left"] for p in pairs}) != len(pairs) or len({p["right"] for p in pairs}) != len(pairs):
            err("%s: repeated match text" % where)
    if kind == "slider":
        lo, hi, ans = q.get("slider_min"), q.get("slider_max"), q.get("slider_answer")
        if None in (lo, hi, ans) or not lo <= ans <= hi or lo >= hi:
            err("%s: slider answer outside its range" % where)
        if not (q.get("slider_tolerance") or 0) > 0 or not (q.get("slider_step") or 0) > 0:
            err("%s: slider without step and tolerance" % where)
    if kind == "two_truths_lie":
        st, lie = q.get("statements") or [], q.get("lie_index")
        if len(st) != 3:
            err("%s: two-truths question without 3 statements" % where)
        if not isinstance(lie, int) or not 0 <= lie < len(st):
            err("%s: lie index out of range" % where)
        else:
            m = re.match(r"(?i)^The lie is the (first|second|third)\.", q.get("explanation", ""))
            if m and ORD.index(m.group(1).lower()) != lie:
                err("%s: explanation names the wrong lie" % where)
    if not q.get("explanation"):
        err("%s: no explanation" % where)
    if not q.get("difficulty") in (1, 2, 3, 4, 5):
        err("%s: difficulty not 1 to 5" % where)
    if q.get("category") not in CATEGORIES:
        err("%s: unknown category %r" % (where, q.get("category")))
    if q.get("is_animal_correct") and kind not in ("mcq", "binary"):
        err("%s: animal-correct flag on a %s question" % (where, kind))
    sources = q.get("source_ids") or []
    if not sources:
        err("%s: no source ids" % where)
    verified = 0
    for sid in sources:
        target = resolve(sid)
        if target is None:
            err("%s: source id %s does not resolve" % (where, sid))
        elif refs[target].get("verify") is True:
            verified += 1
    if sources and not verified:
        err("%s: no verified source" % where)
    if q.get("data_source") and q["data_source"].lower() not in labels:
        err("%s: data source matches no reference label" % where)
    for rid in q.get("related_question_ids") or []:
        other = by_id.get(rid)
        if other is None:
            err("%s: related id %d missing" % (where, rid))
        elif q["id"] not in (other[0].get("related_question_ids") or []):
            err("%s: related id %d does not link back" % (where, rid))
        elif other[0].get("fact_id") != q.get("fact_id"):
            err("%s: related id %d tests another fact" % (where, rid))

smap = load("assets/source_id_map.json")
if not isinstance(smap, dict):
    err("source_id_map.json is not an object"); smap = {}
for key, value in smap.items():
    if not re.fullmatch(r"[1-9][0-9]*", key) or int(key) not in by_id:
        err("source_id_map: key %s names no question" % key)
    if not (isinstance(value, list) and all(isinstance(v, str) for v in value)):
        err("source_id_map: %s is not a list of texts" % key); continue
    for v in value:
        if resolve(v) is None:
            err("source_id_map: %s -> %s does not resolve" % (key, v))

unused = set(refs) - {s for _, q, _ in bank for s in q.get("source_ids") or []}
if unused:
    print("note: references not cited by any question:", ", ".join(sorted(unused)))
print("asset %d, additions %d, two-option %d, shopping %d, references %d" % (
    asset_count, len(bank) - asset_count, len(two_option), len(shopping), len(refs)))
for e in errors:
    print("ERROR:", e)
sys.exit(1 if errors else 0)
