#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "http/router.hpp"

namespace veridraft::app {

// What /app-version.json answers when the data folder holds no app-version.json of its own.
inline constexpr std::string_view kDefaultVersionManifest =
    R"({"latest":"0.0.13","min_supported":"0.0.1","kill_switch":false,"notice":null})";

// The largest manifest file served; a bigger one is treated as missing.
inline constexpr std::uintmax_t kMaxVersionManifestBytes = 64 * 1024;

// GET /app-version.json → the operator's <data>/app-version.json, read at every request (an edit
// takes effect at once), else the shipped default; never cached. The content is passed through:
// clients validate it. Safe from any thread.
http::Router::Handler version_manifest_route(std::filesystem::path file);

}  // namespace veridraft::app
