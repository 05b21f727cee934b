#pragma once

#include "services/food/food_input_review.h"
#include "services/photo/production_assistance.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AccountPort;
class PhotoAssistanceService;
enum class AppLifecycleState;

// One scan screen's food input review and the photo assistance around it:
// the disclosure before the first photo, one read at a time, the sign-in,
// and the reads stopped when the account changes, the app leaves the
// foreground or gameplay data is erased.
class PhotoScanner : public QObject {
    Q_OBJECT
public:
    // Asked before the first photo with the disclosure text; true to go on.
    using DisclosurePrompt = std::function<QCoro::Task<bool>(QString)>;

    PhotoScanner(PhotoAssistanceService &service, DisclosurePrompt prompt, QObject *parent = nullptr);
    ~PhotoScanner() override;

    FoodInputReviewController &review() { return m_review; }
    PhotoTextReviewController *label() const { return m_label; }
    IngredientReviewController *fridge() const { return m_fridge; }
    // Whether the build made the feature at all (a port exists for it).
    bool labelEnabled() const;
    bool fridgeEnabled() const;
    bool scanActive() const { return m_scanActive; }
    bool disclosureAccepted() const { return m_disclosureAccepted; }

    // Binds the account of the service; the screen calls it again when it may have changed.
    void bind();
    bool signInNeeded() const;
    // None on success, else a message for a snack bar.
    QCoro::Task<std::optional<QString>> signIn();
    QCoro::Task<> start(bool fridge);
    void cancel();
    void lifecycle(AppLifecycleState state);
    void dispose();

    static QString takePhotoLabel() { return QStringLiteral("Choose a photo"); }

signals:
    // The account or the sign-in need changed: the screen rebuilds.
    void changed();

private:
    void _accountChanged();
    void _invalidate();
    void _erased();

    FoodInputReviewController m_review;
    QPointer<PhotoAssistanceService> m_service;
    DisclosurePrompt m_prompt;
    std::unique_ptr<ProductionAssistance> m_assistance;
    PhotoTextReviewController *m_label = nullptr;
    IngredientReviewController *m_fridge = nullptr;
    QPointer<AccountPort> m_account;
    std::optional<qint64> m_generation;
    QMetaObject::Connection m_accountConnection;
    QMetaObject::Connection m_erasureConnection;
    bool m_bound = false;
    bool m_scanActive = false;
    bool m_disclosureAccepted = false;
    bool m_disposed = false;
};
