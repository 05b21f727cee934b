#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (not part of `make test`).
#   fuzz/build.sh [output-dir]        default: build/fuzz
#   build/fuzz/forum_fuzz -max_len=65537 -len_control=0 -max_total_time=600 build/fuzz/corpus fuzz/seeds/forum
#   (a selector byte plus a whole 64 KB post; new inputs go to the first folder, never the seeds)
#   build/fuzz/learning_fuzz -dict=fuzz/learning.dict -max_len=65537 -len_control=0 -max_total_time=600 build/fuzz/learning_corpus fuzz/seeds/learning
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build/fuzz"}
cxx=${CXX_FUZZ:-clang++-14}
mkdir -p "$out/generated/config" "$out/corpus" "$out/learning_corpus"

# build_config.h with the default build settings.
sed -n 's/^set(\(TAMSEL_[A-Z_]*\) "\([^"|]*\)".*/s|@\1@|\2|g/p' "$root/app/config/settings.cmake" > "$out/config.sed"
sed -f "$out/config.sed" "$root/app/config/build_config.h.in" > "$out/generated/config/build_config.h"

# shellcheck disable=SC2046
"$cxx" -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/app" -I"$out/generated" $(pkg-config --cflags Qt6Core gumbo) \
    "$root/fuzz/forum_fuzz.cpp" \
    "$root/app/models/forum/forum_records.cpp" \
    "$root/app/models/referral/referral_records.cpp" \
    "$root/app/services/forum/forum_content.cpp" \
    "$root/app/services/forum/forum_envelope.cpp" \
    "$root/app/utils/app_error.cpp" \
    "$root/app/utils/canonical_json.cpp" \
    "$root/app/utils/compact_json.cpp" \
    "$root/app/utils/json_util.cpp" \
    "$root/app/utils/strict_fields.cpp" \
    -o "$out/forum_fuzz" $(pkg-config --libs Qt6Core gumbo)
echo "built $out/forum_fuzz"

# shellcheck disable=SC2046
"$cxx" -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/app" -I"$out/generated" $(pkg-config --cflags Qt6Core) \
    "$root/fuzz/learning_fuzz.cpp" \
    "$root/app/models/learning/daily_learning.cpp" \
    "$root/app/models/learning/editorial_catalog.cpp" \
    "$root/app/models/learning/fact_catalog.cpp" \
    "$root/app/models/learning/learning_release.cpp" \
    "$root/app/models/learning/learning_values.cpp" \
    "$root/app/models/quiz/question.cpp" \
    "$root/app/utils/app_error.cpp" \
    "$root/app/utils/canonical_json.cpp" \
    "$root/app/utils/compact_json.cpp" \
    "$root/app/utils/json_util.cpp" \
    "$root/app/utils/strict_fields.cpp" \
    -o "$out/learning_fuzz" $(pkg-config --libs Qt6Core)
echo "built $out/learning_fuzz"
