#pragma once

// The one owner of the current learning release: reads the content
// manifest, reuses the cached release or downloads and verifies the one the
// manifest names, serves the cache marked offline when the manifest cannot
// be read, fetches older ("pinned") releases on request, and derives what
// the learning pages show from them.

#include "models/learning/daily_learning.h"
#include "models/learning/editorial_catalog.h"
#include "models/learning/fact_catalog.h"
#include "models/learning/learning_release.h"
#include "utils/app_error.h"
#include "utils/completion.h"
#include "utils/json_util.h"
#include "utils/serial_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContentSyncService;
class PreferencesStore;

// The work was overtaken or could not be recorded; carries its text.
class StateError : public AppError {
public:
    using AppError::AppError;
};

class PublishedLearningService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kCacheKey = "published_learning_v1";

    // The manifest answer, or none when it could not be read.
    using ManifestFetcher = std::function<QCoro::Task<std::optional<Json>>()>;
    // The envelope of one release version, or none.
    using BundleFetcher = std::function<QCoro::Task<std::optional<Json>>(std::optional<QString>)>;

    // Reads through the content sync service's learning manifest and bundle RPCs.
    PublishedLearningService(std::shared_ptr<ContentSyncService> contentSync,
        std::shared_ptr<PreferencesStore> preferences, QObject *parent = nullptr);
    PublishedLearningService(ManifestFetcher manifestFetcher, BundleFetcher bundleFetcher,
        std::shared_ptr<PreferencesStore> preferences, QObject *parent = nullptr);
    ~PublishedLearningService() override;

    // The current release. Without refresh a running load is joined; with
    // it a new load starts and the running one fails as replaced.
    QCoro::Task<PublishedLearningRelease> load(bool refresh = false);
    // The facts of that release (none: the current one) still available now.
    QCoro::Task<FactCatalog> loadCatalog(std::optional<QString> version = std::nullopt);
    // The editorial items of that release still available now.
    QCoro::Task<EditorialCatalog> loadEditorial(std::optional<QString> version = std::nullopt);
    QCoro::Task<FactPractice> loadPractice(QString factId, qint64 revision, std::optional<QString> version);
    // The day's edition, verified against the release the binding names.
    QCoro::Task<DailyLearningEdition> loadDailyEdition(DailyLearningBinding binding);

    quint64 requestToken() const { return m_requestToken; }
    bool isLoading() const { return m_inFlight.has_value(); }

private:
    using Self = QPointer<PublishedLearningService>;

    static QCoro::Task<> _drive(Self self, quint64 token, Completion<PublishedLearningRelease> done);
    QCoro::Task<PublishedLearningRelease> _load(quint64 token);
    QCoro::Task<std::optional<PublishedLearningRelease>> _cached(quint64 token);
    QCoro::Task<> _writeCache(quint64 token, std::optional<QString> text);
    QCoro::Task<PublishedLearningRelease> _pinned(PublishedLearningRelease release, std::optional<QString> version);
    // Throws StateError when a newer load began since `token`, or the service is gone.
    static void _current(const Self &self, quint64 token);
    // Throws the same when the service is gone.
    static void _alive(const Self &self);

    ManifestFetcher m_fetchManifest;
    BundleFetcher m_fetchBundle;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<Completion<PublishedLearningRelease>> m_inFlight;
    quint64 m_requestToken = 0;
    SerialQueue m_writes;
};
