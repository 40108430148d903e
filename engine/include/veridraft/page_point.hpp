#pragma once

#include <cmath>

namespace veridraft {

// A point in page units: PDF points for PDF pages, pixels for images; origin top-left, y down.
struct PagePoint {
  double x = 0;
  double y = 0;

  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// Euclidean distance, computed as √(dx² + dy²) so that every caller gets the same digits.
inline double distance(PagePoint a, PagePoint b) noexcept {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace veridraft
