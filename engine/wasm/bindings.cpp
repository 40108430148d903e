// The engine's JavaScript surface. Only client/core/engine reaches these names.
#include <emscripten/bind.h>

#include <string>

#include "veridraft/version.hpp"

namespace {

std::string version() { return std::string{veridraft::engine_version()}; }

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_engine) { emscripten::function("version", &version); }
