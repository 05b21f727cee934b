// libFuzzer target over learning releases and the daily learning binding.
// The first input byte picks the family; the rest is one JSON value:
//   0: a whole release envelope, as the server or the cache hands it over;
//   1: a "learning" object, sealed here with its true digest so that the
//      checks behind the digest are reached;
//   2: a daily-challenge answer: "daily_learning", "question_id" and
//      "forum_sections" (also read on their own).
// Only the readers' own refusals may escape; any other exception or a
// broken invariant of an admitted value is a crash.
#include "models/learning/daily_learning.h"
#include "models/learning/learning_release.h"
#include "models/learning/learning_values.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

class LearningReleaseProbe {
public:
    static bool validQuestion(const Question &question) { return PublishedLearningRelease::_validQuestion(question); }
};

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kToday = QStringLiteral("2024-06-03");

QString versionOf(const OrderedJson &object)
{
    if (object.is_object() && object.contains("version") && object["version"].is_string())
        return QString::fromStdString(object["version"].get<std::string>());
    return QStringLiteral("1.2.3");
}

void inspect(const PublishedLearningRelease &release, const OrderedJson &envelope)
{
    check(release.envelope() == envelope);
    const FactCatalog &facts = release.facts();
    check(facts.releaseVersion() && facts.publishedOn());
    check(release.snapshotChecksums().keys() == facts.questionSnapshots().keys());
    for (const FactRecord &record : facts.records()) {
        check(record.state != FactReviewState::draft && !record.evidence.isEmpty());
        for (const qint64 id : record.questionIds)
            check(facts.questionSnapshots().contains(id));
        for (const FactEvidence &evidence : record.evidence)
            check(evidence.url.scheme() == QLatin1String("https") && !evidence.url.host().isEmpty());
        facts.resolve(record.id);
        facts.resolve(record.id, record.revision);
    }
    for (const QuestionPtr &question : facts.questionSnapshots())
        check(question && LearningReleaseProbe::validQuestion(*question));
    facts.previewFacts();
    facts.currentFacts();
    facts.availableIn(facts.offline());
    if (const auto &editorial = release.editorial()) {
        check(editorial->items().size() <= 500);
        for (const EditorialRecord &item : editorial->items()) {
            check(!item.evidence.isEmpty() && item.evidence.size() <= 20 && item.blocks.size() <= 40);
            check(item.title.size() <= 240 && item.summary.size() <= 1200);
            check(item.reviewedOn <= item.publishedOn && item.publishedOn <= editorial->publishedOn());
            editorial->resolve(item.id, item.revision);
        }
        editorial->currentItems();
        editorial->availableIn(editorial->offline());
    }
}

void release(const OrderedJson &envelope)
{
    const QString version = versionOf(envelope);
    for (const bool announced : { false, true }) {
        LearningReleaseExpectations expect;
        if (announced) {
            expect.expectedFactCount = 2;
            if (envelope.is_object() && envelope.contains("checksum") && envelope["checksum"].is_string())
                expect.expectedChecksum = QString::fromStdString(envelope["checksum"].get<std::string>());
        }
        try {
            inspect(PublishedLearningRelease::fromEnvelope(envelope, version, expect), envelope);
        } catch (const JsonFormatError &) {
        }
    }
}

void sealed(const OrderedJson &learning)
{
    if (!learning.is_object())
        return;
    OrderedJson envelope = OrderedJson::object();
    envelope["contract_version"] = 1;
    envelope["app_id"] = "tamsel";
    envelope["version"] = versionOf(learning).toStdString();
    try {
        envelope["checksum"] = learningDigest(learning).toStdString();
    } catch (const std::invalid_argument &) {
        return; // not a decoded JSON value (cannot come from text)
    }
    envelope["learning"] = learning;
    release(envelope);
}

void daily(const OrderedJson &answer)
{
    const OrderedJson none;
    const auto field = [&](const char *key) -> const OrderedJson & {
        return answer.is_object() && answer.contains(key) ? answer[key] : none;
    };
    const qint64 questionId = learningInteger(field("question_id")).value_or(101);
    const auto binding
        = DailyLearningBinding::tryParse(field("daily_learning"), kToday, questionId, field("forum_sections"));
    if (binding) {
        check(binding->questionId == questionId && questionId > 0);
        check(binding->challengeDate == kToday);
        check(binding->factRevision >= 1 && binding->announcementRevision >= 1);
        for (const QString *digest : { &binding->releaseChecksum, &binding->snapshotSha256, &binding->factChecksum,
                 &binding->announcementChecksum })
            check(digest->size() == 64);
        const DailyDiscussionReference &d = binding->discussion;
        const bool bound = d.state() == DailyDiscussionState::pending || d.state() == DailyDiscussionState::available;
        check(bound == d.categoryId().has_value());
        check(!bound || binding->forumSections);
        check((d.state() == DailyDiscussionState::available) == d.topicId().has_value());
        d.sameTarget(d);
    }
    for (const OrderedJson *value : { &field("forum_sections"), &answer }) {
        if (const auto sections = DailyForumSections::tryParse(*value)) {
            check(sections->sections().size() == 4);
            for (const QString &key : DailyForumSections::sectionKeys())
                check(sections->section(key).name.size() <= 80);
        }
    }
    DailyDiscussionReference::parseOptional(
        answer, field("daily_learning"), DailyForumSections::tryParse(field("forum_sections")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const auto value = json_util::tryParseOrdered(rest);
    if (!value)
        return 0;
    switch (selector % 3) {
    case 0:
        release(*value);
        break;
    case 1:
        sealed(*value);
        break;
    default:
        daily(*value);
        break;
    }
    return 0;
}
