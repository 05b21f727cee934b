#include "share_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWindow>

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
QCoro::Task<QString> askSavePath(QPointer<QWindow> view, QString suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setObjectName(QStringLiteral("tamselSaveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(folder);
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->winId();
    QWindow *parent = view;
    while (parent && parent->parent())
        parent = parent->parent();
    if (parent && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return QString();
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.size() != 1)
        co_return QString();
    co_return files.first();
}

struct ShareState {
    QPointer<QWindow> view;
    bool busy = false;
};

QCoro::Task<QVariant> shareFiles(std::shared_ptr<ShareState> state, QStringList paths, QString text)
{
    if (paths.isEmpty())
        invalidArguments(QStringLiteral("Argument paths must not be empty"));
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        unavailable(QStringLiteral("No file dialog in this process"));
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            unavailable(QStringLiteral("Cannot read %1").arg(path));
    }
    if (state->busy)
        throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("A share is already open"));
    state->busy = true;
    copyText(text);
    bool savedAny = false;
    for (const QString &path : paths) {
        const QString target = co_await askSavePath(state->view, QFileInfo(path).fileName());
        if (target.isEmpty())
            continue;
        QFile source(path);
        QSaveFile destination(target);
        if (!source.open(QIODevice::ReadOnly) || !destination.open(QIODevice::WriteOnly)
            || destination.write(source.readAll()) != source.size() || !destination.commit()) {
            state->busy = false;
            unavailable(QStringLiteral("Cannot save %1").arg(target));
        }
        savedAny = true;
    }
    state->busy = false;
    co_return savedAny ? status("saved") : status("dismissed");
}

} // namespace

void RegisterSharePlugin(PluginRegistrar *registrar)
{
    auto state = std::make_shared<ShareState>();
    state->view = registrar->view();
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
