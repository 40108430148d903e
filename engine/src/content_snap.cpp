/*
 * Finds where a cursor should snap on a rendered RGBA page. content_snap scans ink pixels within
 * the query radius; ink_directions records in an 8-bit mask which compass directions hold ink up
 * to two pixels away; classify_directions turns that mask into intersection, corner, endpoint or
 * edge; and choose_content_snap weighs each kind's priority against distance.
 */
#include "veridraft/content_snap.hpp"

#include "veridraft/ink.hpp"

#include <array>
#include <cmath>

namespace veridraft {
namespace {

struct Offset {
  int dx;
  int dy;
  // Index 0–7 into the direction mask, east first and turning clockwise with y down.
  int bit;
};

// Distance 1: east, south-east, south, south-west, west, north-west, north, north-east (y down).
constexpr std::array<Offset, 8> kNear = {{
    {1, 0, 0},
    {1, 1, 1},
    {0, 1, 2},
    {-1, 1, 3},
    {-1, 0, 4},
    {-1, -1, 5},
    {0, -1, 6},
    {1, -1, 7},
}};

// Distance 2: the 16 pixels of the 5 × 5 ring, each on the bit of its nearest direction.
constexpr std::array<Offset, 16> kFar = {{
    {2, 0, 0},
    {2, 1, 1},
    {2, 2, 1},
    {1, 2, 1},
    {0, 2, 2},
    {-1, 2, 3},
    {-2, 2, 3},
    {-2, 1, 3},
    {-2, 0, 4},
    {-2, -1, 5},
    {-2, -2, 5},
    {-1, -2, 5},
    {0, -2, 6},
    {1, -2, 7},
    {2, -2, 7},
    {2, -1, 7},
}};

int popcount8(std::uint8_t bits) {
  int n = 0;
  for (int i = 0; i < 8; ++i) n += (bits >> i) & 1;
  return n;
}

}  // namespace

bool is_ink(const RgbaView& view, int x, int y, int threshold) {
  if (x < 0 || y < 0 || x >= view.width || y >= view.height) return false;
  // Rows are width × 4 bytes with no padding; coordinates outside the image count as no ink.
  const std::uint8_t* p =
      view.pixels +
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) + static_cast<std::size_t>(x)) * 4;
  return is_ink_pixel(p, threshold);
}

std::uint8_t ink_directions(const RgbaView& view, int x, int y, int threshold) {
  std::uint8_t bits = 0;
  for (const auto& o : kNear) {
    if (is_ink(view, x + o.dx, y + o.dy, threshold)) bits |= static_cast<std::uint8_t>(1u << o.bit);
  }
  for (const auto& o : kFar) {
    // Far pixels only set bits that kNear already defines, so the mask tells where ink lies, not
    // how far away it is.
    if (is_ink(view, x + o.dx, y + o.dy, threshold)) bits |= static_cast<std::uint8_t>(1u << o.bit);
  }
  return bits;
}

ContentSnapKind classify_directions(std::uint8_t bits) {
  int runs = 0;
  std::array<int, 8> starts{};
  // A run starts at a set bit whose cyclic predecessor is clear; bits 7 and 0 are neighbours, so
  // north-east and east form one run.
  for (int i = 0; i < 8; ++i) {
    const bool set = (bits >> i) & 1;
    const bool previous = (bits >> ((i + 7) % 8)) & 1;
    if (set && !previous) starts[static_cast<std::size_t>(runs++)] = i;
  }
  // Three or more separate arms meet here, as at a T or a cross.
  if (runs >= 3) return ContentSnapKind::intersection;
  if (runs == 2) {
    const int apart = std::abs(starts[0] - starts[1]);
    const int shorter = apart < 8 - apart ? apart : 8 - apart;
    // Arms 4 apart (east and west) make a straight line, an edge, and so do arms 3 apart; arms 2
    // or fewer apart (east and south) make a corner.
    return shorter >= 3 ? ContentSnapKind::edge : ContentSnapKind::corner;
  }
  // One run or none is judged by size: a single arm is an endpoint and a wide fan an edge; a full
  // mask has no run start but 8 set bits, so it is an edge too; bare ink gives endpoint.
  const int set = popcount8(bits);
  if (set >= 5) return ContentSnapKind::edge;
  if (set >= 3) return ContentSnapKind::corner;
  return ContentSnapKind::endpoint;
}

ContentSnapKind classify_ink_pixel(const RgbaView& view, int x, int y, int threshold) {
  return classify_directions(ink_directions(view, x, y, threshold));
}

int content_snap_priority(ContentSnapKind kind) {
  switch (kind) {
    case ContentSnapKind::intersection:
      return 3;
    case ContentSnapKind::corner:
    case ContentSnapKind::endpoint:
      return 2;
    case ContentSnapKind::edge:
      return 1;
  }
  return 0;
}

std::optional<ContentSnapHit> choose_content_snap(const std::vector<ContentSnapHit>& candidates) {
  std::array<std::optional<ContentSnapHit>, 4> nearest{};
  for (const auto& c : candidates) {
    // Only the nearest candidate of each priority is kept, and corners and endpoints share one
    // slot.
    auto& kept = nearest[static_cast<std::size_t>(content_snap_priority(c.kind))];
    if (!kept || c.distance < kept->distance) kept = c;
  }
  std::optional<ContentSnapHit> chosen;
  for (int priority = 3; priority >= 1; --priority) {
    const auto& lower = nearest[static_cast<std::size_t>(priority)];
    if (!lower) continue;
    // Going from the highest priority down, an intersection at distance d loses to a lower kind
    // only if that hit lies nearer than d − kContentSnapPrioritySlack.
    if (!chosen || chosen->distance > lower->distance + kContentSnapPrioritySlack) chosen = lower;
  }
  return chosen;
}

std::optional<ContentSnapHit> content_snap(const RgbaView& view, const ContentSnapQuery& query) {
  if (!view.pixels || view.width <= 0 || view.height <= 0 || !std::isfinite(query.x) || !std::isfinite(query.y)) {
    return std::nullopt;
  }
  const double r = query.radius;
  const int x0 = static_cast<int>(std::floor(query.x - r));
  const int x1 = static_cast<int>(std::ceil(query.x + r));
  const int y0 = static_cast<int>(std::floor(query.y - r));
  const int y1 = static_cast<int>(std::ceil(query.y + r));
  std::array<std::optional<ContentSnapHit>, 4> nearest{};
  // The loop covers the circle's bounding box clipped to the image; distances go to pixel centres,
  // and hits report those centres.
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < view.height; ++y) {
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < view.width; ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      const double d = std::hypot(cx - query.x, cy - query.y);
      if (d > r || !is_ink(view, x, y, query.threshold)) continue;
      const auto kind = classify_ink_pixel(view, x, y, query.threshold);
      auto& kept = nearest[static_cast<std::size_t>(content_snap_priority(kind))];
      if (!kept || d < kept->distance) kept = ContentSnapHit{kind, cx, cy, d};
    }
  }
  std::vector<ContentSnapHit> candidates;
  for (const auto& n : nearest) {
    if (n) candidates.push_back(*n);
  }
  return choose_content_snap(candidates);
}

}  // namespace veridraft
