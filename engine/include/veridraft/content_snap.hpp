#pragma once
// Snapping to the drawing itself: find the ink pixels near a point of the page's pixel snapshot,
// classify each by the shape of the ink around it, and choose one by kind and distance.
// Pure: the caller hands in (a window of) the RGBA pixels; nothing is kept between calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace veridraft {

enum class ContentSnapKind : std::uint8_t { endpoint = 0, edge = 1, corner = 2, intersection = 3 };

// Row-major RGBA pixels, 4 bytes each, `width` × `height`.
struct RgbaView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

struct ContentSnapQuery {
  double x = 0;  // in pixels of the view
  double y = 0;
  double radius = 12;   // pixels examined around the point
  int threshold = 128;  // an ink pixel's luminance is at most this
};

struct ContentSnapHit {
  ContentSnapKind kind = ContentSnapKind::edge;
  double x = 0;  // the pixel's centre
  double y = 0;
  double distance = 0;
};

inline constexpr double kContentSnapRadius = 12;
// A lower-priority kind wins only when the higher one is more than this many pixels farther away.
inline constexpr double kContentSnapPrioritySlack = 5;

// alpha ≥ 8 and 0.299 R + 0.587 G + 0.114 B ≤ threshold.
bool is_ink(const RgbaView& view, int x, int y, int threshold);

// The kind of an ink pixel from the directions in which its neighbours (distance 1 and 2) are ink.
ContentSnapKind classify_ink_pixel(const RgbaView& view, int x, int y, int threshold);

// The 8 direction bits (east = bit 0, then clockwise on screen) of a pixel's ink neighbours.
std::uint8_t ink_directions(const RgbaView& view, int x, int y, int threshold);
ContentSnapKind classify_directions(std::uint8_t bits);

int content_snap_priority(ContentSnapKind kind);

// Chooses among candidates: the nearest of each priority, the highest priority first, giving way
// to a lower one only when more than the slack farther away than it.
std::optional<ContentSnapHit> choose_content_snap(const std::vector<ContentSnapHit>& candidates);

std::optional<ContentSnapHit> content_snap(const RgbaView& view, const ContentSnapQuery& query);

}  // namespace veridraft
