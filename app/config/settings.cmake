# Build-time configuration. The defaults point at nothing reachable, so the
# app runs offline from its assets.
set(TAMSEL_APP_VERSION "2.0.0" CACHE STRING "Version shown to the user")
set(TAMSEL_BUILD_NUMBER "68" CACHE STRING "Build number")
set(TAMSEL_APP_ID "tamsel" CACHE STRING "Application id sent to the platform service")
set(TAMSEL_NAKAMA_ENDPOINT "" CACHE STRING "Game server HTTPS origin (https://host[:port]); empty means offline")
set(TAMSEL_NAKAMA_SERVER_KEY "" CACHE STRING "Game server key for calls without a session: 64 lower-case hex digits")
set(TAMSEL_IDP_ORIGIN "" CACHE STRING "Identity provider origin and issuer (https://host[:port], no trailing slash); empty: no account sign-in")
set(TAMSEL_PLATFORM_ORIGIN "" CACHE STRING "Application-platform service HTTPS origin (https://host[:port]); the forum's two channels are paths on it; empty: no forum")
set(TAMSEL_PHOTO_READING_ORIGIN "" CACHE STRING "Photo reading service HTTPS origin (https://host[:port]); empty: no photo reading")
set(TAMSEL_DISTRIBUTION_PROFILE "desktop" CACHE STRING "Distribution profile")
set(TAMSEL_DOI_RESOLVER "https://doi.org/" CACHE STRING "Address a source's DOI is appended to (https, ending in a slash)")
set(TAMSEL_SUPPORT_EMAIL "support@tamsel.invalid" CACHE STRING "Support e-mail address shown to users")
set(TAMSEL_FEEDBACK_EMAIL "feedback@tamsel.invalid" CACHE STRING "Address of the feedback e-mails (app and question feedback)")
