#pragma once

// Channel names shared by the host's plug-ins and the application. Each
// plug-in owns its channel's methods; arguments and results are QVariant
// maps/values, failures are ChannelError with a short code.
namespace Channels {
inline constexpr const char *audio = "tamsel/audio";
inline constexpr const char *fileSelector = "tamsel/file_selector";
// Methods: "read" {key} -> QString or null QVariant; "write" {key, value};
// "delete" {key}. Codes: "storage-unavailable" when no encrypted store can
// be reached (never a clear-text fallback), "storage-error" otherwise.
inline constexpr const char *secureStorage = "tamsel/secure_storage";
inline constexpr const char *oidcBrowser = "tamsel/oidc_browser";
inline constexpr const char *share = "tamsel/share";
inline constexpr const char *urlLauncher = "tamsel/url_launcher";
inline constexpr const char *windowToFront = "tamsel/window_to_front";
} // namespace Channels
