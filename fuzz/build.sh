#!/bin/sh
# Builds the forum fuzz target with clang's libFuzzer (not part of `make test`).
#   fuzz/build.sh [output-dir]        default: build/fuzz
#   build/fuzz/forum_fuzz -max_total_time=300 build/fuzz/corpus fuzz/seeds/forum
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build/fuzz"}
cxx=${CXX_FUZZ:-clang++-14}
mkdir -p "$out/generated/config" "$out/corpus"

# build_config.h with the default build settings.
sed -n 's/^set(\(TAMSEL_[A-Z_]*\) "\([^"|]*\)".*/s|@\1@|\2|g/p' "$root/app/config/settings.cmake" > "$out/config.sed"
sed -f "$out/config.sed" "$root/app/config/build_config.h.in" > "$out/generated/config/build_config.h"

# shellcheck disable=SC2046
"$cxx" -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/app" -I"$out/generated" $(pkg-config --cflags Qt6Core gumbo) \
    "$root/fuzz/forum_fuzz.cpp" \
    "$root/app/models/forum_records.cpp" \
    "$root/app/models/referral_records.cpp" \
    "$root/app/services/forum_content.cpp" \
    "$root/app/utils/compact_json.cpp" \
    "$root/app/utils/json_util.cpp" \
    -o "$out/forum_fuzz" $(pkg-config --libs Qt6Core gumbo)
echo "built $out/forum_fuzz"
