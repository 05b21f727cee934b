#pragma once

#include "services/backend/backend_session.h"
#include "services/photo/ingredient_review_controller.h"
#include "services/photo/native_photo_text_session.h"
#include "services/photo/photo_text_ports.h"
#include "services/photo/photo_text_review_controller.h"
#include "services/photo/photo_text_wire.h"
#include "utils/clock.h"
#include "utils/json_util.h"
#include "utils/random_source.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class AccountPort;
class AppLifecycle;
class ChannelRegistry;
class FoodInputReviewController;
class FoodReviewGameplayErasure;
class SessionPort;

// The production profile with the build's policy: which photo features the
// product offers, the reading models allowed for each (in this order), the
// time budget and the photo limits. Throws std::invalid_argument unless the
// commit is 40 and the policy digest 64 lower-case hexadecimal characters.
OrderedJson productionAssistanceProfile(const QString &docsCommit, const QString &policySha256);
// The profile this build ships.
const OrderedJson &shippedProductionAssistanceProfile();

// The privacy text shown before the first photo, naming who reads it.
QString assistanceDisclosure(const OrderedJson &models);

// The four limits of the profile's "image" object.
class NativeAssistanceImageLimits {
public:
    // Throws std::invalid_argument unless each of the four keys holds an integer.
    static NativeAssistanceImageLimits fromProfile(const OrderedJson &image);

    bool admits(const CapturedTextImage &image) const;

    qint64 maxEncodedBytes = 0;
    qint64 maxDecodedPixels = 0;
    qint64 maxImageSide = 0;
    qint64 maxOutputBytes = 0;
};

// Admits a backend session only until the first moment it is seen expired,
// by the wall clock or by the monotonic time its expiry was away when first
// seen; then never again, whatever the wall clock says later.
class NativeAssistanceSessionFence {
public:
    explicit NativeAssistanceSessionFence(std::shared_ptr<Clock> clock);

    bool admit(const BackendSession &session, const QDateTime &expiresAt, bool expired);

private:
    struct SessionDeadline {
        qint64 deadline = 0;
        bool closed = false;
    };

    std::shared_ptr<Clock> m_clock;
    // Keyed by a digest of the access token: a refreshed or new session is another session.
    std::map<QByteArray, SessionDeadline> m_deadlines;
};

// One session as the photo pipeline compares it: a digest of its access token.
QByteArray backendSessionIdentity(const BackendSession &session);

// A feature's session with the profile's photo limits and the signed-in
// check: a photo the limits refuse is released and its token cancelled.
class ConsentedSession final : public PhotoTextCapturePort,
                               public TextObservationPort,
                               public IngredientObservationPort {
public:
    ConsentedSession(NativeAssistanceImageLimits limits, std::shared_ptr<NativePhotoTextSession> session,
                     std::function<bool()> available);

    bool isAvailable() const override;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation) override;
    QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                    TextObservationCancellation cancellation) override;

    const std::shared_ptr<NativePhotoTextSession> &session() const { return m_session; }

private:
    NativeAssistanceImageLimits m_limits;
    std::shared_ptr<NativePhotoTextSession> m_session;
    std::function<bool()> m_available;
};

// The photo-reading features of one scan screen, made from the production
// profile: the label and fridge review controllers over their capture,
// reservation and upload chain, the disclosure and the sign-in query.
class ProductionAssistance {
public:
    // What one scan screen hands over; every getter may answer null.
    struct Inputs {
        std::function<AccountPort *()> account;
        // True while a scan the screen started runs.
        std::function<bool()> activeScan;
        std::function<SessionPort *()> session;
        FoodInputReviewController *review = nullptr;
    };

    // What the app supplies: the build's settings, the lifecycle and the
    // makers of the capture and the wire.
    struct Environment {
        // The desktop sign-in redirect; empty: no sign-in, so no photo features.
        QString redirectUri;
        // The game server's HTTPS origin (reservations) and the photo reading
        // service's (uploads); a feature without both is not available.
        QString backendOrigin;
        QString photoReadingOrigin;
        OrderedJson profile;
        std::shared_ptr<AppLifecycle> lifecycle;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
        std::shared_ptr<FoodReviewGameplayErasure> erasure;
        // Given the feature and the disclosure.
        std::function<std::shared_ptr<PhotoTextCapturePort>(const QString &, const QString &)> capture;
        std::function<std::shared_ptr<NativePhotoTextWire>()> wire;

        // The shipped profile and settings; the desktop capture over `channels`.
        static Environment fromBuild(std::shared_ptr<ChannelRegistry> channels,
                                     std::shared_ptr<AppLifecycle> lifecycle,
                                     std::shared_ptr<FoodReviewGameplayErasure> erasure,
                                     std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random);
    };

    // Whether this build offers the feature at all.
    static bool admits(const QString &feature);
    static bool admits(const QString &feature, const QString &redirectUri, const OrderedJson &profile);

    // Throws std::invalid_argument when an endpoint or the profile fails its checks.
    static std::unique_ptr<ProductionAssistance> install(Inputs inputs, Environment environment);
    ~ProductionAssistance();

    bool requiresSignIn() const;
    PhotoTextReviewController *label() const { return m_label.get(); }
    IngredientReviewController *fridge() const { return m_fridge.get(); }
    const QString &disclosure() const { return m_disclosure; }
    // The ports behind the two controllers; null for a feature not available.
    const std::shared_ptr<ConsentedSession> &labelPort() const { return m_labelPort; }
    const std::shared_ptr<ConsentedSession> &fridgePort() const { return m_fridgePort; }
    // Detaches from the erasure notifier and disposes both controllers; once.
    void dispose();

    // The gameplay-erasure generation every photo binding carries.
    qint64 erasureGeneration() const;

private:
    struct Installation;

    ProductionAssistance() = default;

    std::function<bool()> m_requiresSignIn;
    std::unique_ptr<PhotoTextReviewController> m_label;
    std::unique_ptr<IngredientReviewController> m_fridge;
    QString m_disclosure;
    std::shared_ptr<ConsentedSession> m_labelPort;
    std::shared_ptr<ConsentedSession> m_fridgePort;
    std::function<void()> m_disposeHook;
    std::shared_ptr<Installation> m_installation;
    bool m_disposed = false;
};
