#!/bin/sh
# Runs a test program on a private session bus with an unlocked, throw-away
# GNOME keyring (a real Secret Service), bounded in time.
set -e
exec timeout -k 10 120 dbus-run-session -- sh -c '
    set -e
    export HOME="$(mktemp -d)"
    export XDG_RUNTIME_DIR="$(mktemp -d)"
    eval "$(printf "throw-away" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    status=0
    "$@" || status=$?
    rm -rf "$HOME" "$XDG_RUNTIME_DIR"
    exit $status
' sh "$@"
