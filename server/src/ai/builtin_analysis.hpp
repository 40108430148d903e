#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "veridraft/drawing_analysis.hpp"

// The analyze route's drawing data and the engine's built-in analyser in the route's shapes.
namespace veridraft::ai {

inline constexpr std::size_t kMaxTextRuns = 20'000;
inline constexpr std::size_t kMaxSegments = 400'000;

// The page of an analyze request: `pageSizePt` {width, height}, optional `textRuns` [{text, x, y,
// width, height}] and optional `segments` as a flat list x1, y1, x2, y2, … (page units, y down).
// Malformed runs and segments are skipped; at most kMaxTextRuns and kMaxSegments are read.
AnalysisPage analysis_page_of(const boost::json::value& body);

// The engine's analysis as the route's `analysis` object: points normalised to the page, the
// primary region's concrete volume at the default slab thickness.
boost::json::object builtin_analysis(const AnalysisPage& page);

// Removes the model's regions whose outline runs along no line of the page (when the page has
// lines), and the primary when its region went; returns how many were removed.
int drop_regions_off_ink(boost::json::object& analysis, const AnalysisPage& page);

}  // namespace veridraft::ai
