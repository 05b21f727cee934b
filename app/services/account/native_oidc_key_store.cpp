#include "services/account/native_oidc_key_store.h"

#include "utils/compact_json.h"

#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <QList>

#include <memory>

namespace {

struct JwkRelease {
    void operator()(cjose_jwk_t *jwk) const { cjose_jwk_release(jwk); }
};
struct JwsRelease {
    void operator()(cjose_jws_t *jws) const { cjose_jws_release(jws); }
};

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
        if (hasKid ? stringMember(key, "kid") != kid : false)
            continue;
        if (stringMember(key, "kty") != keyTypeFor(alg))
            continue;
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
    if (candidates != 1)
        return refuse(candidates == 0 ? "no key fits the token" : "more than one key fits the token");

    const std::string keyText = compactJson(*chosen);
    cjose_err error{};
    std::unique_ptr<cjose_jwk_t, JwkRelease> jwk(cjose_jwk_import(keyText.data(), keyText.size(), &error));
    if (!jwk)
        return refuse("key not usable");
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(
        cjose_jws_import(compactJws.constData(), size_t(compactJws.size()), &error));
    if (!jws)
        return refuse("token not readable");
    if (!cjose_jws_verify(jws.get(), jwk.get(), &error))
        return refuse("signature not valid");
    uint8_t *plaintext = nullptr;
    size_t length = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &error))
        return refuse("payload not readable");
    auto claims = json_util::tryParse(std::string_view(reinterpret_cast<const char *>(plaintext), length));
    if (!claims || !claims->is_object())
        return refuse("claims not a JSON object");
    return claims;
}
