#pragma once

// The JOSE module's one entry point, shared by the module and its loader so
// that both sides compile against the same signature. Free of Qt: the
// module links only cjose.
#include <cstddef>
#include <string>

enum class JoseSignature : int {
    verified,
    keyUnusable,
    tokenUnreadable,
    signatureInvalid,
    payloadUnreadable,
    unavailable, // the module could not be loaded
};

inline constexpr const char *kJoseModuleFile = "tamsel_jose.so";
inline constexpr const char *kJoseVerifyEntry = "tamsel_jose_verify";

// Fills `payload` when the signature is verified.
extern "C" JoseSignature tamsel_jose_verify(const char *key, size_t keyLength, const char *token, size_t tokenLength,
                                            std::string *payload);
