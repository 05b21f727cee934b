#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>

class ChannelRegistry;

// Opens `url` in the system's own browser, never inside the app: the
// sign-in page and the account deletion page. True when it opened; a channel
// failure counts as not opened.
QCoro::Task<bool> openInSystemBrowser(std::shared_ptr<ChannelRegistry> channels, QUrl url);
