#pragma once

#include <filesystem>

#include "api/caller.hpp"

namespace veridraft::app {

// The keys from settings; those not given are read from <data>/keys.json, or generated into it
// (mode 0600) on first start. Throws std::runtime_error when the file cannot be read or written.
api::Keys load_or_create_keys(const std::filesystem::path& data_dir, api::Keys given);

// "sb_publishable_" + 31 characters (46 in all), "sb_secret_" + 31, and a 256-bit secret.
api::Keys generate_keys();

}  // namespace veridraft::app
