#pragma once

#include <string_view>

namespace veridraft {

// The engine's release version ("major.minor.patch"). Never fails; safe from any thread.
std::string_view engine_version() noexcept;

}  // namespace veridraft
