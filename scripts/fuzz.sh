#!/usr/bin/env bash
# Fuzzes the window description reader for a bounded time with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, seeded with both stored descriptions. Fails on any crash or
# sanitizer report. FUZZ_SECONDS sets the time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz

echo "== fuzzing the window description reader (${seconds} s)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DFORMS_FUZZ=ON -DFORMS_QT=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" \
    --target fuzz_description forms_describe pairquest_description triquest_description

# A fresh corpus each run, seeded with the real descriptions and with the same windows
# around a four-byte picture, whose records the fuzzer reaches far more often. Findings go
# to artifacts/.
corpus="$build/fuzz/corpus"
artifacts="$build/fuzz/artifacts"
scratch="$build/fuzz/scratch"
rm -rf "$corpus" "$scratch"
mkdir -p "$corpus" "$artifacts" "$scratch"
cp "$build/descriptions/formpair2.bin" "$build/descriptions/Form1.bin" "$corpus/"
printf '\xff\xd8\xff\xd9' >"$scratch/tiny.jpg"
for window in pairquest/formpair2 triquest/Form1; do
    name=${window#*/}
    "$build/tools/forms_describe" --name "$name" --source "$window.window" \
        --picture "$scratch/tiny.jpg" --output "$corpus/$name-small.bin" \
        --embed "$scratch/$name.cpp" --namespace seed --header seed.h
done

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_description" "$corpus" \
    -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=800000 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$artifacts/"
echo "== fuzzing found nothing"
