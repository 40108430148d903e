/*
 * Checks analyse_drawing, which reads one page of text runs and line segments and returns a scale,
 * closed room regions with areas and confidences, and a primary region. It also checks
 * outline_touches_ink, which tests whether a ring lies on the drawn lines. The first test compares
 * the sample plan against its known room rectangles. The second builds a page by hand and reuses
 * it: first with a label only, then with a drawn rectangle added.
 */
#include "veridraft/drawing_analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "sample_plan.hpp"

namespace veridraft {
namespace {

TEST(DrawingAnalysis, ReadsTheSamplePlanRoomsAndTitleBlockScale) {
  const DrawingAnalysis analysis = analyse_drawing(samples::sample_plan_page());
  EXPECT_EQ(analysis.scale_key, "1:100");
  EXPECT_EQ(analysis.scale, "1:100");  // the title block's cell, not the heading
  EXPECT_DOUBLE_EQ(analysis.scale_confidence, kScaleConfidenceTitleBlock);

  ASSERT_EQ(analysis.regions.size(), samples::sample_rooms().size());
  for (const samples::SampleRoom& room : samples::sample_rooms()) {
    const auto found = std::find_if(analysis.regions.begin(), analysis.regions.end(),
                                    [&](const AnalysedRegion& region) { return region.label == room.name; });
    ASSERT_NE(found, analysis.regions.end()) << room.name;
    // Sample room corners are in millimetres, so width times height divided by 1e6 gives square
    // metres; 12000 × 12000 would give 144 ㎡.
    const double drawn_sqm = (room.right - room.left) * (room.bottom - room.top) / 1e6;
    // Each area may be off by 1 %, and every sample room must stay below 0.8 confidence.
    EXPECT_NEAR(found->area_sqm, drawn_sqm, drawn_sqm * 0.01) << room.name;
    EXPECT_LT(found->confidence, 0.8);
  }
  // The largest rooms (the two bedrooms) are 144 ㎡; the first of them is primary.
  const auto primary =
      std::find_if(analysis.regions.begin(), analysis.regions.end(),
                   [&](const AnalysedRegion& region) { return region.id == analysis.primary_region_id; });
  ASSERT_NE(primary, analysis.regions.end());
  EXPECT_NEAR(primary->area_sqm, 144, 1.44);
  // The primary region's evidence text must name the scale its area was measured with.
  EXPECT_NE(analysis.primary_evidence.find("1:100"), std::string::npos);
}

TEST(DrawingAnalysis, PagesWithoutRatiosOrLinesGiveNothing) {
  AnalysisPage page;
  page.width = 600;
  page.height = 400;
  page.runs.push_back({"거실", 100, 100, 30, 12});
  DrawingAnalysis analysis = analyse_drawing(page);
  // A lone label with no ratio text and no segments gives no scale key, no regions and no primary
  // region.
  EXPECT_FALSE(analysis.scale_key);
  EXPECT_TRUE(analysis.regions.empty());
  EXPECT_FALSE(analysis.primary_region_id);

  // A closed room without a scale is still proposed, with no area and a low confidence.
  const auto line = [&](double x0, double y0, double x1, double y1) { page.segments.push_back({{x0, y0}, {x1, y1}}); };
  // Four segments whose ends meet trace a 250 by 200 point rectangle, which closes one ring.
  line(50, 50, 300, 50), line(300, 50, 300, 250), line(300, 250, 50, 250), line(50, 250, 50, 50);
  analysis = analyse_drawing(page);
  ASSERT_EQ(analysis.regions.size(), 1U);
  // With no scale the region keeps its four-corner polygon, but its area stays 0.
  EXPECT_EQ(analysis.regions[0].area_sqm, 0);
  EXPECT_DOUBLE_EQ(analysis.regions[0].confidence, kRegionConfidenceUnscaled);
  EXPECT_EQ(analysis.regions[0].polygon.size(), 4U);
}

TEST(OutlineTouchesInk, ARingOffTheLinesIsNotOnTheDrawing) {
  const std::vector<PageSegment> ink{{{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}};
  // The points at y = 1 lie within tolerance 2 of the ink along y = 0, so the ring touches it.
  EXPECT_TRUE(outline_touches_ink({{10, 1}, {90, 1}, {90, 50}}, ink, 2));
  // All three corners are 20 from the ink, far beyond the 0.5 tolerance, so the crossing alone
  // must count.
  EXPECT_TRUE(outline_touches_ink({{50, -20}, {60, 20}, {40, 20}}, ink, 0.5));  // crosses a line
  // The square's nearest point is 20 from y = 0 and 40 from x = 100, so nothing is within 2.
  EXPECT_FALSE(outline_touches_ink({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, ink, 2));
}

}  // namespace
}  // namespace veridraft
