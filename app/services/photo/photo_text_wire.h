#pragma once

#include "services/network/http_client.h"
#include "services/photo/photo_text_ports.h"

#include <QByteArrayView>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// An https URL with a host, no user-info, query or fragment, whose path is
// exactly `path`.
bool isReviewedPhotoEndpoint(const QUrl &uri, const QString &path);

// `origin` (https, a host, no user-info, query or fragment, path empty or
// "/") with its path set to `path`; none when the origin is not one.
std::optional<QUrl> photoEndpointFrom(const QString &origin, const QString &path);

// The build's photo reading endpoint for `path`; none in a build without a
// photo reading service, where the photo features are not available.
std::optional<QUrl> photoReadingEndpointFromBuild(const QString &path);

// The one HTTPS exchange of the photo reservation and upload.
class NativePhotoTextWire {
public:
    virtual ~NativePhotoTextWire() = default;
    // POSTs `pieces` in order as one body. The body of a 200 answer that
    // passed every check, or none. Throws PhotoAssistanceRefused when a
    // reservation path answers a refusal.
    virtual QCoro::Task<std::optional<SecureBytes>> post(QList<QByteArrayView> pieces,
                                                         TextObservationCancellation cancellation, QUrl endpoint,
                                                         HttpHeaders headers, qsizetype responseBound,
                                                         std::chrono::milliseconds budget) = 0;
};

// A wire that makes a client of its own for each POST: no redirects, no
// compressed or chunked answers, exactly one "application/json" content type
// and one content length of 1 to the bound, the whole exchange within the
// budget and stopped as soon as the token fires.
std::shared_ptr<NativePhotoTextWire> createVerifiedPhotoTextWire();
