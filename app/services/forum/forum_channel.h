#pragma once

// What the two forum channels share: where they are (build settings derived
// from the application-platform origin) and the set of cancel signals of the
// exchanges in flight.

#include "services/network/http_client.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <set>

// The origin's URL with `path`, when the origin is an https origin with a
// host and nothing else (an empty path or "/"); none when it is empty or not
// such an origin: the forum then is not available.
std::optional<QUrl> forumPlatformEndpoint(const QString &origin, const QString &path);

// One cancel signal per exchange in flight. Cancelling runs over a copy, so
// exchanges that end meanwhile do not disturb it.
class ForumCancelSet {
public:
    std::shared_ptr<HttpAbort> add();
    void remove(const std::shared_ptr<HttpAbort> &signal) { m_signals.erase(signal); }
    void cancelAll();
    std::size_t size() const { return m_signals.size(); }

private:
    std::set<std::shared_ptr<HttpAbort>> m_signals;
};
