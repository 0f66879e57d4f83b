#!/usr/bin/env bash
# Builds Mardel (Release) and starts it, with an optional document to open.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARDEL_TESTS=OFF >/dev/null
cmake --build build --target mardel
exec build/mardel "$@"
