/*
 * Builds forum endpoint URLs from a configured origin, and tracks the cancel signals of running
 * exchanges so that all can be aborted together.
 */
#include "services/forum/forum_channel.h"

std::optional<QUrl> forumPlatformEndpoint(const QString &origin, const QString &path)
{
    if (origin.isEmpty())
        return std::nullopt;
    QUrl url(origin, QUrl::StrictMode);
    // An origin with a path of its own is refused, since setPath below would replace that path.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery()
        || url.hasFragment() || !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    url.setPath(path);
    return url;
}

std::shared_ptr<HttpAbort> ForumCancelSet::add()
{
    auto signal = std::make_shared<HttpAbort>();
    m_signals.insert(signal);
    return signal;
}

void ForumCancelSet::cancelAll()
{
    const auto copy = m_signals;
    for (const auto &signal : copy) {
        if (!signal->isAborted())
            signal->abort();
    }
}
