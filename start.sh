#!/usr/bin/env bash
# Builds the programs and starts one: ./start.sh (pairquest) or ./start.sh triquest.
set -euo pipefail
cd "$(dirname "$0")"
program=${1:-pairquest}
case "$program" in
    pairquest | triquest) ;;
    *) echo "usage: $0 [pairquest|triquest]" >&2; exit 2 ;;
esac
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target "$program"
exec "build/$program/$program"
