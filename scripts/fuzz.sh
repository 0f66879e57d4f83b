#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan included)
# and runs each for a short time, starting from the committed corpus. New inputs
# go to build-fuzz/corpus/<target>, never into the repository. The read-then-draw
# target starts from the document reader's corpus as well as its own.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Every fuzz/NAME_fuzz.cpp is a target NAME; without names all of them run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMARDEL_FUZZ=ON -DMARDEL_TESTS=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi
cmake --build build-fuzz -j 6 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt"
for target in "${targets[@]}"; do
  work="build-fuzz/corpus/${target}"
  mkdir -p "$work" build-fuzz/artifacts
  echo "== fuzz_${target} for ${seconds} s"
  seeds=()
  [ -d "tests/fixtures/corpus/${target}" ] && seeds+=("tests/fixtures/corpus/${target}")
  [ "$target" = read_draw ] && seeds+=(tests/fixtures/corpus/read_document)
  "build-fuzz/fuzz/fuzz_${target}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/artifacts/ \
    "$work" "${seeds[@]}"
done
