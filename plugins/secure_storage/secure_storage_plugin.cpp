#include "secure_storage_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

using namespace PluginSupport;

namespace {

bool sessionBusHasSecretStore()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *interface = bus.interface();
    if (!interface)
        return false;
    static const QStringList names = {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                      QStringLiteral("org.kde.kwalletd5")};
    const QStringList activatable = interface->activatableServiceNames();
    for (const QString &name : names) {
        if (interface->isServiceRegistered(name) || activatable.contains(name))
            return true;
    }
    return false;
}

[[noreturn]] void unavailable(const QString &detail)
{
    throw ChannelError(QStringLiteral("storage-unavailable"),
                       QStringLiteral("No encrypted store is reachable: %1").arg(detail));
}

[[noreturn]] void failed(QKeychain::Job *job)
{
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented || !sessionBusHasSecretStore())
        unavailable(job->errorString());
    throw ChannelError(QStringLiteral("storage-error"), job->errorString(), static_cast<int>(error));
}

template<typename JobT>
std::unique_ptr<JobT> makeJob(const QString &key)
{
    auto job = std::make_unique<JobT>(QString::fromLatin1(kSecureStorageService));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job from the event loop, so its end is awaited even when the
// keychain reports it at once.
QCoro::Task<> finished(QKeychain::Job *job)
{
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
}

QString requireKey(const QVariantMap &args)
{
    const QString key = requireString(args, QStringLiteral("key"));
    if (key.isEmpty())
        invalidArguments(QStringLiteral("Argument key must not be empty"));
    return key;
}

QCoro::Task<QVariant> handle(QString method, QVariant arguments)
{
    const QVariantMap args = argumentMap(arguments);
    if (method == QLatin1String("read")) {
        const QString key = requireKey(args);
        if (!QDBusConnection::sessionBus().isConnected())
            unavailable(QStringLiteral("no session bus"));
        auto job = makeJob<QKeychain::ReadPasswordJob>(key);
        co_await finished(job.get());
        if (job->error() == QKeychain::EntryNotFound)
            co_return QVariant();
        if (job->error() != QKeychain::NoError)
            failed(job.get());
        co_return job->textData();
    }
    if (method == QLatin1String("write")) {
        const QString key = requireKey(args);
        const QString value = requireString(args, QStringLiteral("value"));
        if (!QDBusConnection::sessionBus().isConnected())
            unavailable(QStringLiteral("no session bus"));
        auto job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        co_await finished(job.get());
        if (job->error() != QKeychain::NoError)
            failed(job.get());
        co_return QVariant();
    }
    if (method == QLatin1String("delete")) {
        const QString key = requireKey(args);
        if (!QDBusConnection::sessionBus().isConnected())
            unavailable(QStringLiteral("no session bus"));
        auto job = makeJob<QKeychain::DeletePasswordJob>(key);
        co_await finished(job.get());
        // Deleting what is not there leaves the store as asked.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            failed(job.get());
        co_return QVariant();
    }
    unknownMethod(method);
}

} // namespace

void RegisterSecureStoragePlugin(PluginRegistrar *registrar)
{
    registrar->setChannelHandler(QString::fromLatin1(Channels::secureStorage), &handle);
}
