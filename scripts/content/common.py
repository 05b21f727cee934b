"""Helpers to author question records as plain data."""

QUESTIONS = []


def _base(cat, sub, diff, text, expl, src, fact=None, food=None, starter=None, opener=False, qid=None):
    assert cat in CATS, cat
    assert 1 <= diff <= 5
    assert src, text
    return {
        "_starter": starter, "_opener": opener, "_id": qid,
        "category": cat, "subcategory": sub, "question": text,
        "explanation": expl, "_src": list(src) if isinstance(src, (list, tuple)) else [src],
        "_fact": fact, "_food": food, "difficulty": diff,
    }


CATS = ["nutrition", "environment", "ingredients", "supplements",
        "history", "origins", "people", "would_you_believe"]


def mcq(cat, sub, diff, text, options, correct, expl, src, animal=False, **kw):
    q = _base(cat, sub, diff, text, expl, src, **kw)
    q.update(type="mcq", options=list(options), correct_index=correct)
    if animal:
        q["is_animal_correct"] = True
    QUESTIONS.append(q)
    return q


def two(cat, sub, diff, text, options, correct, expl, src, animal=False, **kw):
    assert len(options) == 2
    q = mcq(cat, sub, diff, text, options, correct, expl, src, animal=animal, **kw)
    q["type"] = "binary"
    return q


def tf(cat, sub, diff, text, truth, expl, src, **kw):
    return two(cat, sub, diff, text, ["True", "False"], 0 if truth else 1, expl, src, **kw)


def rank(cat, sub, diff, text, items, ascending, unit, by, expl, src, **kw):
    assert len(items) == 4
    vals = [v for _, v in items]
    assert len(set(vals)) == 4, text
    q = _base(cat, sub, diff, text, expl, src, **kw)
    q.update(type="rank", rank_items=[{"label": l, "value": v} for l, v in items],
             rank_ascending=ascending, rank_unit=unit, rank_by=by)
    QUESTIONS.append(q)
    return q


def slider(cat, sub, diff, text, lo, hi, answer, step, unit, tol, expl, src, **kw):
    assert lo <= answer <= hi
    q = _base(cat, sub, diff, text, expl, src, **kw)
    q.update(type="slider", slider_min=lo, slider_max=hi, slider_answer=answer,
             slider_step=step, slider_unit=unit, slider_tolerance=tol)
    QUESTIONS.append(q)
    return q


def match(cat, sub, diff, text, pairs, expl, src, **kw):
    assert len(pairs) == 4
    q = _base(cat, sub, diff, text, expl, src, **kw)
    q.update(type="match", match_pairs=[{"left": l, "right": r} for l, r in pairs])
    QUESTIONS.append(q)
    return q


_ORD = ["first", "second", "third"]


def ttl(cat, sub, diff, text, statements, lie, why, src, **kw):
    assert len(statements) == 3 and 0 <= lie < 3
    expl = "The lie is the %s. %s" % (_ORD[lie], why)
    q = _base(cat, sub, diff, text, expl, src, **kw)
    q.update(type="two_truths_lie", statements=list(statements), lie_index=lie)
    QUESTIONS.append(q)
    return q
