/*
 * Reads a vector drawing page without user input: it locates the title block from field-name runs,
 * picks the most credible "1:N" text as the sheet scale, rasterises the line segments and
 * flood-fills from each name label to find the closed area around it. Each filled outline is
 * snapped onto the drawing's own line crossings and, when the scale maps to a standard
 * calibration, measured in square metres. The largest region becomes the primary one with an
 * evidence sentence. outline_touches_ink separately tests whether a ring lies along any segment.
 */
#include "veridraft/drawing_analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "veridraft/area_fill.hpp"
#include "veridraft/calibration.hpp"
#include "veridraft/measurement.hpp"
#include "veridraft/number_format.hpp"

namespace veridraft {
namespace {

// Field names of a title block; a run that is exactly one of them marks the block.
constexpr std::array<std::string_view, 14> kTitleBlockFields{"축척",  "도면명", "도면번호", "도면 번호", "공사명",
                                                             "일자",  "날짜",   "설계",     "검토",      "승인",
                                                             "SCALE", "TITLE",  "DWG NO",   "DATE"};
constexpr std::array<std::string_view, 3> kScaleWords{"축척", "SCALE", "S="};

// Closed regions reached from a name must not be slivers of the raster.
constexpr std::int64_t kMinRegionPixels = 400;
// A vertex of a traced outline moves to a line crossing at most this many pixels away.
constexpr double kCornerSnapPixels = 3.0;

// Trims spaces, tabs, CR and LF; all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string{text.substr(first, last - first + 1)};
}

// Only ASCII letters change case, so multibyte Hangul bytes pass through untouched.
std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != text.npos; });
}

PagePoint centre(const TextRun& run) { return {run.x + run.width / 2, run.y + run.height / 2}; }

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;
  // The first add sets the box and later ones grow it; a box never added to contains nothing.
  void add(double l, double t, double r, double b) {
    if (empty) {
      left = l, top = t, right = r, bottom = b;
      empty = false;
      return;
    }
    left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
  }
  bool contains(PagePoint p) const { return !empty && p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// The title block: the box around its field names (two at least) and the values on their rows.
Box title_block_box(const std::vector<TextRun>& runs) {
  Box names;
  int fields = 0;
  for (const TextRun& run : runs) {
    const std::string text = upper_ascii(trimmed(run.text));
    if (std::find(kTitleBlockFields.begin(), kTitleBlockFields.end(), text) == kTitleBlockFields.end()) continue;
    names.add(run.x, run.y, run.x + run.width, run.y + run.height);
    ++fields;
  }
  // One field name is not enough; the empty box is returned and contains() is false everywhere.
  if (fields < 2) return {};
  Box box = names;
  for (const TextRun& run : runs) {
    const PagePoint at = centre(run);
    // Values join when their centre lies within the names' vertical span and not left of the
    // names, so the block grows rightward along its rows.
    if (at.y >= names.top && at.y <= names.bottom && at.x >= names.left) {
      box.add(run.x, run.y, run.x + run.width, run.y + run.height);
    }
  }
  return box;
}

struct ScaleReading {
  std::string text;
  std::string key;
  double confidence = 0;
};

// The best ratio on the page: one beside a scale label wins over a bare one, and one in the
// title block's corner over one elsewhere; the first found breaks ties.
std::optional<ScaleReading> read_scale(const AnalysisPage& page, const Box& title_block) {
  std::optional<ScaleReading> best;
  for (const TextRun& run : page.runs) {
    const auto key = parse_detected_scale(run.text);
    if (!key) continue;
    const std::string upper = upper_ascii(run.text);
    bool labelled = contains_any(upper, kScaleWords);
    for (const TextRun& other : page.runs) {
      if (labelled) break;
      const std::string word = upper_ascii(trimmed(other.text));
      // Same row means the centres differ by at most the taller run's height; the label must sit
      // left of the ratio.
      const bool same_row = std::abs(centre(other).y - centre(run).y) <= std::max(run.height, other.height);
      labelled = same_row && other.x < run.x && contains_any(word, kScaleWords);
    }
    double confidence = labelled ? kScaleConfidenceLabelled : kScaleConfidenceBare;
    if (labelled && title_block.contains(centre(run))) confidence = kScaleConfidenceTitleBlock;
    // Only strictly higher confidence replaces, so among equals the earliest run stays.
    if (!best || confidence > best->confidence) best = ScaleReading{trimmed(run.text), std::string{*key}, confidence};
  }
  return best;
}

// A name worth a region: it holds a letter (Hangul or Latin) and is no ratio.
bool is_name(const TextRun& run) {
  const std::string text = trimmed(run.text);
  // Text such as "SCALE 1:100" holds letters but carries a ratio, so it is not taken as a name.
  if (text.empty() || parse_detected_scale(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xEA && c <= 0xED) return true;  // lead bytes of the Hangul syllables block in UTF-8
  }
  return false;
}

// White page with every segment drawn one pixel wide, 4-connected so no fill slips through a
// diagonal.
std::vector<std::uint8_t> rasterise(const AnalysisPage& page, double scale, int width, int height) {
  // Every channel starts at 255, giving a white opaque page; ink sets RGB to 0 and leaves alpha.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  const auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    rgba[at] = rgba[at + 1] = rgba[at + 2] = 0;
  };
  for (const PageSegment& segment : page.segments) {
    const double x0 = segment.a.x * scale, y0 = segment.a.y * scale;
    const double x1 = segment.b.x * scale, y1 = segment.b.y * scale;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
    // Twice the longer pixel extent, so successive samples never move more than half a pixel along
    // either axis.
    const double steps = std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2);
    if (steps > 4.0 * (width + height)) continue;  // far outside the page
    int last_x = static_cast<int>(std::floor(x0));
    int last_y = static_cast<int>(std::floor(y0));
    ink(last_x, last_y);
    for (double i = 1; i <= steps; ++i) {
      const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * i / steps));
      const int y = static_cast<int>(std::floor(y0 + (y1 - y0) * i / steps));
      // Moving from (5,5) to (6,6) first inks (6,5), so pixels touch by edges and a 4-connected
      // fill cannot leak between them.
      if (x != last_x && y != last_y) ink(x, last_y);  // close the diagonal step
      ink(x, y);
      last_x = x;
      last_y = y;
    }
  }
  return rgba;
}

double point_segment_distance(PagePoint p, const PageSegment& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  // A zero-length segment measures to its endpoint a.
  double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return distance(p, {s.a.x + t * dx, s.a.y + t * dy});
}

std::optional<PagePoint> line_crossing(const PageSegment& s, const PageSegment& t) {
  const double d1x = s.b.x - s.a.x, d1y = s.b.y - s.a.y;
  const double d2x = t.b.x - t.a.x, d2y = t.b.y - t.a.y;
  const double cross = d1x * d2y - d1y * d2x;
  const double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
  // cross over the product of lengths is the sine of the angle between the lines, so pairs meeting
  // at under about 11.5° count as parallel; the crossing may lie beyond either segment's ends.
  if (scale == 0 || std::abs(cross) < 0.2 * scale) return std::nullopt;  // (nearly) parallel
  const double u = ((t.a.x - s.a.x) * d2y - (t.a.y - s.a.y) * d2x) / cross;
  return PagePoint{s.a.x + u * d1x, s.a.y + u * d1y};
}

// Moves each traced vertex to the nearest crossing of two lines near it: a traced outline runs a
// pixel inside the lines, the drawing's corners lie on them.
std::vector<PagePoint> snap_to_corners(const std::vector<PagePoint>& ring, const std::vector<PageSegment>& segments,
                                       double tolerance) {
  std::vector<PagePoint> out;
  out.reserve(ring.size());
  std::vector<const PageSegment*> near;
  for (const PagePoint& vertex : ring) {
    near.clear();
    for (const PageSegment& segment : segments) {
      if (point_segment_distance(vertex, segment) <= tolerance) near.push_back(&segment);
    }
    std::optional<PagePoint> best;
    // A crossing counts only within 1.5 × tolerance of the vertex, though its lines are gathered
    // within tolerance.
    double best_distance = tolerance * 1.5;
    for (std::size_t i = 0; i < near.size(); ++i) {
      for (std::size_t j = i + 1; j < near.size(); ++j) {
        const auto crossing = line_crossing(*near[i], *near[j]);
        if (!crossing) continue;
        const double d = distance(vertex, *crossing);
        if (d < best_distance) best = crossing, best_distance = d;
      }
    }
    const PagePoint moved = best.value_or(vertex);
    // Vertices snapping to the same crossing merge, so a ring can shrink below three points; the
    // caller drops such rings.
    if (out.empty() || distance(out.back(), moved) > 1e-9) out.push_back(moved);
  }
  while (out.size() > 1 && distance(out.front(), out.back()) <= 1e-9) out.pop_back();
  return out;
}

bool inside(const std::vector<PagePoint>& ring, PagePoint p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PagePoint a = ring[i], b = ring[j];
    // Even-odd ray cast toward +x: each edge crossing the horizontal through p flips the result.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double segment_distance(const PageSegment& s, const PageSegment& t) {
  const auto orientation = [](PagePoint a, PagePoint b, PagePoint c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  const double o1 = orientation(s.a, s.b, t.a), o2 = orientation(s.a, s.b, t.b);
  const double o3 = orientation(t.a, t.b, s.a), o4 = orientation(t.a, t.b, s.b);
  // A proper crossing, each segment's endpoints strictly on opposite sides of the other, gives 0;
  // touching, collinear and separate segments fall to the endpoint distances.
  if (((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0)) && o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return 0;
  return std::min({point_segment_distance(s.a, t), point_segment_distance(s.b, t), point_segment_distance(t.a, s),
                   point_segment_distance(t.b, s)});
}

}  // namespace

DrawingAnalysis analyse_drawing(const AnalysisPage& page) {
  DrawingAnalysis analysis;
  const Box title_block = title_block_box(page.runs);
  double points_per_mm = 0;
  if (const auto reading = read_scale(page, title_block)) {
    analysis.scale = reading->text;
    analysis.scale_key = reading->key;
    analysis.scale_confidence = reading->confidence;
    // The area scale comes from the standard table, so the nearest standard ratio decides it;
    // without a reading points_per_mm stays 0.
    if (const auto calibration = calibration_from_standard_scale(reading->key, {}).calibration) {
      points_per_mm = calibration->pdf_points_per_mm;
    }
  }
  // The scale is reported even when the page lacks a usable size or segments; the region search
  // needs both.
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) || !std::isfinite(page.height) ||
      page.segments.empty()) {
    return analysis;
  }

  // scale is raster pixels per page point, so the longer page side spans kAnalysisRasterLongSide
  // pixels; snap_tolerance turns kCornerSnapPixels back into page units.
  const double scale = kAnalysisRasterLongSide / std::max(page.width, page.height);
  const int width = std::max(1, static_cast<int>(std::ceil(page.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(page.height * scale)));
  const std::vector<std::uint8_t> rgba = rasterise(page, scale, width, height);
  const RgbaImage image{rgba, width, height};
  const double snap_tolerance = kCornerSnapPixels / scale;

  for (const TextRun& run : page.runs) {
    const PagePoint seed = centre(run);
    // Labels inside the title block are skipped, and a label inside an already found region adds
    // nothing, so two names in one area give one region.
    if (!is_name(run) || title_block.contains(seed)) continue;
    const bool known = std::any_of(analysis.regions.begin(), analysis.regions.end(),
                                   [&](const AnalysedRegion& region) { return inside(region.polygon, seed); });
    if (known) continue;
    const AreaFill fill = fill_area_outline(image, seed, scale, kDefaultFillThreshold);
    // Fills that fail or cover fewer than kMinRegionPixels pixels are dropped as slivers.
    if (fill.status != FillStatus::filled || fill.filled_pixels < kMinRegionPixels) continue;
    std::vector<PagePoint> polygon = snap_to_corners(fill.polygon, page.segments, snap_tolerance);
    if (polygon.size() < 3) continue;
    AnalysedRegion region;
    // Ids follow discovery order: r1, r2 and so on.
    region.id = "r" + std::to_string(analysis.regions.size() + 1);
    region.label = trimmed(run.text);
    const double area_points = polygon_area(polygon);
    // polygon_area is in square points; dividing by points per mm squared gives mm², then by 1e6
    // gives m²: 10000 pt² at 0.1 points per mm is 1000000 mm², so 1 m². Without a scale the area
    // is 0.
    region.area_sqm = points_per_mm > 0 ? area_points / (points_per_mm * points_per_mm) / 1e6 : 0;
    region.confidence = points_per_mm > 0 ? kRegionConfidence : kRegionConfidenceUnscaled;
    region.polygon = std::move(polygon);
    analysis.regions.push_back(std::move(region));
  }

  // max_element returns the first of equal largest areas, so ties go to the earlier region.
  const auto largest = std::max_element(analysis.regions.begin(), analysis.regions.end(),
                                        [](const AnalysedRegion& a, const AnalysedRegion& b) {
                                          return polygon_area(a.polygon) < polygon_area(b.polygon);
                                        });
  if (largest != analysis.regions.end()) {
    analysis.primary_region_id = largest->id;
    // The evidence names the region, the scale key with the area to one decimal or an
    // unknown-scale note, and the assumed thickness to two decimals.
    analysis.primary_evidence =
        "내장 분석기 — 도면 선으로 닫힌 영역 \"" + largest->label + "\", " +
        (analysis.scale_key ? "축척 " + *analysis.scale_key + " 기준 면적 " + format_fixed(largest->area_sqm, 1) + "㎡"
                            : std::string{"축척 미확인"}) +
        ", 두께 " + format_fixed(kDefaultSlabThicknessM, 2) + "m 가정";
  }
  return analysis;
}

bool outline_touches_ink(const std::vector<PagePoint>& ring, const std::vector<PageSegment>& segments,
                         double tolerance) {
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // The closing edge from the last vertex back to the first is tested too; an empty ring never
    // touches.
    const PageSegment edge{ring[i], ring[(i + 1) % ring.size()]};
    for (const PageSegment& segment : segments) {
      if (segment_distance(edge, segment) <= tolerance) return true;
    }
  }
  return false;
}

}  // namespace veridraft
