#include "file_selector_plugin.h"

#include "channel_names.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWindow>

#include <memory>

using namespace PluginSupport;

QString FileSelectorNameFilter(const QString &label, const QStringList &extensions)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    QStringList patterns;
    for (const QString &extension : extensions) {
        if (!plain.match(extension).hasMatch())
            continue;
        // Linux file names are case-sensitive; photos often end in ".JPG".
        for (const QString &form : {extension.toLower(), extension.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + form;
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    if (patterns.isEmpty())
        return {};
    QString name = label;
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return QStringLiteral("%1 (%2)").arg(name.trimmed(), patterns.join(QLatin1Char(' ')));
}

namespace {

struct FileSelectorState {
    QPointer<QWindow> view;
    bool busy = false;
};

QCoro::Task<QVariant> openFile(std::shared_ptr<FileSelectorState> state, QVariantMap args)
{
    const QString label = args.contains(QStringLiteral("label")) ? requireString(args, QStringLiteral("label")) : QString();
    const QStringList extensions = args.contains(QStringLiteral("extensions"))
        ? requireStringList(args, QStringLiteral("extensions")) : QStringList();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw ChannelError(QStringLiteral("unavailable"), QStringLiteral("No file dialog in this process"));
    if (state->busy)
        throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("A file dialog is already open"));
    state->busy = true;

    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setObjectName(QStringLiteral("tamselOpenFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString filter = FileSelectorNameFilter(label, extensions);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->winId();
    QWindow *parent = state->view;
    while (parent && parent->parent())
        parent = parent->parent();
    if (parent && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    state->busy = false;
    if (!dialog)
        co_return QVariant();
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.size() != 1)
        co_return QVariant();
    const QFileInfo info(files.first());
    if (!info.isFile())
        co_return QVariant();
    co_return QVariantMap{{QStringLiteral("path"), info.absoluteFilePath()},
                          {QStringLiteral("name"), info.fileName()},
                          {QStringLiteral("size"), info.size()}};
}

} // namespace

void RegisterFileSelectorPlugin(PluginRegistrar *registrar)
{
    auto state = std::make_shared<FileSelectorState>();
    state->view = registrar->view();
    registrar->setChannelHandler(QString::fromLatin1(Channels::fileSelector),
                                 [state](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                     const QVariantMap args = argumentMap(arguments);
                                     if (method != QLatin1String("openFile"))
                                         unknownMethod(method);
                                     co_return co_await openFile(state, args);
                                 });
}
