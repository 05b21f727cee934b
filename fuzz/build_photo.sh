#!/bin/sh
# Builds the photo answer fuzz target with clang's libFuzzer (not part of `make test`).
#   fuzz/build_photo.sh [output-dir]        default: build/fuzz
#   build/fuzz/photo_fuzz -dict=fuzz/photo.dict -max_len=262145 -len_control=0 -max_total_time=600 build/fuzz/corpus-photo fuzz/seeds/photo
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build/fuzz"}
cxx=${CXX_FUZZ:-clang++-14}
mkdir -p "$out/corpus-photo"

# shellcheck disable=SC2046
"$cxx" -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/app" $(pkg-config --cflags Qt6Core) \
    "$root/fuzz/photo_fuzz.cpp" \
    "$root/app/models/photo/text_observation_json.cpp" \
    "$root/app/models/photo/text_observation.cpp" \
    "$root/app/models/photo/ingredient_observation.cpp" \
    "$root/app/models/photo/observation_rules.cpp" \
    "$root/app/services/photo/photo_assistance_refusal.cpp" \
    "$root/app/utils/app_error.cpp" \
    "$root/app/utils/json_util.cpp" \
    "$root/app/utils/secure_bytes.cpp" \
    -o "$out/photo_fuzz" $(pkg-config --libs Qt6Core)
echo "built $out/photo_fuzz"

# The picked-photo checks: header walkers, PNG rebuild, EXIF orientation.
#   build/fuzz/photo_prepare_fuzz -dict=fuzz/photo_prepare.dict -max_len=65537 -max_total_time=300 build/fuzz/corpus-photo-prepare fuzz/seeds/photo_prepare
mkdir -p "$out/corpus-photo-prepare"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/app" $(pkg-config --cflags Qt6Gui zlib) \
    "$root/fuzz/photo_prepare_fuzz.cpp" \
    "$root/app/services/photo/photo_preparation.cpp" \
    "$root/app/utils/secure_bytes.cpp" \
    -o "$out/photo_prepare_fuzz" $(pkg-config --libs Qt6Gui zlib)
echo "built $out/photo_prepare_fuzz"
