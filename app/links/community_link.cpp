#include "links/community_link.h"

#include "services/backend/nakama_service.h"
#include "services/community/events_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/log.h"

#include <QUrl>

CommunityLink::CommunityLink(std::shared_ptr<EventsService> events, std::shared_ptr<NakamaService> session,
                             std::shared_ptr<UserFeedbackLauncher> launcher, QObject *parent)
    : QObject(parent), m_events(std::move(events)), m_session(std::move(session)), m_launcher(std::move(launcher))
{
}

CommunityLink::~CommunityLink() = default;

QCoro::Task<bool> CommunityLink::openLink(QString address) const
{
    const QUrl url(address);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                     && !url.host().isEmpty();
    if (!web || !m_launcher)
        co_return false;
    const std::shared_ptr<UserFeedbackLauncher> launcher = m_launcher;
    try {
        QCoro::Task<bool> launching = launcher->launchExternal(address);
        const bool opened = co_await std::move(launching);
        co_return opened;
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Opening a community link failed:" << error.what();
    }
    co_return false;
}
