/*
 * Verifies a learning envelope stage by stage and builds a release from it, throwing
 * JsonFormatError when a stage fails so that no partial release exists. The header check comes
 * first because it ties the "learning" object to its checksum; date, facts, reviews and question
 * snapshots are then read from that object. The fact catalog is built from the same data, and its
 * question links must match the snapshots exactly before the envelope is moved into shared
 * storage. Later, factForQuestion compares a question with the snapshot checksums gathered during
 * admission.
 */
#include "models/learning/learning_release.h"

#include "models/learning/learning_values.h"

#include <QSet>

#include <utility>

namespace {

// Does not return, so code after a failed check may dereference the optional it tested.
[[noreturn]] void fail(const char *message)
{
    throw JsonFormatError(std::string(message));
}

// Has static lifetime because at() hands out references to it.
const OrderedJson kNull;

// Yields kNull for a missing key or a non-object, so nested reads need no check of their own. A
// missing key and an explicit null look the same to callers.
const OrderedJson &at(const OrderedJson &object, std::string_view key)
{
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

bool textEquals(const OrderedJson &value, const QString &text)
{
    return learningTextIs(value, text.toStdString());
}

void checkHeader(const OrderedJson &envelope, const QString &version, const LearningReleaseExpectations &expect)
{
    const OrderedJson &learning = at(envelope, "learning");
    const OrderedJson &checksum = at(envelope, "checksum");
    // The digest covers only "learning", so the version is compared both in the envelope and
    // inside that object. Hashing comes last and runs only when the cheaper tests pass. A given
    // expectedChecksum also pins the release to the one the caller wants.
    const bool ok = !version.isEmpty() && learningInteger(at(envelope, "contract_version")) == 1
        && learningTextIs(at(envelope, "app_id"), "tamsel") && textEquals(at(envelope, "version"), version)
        && learning.is_object() && learningInteger(at(learning, "schema_version")) == 1
        && textEquals(at(learning, "version"), version) && learningHex64(checksum)
        && (!expect.expectedChecksum || textEquals(checksum, *expect.expectedChecksum))
        && textEquals(checksum, learningDigest(learning));
    if (!ok)
        fail("The learning release failed verification.");
}

void checkFactReviews(const OrderedJson &facts)
{
    for (const OrderedJson &fact : facts) {
        // Withdrawn facts need the same approved review, reviewer, date and scope as reviewed
        // ones; any other state, such as draft, refuses the whole release.
        if (!fact.is_object()
            || !(learningTextIs(at(fact, "review_state"), "reviewed")
                || learningTextIs(at(fact, "review_state"), "withdrawn")))
            fail("An unpublished fact cannot be admitted.");
        const OrderedJson &review = at(fact, "review");
        const bool ok = review.is_object() && learningTextIs(at(review, "decision"), "approved")
            && learningNonBlankText(at(review, "reviewer")) && learningStrictDate(at(review, "reviewed_on"))
            && learningNonBlankText(at(fact, "scope"));
        if (!ok)
            fail("The fact review evidence is invalid.");
    }
}

bool knownTypeOrAbsent(const OrderedJson &question)
{
    const OrderedJson &type = at(question, "type");
    // An absent or null type is left to the question parser; a name outside the list below is
    // refused before parsing.
    if (type.is_null())
        return true;
    for (const char *name : { "mcq", "binary", "rank", "slider", "match", "two_truths_lie" }) {
        if (learningTextIs(type, name))
            return true;
    }
    return false;
}

} // namespace

// Stores its parts unchecked: fromEnvelope passes verified ones, and offline passes those of an
// existing release.
PublishedLearningRelease::PublishedLearningRelease(std::shared_ptr<const OrderedJson> envelope, FactCatalog facts,
    QMap<qint64, QString> snapshotChecksums, std::optional<EditorialCatalog> editorial)
    : m_envelope(std::move(envelope))
    , m_facts(std::move(facts))
    , m_snapshotChecksums(std::move(snapshotChecksums))
    , m_editorial(std::move(editorial))
{
}

QString PublishedLearningRelease::_digest(const OrderedJson &value)
{
    return learningDigest(value);
}

bool PublishedLearningRelease::_validQuestion(const Question &q)
{
    switch (q.type) {
    case QuestionType::mcq:
    case QuestionType::binary:
        // With 4 options the index may be 0 to 3; a negative index is refused too.
        return q.options.size() >= 2 && q.correctIndex >= 0 && q.correctIndex < q.options.size();
    case QuestionType::twoTruthsLie:
        return q.statements && q.statements->size() >= 2 && q.lieIndex && *q.lieIndex >= 0
            && *q.lieIndex < q.statements->size();
    case QuestionType::rank:
        return q.rankItems && q.rankItems->size() >= 2;
    case QuestionType::match:
        return q.matchPairs && q.matchPairs->size() >= 2;
    case QuestionType::slider: {
        if (!q.sliderMin || !q.sliderMax || !q.sliderAnswer)
            return false;
        const double min = questionNumberToDouble(*q.sliderMin);
        const double max = questionNumberToDouble(*q.sliderMax);
        const double answer = questionNumberToDouble(*q.sliderAnswer);
        // The answer may sit on either limit, but the limits must differ: 0 to 10 accepts 0 and
        // 10, while 5 to 5 is refused.
        return min < max && answer >= min && answer <= max;
    }
    }
    return false;
}

PublishedLearningRelease PublishedLearningRelease::fromEnvelope(
    const OrderedJson &envelope, const QString &version, LearningReleaseExpectations expectations)
{
    // The explicit copy selects the overload that moves from its argument, so the caller's
    // envelope stays intact.
    return fromEnvelope(OrderedJson(envelope), version, expectations);
}

PublishedLearningRelease PublishedLearningRelease::fromEnvelope(
    OrderedJson &&envelope, const QString &version, LearningReleaseExpectations expectations)
{
    checkHeader(envelope, version, expectations);
    // Cannot miss: checkHeader has already required "learning" to be an object.
    const OrderedJson &learning = envelope.at("learning");

    const auto publishedOn = learningStrictDate(at(learning, "published_on"));
    if (!publishedOn)
        fail("The learning publication date is invalid.");

    const OrderedJson &sources = at(learning, "sources");
    const OrderedJson &facts = at(learning, "facts");
    if (!sources.is_object() || !facts.is_array()
        || (expectations.expectedFactCount && qint64(facts.size()) != *expectations.expectedFactCount))
        fail("The learning fact collection is invalid.");

    checkFactReviews(facts);

    const OrderedJson &snapshots = at(learning, "question_snapshots");
    if (!snapshots.is_array())
        fail("Learning question snapshots are missing.");
    QMap<qint64, QuestionPtr> questions;
    QMap<qint64, QString> checksums;
    for (const OrderedJson &entry : snapshots) {
        if (!entry.is_object())
            fail("A question snapshot is invalid.");
        const auto id = learningInteger(at(entry, "question_id"));
        const OrderedJson &question = at(entry, "question");
        // The id must be positive, new to this release and repeated inside the question. A
        // snapshot carrying "introduced_on" is refused, so no admitted checksum covers that field.
        const bool ok = id && *id > 0 && !questions.contains(*id) && question.is_object()
            && learningInteger(at(question, "id")) == *id && knownTypeOrAbsent(question)
            && !question.contains("introduced_on") && textEquals(at(entry, "checksum"), learningDigest(question));
        if (!ok)
            fail("A question snapshot failed verification.");
        const QuestionPtr parsed = Question::tryFromJson(question);
        if (!parsed || !_validQuestion(*parsed))
            fail("A question snapshot cannot be rendered.");
        questions.insert(*id, parsed);
        // The checksum is known to be a string here, because it has just compared equal to the
        // digest.
        checksums.insert(*id, json_util::toQString(entry.at("checksum").get<std::string>()));
    }

    // The catalog gets a copy of questions, since the link check below still reads the map.
    FactCatalog catalog = FactCatalog::fromJson(
        learning, sources, { .releaseVersion = version, .publishedOn = *publishedOn, .questionSnapshots = questions });

    QSet<qint64> linked;
    for (const FactRecord &record : catalog.records()) {
        for (qint64 id : record.questionIds)
            linked.insert(id);
    }
    // Equal sizes plus containment mean equal sets. Snapshots {1, 2} with links {1, 3} pass the
    // size test but fail on 3; links {1} alone fail on size, so an unlinked snapshot is refused as
    // well.
    bool complete = linked.size() == questions.size();
    for (qint64 id : std::as_const(linked))
        complete = complete && questions.contains(id);
    if (!complete)
        fail("Linked question snapshots are incomplete.");

    // The move avoids copying the whole envelope but leaves the parameter emptied, so the parts
    // needed from here on are looked up again in the kept value.
    auto kept = std::make_shared<const OrderedJson>(std::move(envelope));
    const OrderedJson &learningKept = kept->at("learning");

    std::optional<EditorialCatalog> editorial;
    const OrderedJson &editorialValue = at(learningKept, "editorial");
    // Parsed before the return statement moves the catalog away, because the editorial entries are
    // read against it.
    if (!editorialValue.is_null())
        editorial = EditorialCatalog::parse(editorialValue, at(learningKept, "sources"), catalog);

    return PublishedLearningRelease(std::move(kept), std::move(catalog), std::move(checksums), std::move(editorial));
}

PublishedLearningRelease PublishedLearningRelease::offline() const
{
    std::optional<EditorialCatalog> editorial;
    if (m_editorial)
        editorial = m_editorial->offline();
    // Goes straight to the constructor, so no checksum is computed again.
    return PublishedLearningRelease(m_envelope, m_facts.offline(), m_snapshotChecksums, std::move(editorial));
}

std::optional<FactRecord> PublishedLearningRelease::factForQuestion(const Question &question) const
{
    const auto checksum = m_snapshotChecksums.constFind(question.id);
    if (checksum == m_snapshotChecksums.constEnd())
        return std::nullopt;
    const auto kept = json_util::tryParseOrdered(question.sourceJson.toUtf8());
    // The question's own source text is digested, so a question edited since the snapshot gets no
    // fact even though its id matches.
    if (!kept || learningDigest(*kept) != *checksum)
        return std::nullopt;
    std::optional<FactRecord> found;
    // currentFacts holds one revision per fact, so a second match is a different fact and not an
    // older revision of the first.
    for (const FactRecord &fact : m_facts.currentFacts()) {
        if (!fact.questionIds.contains(question.id))
            continue;
        if (found)
            return std::nullopt; // two facts claim it: no link rather than a guess
        found = fact;
    }
    return found;
}
