#pragma once

#include "utils/app_error.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Why the game server refused a photo reservation.
enum class PhotoAssistanceRefusal { unauthenticated, allowanceExhausted, reservationActive };

// "unauthenticated", "allowanceExhausted" or "reservationActive".
QString refusalName(PhotoAssistanceRefusal refusal);
// "PhotoAssistanceRefusal." and the name.
QString toString(PhotoAssistanceRefusal refusal);

// The one failure of the photo pipeline that reaches the review controllers.
class PhotoAssistanceRefused : public AppError {
public:
    explicit PhotoAssistanceRefused(PhotoAssistanceRefusal refusal);
    PhotoAssistanceRefusal refusal() const { return m_refusal; }

private:
    PhotoAssistanceRefusal m_refusal;
};

// Reads the game server's error answer to a reservation: {"code": integer,
// "message": text} whose text is itself {"cause", "detail"}. Any other answer
// is no refusal. Never throws.
std::optional<PhotoAssistanceRefusal> decodePhotoUsageRefusal(QByteArrayView answer) noexcept;
