// The JOSE module: cjose (and OpenSSL beneath it) behind one C entry point,
// loaded by the application library at its first signature check.
#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct JwkRelease {
    void operator()(cjose_jwk_t *jwk) const { cjose_jwk_release(jwk); }
};
struct JwsRelease {
    void operator()(cjose_jws_t *jws) const { cjose_jws_release(jws); }
};

} // namespace

// 0 verified (payload filled), 1 key unusable, 2 token unreadable,
// 3 signature invalid, 4 payload unreadable.
extern "C" __attribute__((visibility("default"))) int tamsel_jose_verify(const char *key, size_t keyLength,
                                                                         const char *token, size_t tokenLength,
                                                                         std::string *payload)
{
    cjose_err error{};
    std::unique_ptr<cjose_jwk_t, JwkRelease> jwk(cjose_jwk_import(key, keyLength, &error));
    if (!jwk)
        return 1;
    std::unique_ptr<cjose_jws_t, JwsRelease> jws(cjose_jws_import(token, tokenLength, &error));
    if (!jws)
        return 2;
    if (!cjose_jws_verify(jws.get(), jwk.get(), &error))
        return 3;
    uint8_t *plaintext = nullptr;
    size_t length = 0;
    if (!cjose_jws_get_plaintext(jws.get(), &plaintext, &length, &error))
        return 4;
    if (payload)
        payload->assign(reinterpret_cast<const char *>(plaintext), length);
    return 0;
}
