#!/bin/sh
# Runs a test program on a private X server (Xvfb), bounded in time.
set -e
exec timeout -k 10 240 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$@"
