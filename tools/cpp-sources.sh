#!/usr/bin/env bash
# The project's own C++ sources, NUL-separated: what clang-format checks and formats.
cd "$(dirname "$0")/.." && git ls-files -z -- 'engine/*.cpp' 'engine/*.hpp' 'server/*.cpp' 'server/*.hpp' 'host/*.cpp' 'host/*.hpp' 'bench/*.cpp' 'bench/*.hpp'
