#!/usr/bin/env bash
# The C++ suites under AddressSanitizer and UndefinedBehaviorSanitizer, then each libFuzzer target for
# a bounded time (FUZZ_SECONDS, default 60) from the seeds in fuzz/corpus. Findings are written to
# build/fuzz/findings/<target>/ and fail the run. Needs clang 14 with libFuzzer (tools/apt-packages.txt).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${FUZZ_SECONDS:-60}
status=0

echo "== C++ suites with sanitizers (build/asan)"
cmake --preset asan >/dev/null && cmake --build --preset asan || exit 1
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2 -LE host) || status=1

echo "== fuzz targets (build/fuzz, ${seconds} s each)"
CXX=clang++-14 cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && cmake --build build/fuzz || exit 1
for program in build/fuzz/fuzz_*; do
  [[ -x "$program" ]] || continue
  name=${program##*/fuzz_}
  corpus=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$corpus/" 2>/dev/null
  findings="build/fuzz/findings/$name"
  mkdir -p "$findings"
  echo "-- $name"
  if ! "$program" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"build/fuzz/$name.log"; then
    echo "FINDING in $name (see $findings and build/fuzz/$name.log)"
    tail -40 "build/fuzz/$name.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "build/fuzz/$name.log" | tail -1
  fi
  rm -rf "$corpus"
done
if ((status)); then echo "make fuzz: FAILED"; else echo "make fuzz: no findings"; fi
exit $status
