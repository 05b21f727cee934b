#pragma once

#include "services/photo/photo_text_ports.h"
#include "services/photo/photo_text_wire.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Asks the game server for one photo reading: a POST straight to the RPC
// path with the session's access token, the reading's request id as the
// idempotency key. Answers the reservation document the server puts in the
// RPC's payload; the photo session checks it.
class NativePhotoTextNakamaReserve final : public NativePhotoTextReservePort {
public:
    using AccessToken = std::function<std::optional<QString>()>;
    using SignedIn = std::function<bool()>;

    // Throw std::invalid_argument ("Reviewed HTTPS Nakama reserve endpoint
    // required." / "Reviewed HTTPS ingredient reserve endpoint required.")
    // unless `endpoint` is https on the feature's exact RPC path.
    static std::shared_ptr<NativePhotoTextNakamaReserve> reviewedLabel(AccessToken accessToken, SignedIn signedIn,
                                                                       QUrl endpoint,
                                                                       std::shared_ptr<NativePhotoTextWire> wire);
    static std::shared_ptr<NativePhotoTextNakamaReserve> reviewedIngredients(AccessToken accessToken,
                                                                             SignedIn signedIn, QUrl endpoint,
                                                                             std::shared_ptr<NativePhotoTextWire> wire);

    const QString &feature() const { return m_feature; }

    QCoro::Task<std::optional<SecureBytes>> reserve(QString requestId, std::chrono::milliseconds remaining,
                                                    TextObservationCancellation cancellation) override;

    NativePhotoTextNakamaReserve(QString feature, AccessToken accessToken, SignedIn signedIn, QUrl endpoint,
                                 std::shared_ptr<NativePhotoTextWire> wire);

private:
    QString m_feature;
    AccessToken m_accessToken;
    SignedIn m_signedIn;
    QUrl m_endpoint;
    std::shared_ptr<NativePhotoTextWire> m_wire;
};
