#pragma once

#include "models/photo/text_observation.h"
#include "services/photo/photo_text_ports.h"
#include "services/photo/photo_text_wire.h"
#include "utils/random_source.h"

#include <QList>
#include <QUrl>

#include <memory>

// Sends one prepared photo with its reservation's ticket to the photo reading
// service and answers the reading result only when the answer's usage record
// proves that exactly this reading was settled.
class NativePhotoTextTransport final : public NativePhotoTextUploadPort {
public:
    // Throw std::invalid_argument ("Reviewed HTTPS photo endpoint and model
    // policy required." / "Reviewed HTTPS ingredient endpoint and model
    // policy required.") unless the endpoint is https on the feature's exact
    // path, the model list is not empty and the output bound is 1 to 262,144.
    static std::shared_ptr<NativePhotoTextTransport> reviewedLabel(QList<TextObservationModel> models, QUrl endpoint,
                                                                   qsizetype maxOutputBytes,
                                                                   std::shared_ptr<NativePhotoTextWire> wire,
                                                                   std::shared_ptr<RandomSource> random);
    static std::shared_ptr<NativePhotoTextTransport> reviewedIngredients(QList<TextObservationModel> models,
                                                                         QUrl endpoint, qsizetype maxOutputBytes,
                                                                         std::shared_ptr<NativePhotoTextWire> wire,
                                                                         std::shared_ptr<RandomSource> random);

    QCoro::Task<std::optional<SecureBytes>> upload(TextObservationRequest request, QString ticket,
                                                   TextObservationCancellation cancellation) override;

    NativePhotoTextTransport(bool fridge, QUrl endpoint, std::shared_ptr<NativePhotoTextWire> wire,
                             QList<TextObservationModel> models, qsizetype maxOutputBytes,
                             std::shared_ptr<RandomSource> random);

private:
    bool m_fridge;
    QUrl m_endpoint;
    std::shared_ptr<NativePhotoTextWire> m_wire;
    QList<TextObservationModel> m_models;
    qsizetype m_maxOutputBytes;
    std::shared_ptr<RandomSource> m_random;
};

// The bytes of the "result" member's value exactly as they stand in a strict
// JSON object. Throws JsonFormatError ("Missing photo result.", "Photo
// result bound.").
SecureBytes nestedResultBytes(QByteArrayView answer);

// Whether `pattern` occurs anywhere in `bytes`.
bool containsBytes(QByteArrayView bytes, QByteArrayView pattern);
