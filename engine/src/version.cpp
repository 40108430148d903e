/*
 * Exposes the build-time VERIDRAFT_VERSION macro as the engine's version string.
 */
#include "veridraft/version.hpp"

namespace veridraft {

std::string_view engine_version() noexcept { return VERIDRAFT_VERSION; }

}  // namespace veridraft
