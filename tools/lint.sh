#!/usr/bin/env bash
# Checks, without rewriting anything: the client's lint rules (ESLint), the layout of the client and
# of the server's API suites (Prettier, with the client's settings), the types of every TypeScript
# file that is compiled or run (the client, its tests and the server's API suites), and the layout
# of the C++ sources (clang-format). `make format` rewrites what it can.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
failed=0
step() {
  local name=$1
  shift
  if "$@"; then echo "lint: $name ok"; else echo "lint: $name FAILED"; failed=1; fi
}
step eslint bash -c 'cd client && npx eslint --max-warnings 0 .'
step colour-literals bash -c 'cd client && node lint/colourLiterals.js'
step prettier bash -c 'cd client && npx prettier --check --log-level warn --config .prettierrc.json . ../server/tests/api'
step types bash -c 'cd client && npx tsc --noEmit -p tsconfig.json && npx tsc --noEmit -p ../server/tests/api/tsconfig.json'
step clang-format bash -c 'tools/cpp-sources.sh | xargs -0 clang-format --dry-run -Werror'
exit $failed
