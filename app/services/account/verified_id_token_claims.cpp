/*
 * Decides whether an ID token's claims suit this client. The checks run in sequence and the first
 * mismatch returns false, so true means that all of them passed. Nothing is stored, and the time
 * comes from the caller.
 */
#include "services/account/verified_id_token_claims.h"

#include <cmath>

namespace {

// Infinity has to be refused as well: an infinite exp would pass the time checks as a token that
// does not expire.
bool isFiniteNumber(const Json &value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

} // namespace

bool hasAdmittedNativeIdTokenClaims(const Json &claims, const QDateTime &now, const NativeOidcConfiguration &config)
{
    if (!claims.is_object())
        return false;
    const std::string issuer = config.issuer.toStdString();
    const std::string clientId = config.clientId.toStdString();

    const auto iss = claims.find("iss");
    if (iss == claims.end() || !iss->is_string() || iss->get<std::string>() != issuer)
        return false;

    const auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string())
        return false;
    const std::string subject = sub->get<std::string>();
    if (subject.empty() || subject.size() > 255)
        return false;
    // Codes 33 to 126 are visible ASCII, so a space, a control character or a byte of a non-ASCII
    // character refuses the subject.
    for (unsigned char c : subject) {
        if (c < 33 || c > 126)
            return false;
    }

    const auto aud = claims.find("aud");
    if (aud == claims.end())
        return false;
    if (aud->is_string()) {
        if (aud->get<std::string>() != clientId)
            return false;
    } else if (aud->is_array()) {
        if (aud->empty())
            return false;
        // A token that also names another audience is refused.
        for (const Json &entry : *aud) {
            if (!entry.is_string() || entry.get<std::string>() != clientId)
                return false;
        }
    } else {
        return false;
    }

    const auto azp = claims.find("azp");
    if (azp != claims.end() && (!azp->is_string() || azp->get<std::string>() != clientId))
        return false;

    const auto iatIt = claims.find("iat");
    const auto expIt = claims.find("exp");
    if (iatIt == claims.end() || expIt == claims.end() || !isFiniteNumber(*iatIt) || !isFiniteNumber(*expIt))
        return false;
    const double iat = iatIt->get<double>();
    const double exp = expIt->get<double>();
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    // With now at 1000, iat may be at most 1060 and exp must be above 940.
    if (iat > nowSeconds + 60 || !(exp > nowSeconds - 60) || !(exp > iat))
        return false;

    const auto nbfIt = claims.find("nbf");
    // The claim may be absent, but a malformed one refuses the token.
    if (nbfIt != claims.end()) {
        if (!isFiniteNumber(*nbfIt))
            return false;
        const double nbf = nbfIt->get<double>();
        if (nbf > nowSeconds + 60 || !(nbf < exp))
            return false;
    }
    return true;
}
