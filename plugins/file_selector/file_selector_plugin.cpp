#include "file_selector_plugin.h"

#include "channel_names.h"
#include "file_dialog.h"
#include "plugin_registrar.h"
#include "plugin_support.h"

#include <QFileInfo>
#include <QRegularExpression>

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
    FileDialogHost host;
    bool busy = false;
};

QCoro::Task<QVariant> openFile(std::shared_ptr<FileSelectorState> state, QVariantMap args)
{
    const QString label = args.contains(QStringLiteral("label")) ? requireString(args, QStringLiteral("label")) : QString();
    const QStringList extensions = args.contains(QStringLiteral("extensions"))
        ? requireStringList(args, QStringLiteral("extensions")) : QStringList();
    state->host.requireAvailable();
    if (state->busy)
        throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("A file dialog is already open"));
    const BusyFlag busy(state->busy);
    FileDialogRequest request;
    request.objectName = QStringLiteral("tamselOpenFileDialog");
    request.nameFilter = FileSelectorNameFilter(label, extensions);
    const QString path = co_await AskForFile(state->host, request);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        co_return QVariant();
    co_return QVariantMap{{QStringLiteral("path"), info.absoluteFilePath()},
                          {QStringLiteral("name"), info.fileName()},
                          {QStringLiteral("size"), info.size()}};
}

} // namespace

void RegisterFileSelectorPlugin(PluginRegistrar *registrar)
{
    auto state = std::make_shared<FileSelectorState>();
    state->host = FileDialogHost::of(*registrar);
    registrar->setChannelHandler(QString::fromLatin1(Channels::fileSelector),
                                 [state](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                     const QVariantMap args = argumentMap(arguments);
                                     if (method != QLatin1String("openFile"))
                                         unknownMethod(method);
                                     co_return co_await openFile(state, args);
                                 });
}
