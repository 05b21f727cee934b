/*
 * Asks the platform side over a message channel to show a URL and reduces its reply to a bool; a
 * ChannelError is logged and becomes false.
 */
#include "services/account/system_browser_page.h"

#include "channel_names.h"
#include "message_channel.h"
#include "utils/log.h"

#include <QVariantMap>

QCoro::Task<bool> openInSystemBrowser(std::shared_ptr<ChannelRegistry> channels, QUrl url)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
    try {
        const QVariant opened = co_await MessageChannel(channels, QString::fromLatin1(Channels::oidcBrowser))
                                    .invoke(QStringLiteral("openAuthorizationPage"), arguments);
        // An empty reply, or one that does not convert to true, counts as not opened.
        co_return opened.toBool();
    } catch (const ChannelError &error) {
        qCDebug(lcAccount).noquote() << "the browser did not open a page:" << error.code();
        co_return false;
    }
}
