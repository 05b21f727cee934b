#pragma once

#include "services/photo/production_assistance.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

class AccountPort;
class AccountService;
class FoodInputReviewController;
class NakamaService;
class SessionPort;

// What the scan screens reach of the photo features: whether one is offered
// (the Discover tab's scan tiles), and one screen's photo assistance over the
// app's account and session services.
class PhotoAssistanceService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    PhotoAssistanceService(std::shared_ptr<AccountService> account, std::shared_ptr<NakamaService> session,
                           ProductionAssistance::Environment environment, QObject *parent = nullptr);
    ~PhotoAssistanceService() override;

    // "label_text_read" or "fridge_ingredient_read".
    Q_INVOKABLE bool admits(const QString &feature) const;

    // The photo assistance of one scan screen: `activeScan` is true while a
    // scan the screen started runs; `review` is the screen's food input review.
    std::unique_ptr<ProductionAssistance> install(std::function<bool()> activeScan,
                                                  FoodInputReviewController *review) const;

    AccountPort *account() const { return m_account.get(); }
    SessionPort *session() const { return m_session.get(); }
    // The scan screens follow the lifecycle and forget consent on an erasure.
    const std::shared_ptr<AppLifecycle> &lifecycle() const { return m_environment.lifecycle; }
    const std::shared_ptr<FoodReviewGameplayErasure> &erasure() const { return m_environment.erasure; }

private:
    std::unique_ptr<AccountPort> m_account;
    std::unique_ptr<SessionPort> m_session;
    ProductionAssistance::Environment m_environment;
};
