#pragma once
// A reader for ASCII DXF as design offices send it: the model space of a drawing with its blocks,
// text, hatches, dimensions and curves, reduced to what a page needs — strokes, fills and text runs
// — plus the bounds rule that turns the drawing into one page.
//
// Block geometry is read once and shared: a drawing is a list of blocks (block 0 is the model
// space), each holding its own shapes and text and referring to other blocks through inserts with
// a transform. `expand_dxf` flattens that tree when every placed point is needed (bounds, snapping).
// Pure functions over values; safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft {

struct DxfPoint {
  double x = 0;
  double y = 0;
};

// Affine map x' = a·x + c·y + e, y' = b·x + d·y + f (the canvas's matrix order).
struct DxfTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;
};

DxfPoint apply(const DxfTransform& m, DxfPoint p) noexcept;
// `outer` after `inner`: apply(compose(outer, inner), p) == apply(outer, apply(inner, p)).
DxfTransform compose(const DxfTransform& outer, const DxfTransform& inner) noexcept;

// How a stroke or a text is drawn. `color` is 0xRRGGBB, or kDxfByBlock when it follows the insert
// that places its block. Line weight in millimetres (kDxfDefaultWeight when none is set); dash
// lengths in drawing units (positive dash, negative gap, 0 dot), empty for a continuous line.
inline constexpr std::int32_t kDxfByBlock = -1;
inline constexpr double kDxfDefaultWeight = 0.25;
struct DxfStyle {
  std::int32_t color = 0;
  double weight_mm = kDxfDefaultWeight;
  std::vector<double> dash;
};

enum class DxfFill : std::uint8_t { None = 0, Solid = 1, Pattern = 2 };

// A run of points inside one block's `points`.
struct DxfLoop {
  std::uint32_t first_point = 0;
  std::uint32_t point_count = 0;
};

// A stroked path (one loop) or a filled area (one or more loops, filled even-odd so islands stay
// open). Curves are flattened into points, except circles and arcs: an `arc` shape's loop holds
// three pairs — the centre, (radius, 0) and (start angle, counter-clockwise sweep) in degrees — so
// that they stay round at any zoom and cost three points; `closed` marks a full circle.
struct DxfShape {
  std::uint32_t style = 0;
  DxfFill fill = DxfFill::None;
  bool closed = false;
  std::uint32_t first_loop = 0;
  std::uint32_t loop_count = 0;
  bool arc = false;
};

// The points of an arc shape's loop (three pairs from `first`), flattened.
void flatten_arc(const DxfPoint* first, std::vector<DxfPoint>& out);

enum class DxfTextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };
enum class DxfTextBaseline : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

// One line of text, UTF-8 with the MTEXT codes already applied. `height` is the cap height in
// drawing units; rotation in degrees, counter-clockwise from +x.
struct DxfTextRun {
  DxfPoint position;
  double height = 1;
  double rotation = 0;
  double width_factor = 1;
  std::string text;
  DxfTextAlign align = DxfTextAlign::Left;
  DxfTextBaseline baseline = DxfTextBaseline::Baseline;
  std::uint32_t style = 0;
};

// A placement of another block; `style` gives the colour its by-block content takes.
struct DxfInsert {
  std::uint32_t block = 0;
  DxfTransform transform;
  std::uint32_t style = 0;
};

struct DxfBlock {
  std::string name;
  std::vector<DxfShape> shapes;
  std::vector<DxfLoop> loops;
  std::vector<DxfPoint> points;
  std::vector<DxfTextRun> texts;
  std::vector<DxfInsert> inserts;
};

struct DxfExtents {
  std::optional<DxfPoint> min;
  std::optional<DxfPoint> max;
};

struct DxfDrawing {
  std::vector<DxfBlock> blocks;  // [0] is the model space
  std::vector<DxfStyle> styles;
  DxfExtents header;
  // $INSUNITS as read (0 when absent or unitless) and the millimetres one drawing unit stands for
  // (millimetres when the drawing does not say: the unit of Korean building drawings).
  int insunits = 0;
  double mm_per_unit = 1;
};

struct DxfBounds {
  double min_x = 0;
  double min_y = 0;
  double max_x = 100;
  double max_y = 100;
};

// Outcome of reading: a drawing, or an error naming the line at fault, or "no result" (the text holds
// no DXF group at all) — the caller words the last two for the user.
struct DxfReadResult {
  std::optional<DxfDrawing> drawing;
  std::string error;  // non-empty on a parse failure
};

// Reads DXF text (UTF-8; a leading BOM is skipped; text in another code page is converted by the
// caller). Never throws for bad input: malformed text yields `error`, empty text yields neither.
// Entities of paper space, of layers switched off or frozen, POINTs and ATTDEFs are left out;
// inserts of unknown blocks and block cycles are dropped.
DxfReadResult read_dxf(std::string_view text);

// The model space with every insert resolved: each shape's points placed in drawing coordinates,
// each text run moved, turned and scaled with its inserts. For bounds, snapping and tests.
struct DxfExpanded {
  std::vector<DxfShape> shapes;
  std::vector<DxfLoop> loops;
  std::vector<DxfPoint> points;
  std::vector<DxfTextRun> texts;
};
DxfExpanded expand_dxf(const DxfDrawing& drawing);

// The page bounds: header $EXTMIN/$EXTMAX when both finite with max > min on both axes and they
// touch the drawn geometry; else the placed points and text positions grown by 5 % of each extent
// (at least 1 unit) per side; with no point 0..100.
DxfBounds dxf_bounds(const DxfDrawing& drawing);

// Size of the bounds in drawing units: each side at least 1 unit.
DxfPoint dxf_page_size(const DxfBounds& bounds);

// The plot scale 1:N that puts the drawing on paper no larger than A0 (1189 mm on its longer side),
// N from 1, 2, 5 × 10^k; and the page units (PDF points of that paper) per drawing unit.
struct DxfPageScale {
  double denominator = 1;
  double points_per_unit = 1;
};
DxfPageScale dxf_page_scale(const DxfBounds& bounds, double mm_per_unit);

// Millimetres per drawing unit for a $INSUNITS code; nullopt for 0 (unitless) and unknown codes.
std::optional<double> dxf_unit_mm(int insunits);

// 0xRRGGBB of an AutoCAD colour index 1..255 as drawn on white paper (7, white, is black).
std::uint32_t dxf_aci_color(int index);

}  // namespace veridraft
