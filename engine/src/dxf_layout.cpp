// The drawing placed on one page: inserts resolved, bounds and the plot scale.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "veridraft/calibration.hpp"
#include "veridraft/dxf_reader.hpp"

namespace veridraft {
namespace {

// Placed points kept at most; a drawing beyond it (nested arrays of arrays) is expanded in part.
constexpr std::size_t kMaxExpandedPoints = 4'000'000;
// The longer side of A0 paper in millimetres: the plot scale keeps the page within it.
constexpr double kLargestPaperMm = 1189;

class Expander {
 public:
  Expander(const DxfDrawing& drawing, DxfExpanded& out) : drawing_(drawing), out_(out) {}

  void walk(std::uint32_t index, const DxfTransform& m, std::size_t depth) {
    const auto& block = drawing_.blocks[index];
    for (const auto& shape : block.shapes) {
      if (out_.points.size() >= kMaxExpandedPoints) return;
      auto placed = shape;
      placed.first_loop = static_cast<std::uint32_t>(out_.loops.size());
      placed.arc = false;
      for (std::uint32_t l = 0; l < shape.loop_count; ++l) {
        const auto& loop = block.loops[shape.first_loop + l];
        const auto start = out_.points.size();
        if (shape.arc) {
          flatten_arc(&block.points[loop.first_point], out_.points);
          if (shape.closed) out_.points.pop_back();  // a full circle ends where it began
          for (auto i = start; i < out_.points.size(); ++i) out_.points[i] = apply(m, out_.points[i]);
        } else {
          for (std::uint32_t p = 0; p < loop.point_count; ++p) {
            out_.points.push_back(apply(m, block.points[loop.first_point + p]));
          }
        }
        out_.loops.push_back(
            DxfLoop{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(out_.points.size() - start)});
      }
      out_.shapes.push_back(placed);
    }
    const double turn = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
    const double stretch = std::hypot(m.c, m.d);
    for (const auto& text : block.texts) {
      auto placed = text;
      placed.position = apply(m, text.position);
      placed.rotation = text.rotation + turn;
      placed.height = text.height * stretch;
      out_.texts.push_back(std::move(placed));
    }
    if (depth >= 64) return;
    for (const auto& insert : block.inserts) walk(insert.block, compose(m, insert.transform), depth + 1);
  }

 private:
  const DxfDrawing& drawing_;
  DxfExpanded& out_;
};

struct Box {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  void grow(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (!any) {
      *this = Box{x, y, x, y, true};
      return;
    }
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
};

// The placed points of an arc that bound it: its ends and the angles where the placed curve turns
// in x or in y (for x' = a·x + c·y + e that is where tan θ = c / a).
template <typename Visit>
void visit_arc_extremes(const DxfPoint* arc, const DxfTransform& m, const Visit& visit) {
  const DxfPoint c = arc[0];
  const double r = arc[1].x;
  const double start = arc[2].x * std::numbers::pi / 180;
  const double sweep = arc[2].y * std::numbers::pi / 180;
  const auto at = [&](double t) { visit(apply(m, DxfPoint{c.x + r * std::cos(t), c.y + r * std::sin(t)})); };
  at(start);
  at(start + sweep);
  for (const double turn : {std::atan2(m.c, m.a), std::atan2(m.d, m.b)}) {
    for (const double t : {turn, turn + std::numbers::pi}) {
      const double into =
          std::fmod(std::fmod(t - start, 2 * std::numbers::pi) + 2 * std::numbers::pi, 2 * std::numbers::pi);
      if (into <= sweep) at(start + into);
    }
  }
}

// Every placed point and text position of the model space, through every insert, without keeping
// them; stops after kMaxExpandedPoints like the expansion.
template <typename Visit>
void visit_placed(const DxfDrawing& drawing, std::uint32_t index, const DxfTransform& m, std::size_t depth,
                  std::size_t& budget, const Visit& visit) {
  const auto& block = drawing.blocks[index];
  for (const auto& shape : block.shapes) {
    for (std::uint32_t l = 0; l < shape.loop_count; ++l) {
      const auto& loop = block.loops[shape.first_loop + l];
      if (budget < loop.point_count) return;
      budget -= loop.point_count;
      if (shape.arc) {
        visit_arc_extremes(&block.points[loop.first_point], m, visit);
        continue;
      }
      for (std::uint32_t p = 0; p < loop.point_count; ++p) visit(apply(m, block.points[loop.first_point + p]));
    }
  }
  for (const auto& t : block.texts) visit(apply(m, t.position));
  if (depth >= 64) return;
  for (const auto& insert : block.inserts) {
    visit_placed(drawing, insert.block, compose(m, insert.transform), depth + 1, budget, visit);
  }
}

bool finite(const std::optional<DxfPoint>& p) { return p && std::isfinite(p->x) && std::isfinite(p->y); }

}  // namespace

DxfExpanded expand_dxf(const DxfDrawing& drawing) {
  DxfExpanded out;
  if (!drawing.blocks.empty()) Expander{drawing, out}.walk(0, DxfTransform{}, 0);
  return out;
}

DxfBounds dxf_bounds(const DxfDrawing& drawing) {
  Box drawn;
  std::size_t budget = kMaxExpandedPoints;
  if (!drawing.blocks.empty()) {
    visit_placed(drawing, 0, DxfTransform{}, 0, budget, [&](DxfPoint p) { drawn.grow(p.x, p.y); });
  }
  const auto& h = drawing.header;
  if (finite(h.min) && finite(h.max) && h.max->x > h.min->x && h.max->y > h.min->y) {
    // Extents that miss everything drawn are stale (left from an earlier state of the file).
    const bool touches = !drawn.any || (drawn.max_x >= h.min->x && drawn.min_x <= h.max->x && drawn.max_y >= h.min->y &&
                                        drawn.min_y <= h.max->y);
    if (touches) return DxfBounds{h.min->x, h.min->y, h.max->x, h.max->y};
  }
  if (!drawn.any) return DxfBounds{};
  const double pad_x = std::max(1.0, (drawn.max_x - drawn.min_x) * 0.05);
  const double pad_y = std::max(1.0, (drawn.max_y - drawn.min_y) * 0.05);
  return DxfBounds{drawn.min_x - pad_x, drawn.min_y - pad_y, drawn.max_x + pad_x, drawn.max_y + pad_y};
}

DxfPoint dxf_page_size(const DxfBounds& bounds) {
  return DxfPoint{std::max(1.0, bounds.max_x - bounds.min_x), std::max(1.0, bounds.max_y - bounds.min_y)};
}

DxfPageScale dxf_page_scale(const DxfBounds& bounds, double mm_per_unit) {
  if (!std::isfinite(mm_per_unit) || mm_per_unit <= 0) mm_per_unit = 1;
  const auto size = dxf_page_size(bounds);
  const double longer_mm = std::max(size.x, size.y) * mm_per_unit;
  double denominator = 1;
  // 1, 2, 5, 10, 20, 50, … up to the point where the drawing fits on A0.
  constexpr std::array kSteps{1.0, 2.0, 5.0};
  for (double decade = 1; decade < 1e12; decade *= 10) {
    bool found = false;
    for (const double step : kSteps) {
      denominator = step * decade;
      if (longer_mm / denominator <= kLargestPaperMm) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  return DxfPageScale{denominator, mm_per_unit / (kMmPerPdfPoint * denominator)};
}

}  // namespace veridraft
