// The built-in drawing analyser for JavaScript (the browser benchmark and tests; the server runs it
// natively for /api/ax/analyze): the page as JSON in, the analysis as an envelope out.
#include <emscripten/bind.h>

#include <string>

#include "json_fields.hpp"
#include "veridraft/drawing_analysis.hpp"

namespace {

using namespace veridraft;
using namespace veridraft::wasm;

// {width, height, textRuns: [{text, x, y, width, height}], segments: [x1, y1, x2, y2, …]}.
std::string analyse(std::string page_json) {
  const auto value = parse(page_json);
  if (!value || !value->is_object()) return error("Malformed page content");
  AnalysisPage page;
  page.width = number(*value, "width").value_or(0);
  page.height = number(*value, "height").value_or(0);
  if (const json* runs = member(*value, "textRuns"); runs && runs->is_array()) {
    for (const json& run : *runs) {
      page.runs.push_back({text(run, "text"), number(run, "x").value_or(0), number(run, "y").value_or(0),
                           number(run, "width").value_or(0), number(run, "height").value_or(0)});
    }
  }
  if (const json* flat = member(*value, "segments"); flat && flat->is_array()) {
    for (std::size_t i = 0; i + 3 < flat->size(); i += 4) {
      const auto at = [&](std::size_t k) { return (*flat)[k].is_number() ? (*flat)[k].get<double>() : 0.0; };
      page.segments.push_back({{at(i), at(i + 1)}, {at(i + 2), at(i + 3)}});
    }
  }
  const DrawingAnalysis analysis = analyse_drawing(page);
  json regions = json::array();
  for (const AnalysedRegion& region : analysis.regions) {
    json polygon = json::array();
    for (const PagePoint& point : region.polygon) polygon.push_back({{"x", point.x}, {"y", point.y}});
    regions.push_back({{"id", region.id},
                       {"label", region.label},
                       {"polygon", polygon},
                       {"areaSqm", region.area_sqm},
                       {"confidence", region.confidence}});
  }
  return ok({{"scale", analysis.scale},
             {"scaleKey", analysis.scale_key.value_or("")},
             {"scaleConfidence", analysis.scale_confidence},
             {"regions", regions},
             {"primaryRegionId", analysis.primary_region_id.value_or("")}});
}

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_analysis) { emscripten::function("analyseDrawing", &analyse); }
