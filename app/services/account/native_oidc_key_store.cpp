/*
 * Verifies a compact signed token against a provider's key set and returns its claims. The header
 * is decoded first to learn the algorithm and key id, then the set is narrowed to the single key
 * that fits, and only then is the signature checked. Each refusal returns none and, if the caller
 * passed `reason`, a fixed phrase. The key set is fixed at construction and verify() is const, so
 * one store can check several tokens.
 */
#include "services/account/native_oidc_key_store.h"

#include "utils/compact_json.h"

#include "services/account/jose_signature.h"

#include <QList>


namespace {

// Strict base64url: a character outside the alphabet fails the decode instead of being skipped.
// JSON that is not an object counts as unreadable too.
std::optional<Json> decodeSegment(const QByteArray &segment)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        segment, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    auto json = json_util::tryParse(*decoded);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

// Relies on the algorithm having passed isAllowedAlgorithm, since everything other than ES256,
// such as RS256 and PS256, maps to RSA.
std::string keyTypeFor(const std::string &alg)
{
    return alg == "ES256" ? "EC" : "RSA";
}

std::string stringMember(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

_NativeOidcKeyStore::_NativeOidcKeyStore(Json keySet)
{
    // A set of another shape becomes an empty list, so later tokens are refused with "no key fits
    // the token" and construction does not fail.
    if (keySet.is_object() && keySet.contains("keys") && keySet["keys"].is_array())
        m_keys = keySet["keys"];
    else
        m_keys = Json::array();
}

bool _NativeOidcKeyStore::isAllowedAlgorithm(const std::string &alg)
{
    return alg == "RS256" || alg == "ES256" || alg == "PS256";
}

std::optional<Json> _NativeOidcKeyStore::verify(const QByteArray &compactJws, QString *reason) const
{
    auto refuse = [reason](const char *why) -> std::optional<Json> {
        if (reason)
            *reason = QString::fromLatin1(why);
        return std::nullopt;
    };
    const QList<QByteArray> parts = compactJws.split('.');
    if (parts.size() != 3)
        return refuse("not a signed token");
    const auto header = decodeSegment(parts[0]);
    if (!header)
        return refuse("unreadable header");
    const std::string alg = stringMember(*header, "alg");
    if (!isAllowedAlgorithm(alg))
        return refuse("algorithm not allowed");
    if (parts[2].isEmpty())
        return refuse("not a signed token");
    // "crit" lists extensions a verifier must understand; none are handled here, so its mere
    // presence refuses the token.
    if (header->contains("crit"))
        return refuse("critical header parameters");
    const bool hasKid = header->contains("kid");
    if (hasKid && !(*header)["kid"].is_string())
        return refuse("malformed key id");
    const std::string kid = hasKid ? (*header)["kid"].template get<std::string>() : std::string();

    const Json *chosen = nullptr;
    int candidates = 0;
    for (const Json &key : m_keys) {
        if (!key.is_object())
            continue;
        // Without a "kid" in the token, no key is dropped at this step and the remaining filters
        // must leave exactly one.
        if (hasKid ? stringMember(key, "kid") != kid : false)
            continue;
        if (stringMember(key, "kty") != keyTypeFor(alg))
            continue;
        // "alg" and "use" are optional in a JSON Web Key, so they rule a key out only when present
        // and different.
        if (key.contains("alg") && stringMember(key, "alg") != alg)
            continue;
        if (key.contains("use") && stringMember(key, "use") != "sig")
            continue;
        if (alg == "ES256" && stringMember(key, "crv") != "P-256")
            continue;
        // Only public keys are taken from a provider's set.
        if (key.contains("d"))
            continue;
        chosen = &key;
        ++candidates;
    }
    // Ambiguity is refused, not resolved by trial: two RSA keys that both suit an RS256 token
    // without a "kid" give a count of 2 and no verification.
    if (candidates != 1)
        return refuse(candidates == 0 ? "no key fits the token" : "more than one key fits the token");

    const std::string keyText = compactJson(*chosen);
    std::string payload;
    switch (verifyJoseSignature(keyText, compactJws, &payload)) {
    case JoseSignature::verified:
        break;
    case JoseSignature::keyUnusable:
        return refuse("key not usable");
    case JoseSignature::tokenUnreadable:
        return refuse("token not readable");
    case JoseSignature::signatureInvalid:
        return refuse("signature not valid");
    case JoseSignature::payloadUnreadable:
        return refuse("payload not readable");
    case JoseSignature::unavailable:
        return refuse("signature checks unavailable");
    }
    // The claims are read from the payload the verification returned, not by decoding parts[1]
    // separately, so they are the bytes the signature covers.
    auto claims = json_util::tryParse(std::string_view(payload));
    if (!claims || !claims->is_object())
        return refuse("claims not a JSON object");
    return claims;
}
