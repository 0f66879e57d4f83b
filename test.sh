#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them all, then builds and runs them again in a plain Release build, as the
# program is built for users; any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

# build_and_test FOLDER CMAKE-OPTION...
build_and_test() {
  local folder=$1
  shift
  local start=$SECONDS
  cmake -S . -B "$folder" -G Ninja -DMARDEL_TESTS=ON "$@"
  cmake --build "$folder"
  (cd "$folder" && ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300)
  echo "$folder: built and tested in $((SECONDS - start)) s"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
build_and_test build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARDEL_SANITIZE=ON
build_and_test build-plain -DCMAKE_BUILD_TYPE=Release -DMARDEL_SANITIZE=OFF
