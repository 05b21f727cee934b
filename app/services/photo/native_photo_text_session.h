#pragma once

#include "models/photo/ingredient_observation.h"
#include "services/photo/photo_text_ports.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// What a photo was taken for: the account and its backend session, the
// review's draft, the erasure generation, the policy and whether the scan
// still runs. Taken at capture and again after every wait.
struct NativePhotoTextBinding {
    const void *account = nullptr;
    qint64 accountGeneration = 0;
    // backendSessionIdentity() of the session in use.
    QByteArray backendSession;
    std::shared_ptr<const FoodInputOwnerToken> draftOwner;
    qint64 draftGeneration = 0;
    qint64 draftRevision = 0;
    qint64 erasureGeneration = 0;
    QString policyRevision;
    bool activeScan = false;

    // Everything but the scan flag is equal, and the scan still runs now.
    static bool same(const NativePhotoTextBinding &earlier, const NativePhotoTextBinding &current);
};

// A checked reservation document.
struct PhotoTextReservation {
    QString ticket;
    QDateTime expiresAt;
};

// Reads a reservation document: exactly "contract_version" 1, "app_id"
// "tamsel", the feature, a 43-character ticket, a UTC "expires_at" and the
// policy revision. None for anything else.
std::optional<PhotoTextReservation> readPhotoTextReservation(QByteArrayView document, const QString &feature,
                                                             const QString &policyRevision);

// Capture, reservation and upload for one feature, checking after every wait
// that the photo is still wanted by the same person, session, draft and scan.
// Failures end in none, except a refusal of the photo (PhotoInputRefused) or
// of the reading (PhotoAssistanceRefused), which are told to the person.
class NativePhotoTextSession final : public PhotoTextCapturePort,
                                     public TextObservationPort,
                                     public IngredientObservationPort,
                                     public std::enable_shared_from_this<NativePhotoTextSession> {
public:
    using BindingGetter = std::function<std::optional<NativePhotoTextBinding>()>;

    static std::shared_ptr<NativePhotoTextSession> reviewedLabel(std::shared_ptr<PhotoTextCapturePort> capture,
                                                                 BindingGetter binding,
                                                                 std::shared_ptr<NativePhotoTextReservePort> reserve,
                                                                 std::shared_ptr<NativePhotoTextUploadPort> upload,
                                                                 std::shared_ptr<Clock> clock);
    static std::shared_ptr<NativePhotoTextSession> reviewedIngredients(
        std::shared_ptr<PhotoTextCapturePort> capture, BindingGetter binding,
        std::shared_ptr<NativePhotoTextReservePort> reserve, std::shared_ptr<NativePhotoTextUploadPort> upload,
        std::shared_ptr<Clock> clock);

    NativePhotoTextSession(QString feature, std::shared_ptr<PhotoTextCapturePort> capture, BindingGetter binding,
                           std::shared_ptr<NativePhotoTextReservePort> reserve,
                           std::shared_ptr<NativePhotoTextUploadPort> upload, std::shared_ptr<Clock> clock);
    ~NativePhotoTextSession() override;

    const QString &feature() const { return m_feature; }

    bool isAvailable() const override;
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation) override;
    QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                    TextObservationCancellation cancellation) override;

private:
    struct CaptureBinding {
        NativePhotoTextBinding snapshot;
        std::shared_ptr<CapturedTextImage> image;
        bool observed = false;
    };

    bool _live(const TextObservationCancellation &cancellation, const std::shared_ptr<CaptureBinding> &binding) const;
    void forget(const void *token, const std::shared_ptr<CaptureBinding> &binding);

    QString m_feature;
    std::shared_ptr<PhotoTextCapturePort> m_capture;
    BindingGetter m_binding;
    std::shared_ptr<NativePhotoTextReservePort> m_reserve;
    std::shared_ptr<NativePhotoTextUploadPort> m_upload;
    std::shared_ptr<Clock> m_clock;
    std::map<const void *, std::shared_ptr<CaptureBinding>> m_captures;
    // Context of the cancellation callbacks; they stop with the session.
    std::unique_ptr<QObject> m_context;
};
