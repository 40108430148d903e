#!/usr/bin/env bash
# Rewrites the layout of the tree: Prettier for the client, clang-format for the C++ sources. Safe to
# run again after a merge; `make lint` checks what this writes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
(cd client && npx prettier --write --log-level warn --config .prettierrc.json . ../server/tests/api)
tools/cpp-sources.sh | xargs -0 clang-format -i
