#pragma once

// The preview fact library: a fact catalogue read from two assets instead of
// a published release, and practice drawn from the app's own question bank.

#include "models/learning/daily_learning.h"
#include "models/learning/fact_catalog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class RandomSource;

class AssetStore;
class PreferencesStore;
class QuestionService;

class BundledFactLibrary {
public:
    static constexpr const char *kFactsAsset = "content/facts.json";
    static constexpr const char *kSourcesAsset = "content/sources.json";

    explicit BundledFactLibrary(std::shared_ptr<AssetStore> assets);

    // A catalogue without release version, publication date or snapshots.
    // Throws AssetNotFound, JsonFormatError or the catalogue's own refusal.
    QCoro::Task<FactCatalog> load() const;

private:
    std::shared_ptr<AssetStore> m_assets;
};

class BundledFactPractice {
public:
    using CatalogLoader = std::function<QCoro::Task<FactCatalog>()>;

    // Without `loadCatalog` the catalogue is the library over `assets`. The
    // question bank is its own, without the synced bundle.
    BundledFactPractice(std::shared_ptr<AssetStore> assets, std::shared_ptr<PreferencesStore> preferences,
        std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random, CatalogLoader loadCatalog = {});
    ~BundledFactPractice();

    QCoro::Task<FactPractice> load(QString factId, qint64 revision);

private:
    CatalogLoader m_loadCatalog;
    std::shared_ptr<QuestionService> m_questions;
};
