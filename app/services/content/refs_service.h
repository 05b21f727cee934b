#pragma once

#include "services/storage/asset_store.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One citable source as the citation row shows it.
struct Reference {
    QString label;
    std::optional<QString> url;
    bool verify = false;

    bool operator==(const Reference &) const = default;
};

// The bibliography that ships with the app ("assets/references.json") and the
// optional map from question ids to its entries ("assets/source_id_map.json").
// Loaded once; a broken asset leaves the service loaded and empty.
class RefsService {
public:
    static constexpr const char *kReferencesAsset = "assets/references.json";
    static constexpr const char *kSourceMapAsset = "assets/source_id_map.json";

    // `doiResolver` is the https address a DOI is joined to.
    explicit RefsService(std::shared_ptr<AssetStore> assets, QString doiResolver = defaultDoiResolver());

    static QString defaultDoiResolver();
    const QString &doiResolver() const { return m_doiResolver; }

    // Never fails; runs its loading once per service.
    QCoro::Task<void> initialize();

    // The verified references of a question, in the order of its candidate
    // source ids. Takes a question record (its `id`, `sourceIds` and `dataSource`).
    template<typename QuestionRecord>
    QList<Reference> resolveFor(const QuestionRecord &question) const
    {
        return _resolveCandidates(qint64(question.id), question.sourceIds, question.dataSource);
    }

    const OrderedJson &references() const { return m_references; }
    const QHash<QString, QStringList> &questionSources() const { return m_questionSources; }
    const QHash<QString, QString> &labelIndex() const { return m_labelIndex; }
    bool loaded() const { return m_loaded; }

private:
    friend class RefsServiceProbe; // tests and the shipped-asset checks reach the steps directly

    // The id a chain of aliases ends at; nullopt for an unknown id or a cycle.
    std::optional<QString> _resolve(const QString &id, QSet<QString> *seen = nullptr) const;
    std::optional<Reference> _entryToReference(const QString &id) const;
    QList<Reference> _resolveCandidates(qint64 questionId, const QStringList &sourceIds, const QString &dataSource) const;
    const OrderedJson *_entry(const QString &id) const;
    void _loadReferences();
    void _loadQuestionSources();

    std::shared_ptr<AssetStore> m_assets;
    QString m_doiResolver;
    OrderedJson m_references = OrderedJson::object();
    QHash<QString, QStringList> m_questionSources;
    QHash<QString, QString> m_labelIndex;
    bool m_loaded = false;
};
