#pragma once
// A reader for the parts of ASCII DXF that a drawing sheet needs: LINE, CIRCLE, ARC, LWPOLYLINE and
// POLYLINE entities and the header extents, plus the bounds rule that turns them into one page.
// Pure functions over values; safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft {

struct DxfPoint {
  double x = 0;
  double y = 0;
};

enum class DxfEntityKind : std::uint8_t {
  Line = 0,
  Circle = 1,
  Arc = 2,
  LwPolyline = 3,
  Polyline = 4,
  // Any other entity: not drawn; its anchor point (group 10/20), when present, counts for the bounds.
  Other = 5,
};

// One entity. Line, polyline and Other geometry lives in `DxfDrawing::vertices` from `first_vertex`;
// circles and arcs use centre, radius and the angles (degrees, counter-clockwise from +x).
struct DxfEntity {
  DxfEntityKind kind = DxfEntityKind::Other;
  bool closed = false;
  std::uint32_t first_vertex = 0;
  std::uint32_t vertex_count = 0;
  std::optional<DxfPoint> center;
  double radius = 0;
  double start_angle = 0;
  double end_angle = 360;
};

struct DxfExtents {
  std::optional<DxfPoint> min;
  std::optional<DxfPoint> max;
};

struct DxfDrawing {
  std::vector<DxfEntity> entities;
  std::vector<DxfPoint> vertices;
  DxfExtents header;
};

struct DxfBounds {
  double min_x = 0;
  double min_y = 0;
  double max_x = 100;
  double max_y = 100;
};

// Outcome of reading: a drawing, or an error naming the line at fault, or "no result" (the text holds
// no DXF group at all) — the caller words the last two for the user.
struct DxfReadResult {
  std::optional<DxfDrawing> drawing;
  std::string error;  // non-empty on a parse failure
};

// Reads DXF text (UTF-8 or any ASCII-compatible encoding; a leading BOM is skipped). Never throws for
// bad input: malformed text yields `error`, empty text yields neither drawing nor error.
DxfReadResult read_dxf(std::string_view text);

// The page bounds: header $EXTMIN/$EXTMAX when both finite with max > min on both axes; else the
// entity points grown by 5 % of each extent (at least 1 unit) per side; with no point 0..100.
DxfBounds dxf_bounds(const DxfDrawing& drawing);

// Page size of the bounds: each side at least 1 unit.
DxfPoint dxf_page_size(const DxfBounds& bounds);

}  // namespace veridraft
