/*
 * Reads the fact records of a learning release and answers which of them are available or can be
 * shown. FactCatalog::fromJson passes every entry through readFact, which joins its evidence to
 * the source registry and throws on a broken rule, so one bad fact refuses the whole catalog. The
 * queries work on the stored list of revisions, and availableIn and offline build new catalogs
 * instead of changing this one.
 */
#include "models/learning/fact_catalog.h"

#include "models/learning/learning_values.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <utility>

namespace {
// Used in both directions, so a state missing here would have no wire name and could not be read
// either.
constexpr std::array<std::pair<FactReviewState, const char *>, 3> kStateNames { {
    { FactReviewState::draft, "draft" },
    { FactReviewState::reviewed, "reviewed" },
    { FactReviewState::withdrawn, "withdrawn" },
} };
} // namespace

QString factReviewStateName(FactReviewState state)
{
    for (const auto &[value, name] : kStateNames) {
        if (value == state)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FactReviewState> factReviewStateFromName(const QString &name)
{
    for (const auto &[value, wire] : kStateNames) {
        if (name == QLatin1String(wire))
            return value;
    }
    return std::nullopt;
}

namespace {

[[noreturn]] void fail(const char *message)
{
    throw JsonFormatError(std::string(message));
}

// Returns null only when the key is absent or the holder is not an object. A member whose value is
// JSON null still gives a pointer, so callers check the type as well.
const OrderedJson *member(const OrderedJson &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The non-blank text of a member, or the refusal.
QString requiredText(const OrderedJson &object, std::string_view key, const char *message)
{
    const OrderedJson *value = member(object, key);
    auto text = value ? learningNonBlankText(*value) : std::nullopt;
    if (!text)
        fail(message);
    return *text;
}

// Combines two places: the entry gives the source id, locator and check date, while the address
// and citation come from the registered source under that id.
FactEvidence readEvidence(const OrderedJson &entry, const OrderedJson &sources)
{
    if (!entry.is_object())
        fail("Invalid fact evidence.");
    FactEvidence evidence;
    evidence.sourceId = requiredText(entry, "source_id", "Fact field source_id is missing.");
    const OrderedJson *source = member(sources, evidence.sourceId.toStdString());
    if (!source || !source->is_object())
        fail("Fact source is not registered.");
    const QString url = requiredText(*source, "url", "Fact field url is missing.");
    const auto parsed = learningHttpsUrl(url);
    if (!parsed)
        fail("A fact source needs a public HTTPS URL.");
    evidence.url = *parsed;
    const QString checkedOn = requiredText(entry, "checked_on", "Fact field checked_on is missing.");
    const auto date = learningStrictDate(checkedOn);
    if (!date)
        fail("Invalid source check date.");
    evidence.checkedOn = *date;
    evidence.citation = requiredText(*source, "citation", "Fact field citation is missing.");
    evidence.locator = requiredText(entry, "locator", "Fact field locator is missing.");
    return evidence;
}

QList<qint64> readQuestionIds(const OrderedJson &fact)
{
    const OrderedJson *list = member(fact, "question_ids");
    // The list must be present but may be empty, which means the fact has no linked questions.
    // Identities start at 1, and a repeated one is refused.
    if (!list || !list->is_array())
        fail("Invalid linked question identities.");
    QList<qint64> ids;
    for (const OrderedJson &item : *list) {
        const auto id = learningInteger(item);
        if (!id || *id < 1 || ids.contains(*id))
            fail("Invalid linked question identities.");
        ids.append(*id);
    }
    return ids;
}

// The caller passes the same seen set for every fact of a catalog, which is how duplicates across
// records are found.
FactRecord readFact(const OrderedJson &fact, const OrderedJson &sources, QSet<QPair<QString, qint64>> &seen)
{
    // Unlike an editorial identity this one has no length limit, but a feature can only name a
    // fact whose id also fits the editorial limit of 96 characters.
    static const QRegularExpression identity(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]*")));
    if (!fact.is_object())
        fail("Invalid fact record.");
    FactRecord record;
    record.id = requiredText(fact, "id", "Fact field id is missing.");
    if (!identity.match(record.id).hasMatch())
        fail("Invalid fact identity.");
    const OrderedJson *revision = member(fact, "revision");
    const auto revisionValue = revision ? learningInteger(*revision) : std::nullopt;
    if (!revisionValue || *revisionValue < 1)
        fail("Invalid fact revision.");
    record.revision = *revisionValue;
    // Id and revision count together: revisions 1 and 2 of one fact can stand side by side, while
    // a second revision 2 is refused.
    if (seen.contains({ record.id, record.revision }))
        fail("Duplicate fact revision.");
    seen.insert({ record.id, record.revision });

    const OrderedJson *state = member(fact, "review_state");
    const auto stateValue = state && state->is_string()
        ? factReviewStateFromName(json_util::toQString(state->get<std::string>()))
        : std::nullopt;
    // Drafts and withdrawn facts are admitted as well; the queries below decide what to leave out.
    if (!stateValue)
        fail("Unknown fact review state.");
    record.state = *stateValue;

    const OrderedJson *evidence = member(fact, "evidence");
    if (!evidence || !evidence->is_array() || evidence->empty())
        fail("A fact needs supporting evidence.");
    for (const OrderedJson &entry : *evidence)
        record.evidence.append(readEvidence(entry, sources));

    record.questionIds = readQuestionIds(fact);
    record.title = requiredText(fact, "title", "Fact field title is missing.");
    record.claim = requiredText(fact, "claim", "Fact field claim is missing.");
    record.explanation = requiredText(fact, "explanation", "Fact field explanation is missing.");
    // The category must be there, but the record does not keep it.
    requiredText(fact, "category", "Fact field category is missing.");

    record.scope = json_util::optQString(fact, "scope");
    // A fact without a review object is still admitted, whatever its state.
    // EditorialRecord::parse, however, will not feature a fact that has no review date.
    if (const OrderedJson *review = member(fact, "review"); review && review->is_object()) {
        record.reviewer = json_util::optQString(*review, "reviewer");
        if (const OrderedJson *reviewedOn = member(*review, "reviewed_on"))
            record.reviewedOn = learningLenientDate(*reviewedOn);
    }
    return record;
}

} // namespace

FactCatalog::FactCatalog(QList<FactRecord> records, std::optional<QDate> publishedOn,
    QMap<qint64, QuestionPtr> questionSnapshots, std::optional<QString> releaseVersion, Flags flags)
    : m_releaseVersion(std::move(releaseVersion))
    , m_publishedOn(publishedOn)
    , m_currentReleaseVersion(std::move(flags.currentReleaseVersion))
    , m_isOffline(flags.isOffline)
    , m_questionSnapshots(std::move(questionSnapshots))
    , m_records(std::move(records))
{
}

FactCatalog FactCatalog::fromJson(const OrderedJson &catalog, const OrderedJson &sources, FactCatalogOptions options)
{
    const OrderedJson *schema = member(catalog, "schema_version");
    // A missing version and one that is not an integer are refused in the same way as a wrong
    // number.
    if (!schema || learningInteger(*schema) != 1)
        fail("Unsupported fact catalog version.");
    const OrderedJson *facts = member(catalog, "facts");
    if (!facts || !facts->is_array())
        fail("Fact records are missing.");
    QList<FactRecord> records;
    QSet<QPair<QString, qint64>> seen;
    for (const OrderedJson &fact : *facts)
        records.append(readFact(fact, sources, seen));
    return FactCatalog(std::move(records), options.publishedOn, std::move(options.questionSnapshots),
        std::move(options.releaseVersion), {});
}

std::optional<FactRecord> FactCatalog::resolve(const QString &id, std::optional<qint64> revision) const
{
    // Only withdrawal is reported to the shared helper, so a draft is not marked as withdrawn
    // here.
    return learningResolveRevision(
        m_records, id, revision, [](const FactRecord &record) { return record.state == FactReviewState::withdrawn; });
}

FactCatalog FactCatalog::availableIn(const FactCatalog &current) const
{
    QList<FactRecord> kept;
    for (const FactRecord &record : m_records) {
        // Looks up the id alone, so all revisions of a fact stay or go together. The version, date
        // and question snapshots remain those of this catalog, while the current version and
        // offline flag come from the other one.
        if (current.resolve(record.id))
            kept.append(record);
    }
    return FactCatalog(std::move(kept), m_publishedOn, m_questionSnapshots, m_releaseVersion,
        { current.m_releaseVersion, current.m_isOffline });
}

QList<FactRecord> FactCatalog::previewFacts() const
{
    // The map finds the newest revision, and the list remembers where each id first appeared,
    // since a hash has no stable order. Records a1, b1, a2 give a2, b1.
    QStringList order;
    QHash<QString, const FactRecord *> newest;
    for (const FactRecord &record : m_records) {
        auto it = newest.find(record.id);
        if (it == newest.end()) {
            order.append(record.id);
            newest.insert(record.id, &record);
        } else if (record.revision > (*it)->revision) {
            *it = &record;
        }
    }
    QList<FactRecord> result;
    for (const QString &id : order) {
        const FactRecord *record = newest.value(id);
        // Withdrawal is tested after the newest revision is chosen, so a withdrawn newest revision
        // hides the fact instead of bringing back an older one. Drafts stay in.
        if (record->state != FactReviewState::withdrawn)
            result.append(*record);
    }
    return result;
}

QList<FactRecord> FactCatalog::currentFacts() const
{
    QList<FactRecord> result;
    for (const FactRecord &record : previewFacts()) {
        // The filter sees only newest revisions: when revision 1 is reviewed and revision 2 is a
        // draft, the fact is absent from this list.
        if (record.state == FactReviewState::reviewed)
            result.append(record);
    }
    return result;
}

FactCatalog FactCatalog::offline() const
{
    // The current release version is passed on, so a catalog made by availableIn does not lose it
    // when marked offline.
    return FactCatalog(
        m_records, m_publishedOn, m_questionSnapshots, m_releaseVersion, { m_currentReleaseVersion, true });
}
