/*
 * Builds fact practices from bundled assets: two JSON assets become a fact catalog, and a fact's
 * linked question ids are matched against the question bank. The catalog comes from a loader
 * function, by default one reading the bundled library, so a caller can supply another. Anything
 * missing or ambiguous raises JsonFormatError instead of yielding a partial practice.
 */
#include "services/learning/bundled_fact_library.h"

#include "services/content/question_service.h"
#include "services/storage/asset_store.h"
#include "utils/service_locator.h"

#include <QSet>

namespace {

OrderedJson decodeAsset(const AssetStore &assets, const char *key)
{
    const QString name = QString::fromLatin1(key);
    std::optional<OrderedJson> value = json_util::tryParseOrdered(assets.load(name));
    if (!value)
        throw JsonFormatError(QStringLiteral("Asset is not valid JSON: ") + name);
    return std::move(*value);
}

} // namespace

BundledFactLibrary::BundledFactLibrary(std::shared_ptr<AssetStore> assets)
    : m_assets(requireService(std::move(assets), "AssetStore"))
{
}

QCoro::Task<FactCatalog> BundledFactLibrary::load() const
{
    const OrderedJson facts = decodeAsset(*m_assets, kFactsAsset);
    const OrderedJson sources = decodeAsset(*m_assets, kSourcesAsset);
    // Valid JSON may still be an array or a plain value, which decodeAsset lets through, so the
    // shape is tested here before the catalog is built.
    if (!facts.is_object() || !sources.is_object())
        throw JsonFormatError(std::string("Fact library is unavailable."));
    co_return FactCatalog::fromJson(facts, sources);
}

BundledFactPractice::BundledFactPractice(std::shared_ptr<AssetStore> assets,
                                         std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock,
                                         std::shared_ptr<RandomSource> random, CatalogLoader loadCatalog)
    : m_loadCatalog(std::move(loadCatalog))
    , m_questions(std::make_shared<QuestionService>(requireService(assets, "AssetStore"),
                                                    requireService(std::move(preferences), "PreferencesStore"),
                                                    std::move(clock), std::move(random)))
{
    if (!m_loadCatalog) {
        // The question service was given a copy of assets above, which leaves this pointer free to
        // be moved. The lambda owns the library and keeps it alive for later loads.
        auto library = std::make_shared<BundledFactLibrary>(std::move(assets));
        m_loadCatalog = [library]() { return library->load(); };
    }
}

BundledFactPractice::~BundledFactPractice() = default;

QCoro::Task<FactPractice> BundledFactPractice::load(QString factId, qint64 revision)
{
    // Held here, so the bank outlives this call even if its owner does not.
    const std::shared_ptr<QuestionService> questions = m_questions;
    const FactCatalog catalog = co_await m_loadCatalog();
    const std::optional<FactRecord> fact = catalog.resolve(factId, revision);
    // An unresolved fact or revision and a fact without questions end in the same error, before
    // the bank is loaded.
    if (!fact || fact->questionIds.isEmpty())
        throw JsonFormatError(std::string("This fact practice is not available."));

    const QList<QuestionPtr> bank = co_await questions->loadQuestions();
    const QSet<qint64> linked(fact->questionIds.cbegin(), fact->questionIds.cend());
    QHash<qint64, QuestionPtr> taken;
    for (const QuestionPtr &question : bank) {
        if (!linked.contains(question->id))
            continue;
        // Two bank questions sharing a linked id are refused, since choosing either would be
        // arbitrary; duplicates among unlinked ids are skipped above.
        if (taken.contains(question->id))
            throw JsonFormatError(std::string("Linked question identity is ambiguous."));
        taken.insert(question->id, question);
    }
    // Since taken holds only linked ids, equal sizes mean that each was found. With 3 linked and 2
    // taken, the load fails.
    if (taken.size() != linked.size())
        throw JsonFormatError(std::string("Linked questions are not available."));

    FactPractice practice { .contentRelease = std::nullopt, .isOffline = false, .fact = *fact, .questions = {} };
    // Follows the fact's order, not the bank's: ids 9, 4 give questions 9, 4 even if the bank
    // lists 4 first.
    for (qint64 id : fact->questionIds)
        practice.questions.append(taken.value(id));
    co_return practice;
}
