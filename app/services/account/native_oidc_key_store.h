#pragma once

#include "utils/json_util.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The provider's key set fetched in this sign-in attempt, and the one way an
// ID token is verified against it: an allowed algorithm (RS256, ES256,
// PS256; "none" and HMAC never), the one key of the set that fits the
// token's "kid", its key type and algorithm, and a valid signature (cjose,
// in a module of its own).
class _NativeOidcKeyStore {
public:
    explicit _NativeOidcKeyStore(Json keySet);

    // The token's claims, or none when it is refused; `reason` says why in a
    // few words (never any part of the token).
    std::optional<Json> verify(const QByteArray &compactJws, QString *reason = nullptr) const;

    static bool isAllowedAlgorithm(const std::string &alg);

private:
    Json m_keys;
};
