/*
 * Turns the editorial part of a learning release into checked records and answers which of them
 * may be shown. EditorialCatalog::parse reads the items through EditorialRecord::parse, which
 * holds the rules one item can be judged by, and then checks the rules that span items: unique
 * revisions, correction history, a constant kind and live fact features. The fact catalog must be
 * built first, because features are compared with its records and its publication date bounds the
 * items' dates. A broken rule throws, so a collection is admitted whole or not at all.
 */
#include "models/learning/editorial_catalog.h"

#include "models/learning/learning_values.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Marked noreturn so that the parsers can dereference an optional right after the check that
// guards it.
[[noreturn]] void fail(const char *message)
{
    throw JsonFormatError(std::string(message));
}

struct KindInfo {
    EditorialKind kind;
    const char *name;
    const char *classification;
};

// Each row ties a wire name to its single classification, and the two can differ: an item of kind
// "event" must carry "event_notice". A new EditorialKind needs a row here, or the lookups return
// an empty text for it and no item can name it.
constexpr std::array<KindInfo, 9> kKinds { {
    { EditorialKind::fact, "fact", "sourced_fact" },
    { EditorialKind::restaurantListing, "restaurant_listing", "sourced_listing" },
    { EditorialKind::restaurantReview, "restaurant_review", "firsthand_opinion" },
    { EditorialKind::interview, "interview", "interview" },
    { EditorialKind::recipe, "recipe", "recipe" },
    { EditorialKind::announcement, "announcement", "announcement" },
    { EditorialKind::event, "event", "event_notice" },
    { EditorialKind::discussion, "discussion", "discussion" },
    { EditorialKind::poll, "poll", "poll" },
} };

// The complete set of members an item may have. EditorialRecord::parse refuses an item with any
// other key, so a new member must be added here before releases can carry it.
constexpr std::array<std::string_view, 18> kItemKeys {
    "id",
    "revision",
    "kind",
    "classification",
    "state",
    "title",
    "summary",
    "published_on",
    "review",
    "attribution",
    "rights",
    "evidence",
    "blocks",
    "context",
    "destination",
    "supersedes_revision",
    "correction_note",
    "withdrawal_note",
};

// Shared target of the references that at() returns for a missing member, so it has to outlive
// them.
const OrderedJson kNull;

// The member, or null when absent (or when the holder is not an object).
const OrderedJson &at(const OrderedJson &object, std::string_view key)
{
    // Accepting a holder of any type lets lookups be nested before the holder itself is checked. A
    // member that is explicitly null looks the same as an absent one.
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

bool isOneOf(const OrderedJson &value, std::initializer_list<std::string_view> allowed)
{
    // The type is tested first because get_ref throws on anything but a string; a value of the
    // wrong type simply counts as not allowed.
    if (!value.is_string())
        return false;
    const auto &text = value.get_ref<const std::string &>();
    return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return text == a; });
}

// Revisions count from 1, so zero, negative numbers and values that learningInteger rejects all
// give none.
std::optional<qint64> revisionOf(const OrderedJson &value)
{
    const auto v = learningInteger(value);
    if (!v || *v < 1)
        return std::nullopt;
    return v;
}

// The caller must have checked that the value is a string; otherwise get throws the JSON library's
// type error instead of an editorial refusal.
QString qtext(const OrderedJson &stringValue)
{
    return json_util::toQString(stringValue.get<std::string>());
}

// The value rules: a non-blank text of at most `bound` UTF-16 units, a
// strict date, an https address with no port and no user information (each
// throws its refusal), and an identity.
QString _text(const OrderedJson &value, qsizetype bound = 4000)
{
    if (!value.is_string())
        fail("Invalid editorial text.");
    // The length is taken after conversion, so a character outside the basic plane uses two units
    // of the bound. The text is returned as it came, without trimming.
    const QString text = qtext(value);
    if (learningBlank(text) || text.size() > bound)
        fail("Invalid editorial text.");
    return text;
}

QDate _date(const OrderedJson &value)
{
    const auto date = learningStrictDate(value);
    if (!date)
        fail("Invalid editorial date.");
    return *date;
}

QUrl _https(const OrderedJson &value)
{
    const QString text = _text(value, 2000);
    const auto url = learningHttpsUrl(text, { .allowPort = false });
    if (!url)
        fail("Invalid editorial source URL.");
    return *url;
}

bool _identity(const OrderedJson &value)
{
    // One letter plus up to 95 more characters gives at most 96, the same bound that parse puts on
    // a source id. The anchored pattern must match the whole text, so a trailing newline is
    // refused too.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{0,95}")));
    return value.is_string() && re.match(qtext(value)).hasMatch();
}

// A context date that must not come after the review.
void contextDate(const OrderedJson &context, std::string_view key, const QDate &reviewedOn)
{
    // The same day is accepted; only a later one is refused.
    if (_date(at(context, key)) > reviewedOn)
        fail("Editorial context follows review.");
}

bool present(const OrderedJson &object, std::string_view key)
{
    return !at(object, key).is_null();
}

} // namespace

QString editorialKindName(EditorialKind kind)
{
    for (const auto &info : kKinds) {
        if (info.kind == kind)
            return QString::fromLatin1(info.name);
    }
    return {};
}

QString editorialKindClassification(EditorialKind kind)
{
    for (const auto &info : kKinds) {
        if (info.kind == kind)
            return QString::fromLatin1(info.classification);
    }
    return {};
}

std::optional<EditorialKind> editorialKindFromName(const QString &name)
{
    for (const auto &info : kKinds) {
        if (name == QLatin1String(info.name))
            return info.kind;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// EditorialRecord

EditorialRecord EditorialRecord::parse(
    const OrderedJson &item, const OrderedJson &sources, const FactCatalog &facts, const QDate &releasePublishedOn)
{
    // The record is filled step by step, and later rules read fields set by earlier ones: block
    // provenance needs the evidence, scopes and rights basis, and the kind rules need the review
    // date. Keep that order when moving checks.
    EditorialRecord r;

    // Identity and state.
    if (!item.is_object())
        fail("Invalid editorial identity or state.");
    // An unknown key is refused rather than ignored, so a misspelt optional member such as a
    // correction note cannot go unnoticed.
    for (const auto &member : item.items()) {
        if (std::find(kItemKeys.begin(), kItemKeys.end(), member.key()) == kItemKeys.end())
            fail("Invalid editorial identity or state.");
    }
    const auto revision = revisionOf(at(item, "revision"));
    if (!_identity(at(item, "id")) || !revision || !isOneOf(at(item, "state"), { "reviewed", "withdrawn" }))
        fail("Invalid editorial identity or state.");
    r.id = qtext(item.at("id"));
    r.revision = *revision;
    r.withdrawn = item.at("state") == "withdrawn";

    // Kind and classification.
    const OrderedJson &kindValue = at(item, "kind");
    // A kind that is not a string gives none here and is refused below together with unknown
    // names, without reaching the conversion.
    const auto kind = kindValue.is_string() ? editorialKindFromName(qtext(kindValue)) : std::nullopt;
    if (!kind || !learningTextIs(at(item, "classification"), editorialKindClassification(*kind).toStdString()))
        fail("Invalid editorial kind or classification.");
    r.kind = *kind;

    r.publishedOn = _date(at(item, "published_on"));

    const OrderedJson &review = at(item, "review");
    const OrderedJson &attribution = at(item, "attribution");
    const OrderedJson &rights = at(item, "rights");
    // The object checks stand beside the lookups into the same objects, which works because at()
    // gives null for a holder of the wrong type. Once this passes, the direct at() member calls
    // below cannot miss.
    if (!review.is_object() || !learningTextIs(at(review, "decision"), "approved") || !attribution.is_object()
        || !isOneOf(at(attribution, "role"), { "editorial", "author", "source" }) || !rights.is_object()
        || !isOneOf(at(rights, "basis"), { "source_summary", "original", "permission" }))
        fail("Editorial review, attribution and rights are required.");
    const QString role = qtext(attribution.at("role"));
    r.rightsBasis = qtext(rights.at("basis"));

    r.reviewedOn = _date(at(review, "reviewed_on"));
    // Dates must run review, item publication, release publication. Equal days pass, so an item
    // may be reviewed and published on the release day itself.
    if (r.reviewedOn > r.publishedOn || r.publishedOn > releasePublishedOn)
        fail("Invalid editorial publication order.");

    const OrderedJson &scopes = at(rights, "scopes");
    // At least one scope is needed whatever the rights basis is, and a repeated scope is refused
    // in the loop below.
    if (!scopes.is_array() || scopes.empty())
        fail("Invalid editorial permission scope.");
    for (const OrderedJson &scope : scopes) {
        if (!isOneOf(scope, { "summary", "text", "interview", "quotation", "recipe" })
            || r.scopes.contains(qtext(scope)))
            fail("Invalid editorial permission scope.");
        r.scopes.append(qtext(scope));
    }

    // A grant date is read only for this basis. For "source_summary" and "original" grantedOn
    // stays unset.
    const bool permission = r.rightsBasis == QStringLiteral("permission");
    if (permission) {
        r.grantedOn = _date(at(rights, "granted_on"));
        if (*r.grantedOn > r.reviewedOn)
            fail("Permission follows review.");
    }

    // Evidence.
    const OrderedJson &evidence = at(item, "evidence");
    if (!evidence.is_array() || evidence.empty() || evidence.size() > 20)
        fail("Editorial evidence is required.");
    // Each entry points into the source registry. Citation and address come from the registered
    // source, while the locator and check date belong to the item's own use of it.
    for (const OrderedJson &entry : evidence) {
        const OrderedJson &sourceId = at(entry, "source_id");
        // The string test has to come before the registry lookup, because get on another type
        // would throw the library's error instead of this refusal.
        if (!entry.is_object() || !sourceId.is_string() || !at(sources, sourceId.get<std::string>()).is_object())
            fail("Editorial source is not registered.");
        const OrderedJson &source = sources.at(sourceId.get<std::string>());
        if (_date(at(entry, "checked_on")) > r.reviewedOn)
            fail("Source check follows review.");
        FactEvidence e;
        e.sourceId = _text(sourceId, 96);
        e.citation = _text(at(source, "citation"), 1000);
        e.url = _https(at(source, "url"));
        e.locator = _text(at(entry, "locator"), 1200);
        e.checkedOn = _date(entry.at("checked_on"));
        r.evidence.append(e);
    }

    // Blocks and their provenance.
    const OrderedJson &blocks = at(item, "blocks");
    // Only a fact feature may come without blocks, and the exact match further down then requires
    // it to have none. Every other kind needs between 1 and 40.
    if (!blocks.is_array() || blocks.size() > 40 || (r.kind != EditorialKind::fact && blocks.empty()))
        fail("Editorial content is missing.");
    for (const OrderedJson &block : blocks) {
        const OrderedJson &blockKind = at(block, "kind");
        const OrderedJson &sourceIds = at(block, "source_ids");
        if (!block.is_object() || !isOneOf(blockKind, { "fact", "opinion", "quotation", "instruction" })
            || !sourceIds.is_array())
            fail("Invalid editorial statement provenance.");
        EditorialBlock b;
        b.kind = qtext(blockKind);
        // A block may cite only sources listed in this item's own evidence, and each only once.
        // With evidence from a and b, the list a, b passes, while a, c and a, a are both refused.
        // Being in the release's registry is not enough.
        for (const OrderedJson &id : sourceIds) {
            if (!id.is_string() || b.sourceIds.contains(qtext(id)))
                fail("Invalid editorial statement provenance.");
            const QString text = qtext(id);
            const bool cited = std::any_of(
                r.evidence.begin(), r.evidence.end(), [&](const FactEvidence &e) { return e.sourceId == text; });
            if (!cited)
                fail("Invalid editorial statement provenance.");
            b.sourceIds.append(text);
        }
        // What a block may be depends on more than its own kind. A fact needs at least one source,
        // an opinion fits only a review or an interview, a quotation needs both the permission
        // basis and the "quotation" scope, and an instruction belongs to a recipe. An empty source
        // list is therefore possible for the last three.
        bool allowed = false;
        if (b.kind == QStringLiteral("fact"))
            allowed = !b.sourceIds.isEmpty();
        else if (b.kind == QStringLiteral("opinion"))
            allowed = r.kind == EditorialKind::restaurantReview || r.kind == EditorialKind::interview;
        else if (b.kind == QStringLiteral("quotation"))
            allowed = permission && r.scopes.contains(QStringLiteral("quotation"));
        else
            allowed = r.kind == EditorialKind::recipe;
        if (!allowed)
            fail("Invalid editorial statement provenance.");
        b.text = _text(at(block, "text"), 4000);
        r.blocks.append(b);
    }
    const auto hasBlock = [&](const char *kind) {
        return std::any_of(
            r.blocks.begin(), r.blocks.end(), [&](const EditorialBlock &b) { return b.kind == QLatin1String(kind); });
    };
    // The block rules above say what may appear; this one says what must. A recipe made only of
    // facts, or a review without an opinion, is refused.
    if ((r.kind == EditorialKind::recipe && !hasBlock("instruction"))
        || (r.kind == EditorialKind::restaurantReview && !hasBlock("opinion")))
        fail("Editorial content is incomplete for its kind.");

    // Context and destination.
    const OrderedJson &context = at(item, "context");
    const OrderedJson &destination = at(item, "destination");
    const auto destinationRevision = revisionOf(at(destination, "revision"));
    if (!context.is_object() || !destination.is_object() || !isOneOf(at(destination, "type"), { "fact", "editorial" })
        || !_identity(at(destination, "id")) || !destinationRevision)
        fail("Invalid editorial context or destination.");
    // The whole object is kept. The kind rules below check members of it but do not copy them into
    // fields, so readers take place, dates or ingredients from here.
    r.context = context;
    r.destinationType = qtext(destination.at("type"));
    r.destinationId = qtext(destination.at("id"));
    r.destinationRevision = *destinationRevision;

    r.title = _text(at(item, "title"), 240);
    r.summary = _text(at(item, "summary"), 1200);

    if (r.kind == EditorialKind::fact) {
        // The search wants the exact id and revision and ignores state, so that a fact found but
        // not reviewed is refused by the test below. Whether that revision is still the newest is
        // checked later, in EditorialCatalog::parse.
        const FactRecord *fact = nullptr;
        for (const FactRecord &record : facts.records()) {
            if (record.id == r.destinationId && record.revision == r.destinationRevision)
                fact = &record;
        }
        // A feature adds no wording of its own: its title and summary must equal the fact's title
        // and claim, and the fact must have been reviewed no later than the feature. The test on
        // fact comes before its members are read, as the search may have found nothing.
        const bool exact = r.destinationType == QStringLiteral("fact") && fact
            && fact->state == FactReviewState::reviewed && fact->reviewedOn && *fact->reviewedOn <= r.reviewedOn
            && r.title == fact->title && r.summary == fact->claim && r.blocks.isEmpty();
        if (!exact)
            fail("A feature must match its exact admitted fact.");
    } else if (r.destinationType != QStringLiteral("editorial") || r.destinationId != r.id
        || r.destinationRevision != r.revision) {
        // Revision 3 of an item must point to type "editorial", its own id and revision 3, so the
        // destination has to be updated with each new revision.
        fail("An editorial destination must name its exact item.");
    }

    // The rules of each kind.
    switch (r.kind) {
    // Both kinds share the place, locality, check date and menu scope rules. A review must also
    // have a visit date, the "author" role and the "original" basis.
    case EditorialKind::restaurantListing:
    case EditorialKind::restaurantReview:
        _text(at(context, "place"), 300);
        _text(at(context, "locality"), 300);
        contextDate(context, "checked_on", r.reviewedOn);
        if (!isOneOf(at(context, "menu_scope"), { "vegan", "mixed", "unknown" }))
            fail("Missing menu scope.");
        if (r.kind == EditorialKind::restaurantReview) {
            contextDate(context, "visited_on", r.reviewedOn);
            if (role != QStringLiteral("author") || r.rightsBasis != QStringLiteral("original"))
                fail("Missing firsthand author.");
        }
        break;
    case EditorialKind::interview:
        contextDate(context, "interviewed_on", r.reviewedOn);
        _text(at(context, "participant"), 300);
        // All three are needed: an interview with the permission basis but only the "text" scope
        // is still refused.
        if (role != QStringLiteral("author") || !permission || !r.scopes.contains(QStringLiteral("interview")))
            fail("Interview permission is missing.");
        break;
    case EditorialKind::recipe: {
        _text(at(context, "yield"), 200);
        const OrderedJson &ingredients = at(context, "ingredients");
        // Either "original" or "permission" will do as the basis, but the "recipe" scope must be
        // listed in both cases.
        if (r.rightsBasis == QStringLiteral("source_summary") || !r.scopes.contains(QStringLiteral("recipe"))
            || !ingredients.is_array() || ingredients.empty() || ingredients.size() > 40)
            fail("Recipe provenance is missing.");
        for (const OrderedJson &ingredient : ingredients)
            _text(ingredient, 500);
        break;
    }
    case EditorialKind::event: {
        const QDate starts = _date(at(context, "starts_on"));
        const QDate ends = _date(at(context, "ends_on"));
        // A one-day event has equal dates and passes. Neither date is compared with the review,
        // since an event may lie after it; only the check date is.
        if (ends < starts)
            fail("Invalid event dates.");
        contextDate(context, "checked_on", r.reviewedOn);
        _text(at(context, "location"), 500);
        _text(at(context, "organizer"), 300);
        break;
    }
    case EditorialKind::discussion:
    case EditorialKind::poll: {
        contextDate(context, "checked_on", r.reviewedOn);
        const QUrl url = _https(at(context, "url"));
        // The address offered to readers must equal that of one of the item's evidence entries, so
        // it has to be a registered source as well.
        const bool verified
            = std::any_of(r.evidence.begin(), r.evidence.end(), [&](const FactEvidence &e) { return e.url == url; });
        if (!verified)
            fail("Unverified discussion or poll destination.");
        break;
    }
    // Facts were already matched against the catalog above, and announcements have no rules beyond
    // the common ones.
    case EditorialKind::fact:
    case EditorialKind::announcement:
        break;
    }

    // Corrections and withdrawal.
    if (r.revision == 1) {
        // A member given as null counts as absent here, so a first revision may carry both keys
        // with null values.
        if (present(item, "supersedes_revision") || present(item, "correction_note"))
            fail("An initial publication cannot correct an earlier revision.");
    } else {
        const auto supersedes = learningInteger(at(item, "supersedes_revision"));
        // Revision 3 may name 1 or 2, but not 3 or 0; it need not be the one directly before. That
        // the named revision exists can only be checked with the whole collection at hand, in
        // EditorialCatalog::parse.
        if (!supersedes || *supersedes < 1 || *supersedes > r.revision - 1)
            fail("Correction must name an earlier revision.");
        r.supersedesRevision = supersedes;
        r.correctionNote = _text(at(item, "correction_note"), 1000);
    }
    // The note is required of a withdrawn item but is not kept in the record.
    if (r.withdrawn)
        _text(at(item, "withdrawal_note"), 1000);

    r.reviewer = _text(at(review, "reviewer"), 300);
    r.attributionName = _text(at(attribution, "name"), 300);
    r.rightsHolder = _text(at(rights, "holder"), 300);
    return r;
}

// ---------------------------------------------------------------------------
// EditorialCatalog

EditorialCatalog EditorialCatalog::parse(
    const OrderedJson &editorialValue, const OrderedJson &sources, const FactCatalog &facts)
{
    const OrderedJson editorial = editorialValue;
    const OrderedJson &items = at(editorial, "items");
    // A missing or non-integer schema version gives an empty optional, which differs from 1 and is
    // refused too. The fact catalog's publication date is required here because it is dereferenced
    // below.
    if (!editorial.is_object() || learningInteger(at(editorial, "schema_version")) != 1 || !items.is_array()
        || items.size() > 500 || !facts.publishedOn())
        fail("Invalid editorial collection.");

    EditorialCatalog catalog;
    catalog.m_releaseVersion = facts.releaseVersion().value_or(QString());
    catalog.m_publishedOn = *facts.publishedOn();
    QSet<QPair<QString, qint64>> seen;
    for (const OrderedJson &item : items) {
        EditorialRecord record = EditorialRecord::parse(item, sources, facts, catalog.m_publishedOn);
        if (seen.contains({ record.id, record.revision }))
            fail("Duplicate editorial revision.");
        seen.insert({ record.id, record.revision });
        catalog._items.append(std::move(record));
    }

    // This needs a second pass, since a correction may be listed before the revision it replaces.
    // Each correction names a lower revision that must be present, so every chain ends at revision
    // 1: a collection holding only revision 2 of an item is refused.
    for (const EditorialRecord &record : catalog._items) {
        if (record.supersedesRevision && !seen.contains({ record.id, *record.supersedesRevision }))
            fail("Correction history is incomplete.");
        // Revisions of one id must share their kind, withdrawn ones included. Comparing all pairs
        // stays affordable because the collection is capped at 500 items.
        for (const EditorialRecord &other : catalog._items) {
            if (other.id == record.id && other.kind != record.kind)
                fail("Editorial kind changed.");
        }
    }

    // Holds pointers into the catalog's item list, so nothing may be appended to that list while
    // this map is in use.
    QHash<QString, const EditorialRecord *> current;
    for (const EditorialRecord &record : catalog._items) {
        auto it = current.find(record.id);
        if (it == current.end())
            current.insert(record.id, &record);
        else if (record.revision > (*it)->revision)
            *it = &record;
    }
    for (const EditorialRecord *record : std::as_const(current)) {
        // Only the newest revision of each item is tested, so older feature revisions may go on
        // naming older fact revisions.
        if (record->withdrawn || record->kind != EditorialKind::fact)
            continue;
        const auto newest = facts.resolve(record->destinationId);
        // If the feature names revision 2 of a fact and the newest is 3, the whole collection is
        // refused. A corrected fact therefore needs a new revision of its feature, or the
        // feature's withdrawal, in the same release.
        if (!newest || newest->revision != record->destinationRevision
            || !facts.resolve(record->destinationId, record->destinationRevision))
            fail("An active feature references an unavailable fact.");
    }
    return catalog;
}

std::optional<EditorialRecord> EditorialCatalog::resolve(const QString &id, std::optional<qint64> revision) const
{
    // The choice of revision is left to the helper that FactCatalog::resolve also uses; this class
    // only supplies what counts as withdrawn.
    return learningResolveRevision(
        _items, id, revision, [](const EditorialRecord &record) { return record.withdrawn; });
}

EditorialCatalog EditorialCatalog::availableIn(const std::optional<EditorialCatalog> &current) const
{
    EditorialCatalog result;
    result.m_releaseVersion = m_releaseVersion;
    result.m_publishedOn = m_publishedOn;
    // Without a current catalog no item is kept, and only this catalog's version, date and offline
    // flag carry over.
    if (current) {
        for (const EditorialRecord &record : _items) {
            // The question is asked by id alone, so all revisions of an item are kept or dropped
            // together, even those the current catalog does not hold.
            if (current->resolve(record.id))
                result._items.append(record);
        }
        result.m_currentReleaseVersion = current->m_releaseVersion;
        result.m_isOffline = current->m_isOffline;
    } else {
        result.m_isOffline = m_isOffline;
    }
    return result;
}

QList<EditorialRecord> EditorialCatalog::currentItems() const
{
    QStringList ids;
    for (const EditorialRecord &record : _items) {
        if (!ids.contains(record.id))
            ids.append(record.id);
    }
    QList<EditorialRecord> result;
    for (const QString &id : ids) {
        // An id that does not resolve is left out altogether.
        if (auto record = resolve(id))
            result.append(*record);
    }
    std::stable_sort(result.begin(), result.end(), [](const EditorialRecord &a, const EditorialRecord &b) {
        // Each id occurs once in the result, so the id settles every tie between equal dates and
        // the order does not depend on the release's own order.
        if (a.publishedOn != b.publishedOn)
            return a.publishedOn > b.publishedOn;
        return a.id < b.id;
    });
    return result;
}

EditorialCatalog EditorialCatalog::offline() const
{
    EditorialCatalog copy = *this;
    copy.m_isOffline = true;
    return copy;
}
