#!/usr/bin/env bash
# Builds the benchmark programs in build-bench/ (optimised, no sanitizers) and runs
# each (arguments go to every Google Benchmark program, e.g.
# --benchmark_filter=Fill). pixman, cairo, zlib, libm and Magick++ are the peers
# the paths are measured beside, in the same program; they are linked only here.
# Last comes one table: each path's time over its peer's from the same run, with
# the goal beside it, and the growth of every editing command from 3,000 to
# 30,000 objects.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARDEL_TESTS=OFF -DMARDEL_BENCH=ON
cmake --build build-bench -j3
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
for program in build-bench/bench/*_bench; do
  name="$(basename "$program")"
  echo "== $program"
  if [ "$name" = edit_growth_bench ]; then
    "$program" | tee "$results/$name.txt"
  else
    "$program" --benchmark_out="$results/$name.csv" --benchmark_out_format=csv "$@"
  fi
done

# ours peer goal: the first benchmark's time over the second's.
pairs='
core_bench BM_FracSin BM_LibmSin 1.0
core_bench BM_FracCos BM_LibmCos 1.0
core_bench BM_FixATan2 BM_LibmATan2 1.0
core_bench BM_FixSqrt BM_LibmSqrt 1.0
core_bench BM_FracSqrt BM_LibmFracSqrt 1.0
native_io_bench BM_WriteDocument/3000/0 BM_MemcpyFile/3000 3.0
native_io_bench BM_WriteDocument/30000/0 BM_MemcpyFile/30000 3.0
native_io_bench BM_ReadDocument/3000/0 BM_MemcpyFile/3000 3.0
native_io_bench BM_ReadDocument/30000/0 BM_MemcpyFile/30000 3.0
redraw_bench BM_RedrawDocument BM_CairoSameShapes 1.0
gdi_bench StretchDib_Gdi/1 StretchDib_Pixman/1 1.0
gdi_bench StretchDib_Gdi/2 StretchDib_Pixman/2 1.0
gdi_bench StretchDib8_Gdi/2 StretchDib8_Pixman/2 1.0
pixel_bench DepthToEightDithered DepthToEightDitheredMagick 0.2
pixel_bench StretchToEightDithered StretchToEightDitheredMagick 0.2
stream_bench BM_CompressedWrite BM_ZlibLevel1Write 1.0
stream_bench BM_CompressedRead BM_ZlibLevel1Read 1.0
'
echo
echo "== ratios (our time / peer's time in the same run; lower is better)"
printf '%-28s %-30s %8s %6s %s\n' "path" "peer" "ratio" "goal" ""
echo "$pairs" | while read -r program ours peer goal; do
  [ -n "$program" ] || continue
  csv="$results/$program.csv"
  [ -f "$csv" ] || { printf '%-28s %-30s %8s %6s %s\n' "$ours" "$peer" "-" "$goal" "not run"; continue; }
  # Times in nanoseconds, whatever unit each benchmark reports in.
  awk -F, -v ours="\"$ours\"" -v peer="\"$peer\"" -v goal="$goal" '
    function ns(t, unit) { return unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : unit == "s" ? t * 1e9 : t }
    $1 == ours { a = ns($3, $5) }
    $1 == peer { b = ns($3, $5) }
    END {
      gsub(/"/, "", ours); gsub(/"/, "", peer)
      if (a == "" || b == "" || b == 0) { printf "%-28s %-30s %8s %6s %s\n", ours, peer, "-", goal, "not run"; exit }
      r = a / b
      printf "%-28s %-30s %8.2f %6s %s\n", ours, peer, r, "<=" goal, r <= goal ? "met" : "NOT MET"
    }' "$csv"
done
if [ -f "$results/edit_growth_bench.txt" ]; then
  echo
  echo "== editing commands, 30k objects / 3k (goal <= 12) and undo or redo / the command (goal <= 2)"
  grep -v '^$' "$results/edit_growth_bench.txt" | sed -n '/^command/,$p'
fi
