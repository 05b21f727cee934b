#pragma once

#include "utils/json_util.h"

#include <QDateTime>
#include <QString>

// The desktop client's configuration: the identity provider's origin (also
// the expected issuer), the client id and the build's redirect URI.
struct NativeOidcConfiguration {
    QString issuer;
    QString clientId;
    QString redirectUri;
};

// The app's own rules on a verified ID token's claims, on top of the
// signature and nonce checks: issuer, subject shape, audience, authorized
// party and the token's times with 60 seconds of clock difference.
bool hasAdmittedNativeIdTokenClaims(const Json &claims, const QDateTime &now, const NativeOidcConfiguration &config);
