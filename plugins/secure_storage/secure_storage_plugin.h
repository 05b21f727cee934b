#pragma once

#include <QString>

class PluginRegistrar;

// An encrypted key-value store over the desktop's Secret Service (QtKeychain).
// There is no clear-text fallback: without a reachable store every call fails
// with "storage-unavailable".
void RegisterSecureStoragePlugin(PluginRegistrar *registrar);

// The keychain service name the entries are stored under.
inline constexpr const char *kSecureStorageService = "tamsel";
