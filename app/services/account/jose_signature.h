#pragma once

#include "services/account/jose_module.h"

#include <QByteArray>

#include <string>

// The signature check of a compact JWS against one JSON Web Key. The JOSE
// library and the crypto library beneath it live in a module of their own,
// beside the application library, loaded at the first check: a start that
// never signs in never maps them.
JoseSignature verifyJoseSignature(const std::string &jwkText, const QByteArray &compactJws, std::string *payload);
