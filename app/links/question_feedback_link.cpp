#include "links/question_feedback_link.h"

#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/content/content_sync_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/preferences_store.h"
#include "utils/service_locator.h"

QuestionFeedbackLink::QuestionFeedbackLink(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts))
{
    requireService(m_parts.contentSync, "ContentSyncService");
    requireService(m_parts.deviceIds, "DeviceIdService");
    requireService(m_parts.analytics, "AnalyticsService");
    requireService(m_parts.launcher, "UserFeedbackLauncher");
    requireService(m_parts.preferences, "PreferencesStore");
}
