/*
 * Wraps the account and backend session services in ports and hands them, with one stored
 * environment, to the photo assistance of a scan screen. The feature check reads the redirect
 * address and profile from that same environment, so what is offered and what is installed rest on
 * the same settings.
 */
#include "services/photo/photo_assistance_service.h"

#include "services/account/account_service.h"
#include "services/backend/nakama_service.h"
#include "services/forum/account_stamp.h"
#include "utils/service_locator.h"

PhotoAssistanceService::PhotoAssistanceService(std::shared_ptr<AccountService> account,
                                               std::shared_ptr<NakamaService> session,
                                               ProductionAssistance::Environment environment, QObject *parent)
    : QObject(parent)
    , m_account(std::make_unique<AccountServicePort>(requireService(std::move(account), "AccountService")))
    , m_session(std::make_unique<NakamaSessionPort>(requireService(std::move(session), "NakamaService")))
    , m_environment(std::move(environment))
{
}

PhotoAssistanceService::~PhotoAssistanceService() = default;

bool PhotoAssistanceService::admits(const QString &feature) const
{
    return ProductionAssistance::admits(feature, m_environment.redirectUri, m_environment.profile);
}

std::unique_ptr<ProductionAssistance> PhotoAssistanceService::install(std::function<bool()> activeScan,
                                                                      FoodInputReviewController *review) const
{
    // The QPointers turn null when this service deletes its ports, so getters that outlive it
    // return null and not a dangling address.
    QPointer<AccountPort> account(m_account.get());
    QPointer<SessionPort> session(m_session.get());
    ProductionAssistance::Inputs inputs{
        .account = [account] { return account.get(); },
        .activeScan = std::move(activeScan),
        .session = [session] { return session.get(); },
        .review = review,
    };
    return ProductionAssistance::install(std::move(inputs), m_environment);
}
