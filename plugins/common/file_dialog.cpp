#include "file_dialog.h"

#include "message_channel.h"
#include "plugin_registrar.h"

#include <QCoroSignal>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

FileDialogHost FileDialogHost::of(const PluginRegistrar &registrar)
{
    return {registrar.qmlEngine(), qobject_cast<QQuickWindow *>(registrar.view())};
}

void FileDialogHost::requireAvailable() const
{
    if (!engine || !window)
        throw ChannelError(QStringLiteral("unavailable"), QStringLiteral("No window to show a file dialog over"));
}

namespace {

// FileDialog.fileMode values.
constexpr int kOpenFile = 0;
constexpr int kSaveFile = 2;

// Owned by the window it shows over, which takes it along when it closes.
QPointer<QObject> createDialog(QQmlEngine &engine, QQuickWindow &window)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick.Dialogs\nFileDialog {}\n", QUrl(QStringLiteral("qrc:/tamsel/plugins/FileDialog.qml")));
    QObject *dialog = component.create();
    if (!dialog)
        throw ChannelError(QStringLiteral("unavailable"), QStringLiteral("No file dialog: %1").arg(component.errorString().trimmed()));
    dialog->setParent(&window);
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(&window));
    return dialog;
}

// Qt 6.4's own dialog answers a name typed into a save dialog as a bare
// path, without the file scheme.
QString localPath(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.scheme().isEmpty() && QDir::isAbsolutePath(url.path()) ? url.path() : QString();
}

} // namespace

QCoro::Task<QString> AskForFile(FileDialogHost host, FileDialogRequest request)
{
    host.requireAvailable();
    const QPointer<QObject> dialog = createDialog(*host.engine, *host.window);
    dialog->setObjectName(request.objectName);
    dialog->setProperty("fileMode", request.save ? kSaveFile : kOpenFile);
    // The titles and labels a desktop file dialog has.
    dialog->setProperty("title", request.save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    if (request.save)
        dialog->setProperty("acceptLabel", QStringLiteral("Save"));
    if (!request.nameFilter.isEmpty())
        dialog->setProperty("nameFilters", QStringList{request.nameFilter});
    const QString folder = request.folder.isEmpty() || !QDir(request.folder).exists() ? QDir::homePath() : request.folder;
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    if (!request.suggestedName.isEmpty())
        dialog->setProperty("currentFile", QUrl::fromLocalFile(QDir(folder).filePath(request.suggestedName)));

    FileDialogOutcome outcome;
    QObject::connect(dialog, SIGNAL(accepted()), &outcome, SLOT(accept()));
    QObject::connect(dialog, SIGNAL(rejected()), &outcome, SLOT(reject()));
    // A window closed under the dialog takes the dialog along: dismissed.
    QObject::connect(dialog, &QObject::destroyed, &outcome, &FileDialogOutcome::reject);
    QMetaObject::invokeMethod(dialog, "open");
    const bool accepted = co_await qCoro(&outcome, &FileDialogOutcome::answered);
    if (!dialog)
        co_return QString();
    const QString path = accepted ? localPath(dialog->property("selectedFile").toUrl()) : QString();
    dialog->deleteLater();
    co_return path;
}
