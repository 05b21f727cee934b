#pragma once

// Channel names shared by the host's plug-ins and the application. Each
// plug-in owns its channel's methods; arguments and results are QVariant
// maps/values, failures are ChannelError with a short code. Every channel
// answers an unknown method with "unknown-method" and malformed arguments
// with "invalid-arguments".
namespace Channels {
// Methods: "create" {player} -> null (a player id of the caller's choosing;
// creating an existing one is a no-op; a number is taken as its decimal
// text); "play" (creates the player when it does not exist yet) {player, asset, volume 0..1,
// rate > 0} -> null, where asset is a key below the shipped assets such as
// "sfx/tap.wav" (anything that leaves that folder is "invalid-arguments", a
// missing file "not-found"); "stop" {player}; "setRate" {player, rate};
// "dispose" {player}; "setAudioContext" {...} -> null (accepted; the desktop
// mixes with other sound by default). Playback failures arrive later and are
// not reported to the caller.
inline constexpr const char *audio = "tamsel/audio";
// Methods: "openFile" {label, extensions: [..]} -> {path, name, size} or a
// null QVariant when the user cancelled. One file; "dialog-busy" while a
// dialog of this channel is already open.
inline constexpr const char *fileSelector = "tamsel/file_selector";
// Methods: "listApps" -> empty list. Every other method: "not-configured"
// (the core creates app objects only when asked, and nothing asks).
inline constexpr const char *analyticsCore = "tamsel/analytics_core";
// Methods: "read" {key} -> QString or null QVariant; "write" {key, value};
// "delete" {key}. Codes: "storage-unavailable" when no encrypted store can
// be reached (never a clear-text fallback), "storage-error" otherwise.
inline constexpr const char *secureStorage = "tamsel/secure_storage";
// Methods: "openAuthorizationPage" {url} -> bool (true when the system
// browser was asked to open it). Only http and https URLs with a host are
// opened; others are "invalid-arguments". The loopback listener that takes
// the redirect belongs to the application.
inline constexpr const char *oidcBrowser = "tamsel/oidc_browser";
// Methods: "shareText" {text} -> {status: "copied"} (the text goes to the
// clipboard); "shareFiles" {paths: [..], text} -> {status: "saved" |
// "dismissed"}: the text goes to the clipboard and the user is offered to
// save each file; "unavailable" when a file cannot be read or written.
// "copyToClipboard" {text} -> null.
inline constexpr const char *share = "tamsel/share";
// Methods: "canLaunch" {url} -> bool; "launch" {url} -> bool. Only http and
// https URLs with a host and mailto URLs are launched; others answer false.
inline constexpr const char *urlLauncher = "tamsel/url_launcher";
// Methods: "bringToFront" -> null: shows, raises and activates the window.
inline constexpr const char *windowToFront = "tamsel/window_to_front";
} // namespace Channels
