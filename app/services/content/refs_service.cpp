/*
 * Loads a JSON bibliography once and answers which verified references belong to a question.
 * Loading fills three tables: the entries by id, the source ids by question id, and the entry ids
 * by lower-case label. A lookup picks one list of candidate ids, follows aliases to the real
 * entries, drops repeats and turns what remains into references. Before loading, or after a failed
 * load, lookups give an empty list.
 */
#include "services/content/refs_service.h"

#include "config/build_config.h"
#include "utils/app_error.h"
#include "utils/log.h"
#include "utils/service_locator.h"
#include "utils/web_link.h"

RefsService::RefsService(std::shared_ptr<AssetStore> assets, QString doiResolver)
    : m_assets(requireService(std::move(assets), "AssetStore")), m_doiResolver(std::move(doiResolver))
{
}

QString RefsService::defaultDoiResolver()
{
    return QString::fromUtf8(BuildConfig::doiResolver);
}

QCoro::Task<void> RefsService::initialize()
{
    if (m_loaded)
        co_return;
    // Set first: a failed load is not retried during this run.
    m_loaded = true;
    // Loading can fail after some tables are already filled, so the handler resets all three and
    // no half-loaded state remains.
    try {
        _loadReferences();
    } catch (const std::exception &e) {
        qCDebug(lcContent) << "References unavailable:" << e.what();
        m_references = OrderedJson::object();
        m_questionSources.clear();
        m_labelIndex.clear();
    }
    co_return;
}

void RefsService::_loadReferences()
{
    if (!m_assets)
        throw AppError("no asset store");
    const QByteArray text = m_assets->load(QString::fromLatin1(kReferencesAsset));
    auto references = json_util::tryParseOrdered(text);
    // Without a usable bibliography there is nothing to look up, so this ends the load, unlike a
    // problem in the source map.
    if (!references || !references->is_object())
        throw AppError("references asset is not a JSON object");
    m_references = std::move(*references);

    _loadQuestionSources();

    QHash<QString, QString> index;
    for (const auto &[id, entry] : m_references.items()) {
        if (!entry.is_object())
            continue;
        const auto label = json_util::optString(entry, "label");
        // Labels are stored in lower case for a lookup that ignores case. If two entries have the
        // same label, the later one replaces the earlier.
        if (label && !label->empty())
            index.insert(json_util::toQString(*label).toLower(), json_util::toQString(id));
    }
    m_labelIndex = std::move(index);
}

// The map is optional: anything wrong with it only turns off the lookup by id.
void RefsService::_loadQuestionSources()
{
    const auto text = m_assets->read(QString::fromLatin1(kSourceMapAsset));
    if (!text)
        return;
    const auto map = json_util::tryParse(*text);
    if (!map || !map->is_object())
        return;
    // Filled aside and stored at the end, so one malformed row leaves the whole map unused rather
    // than partly loaded.
    QHash<QString, QStringList> sources;
    for (const auto &[questionId, ids] : map->items()) {
        if (!ids.is_array())
            return;
        QStringList list;
        for (const auto &id : ids) {
            if (!id.is_string())
                return;
            list.append(json_util::toQString(id.get<std::string>()));
        }
        sources.insert(json_util::toQString(questionId), list);
    }
    m_questionSources = std::move(sources);
}

// The pointer leads into m_references and is valid only while that object is unchanged. An unknown
// id and an entry that is not an object both give null.
const OrderedJson *RefsService::_entry(const QString &id) const
{
    const auto it = m_references.find(json_util::toStd(id));
    if (it == m_references.end() || !it->is_object())
        return nullptr;
    return &*it;
}

std::optional<QString> RefsService::_resolve(const QString &id, QSet<QString> *seen) const
{
    QSet<QString> ownSeen;
    // The outermost call owns the set and the recursive calls share it. With a an alias of b and b
    // an alias of a, the third step finds a already visited and gives nullopt.
    QSet<QString> &visited = seen ? *seen : ownSeen;
    if (visited.contains(id))
        return std::nullopt;
    visited.insert(id);
    const OrderedJson *entry = _entry(id);
    if (!entry)
        return std::nullopt;
    if (const auto target = json_util::optString(*entry, "_alias_of"))
        return _resolve(json_util::toQString(*target), &visited);
    return id;
}

std::optional<Reference> RefsService::_entryToReference(const QString &id) const
{
    const OrderedJson *entry = _entry(id);
    if (!entry)
        return std::nullopt;
    // A field may be absent, but one that is present must be a string. Even a JSON null in doi
    // rejects the whole entry.
    for (const char *key : {"label", "doi", "url", "archive_url", "strength"}) {
        const auto it = entry->find(key);
        if (it != entry->end() && !it->is_string())
            return std::nullopt;
    }
    Reference reference;
    const QString label = json_util::optQString(*entry, "label").value_or(QString());
    // The id stands in for a missing or empty label, so the citation has something to show.
    reference.label = label.isEmpty() ? id : label;
    const QString doi = json_util::optQString(*entry, "doi").value_or(QString());
    // A DOI takes precedence over url, and url over archive_url; an empty DOI counts as absent.
    if (!doi.isEmpty())
        reference.url = web_link::doiAddress(m_doiResolver, doi);
    else if (const auto url = json_util::optQString(*entry, "url"))
        reference.url = *url;
    else
        reference.url = json_util::optQString(*entry, "archive_url");
    // An entry without the flag counts as unverified and is left out by _resolveCandidates.
    reference.verify = json_util::optBool(*entry, "verify").value_or(false);
    return reference;
}

QList<Reference> RefsService::_resolveCandidates(qint64 questionId, const QStringList &sourceIds, const QString &dataSource) const
{
    if (!m_loaded)
        return {};
    // The sources of ids are tried in turn and not merged: the question's own ids, then the map,
    // then the label. Own ids that resolve to nothing do not lead on to the map.
    QStringList candidates = sourceIds;
    if (candidates.isEmpty())
        candidates = m_questionSources.value(QString::number(questionId));
    if (candidates.isEmpty() && !dataSource.isEmpty()) {
        const auto it = m_labelIndex.constFind(dataSource.toLower());
        if (it != m_labelIndex.constEnd())
            candidates.append(*it);
    }
    QList<Reference> result;
    QSet<QString> resolved;
    for (const QString &candidate : candidates) {
        const auto id = _resolve(candidate);
        // Compares the ids after alias resolution, so an alias and its target listed together give
        // one reference, at the place of the first.
        if (!id || resolved.contains(*id))
            continue;
        resolved.insert(*id);
        const auto reference = _entryToReference(*id);
        if (reference && reference->verify)
            result.append(*reference);
    }
    return result;
}
