#!/usr/bin/env bash
# Runs every benchmark program in build/bench and the WebAssembly benchmarks in bench/*.mjs, and prints
# their figures. Goals are read, not asserted.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for program in "$top"/build/bench/bench_*; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_min_time=0.2 || status=1
done
# Client-side comparisons and WebAssembly figures (the engine and PDFium next to the usual npm packages).
for script in "$top"/bench/*.mjs "$top"/bench/*/*.bench.mjs; do
  [[ -f "$script" ]] || continue
  echo "== ${script#"$top"/}"
  node "$script" || status=1
done
exit $status
