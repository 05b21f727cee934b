#pragma once

#include <QByteArray>

#include <string>

// The signature check of a compact JWS against one JSON Web Key. The JOSE
// library and the crypto library beneath it live in a module of their own,
// beside the application library, loaded at the first check: a start that
// never signs in never maps them.
enum class JoseSignature {
    verified,
    keyUnusable,
    tokenUnreadable,
    signatureInvalid,
    payloadUnreadable,
    unavailable, // the module could not be loaded
};

JoseSignature verifyJoseSignature(const std::string &jwkText, const QByteArray &compactJws, std::string *payload);

// What the module exports, under this C name.
inline constexpr const char *kJoseModuleFile = "tamsel_jose.so";
inline constexpr const char *kJoseVerifyEntry = "tamsel_jose_verify";
using JoseVerifyEntry = int (*)(const char *key, size_t keyLength, const char *token, size_t tokenLength,
                                std::string *payload);
