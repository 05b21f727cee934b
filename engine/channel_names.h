#pragma once

// Channel names shared by the host's plug-ins and the application. Each
// plug-in owns its channel's methods; arguments and results are QVariant
// maps/values, failures are ChannelError with a short code.
namespace Channels {
// Methods: "play" {player: int 0..2, asset: QString key such as
// "sfx/tap.wav", volume: double 0..1, rate: double > 0} -> null: stops that
// player, starts the asset (read from the asset folder) at the volume, then
// sets the playback rate; players are independent, so up to three sounds
// overlap. "stop" {player} -> null. Desktop output always mixes with other
// applications' sound, so there is no audio-focus or category call. Codes:
// "asset-missing" when the file is not there, "playback-failed" otherwise.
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
