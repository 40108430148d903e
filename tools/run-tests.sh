#!/usr/bin/env bash
# Runs the lint checks and every suite after a build, prints each runner's summary and stage times,
# and fails when any of them fails. The native suites run beside the Node ones: they share no state. The desktop host's
# suites and the desktop program's end-to-end tests start Chromium, so they run last, alone, under a
# virtual X display.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

tools/stage.sh test-native bash -c 'cd build && ctest --output-on-failure -j2 -LE host' >"$logs/native.log" 2>&1 &
native=$!

failed=0
tools/stage.sh lint tools/lint.sh || failed=1
tools/stage.sh test-unit bash -c 'cd client && npx vitest run' || failed=1
# The server's API suites, once per database.
tools/stage.sh test-server-sqlite bash -c \
  'cd client && VERIDRAFT_TEST_DATABASE=sqlite npx vitest run -c vitest.server.config.ts' || failed=1
tools/stage.sh test-server-postgres bash -c \
  'cd client && VERIDRAFT_TEST_DATABASE=postgres npx vitest run -c vitest.server.config.ts' || failed=1
tools/stage.sh test-e2e bash -c 'cd client && npx playwright test' || failed=1

wait $native || failed=1
cat "$logs/native.log"
tools/stage.sh test-host bash -c 'cd build && xvfb-run -a ctest --output-on-failure -L host' || failed=1
# The built program with its embedded client, against a real server, its dialogs answered on the display.
tools/stage.sh test-desktop bash -c 'cd client && xvfb-run -a npx playwright test -c playwright.desktop.config.ts' || failed=1
if ((failed)); then
  echo "make test: FAILED"
  exit 1
fi
echo "make test: all suites passed"
