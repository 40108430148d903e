#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace veridraft::host {

// One file of the client carried inside the program, Brotli-compressed.
struct EmbeddedAsset {
  std::string_view path;        // URL path, "/index.html", "/assets/index-<hash>.js"
  std::string_view compressed;  // Brotli stream
  std::size_t size;             // bytes after decompression
};

// The table generated at build time (sorted by path). Defined by the generated source linked into
// the program; tests link a table of their own fixture files.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace veridraft::host
