// The JOSE module: cjose (and OpenSSL beneath it) behind one C entry point,
// loaded by the application library at its first signature check.
#include "services/account/jose_module.h"

#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <cstdint>
#include <memory>

namespace {

struct JwkRelease {
    void operator()(cjose_jwk_t *jwk) const { cjose_jwk_release(jwk); }
};
struct JwsRelease {
    void operator()(cjose_jws_t *jws) const { cjose_jws_release(jws); }
};

} // namespace

// Imports the key, then the token, then verifies, so the returned code names the first step that
// failed. `payload` is written only after a valid signature, and may be null when just the verdict
// is wanted.
extern "C" __attribute__((visibility("default"))) JoseSignature
tamsel_jose_verify(const char *key, size_t keyLength, const char *token, size_t tokenLength, std::string *payload)
{
    cjose_err error{};
    std::unique_ptr<cjose_jwk_t, JwkRelease> jwk(cjose_jwk_import(key, keyLength, &error));
    if (!jwk)
        return JoseSignature::keyUnusable;
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(cjose_jws_import(token, tokenLength, &error));
    if (!jws)
        return JoseSignature::tokenUnreadable;
    if (!cjose_jws_verify(jws.get(), jwk.get(), &error))
        return JoseSignature::signatureInvalid;
    uint8_t *plaintext = nullptr;
    size_t length = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &error))
        return JoseSignature::payloadUnreadable;
    // cjose keeps ownership of the plaintext buffer, which goes with the JWS on return, so the
    // bytes are copied and not freed here.
    if (payload)
        payload->assign(reinterpret_cast<const char *>(plaintext), length);
    return JoseSignature::verified;
}
