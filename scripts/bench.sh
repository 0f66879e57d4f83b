#!/usr/bin/env bash
# Builds the benchmark programs in build-bench/ (optimised, no sanitizers) and runs
# each (arguments go to every program, e.g. --benchmark_filter=Fill). pixman and
# Magick++ (and cairo) are needed only here, as the references the GDI and pixel benchmarks
# compare against.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
missing=""
for package in libpixman-1-dev libmagick++-dev libcairo2-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends$missing
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARDEL_TESTS=OFF -DMARDEL_BENCH=ON
cmake --build build-bench
for program in build-bench/bench/*_bench; do
  echo "== $program"
  "$program" "$@"
done
