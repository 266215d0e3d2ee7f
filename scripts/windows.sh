#!/usr/bin/env bash
# The Windows executables: cross-built for 32-bit Windows with mingw-w64 into build-win32, then
# checked under wine (their imports, resources and windows, on Xvfb), with a screenshot of each
# window in build-win32/test-output/. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
echo "== Windows executables (mingw-w64) and their tests under wine"
cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build-win32 -j "$jobs"
ctest --test-dir build-win32 --output-on-failure -j "$jobs"
echo "== screenshots: build-win32/test-output/pairquest.png, triquest.png"
