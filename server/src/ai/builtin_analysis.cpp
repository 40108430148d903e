/*
 * Turns an analyze request's JSON into an AnalysisPage, renders the engine's own analysis of that
 * page as the route's `analysis` object, and filters a model's analysis against the same page.
 * analysis_page_of runs first, and its page then feeds builtin_analysis or drop_regions_off_ink.
 * The page's width and height are the shared scale: they divide page points into 0–1 fractions on
 * the way out and multiply fractions back into page points on the way in.
 */
#include "ai/builtin_analysis.hpp"

#include <boost/json.hpp>

#include <cmath>

namespace veridraft::ai {
namespace json = boost::json;

namespace {

// A model's outline counts as on the drawing when it runs within this share of the page's long
// side of a line (about 8 points on an A1 sheet).
constexpr double kInkTolerance = 0.0035;

// Reads a JSON number as a double. A missing value, a non-number (string, bool, null) or a
// non-finite double gives none, so callers treat every failure alike.
std::optional<double> number(const json::value* value) {
  if (!value) return std::nullopt;
  if (value->is_double()) return std::isfinite(value->as_double()) ? std::optional{value->as_double()} : std::nullopt;
  if (value->is_int64()) return static_cast<double>(value->as_int64());
  if (value->is_uint64()) return static_cast<double>(value->as_uint64());
  return std::nullopt;
}

const json::value* member(const json::value& value, std::string_view name) {
  const auto* object = value.if_object();
  return object ? object->if_contains(name) : nullptr;
}

// Divides each point by the page size and clamps the result to 0–1, so a point past the edge lands
// on it; for example, x = 1200 on a 1000-wide page becomes 1.
json::array normalised(const std::vector<PagePoint>& points, const AnalysisPage& page) {
  json::array out;
  for (const PagePoint& point : points) {
    out.push_back(json::object{{"x", std::clamp(point.x / page.width, 0.0, 1.0)},
                               {"y", std::clamp(point.y / page.height, 0.0, 1.0)}});
  }
  return out;
}

}  // namespace

AnalysisPage analysis_page_of(const json::value& body) {
  AnalysisPage page;
  if (const auto* size = member(body, "pageSizePt")) {
    // When pageSizePt is present, a missing or non-numeric width or height becomes 0, and
    // drop_regions_off_ink later treats that as a page it cannot use.
    page.width = number(member(*size, "width")).value_or(0);
    page.height = number(member(*size, "height")).value_or(0);
  }
  if (const auto* runs = member(body, "textRuns"); runs && runs->is_array()) {
    for (const auto& run : runs->as_array()) {
      // The limit is tested before each run is parsed, so no more than kMaxTextRuns runs are
      // stored and the rest are ignored without error.
      if (page.runs.size() >= kMaxTextRuns) break;
      const auto* text = member(run, "text");
      const auto x = number(member(run, "x")), y = number(member(run, "y"));
      const auto width = number(member(run, "width")), height = number(member(run, "height"));
      // A run that lacks any of the five fields is skipped whole rather than kept with defaults.
      if (!text || !text->is_string() || !x || !y || !width || !height) continue;
      page.runs.push_back({std::string{text->as_string()}, *x, *y, *width, *height});
    }
  }
  if (const auto* segments = member(body, "segments"); segments && segments->is_array()) {
    const auto& flat = segments->as_array();
    // Reads the flat list four numbers at a time and ignores a trailing remainder; for example, 10
    // numbers give two segments and leave the last two. A quad with a bad number is skipped, but
    // the stride stays 4, so the later segments keep their alignment.
    for (std::size_t i = 0; i + 3 < flat.size() && page.segments.size() < kMaxSegments; i += 4) {
      const auto x1 = number(&flat[i]), y1 = number(&flat[i + 1]);
      const auto x2 = number(&flat[i + 2]), y2 = number(&flat[i + 3]);
      if (x1 && y1 && x2 && y2) page.segments.push_back({{*x1, *y1}, {*x2, *y2}});
    }
  }
  return page;
}

json::object builtin_analysis(const AnalysisPage& page) {
  const DrawingAnalysis analysis = analyse_drawing(page);
  json::object out;
  // Scale and scaleConfidence are written only when the engine recognised a scale; otherwise both
  // keys are absent.
  if (analysis.scale_key) {
    out["scale"] = analysis.scale;
    out["scaleConfidence"] = analysis.scale_confidence;
  }
  json::array regions;
  for (const AnalysedRegion& region : analysis.regions) {
    regions.push_back(json::object{{"id", region.id},
                                   {"label", region.label},
                                   {"polygon", normalised(region.polygon, page)},
                                   {"areaSqm", region.area_sqm},
                                   {"confidence", region.confidence},
                                   {"dimensionsUsed", json::array{}}});
  }
  // A primary is emitted only when its id matches one of the produced regions. Its volume is the
  // region's area times kDefaultSlabThicknessM.
  if (analysis.primary_region_id) {
    for (const AnalysedRegion& region : analysis.regions) {
      if (region.id != *analysis.primary_region_id) continue;
      out["primary"] = json::object{{"regionId", region.id},
                                    {"areaSqm", region.area_sqm},
                                    {"volumeM3", region.area_sqm * kDefaultSlabThicknessM},
                                    {"thicknessM", kDefaultSlabThicknessM},
                                    {"confidence", region.confidence},
                                    {"evidence", analysis.primary_evidence}};
    }
  }
  out["regions"] = std::move(regions);
  return out;
}

int drop_regions_off_ink(json::object& analysis, const AnalysisPage& page) {
  auto* regions = analysis.if_contains("regions");
  // With no lines there is nothing to test outlines against, and a page size that is not positive
  // (NaN included) cannot turn fractions back into points. In either case every region is kept and
  // 0 is returned.
  if (page.segments.empty() || !regions || !regions->is_array() || !(page.width > 0) || !(page.height > 0)) return 0;
  // The tolerance scales with the longer side: a 1000 × 700 page gives 0.0035 × 1000 = 3.5 page
  // units.
  const double tolerance = kInkTolerance * std::max(page.width, page.height);
  json::array kept;
  int dropped = 0;
  for (auto& region : regions->as_array()) {
    std::vector<PagePoint> ring;
    if (const auto* polygon = member(region, "polygon"); polygon && polygon->is_array()) {
      for (const auto& point : polygon->as_array()) {
        // Turns the 0–1 fractions back into page units; a missing or non-numeric coordinate counts
        // as 0, which is the page's left or top edge.
        ring.push_back({number(member(point, "x")).value_or(0) * page.width,
                        number(member(point, "y")).value_or(0) * page.height});
      }
    }
    if (outline_touches_ink(ring, page.segments, tolerance)) {
      kept.push_back(std::move(region));
    } else {
      ++dropped;
    }
  }
  *regions = std::move(kept);
  // This runs after the regions were replaced, so a primary that points at a dropped region, or
  // has no regionId, is removed and counted as one more drop.
  if (const auto* primary = analysis.if_contains("primary")) {
    const auto* id = member(*primary, "regionId");
    bool found = false;
    for (const auto& region : regions->as_array()) {
      const auto* region_id = member(region, "id");
      found = found || (id && region_id && *id == *region_id);
    }
    if (!found) {
      analysis.erase("primary");
      ++dropped;
    }
  }
  return dropped;
}

}  // namespace veridraft::ai
