/*
 * Builds a fixed A1 test page for the drawing analyser: a border, a five-row title block and a 36
 * m by 20 m plan of six rooms drawn at 1:100, with walls, columns, door swings, dimensions and a
 * heading. Everything is placed in y-up points and passed through a flip into the page's y-down
 * coordinates, so each segment and text run lands in page units with y down. sample_rooms holds
 * the room labels and wall centre lines in building millimetres, which tests can compare with the
 * regions the analyser finds.
 */
#pragma once

// The A1 floor plan of assets/samples/architectural-plan.pdf (made by make_samples.mjs) as the
// client hands it to the analyser: text runs and vector segments in page units, y down. The same
// plan in building millimetres; the page is drawn at 1:100.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "veridraft/drawing_analysis.hpp"

namespace veridraft::samples {

// Converts paper millimetres to points, so 10 mm is about 28.35 pt; dividing by 100 gives points
// per building millimetre at 1:100.
inline constexpr double kMm = 72 / 25.4;  // PDF points per paper millimetre
// An A1 sheet, 841 × 594 mm, in points, landscape.
inline constexpr double kA1Width = 2384;
inline constexpr double kA1Height = 1684;

struct SampleRoom {
  const char* name;
  double x, y;                      // label position, building mm
  double left, top, right, bottom;  // wall centre lines, building mm
};

// Built once on the first call and shared after that. The six rooms tile the 36000 × 20000 mm
// plan, and each label point is its room's centre; for example the first spans 0–12000 by 0–9000
// and is labelled at 6000, 4500.
inline const std::vector<SampleRoom>& sample_rooms() {
  static const std::vector<SampleRoom> rooms{
      {"거실", 6000, 4500, 0, 0, 12000, 9000},
      {"주방·식당", 6000, 14500, 0, 9000, 12000, 20000},
      {"침실 1", 18000, 6000, 12000, 0, 24000, 12000},
      {"침실 2", 30000, 6000, 24000, 0, 36000, 12000},
      {"욕실", 18000, 16000, 12000, 12000, 24000, 20000},
      {"현관", 30000, 16000, 24000, 12000, 36000, 20000},
  };
  return rooms;
}

// Rough run widths: the analyser only uses a run's centre and rows.
inline TextRun run_at(const std::string& text, double pdf_x, double pdf_baseline, double size) {
  double chars = 0;
  // Counts UTF-8 code points by skipping continuation bytes, so a two-syllable Hangul name (six
  // bytes) counts as 2 and at size 16 gets width 2 × 16 × 0.8 = 25.6.
  for (const unsigned char c : text) chars += (c & 0xC0) != 0x80 ? 1 : 0;
  // pdf_baseline is y-up; subtracting it and the size from the page height gives the run's top
  // edge in y-down page units.
  return {text, pdf_x, kA1Height - pdf_baseline - size, chars * size * 0.8, size};
}

inline AnalysisPage sample_plan_page() {
  AnalysisPage page;
  page.width = kA1Width;
  page.height = kA1Height;
  // Callers place everything in y-up coordinates; flip mirrors y so the stored segments use the
  // page's y-down convention.
  const auto flip = [](double x, double y) { return PagePoint{x, kA1Height - y}; };
  const auto line = [&](double x0, double y0, double x1, double y1) {
    page.segments.push_back({flip(x0, y0), flip(x1, y1)});
  };
  const auto rect = [&](double x, double y, double w, double h) {
    // Four segments in order, ending back at the start corner.
    line(x, y, x + w, y), line(x + w, y, x + w, y + h), line(x + w, y + h, x, y + h), line(x, y + h, x, y);
  };
  // Border and title block.
  const double m = 10 * kMm;
  rect(m, m, kA1Width - 2 * m, kA1Height - 2 * m);
  // The title block is 180 × 56 mm in the lower right corner inside the margin (by = m is the
  // bottom in y-up terms).
  const double bw = 180 * kMm, bh = 56 * kMm, bx = kA1Width - m - bw, by = m;
  rect(bx, by, bw, bh);
  const std::vector<std::pair<std::string, std::string>> rows{{"공사명", "베리드래프트 시범 공동주택 신축공사"},
                                                              {"도면명", "1층 평면도"},
                                                              {"도면번호", "A-101"},
                                                              {"축척", "1:100"},
                                                              {"일자", "2025-01-01"}};
  // Five rows share the block height, about 31.7 pt each.
  const double row_h = bh / rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row 0 is the top row: its lower edge lies one row height below the block's top.
    const double ry = by + bh - (i + 1) * row_h;
    // Dividers go on the upper edge of every row but the first, whose upper edge is the block
    // border, giving four inner lines.
    if (i > 0) line(bx, ry + row_h, bx + bw, ry + row_h);
    page.runs.push_back(run_at(rows[i].first, bx + 4 * kMm, ry + row_h / 2 - 4, 10));
    page.runs.push_back(run_at(rows[i].second, bx + 34 * kMm, ry + row_h / 2 - 4, 11));
  }
  // Vertical divider 30 mm in, between the label column at 4 mm and the value column at 34 mm.
  line(bx + 30 * kMm, by, bx + 30 * kMm, by + bh);

  // The plan at 1:100.
  const double k = kMm / 100;
  // k is points per building millimetre, about 0.0283, so the 36000 × 20000 mm plan is about
  // 1020.5 × 566.9 pt; ox centres it across the sheet.
  const double ox = (kA1Width - 36000 * k) / 2;
  // The vertical centre is raised 20 mm (y-up) to leave room for the dimension line below the
  // plan.
  const double oy = (kA1Height - 20000 * k) / 2 + 20 * kMm;
  const auto px = [&](double x) { return ox + x * k; };
  // Building y grows with y-up page y, so after the flip y = 0 lies on the plan's lower edge on
  // the page.
  const auto py = [&](double y) { return oy + y * k; };
  // Each row is x0, y0, x1, y1 in building mm: the outer rectangle first, then the inner walls
  // along the room boundaries listed in sample_rooms.
  const double walls[][4] = {{0, 0, 36000, 0},
                             {36000, 0, 36000, 20000},
                             {36000, 20000, 0, 20000},
                             {0, 20000, 0, 0},
                             {12000, 0, 12000, 20000},
                             {24000, 0, 24000, 12000},
                             {12000, 12000, 36000, 12000},
                             {0, 9000, 12000, 9000},
                             {24000, 12000, 24000, 20000}};
  for (const auto& w : walls) line(px(w[0]), py(w[1]), px(w[2]), py(w[3]));
  for (const double cx : {0.0, 12000.0, 24000.0, 36000.0}) {
    // A 500 mm column square centred on each of the eight points where x is 0, 12000, 24000 or
    // 36000 and y is 0 or 20000.
    for (const double cy : {0.0, 20000.0}) rect(px(cx) - 250 * k, py(cy) - 250 * k, 500 * k, 500 * k);
  }
  // Door swings: open quarter arcs from the wall, flattened.
  const double doors[][3] = {{12000, 3000, 900}, {24000, 8000, 900}, {30000, 12000, 1000}};
  for (const auto& d : doors) {
    const double r = d[2] * k, x = px(d[0]), y = py(d[1]);
    for (int i = 0; i < 8; ++i) {
      const double a0 = M_PI / 2 * i / 8, a1 = M_PI / 2 * (i + 1) / 8;
      // Eight chords from 0 to 90 degrees: the arc starts at the wall point (x, y) and ends at (x
      // + r, y − r) around the centre (x + r, y); a 900 mm door gives r ≈ 25.5 pt.
      line(x + r - r * std::cos(a0), y - r * std::sin(a0), x + r - r * std::cos(a1), y - r * std::sin(a1));
    }
  }
  // Each room name is placed 20 pt left of its label point, with its baseline on that point, at
  // size 16.
  for (const SampleRoom& room : sample_rooms()) page.runs.push_back(run_at(room.name, px(room.x) - 20, py(room.y), 16));
  // Dimensions below the plan and the heading above it.
  for (const auto& [x0, x1] : std::vector<std::pair<double, double>>{{0, 12000}, {12000, 24000}, {24000, 36000}}) {
    line(px(x0), py(-2500), px(x1), py(-2500));
    page.runs.push_back(
        run_at(std::to_string(static_cast<int>(x1 - x0)), (px(x0) + px(x1)) / 2 - 15, py(-2500) + 4, 11));
  }
  // The heading starts at the plan's left edge, 20 mm beyond its far side.
  page.runs.push_back(run_at("1층 평면도  축척 1:100", ox, oy + 20000 * k + 20 * kMm, 28));
  return page;
}

}  // namespace veridraft::samples
