#include "share_plugin.h"

#include "channel_names.h"
#include "file_dialog.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

using namespace PluginSupport;

namespace {

void copyText(const QString &text)
{
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QVariantMap status(const char *value)
{
    return {{QStringLiteral("status"), QString::fromLatin1(value)}};
}

[[noreturn]] void unavailable(const QString &detail)
{
    throw ChannelError(QStringLiteral("unavailable"), detail);
}

// Asks where to save one file; an empty path when the user dismissed.
QCoro::Task<QString> askSavePath(FileDialogHost host, QString suggestedName)
{
    FileDialogRequest request;
    request.objectName = QStringLiteral("tamselSaveFileDialog");
    request.save = true;
    request.folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    request.suggestedName = suggestedName;
    co_return co_await AskForFile(std::move(host), std::move(request));
}

struct ShareState {
    FileDialogHost host;
    bool busy = false;
};

QCoro::Task<QVariant> shareFiles(std::shared_ptr<ShareState> state, QStringList paths, QString text)
{
    if (paths.isEmpty())
        invalidArguments(QStringLiteral("Argument paths must not be empty"));
    state->host.requireAvailable();
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            unavailable(QStringLiteral("Cannot read %1").arg(path));
    }
    if (state->busy)
        throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("A share is already open"));
    const BusyFlag busy(state->busy);
    copyText(text);
    bool savedAny = false;
    for (const QString &path : paths) {
        const QString target = co_await askSavePath(state->host, QFileInfo(path).fileName());
        if (target.isEmpty())
            continue;
        QFile source(path);
        QSaveFile destination(target);
        if (!source.open(QIODevice::ReadOnly) || !destination.open(QIODevice::WriteOnly)
            || destination.write(source.readAll()) != source.size() || !destination.commit())
            unavailable(QStringLiteral("Cannot save %1").arg(target));
        savedAny = true;
    }
    co_return savedAny ? status("saved") : status("dismissed");
}

} // namespace

void RegisterSharePlugin(PluginRegistrar *registrar)
{
    auto state = std::make_shared<ShareState>();
    state->host = FileDialogHost::of(*registrar);
    registrar->setChannelHandler(
        QString::fromLatin1(Channels::share), [state](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap args = argumentMap(arguments);
            if (method == QLatin1String("shareText")) {
                copyText(requireString(args, QStringLiteral("text")));
                co_return status("copied");
            }
            if (method == QLatin1String("copyToClipboard")) {
                QGuiApplication::clipboard()->setText(requireString(args, QStringLiteral("text")));
                co_return QVariant();
            }
            if (method == QLatin1String("shareFiles")) {
                const QStringList paths = requireStringList(args, QStringLiteral("paths"));
                const QString text = args.contains(QStringLiteral("text")) ? requireString(args, QStringLiteral("text")) : QString();
                co_return co_await shareFiles(state, paths, text);
            }
            unknownMethod(method);
        });
}
