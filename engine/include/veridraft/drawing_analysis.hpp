#pragma once

// The built-in drawing analyser: reads the title-block scale from a page's text runs and proposes
// the closed regions of its vector lines that hold a room or element name. It answers without any
// AI model and says so through lower confidences. Pure functions on values; safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veridraft/measurement.hpp"
#include "veridraft/page_point.hpp"

namespace veridraft {

// The raster the regions are found on keeps its long side at most this many pixels (an A1 sheet at
// about 1.25 pixels per point), so a page costs a bounded 36 MB at most.
inline constexpr int kAnalysisRasterLongSide = 3000;
// Confidences the analyser claims: below what a model states for a clear reading, because it only
// reads lines and words.
inline constexpr double kScaleConfidenceLabelled = 0.6;    // a ratio beside a scale label
inline constexpr double kScaleConfidenceTitleBlock = 0.7;  // …in the title block's corner
inline constexpr double kScaleConfidenceBare = 0.35;       // a ratio alone
inline constexpr double kRegionConfidence = 0.55;
inline constexpr double kRegionConfidenceUnscaled = 0.2;

// A run of text on the page: its box in page units (origin top-left, y down).
struct TextRun {
  std::string text;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// A straight piece of a vector path, in page units (curves arrive flattened).
struct PageSegment {
  PagePoint a;
  PagePoint b;
};

struct AnalysisPage {
  double width = 0;  // page units
  double height = 0;
  std::vector<TextRun> runs;
  std::vector<PageSegment> segments;
};

struct AnalysedRegion {
  std::string id;                  // "r1", "r2", … in the order found
  std::string label;               // the name found inside
  std::vector<PagePoint> polygon;  // page units
  double area_sqm = 0;             // at the detected scale; 0 without one
  double confidence = 0;
};

struct DrawingAnalysis {
  std::string scale;                     // the run the scale was read from; empty when none
  std::optional<std::string> scale_key;  // its standard key, e.g. "1:100"
  double scale_confidence = 0;
  std::vector<AnalysedRegion> regions;
  // The largest region, or none without regions: its id and a concrete volume at the default
  // thickness, with an evidence sentence.
  std::optional<std::string> primary_region_id;
  std::string primary_evidence;
};

// Reads the page. Never fails: a page without a ratio gives no scale, one without closed labelled
// regions gives none. Text runs inside the title block (the box around its field names) are not
// taken as region names.
DrawingAnalysis analyse_drawing(const AnalysisPage& page);

// True when some edge of the ring (page units) runs within `tolerance` of a segment: a model's
// region whose outline crosses no ink is not on the drawing.
bool outline_touches_ink(const std::vector<PagePoint>& ring, const std::vector<PageSegment>& segments,
                         double tolerance);

}  // namespace veridraft
