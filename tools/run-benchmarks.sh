#!/usr/bin/env bash
# Runs every benchmark program in build/bench and the WebAssembly benchmarks in bench/*.mjs, and prints
# their figures. Goals are read, not asserted. The server benchmark also runs on a throw-away PostgreSQL
# cluster started here.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
status=0

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -n "$pg_bin" && -x "$pg_bin/initdb" ]]; then
  pg_root=$(mktemp -d)
  as_pg=()
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$pg_root"
    as_pg=(runuser -u postgres --)
  fi
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  stop_pg() { "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_root/data" -m immediate stop >/dev/null 2>&1; rm -rf "$pg_root"; }
  trap stop_pg EXIT
  if "${as_pg[@]}" "$pg_bin/initdb" -D "$pg_root/data" -U postgres -A trust -E UTF8 --no-sync >/dev/null &&
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_root/data" -l "$pg_root/log" -w \
      -o "-p $port -k $pg_root -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off" start >/dev/null &&
    "${as_pg[@]}" psql -h 127.0.0.1 -p "$port" -U postgres -d postgres -qc 'CREATE DATABASE bench' >/dev/null; then
    export VERIDRAFT_BENCH_POSTGRES="postgres://postgres@127.0.0.1:$port/bench"
  fi
fi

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
