#include "links/forum_link.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "models/learning/daily_learning.h"
#include "services/forum/forum_controller.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/service_locator.h"

#include <QPointer>
#include <QUrl>

ForumLink::ForumLink(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
    requireService(m_parts.clock, "Clock");
}

ForumLink::~ForumLink() = default;

ForumController *ForumLink::controller() const
{
    const auto &controller = m_parts.controller;
    return controller && controller->reader()->hasEndpoint() ? controller.get() : nullptr;
}

bool ForumLink::signInOffered() const
{
    return controller() && controller()->canSignIn();
}

QDateTime ForumLink::now() const
{
    return m_parts.clock->nowLocal();
}

QCoro::Task<std::optional<DailyForumSections>> ForumLink::fetchSections() const
{
    if (!m_parts.fetchSections)
        co_return std::nullopt;
    QCoro::Task<std::optional<DailyForumSections>> fetching = m_parts.fetchSections();
    co_return co_await std::move(fetching);
}

bool ForumLink::guidelinesAccepted() const
{
    if (!m_parts.preferences)
        return false;
    try {
        return m_parts.preferences->getInt(QString::fromLatin1(kGuidelinesKey)).value_or(0) >= 1;
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Reading the forum guidelines agreement failed:" << error.what();
        return false;
    }
}

void ForumLink::acceptGuidelines()
{
    if (!m_parts.preferences)
        throw PreferencesError(QStringLiteral("No preferences store."));
    m_parts.preferences->setInt(QString::fromLatin1(kGuidelinesKey), 1);
}

void ForumLink::openLink(const QString &address)
{
    QPointer<ForumLink> self(this);
    startGuarded("forum link", [self, address]() -> QCoro::Task<> {
        if (!self)
            co_return;
        const bool opened = co_await self->launch(address);
        if (!opened && self)
            emit self->linkNotOpened();
    });
}

void ForumLink::openTerms()
{
    const QString address = QString::fromUtf8(BuildConfig::webOrigin) + QStringLiteral("/terms/");
    QPointer<ForumLink> self(this);
    startGuarded("forum terms", [self, address]() -> QCoro::Task<> {
        if (self)
            co_await self->launch(address);
    });
}

QString ForumLink::supportEmail() const
{
    return AppPlatformConfig::supportEmail();
}

QCoro::Task<bool> ForumLink::launch(QString address)
{
    // Only web addresses with a host leave the app.
    const QUrl url(address);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
    if (!web || !m_parts.launcher)
        co_return false;
    const std::shared_ptr<UserFeedbackLauncher> launcher = m_parts.launcher;
    try {
        co_return co_await launcher->launchExternal(address);
    } catch (const std::exception &error) {
        qCDebug(lcUi) << "Opening a forum link failed:" << error.what();
    }
    co_return false;
}
