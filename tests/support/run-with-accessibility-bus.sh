#!/bin/sh
# Runs a test program as a screen reader's desktop would have it: a private
# X server (Xvfb), a private session bus and, on it, the accessibility
# (AT-SPI) bus, with a throw-away HOME; bounded in time (240 seconds, or
# TAMSEL_BUS_TIMEOUT).
# The X server offers no OpenGL (GLX): the test builds draw with Qt Quick's
# software renderer, and GLX on Xvfb's emulated GPU takes about a second to
# start. A test that runs the program as it ships, drawing with OpenGL, sets
# TAMSEL_BUS_OPENGL=1.
set -e
glx="-extension GLX"
if [ "${TAMSEL_BUS_OPENGL:-0}" = 1 ]; then
    glx=""
fi
exec timeout -k 10 "${TAMSEL_BUS_TIMEOUT:-240}" xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp $glx" \
    dbus-run-session -- sh -c '
    set -e
    export HOME="$(mktemp -d)"
    export XDG_RUNTIME_DIR="$(mktemp -d)"
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    # The launcher owns org.a11y.Bus once the accessibility bus is up.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 $launcher 2>/dev/null; then
            echo "run-with-accessibility-bus: no accessibility bus" >&2
            exit 1
        fi
        sleep 0.05
    done
    status=0
    "$@" || status=$?
    kill $launcher 2>/dev/null || true
    rm -rf "$HOME" "$XDG_RUNTIME_DIR"
    exit $status
' sh "$@"
