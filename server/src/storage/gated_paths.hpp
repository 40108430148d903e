#pragma once

#include <string_view>

namespace veridraft::storage {

// Objects that only the upload gate writes: a sheet version's drawing file
// "<project>/<sheet>__v<n>.pdf" and anything under "quarantine/". Pure.
bool written_only_by_gate(std::string_view path);

// The sheet id of a sheet version's drawing file path (above), or empty for any other path. Pure.
std::string_view drawing_sheet(std::string_view path);

// A sheet's stored thumbnail "<project>/thumb_<sheet>.jpg": uploaders write it, but its bytes
// must be an image. Pure.
bool is_sheet_thumbnail(std::string_view path);

}  // namespace veridraft::storage
