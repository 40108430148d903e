/*
 * Reads the text form of DXF, a sequence of group-code and value line pairs, into a DxfDrawing.
 * read_dxf walks the lines with LineReader and tracks the current section. It gathers each table
 * record's or entity's groups into a Record and passes it to Builder when the next code-0 line
 * arrives. Builder turns layer and linetype records into lookup tables, BLOCK and ENDBLK into a
 * new block and a return to model space (block 0), and entities into shapes, text runs and named
 * inserts with de-duplicated styles. Only finish resolves insert names, removes base points and
 * breaks insert cycles, so it runs after the last record.
 */
#include "veridraft/dxf_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>

#include "dxf_curves.hpp"
#include "dxf_text.hpp"

namespace veridraft {
namespace {

using dxf::append_arc;
using dxf::append_bulge;
using dxf::append_ellipse;
using dxf::append_spline;

// Error messages quote at most this many characters of the offending text, adding an ellipsis when
// more was cut.
constexpr std::size_t kQuoteLimit = 40;
// An array insert places at most this many copies; a nested tree deeper than this is dropped.
constexpr long long kMaxArrayCopies = 10000;
// drop_cycles erases an insert once its block would sit this many levels below model space.
constexpr std::size_t kMaxBlockDepth = 32;
// Marks a group without a numeric value and a coordinate not yet read; readers test it with
// isfinite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Strips spaces and tabs at both ends and a trailing carriage return, so CRLF files read like LF
// ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) {
  return "'" + std::string{s.substr(0, kQuoteLimit)} + (s.size() > kQuoteLimit ? "…'" : "'");
}

// Decimal number in DXF's plain notation. Most values have few digits, so they are assembled from an
// integer mantissa; longer ones go to strtod for exact rounding.
std::optional<double> parse_number(std::string_view s) {
  // Every power of ten up to 1e22 is exact in a double, so a mantissa of at most 15 digits times
  // one of these is rounded only once.
  static constexpr std::array<double, 23> kPow10{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  std::uint64_t mantissa = 0;
  // Counts significant digits only: leading zeros keep the mantissa at 0 and are not counted, so
  // "0.00125" has 3 digits and scale −5.
  int digit_count = 0;
  int scale = 0;
  bool any_digit = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any_digit = true;
    // Beyond 19 significant integer digits the 64-bit mantissa could overflow, so further digits
    // only raise the scale; the growing count sends the value to strtod.
    if (digit_count < 19) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (mantissa != 0) ++digit_count;
    } else {
      ++scale;
      ++digit_count;
    }
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      any_digit = true;
      if (digit_count < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (mantissa != 0) ++digit_count;
        --scale;
      } else {
        ++digit_count;
      }
    }
  }
  if (!any_digit) return std::nullopt;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    const auto start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Accumulation stops at 100000 so a long exponent cannot overflow int; such a total leaves
      // the fast path.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (i == start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  // Any trailing character, such as an inner space or letter, makes the whole value invalid.
  if (i != s.size()) return std::nullopt;
  const int total = scale + exponent;
  // Fast path example: "12.5e3" gives mantissa 125, scale −1, exponent 3, total 2, so 125 × 100 =
  // 12500.
  if (digit_count <= 15 && total >= -22 && total <= 22) {
    auto value = static_cast<double>(mantissa);
    value =
        total < 0 ? value / kPow10[static_cast<std::size_t>(-total)] : value * kPow10[static_cast<std::size_t>(total)];
    return negative ? -value : value;
  }
  // strtod needs a terminated string, which a view into the file's text is not.
  const std::string copy{s};
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<int> parse_code(std::string_view s) {
  s = trim(s);
  // More than six characters cannot be a group code, which also keeps the value far from int
  // overflow.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int value = 0;
  std::size_t i = 0;
  bool negative = false;
  // Only a minus sign is accepted, so "+5" or "5a" is not a code.
  if (s[0] == '-') {
    negative = true;
    i = 1;
    if (s.size() == 1) return std::nullopt;
  }
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

// Group codes whose values the reader takes as numbers (coordinates, sizes, angles, flags,
// counts, colours, weights); a value of one of these that is not a number is a parse error.
bool numeric_code(int code) {
  return (code >= 10 && code <= 59) || (code >= 70 && code <= 79) || (code >= 90 && code <= 99) ||
         (code >= 210 && code <= 230) || (code >= 60 && code <= 69) || code == 370 || code == 420;
}

// One code/value pair: number stays NaN unless the code is numeric, and text views the trimmed
// value.
struct Group {
  int code = 0;
  double number = kNaN;
  std::string_view text;
};

// The groups of one entity or table record, with typed look-ups of its first value for a code.
struct Record {
  std::string_view type;
  std::vector<Group> groups;

  // The first group with the code wins; repeated codes are read in order with Cursor instead.
  const Group* find(int code) const {
    for (const auto& g : groups) {
      if (g.code == code) return &g;
    }
    return nullptr;
  }
  double number(int code, double fallback) const {
    const auto* g = find(code);
    return g && std::isfinite(g->number) ? g->number : fallback;
  }
  // Like number, but truncated toward zero, so flag groups such as 70 can be tested bit by bit.
  int integer(int code, int fallback) const {
    const auto* g = find(code);
    return g && std::isfinite(g->number) ? static_cast<int>(g->number) : fallback;
  }
  std::string_view text(int code) const {
    const auto* g = find(code);
    return g ? g->text : std::string_view{};
  }
  // Pairs the first x group with the first group ten codes higher (10 with 20), wherever each
  // stands.
  std::optional<DxfPoint> point(int x_code) const {
    const auto* gx = find(x_code);
    const auto* gy = find(x_code + 10);
    if (!gx || !gy || !std::isfinite(gx->number) || !std::isfinite(gy->number)) return std::nullopt;
    return DxfPoint{gx->number, gy->number};
  }
};

// Reads the groups of a record in order (hatch boundaries and splines repeat their codes).
class Cursor {
 public:
  explicit Cursor(const std::vector<Group>& groups, std::size_t start = 0) : groups_(groups), at_(start) {}
  bool at(int code) const { return at_ < groups_.size() && groups_[at_].code == code; }
  // Takes only the group at the current position; any other code leaves the cursor in place and
  // yields nullopt.
  std::optional<double> take(int code) {
    if (!at(code)) return std::nullopt;
    return groups_[at_++].number;
  }
  double take_or(int code, double fallback) { return take(code).value_or(fallback); }
  // An x with no y right after it stays consumed even though nullopt is returned.
  std::optional<DxfPoint> take_point(int x_code) {
    const auto x = take(x_code);
    if (!x) return std::nullopt;
    const auto y = take(x_code + 10);
    if (!y) return std::nullopt;
    return DxfPoint{*x, *y};
  }
  // Moves to the next group with `code`; false at the end.
  bool seek(int code) {
    while (at_ < groups_.size() && groups_[at_].code != code) ++at_;
    return at_ < groups_.size();
  }
  void skip_while(int code) {
    while (at(code)) ++at_;
  }
  bool done() const { return at_ >= groups_.size(); }

 private:
  const std::vector<Group>& groups_;
  std::size_t at_;
};

// A layer's settings from its table record; resolve_style turns any negative weight left over,
// such as the −3 given here, into the default weight.
struct Layer {
  int color = 7;
  std::optional<std::uint32_t> true_color;
  // Set by a negative colour index or bit 1 of flag 70; entities on such a layer are skipped.
  bool hidden = false;
  std::string linetype;
  int weight = -3;
};

// ASCII-only upper-casing, through which layer, linetype and block names are matched without
// regard to case.
std::string upper(std::string_view s) {
  std::string out{s};
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A transform {a, b, c, d, e, f} maps x' = a·x + c·y + e and y' = b·x + d·y + f, as apply shows.
DxfTransform translate(double x, double y) { return DxfTransform{1, 0, 0, 1, x, y}; }
// Counter-clockwise rotation by deg degrees.
DxfTransform rotate_deg(double deg) {
  const double r = deg * std::numbers::pi / 180;
  return DxfTransform{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}
DxfTransform scale(double sx, double sy) { return DxfTransform{sx, 0, 0, sy, 0, 0}; }

// Everything that tells two styles apart; its ordering lets styles_ hand out one index per
// distinct look.
struct StyleKey {
  std::int32_t color;
  double weight;
  std::vector<double> dash;
  bool operator<(const StyleKey& o) const {
    return std::tie(color, weight, dash) < std::tie(o.color, o.weight, o.dash);
  }
};

// Turns finished records into the drawing: table records into layers and linetypes, entities
// into shapes, text and inserts of the block being read.
class Builder {
 public:
  // blocks[0] is model space, created here; every other block's index is one more than its entry
  // in block_base_.
  DxfDrawing drawing;

  Builder() { drawing.blocks.emplace_back(); }

  // $EXTMIN and $EXTMAX arrive as separate x (10) and y (20) groups: x starts the point with a NaN
  // y, and a y with no earlier x is ignored. Only a positive $LTSCALE replaces the default 1.
  void header_value(std::string_view variable, const Group& g) {
    if (variable == "$EXTMIN" || variable == "$EXTMAX") {
      auto& target = variable == "$EXTMIN" ? drawing.header.min : drawing.header.max;
      if (g.code == 10) target = DxfPoint{g.number, kNaN};
      if (g.code == 20 && target) target->y = g.number;
    } else if (variable == "$INSUNITS" && g.code == 70 && std::isfinite(g.number)) {
      drawing.insunits = static_cast<int>(g.number);
    } else if (variable == "$LTSCALE" && g.code == 40 && std::isfinite(g.number) && g.number > 0) {
      ltscale_ = g.number;
    }
  }

  // Layers and linetypes are kept under upper-cased names, a later record replacing an earlier one
  // of the same name; other record types are ignored.
  void table_record(const Record& r) {
    if (r.type == "LAYER") {
      Layer layer;
      const int color = r.integer(62, 7);
      layer.color = std::abs(color);
      if (const auto* tc = r.find(420); tc && std::isfinite(tc->number)) {
        layer.true_color = static_cast<std::uint32_t>(static_cast<long long>(tc->number)) & 0xFFFFFFu;
      }
      layer.hidden = color < 0 || (r.integer(70, 0) & 1) != 0;
      layer.linetype = upper(r.text(6));
      layer.weight = r.integer(370, -3);
      layers_[upper(r.text(2))] = layer;
    } else if (r.type == "LTYPE") {
      // Each 49 group is one dash or gap length, in file order; resolve_style applies the pattern
      // only when it has two or more.
      std::vector<double> dash;
      for (const auto& g : r.groups) {
        if (g.code == 49 && std::isfinite(g.number)) dash.push_back(g.number);
      }
      linetypes_[upper(r.text(2))] = dash;
    }
  }

  // A repeated name re-points block_index_ at the newer block, while block_base_ still grows so it
  // stays aligned with drawing.blocks.
  void begin_block(const Record& r) {
    DxfBlock block;
    block.name = std::string{r.text(2)};
    block_base_.push_back(r.point(10).value_or(DxfPoint{}));
    block_index_[upper(block.name)] = static_cast<std::uint32_t>(drawing.blocks.size());
    drawing.blocks.push_back(std::move(block));
    current_ = static_cast<std::uint32_t>(drawing.blocks.size() - 1);
  }

  // Entities after ENDBLK go back into model space.
  void end_block() { current_ = 0; }

  void entity(const Record& r) {
    // While a POLYLINE is open its VERTEX records are kept; any other record closes it first, so
    // SEQEND ends it.
    if (r.type == "VERTEX" && polyline_) {
      polyline_vertices_.push_back(r);
      return;
    }
    finish_polyline();
    // Paper-space entities are dropped only in model space; inside a block group 67 is ignored.
    if (r.integer(67, 0) == 1 && current_ == 0) return;  // paper space
    if (r.integer(60, 0) == 1) return;                   // invisible
    if (layer_hidden(r.text(8))) return;
    // A negative extrusion z (230) marks a mirrored entity; the flag stays set for the helpers
    // called below.
    flip_ = r.number(230, 1) < 0;
    if (r.type == "POLYLINE") {
      // The head waits until its vertices are collected; finish_polyline draws it.
      polyline_ = r;
      polyline_vertices_.clear();
    } else if (r.type == "LINE") {
      const auto a = r.point(10);
      const auto b = r.point(11);
      if (a && b) add_path({*a, *b}, false, r);
    } else if (r.type == "CIRCLE" || r.type == "ARC") {
      round(r);
    } else if (r.type == "LWPOLYLINE") {
      lwpolyline(r);
    } else if (r.type == "ELLIPSE") {
      ellipse(r);
    } else if (r.type == "SPLINE") {
      spline(r);
    } else if (r.type == "SOLID" || r.type == "TRACE" || r.type == "3DFACE") {
      solid(r);
    } else if (r.type == "LEADER") {
      std::vector<DxfPoint> points;
      collect_points(r, 10, points);
      add_path(std::move(points), false, r);
    } else if (r.type == "HATCH") {
      hatch(r);
    } else if (r.type == "TEXT" || r.type == "ATTRIB") {
      // Attributes with bit 1 of flag 70 set draw nothing.
      if (r.type == "ATTRIB" && (r.integer(70, 0) & 1) != 0) return;
      text(r);
    } else if (r.type == "MTEXT") {
      mtext(r);
    } else if (r.type == "INSERT") {
      insert(r);
    } else if (r.type == "DIMENSION") {
      // A DIMENSION draws through the block named in its group 2, placed with the identity
      // transform.
      if (const auto name = r.text(2); !name.empty()) place(std::string{name}, DxfTransform{}, r);
    }
    // POINT, ATTDEF, SEQEND and the rest draw nothing.
  }

  // Ends a POLYLINE whose vertices have all been seen.
  void finish_polyline() {
    if (!polyline_) return;
    const Record head = std::move(*polyline_);
    polyline_.reset();
    const int flags = head.integer(70, 0);
    if ((flags & (16 | 64)) != 0) return;  // 3D meshes and polyface meshes
    std::vector<DxfPoint> vertices;
    std::vector<double> bulges;
    for (const auto& v : polyline_vertices_) {
      if ((v.integer(70, 0) & 16) != 0) continue;  // spline frame control points
      const auto p = v.point(10);
      if (!p) continue;
      vertices.push_back(*p);
      bulges.push_back(v.number(42, 0));
    }
    // Re-reads the head's extrusion so the mirroring matches this polyline whatever flip_ holds
    // now.
    flip_ = head.number(230, 1) < 0;
    add_path(with_bulges(vertices, bulges, (flags & 1) != 0), (flags & 1) != 0, head);
  }

  // Resolves insert names to blocks and drops inserts that would place a block inside itself.
  void finish() {
    // A POLYLINE still open when reading ends is drawn first.
    finish_polyline();
    // Blocks without inserts never grew an entry, so the name list is extended to one per block.
    insert_names_.resize(drawing.blocks.size());
    for (std::size_t b = 0; b < drawing.blocks.size(); ++b) {
      auto& inserts = drawing.blocks[b].inserts;
      const auto& names = insert_names_[b];
      std::vector<DxfInsert> kept;
      kept.reserve(inserts.size());
      for (std::size_t i = 0; i < inserts.size(); ++i) {
        const auto found = block_index_.find(names[i]);
        // An insert naming an unknown block is dropped.
        if (found == block_index_.end()) continue;
        auto insert = inserts[i];
        insert.block = found->second;
        const auto base = block_base_[found->second - 1];
        // The base point is subtracted before the insert's own transform, so the base lands on the
        // insertion point: base (5, 5) inserted at (100, 0) puts the block's (5, 5) at (100, 0).
        insert.transform = compose(insert.transform, translate(-base.x, -base.y));
        kept.push_back(insert);
      }
      inserts = std::move(kept);
    }
    std::vector<std::uint8_t> state(drawing.blocks.size(), 0);  // 0 new, 1 on the path, 2 done
    // Only blocks reachable from model space are walked, starting at depth 0.
    drop_cycles(0, state, 0);
    // A missing or unknown $INSUNITS counts as one millimetre per unit.
    drawing.mm_per_unit = dxf_unit_mm(drawing.insunits).value_or(1.0);
  }

 private:
  DxfBlock& block() { return drawing.blocks[current_]; }

  // Depth-first walk marking blocks on the current path with 1; an insert back into such a block
  // would repeat forever and is erased, as is any insert at the depth limit. Example: A inserts B
  // and B inserts A; walking A, then B, B's insert of A meets state 1 and is removed. A finished
  // block (2) is not walked again.
  void drop_cycles(std::uint32_t b, std::vector<std::uint8_t>& state, std::size_t depth) {
    state[b] = 1;
    auto& inserts = drawing.blocks[b].inserts;
    std::erase_if(inserts, [&](const DxfInsert& i) { return state[i.block] == 1 || depth + 1 >= kMaxBlockDepth; });
    for (std::size_t i = 0; i < drawing.blocks[b].inserts.size(); ++i) {
      const auto child = drawing.blocks[b].inserts[i].block;
      if (state[child] == 0) drop_cycles(child, state, depth + 1);
    }
    state[b] = 2;
  }

  // Consecutive entities mostly share their layer and look: the last answer is kept. The views point
  // into the file's text, which outlives the reading.
  bool layer_hidden(std::string_view name) {
    // string_view compares contents, so the same name in another entity still hits the cache.
    if (!last_layer_ || *last_layer_ != name) {
      last_layer_ = name;
      const auto found = layers_.find(upper(name));
      last_layer_hidden_ = found != layers_.end() && found->second.hidden;
    }
    return last_layer_hidden_;
  }

  // The raw groups resolve_style reads, plus the current block because ByBlock colour depends on
  // it; equal inputs always give the same style index.
  struct StyleInputs {
    std::string_view layer, linetype;
    int aci = 0, weight = 0;
    double true_color = 0, lt_factor = 0;
    std::uint32_t block = 0;
    bool operator==(const StyleInputs&) const = default;
  };

  std::uint32_t style_of(const Record& r) {
    const StyleInputs inputs{r.text(8),       r.text(6), r.integer(62, 256), r.integer(370, -1), r.number(420, -1),
                             r.number(48, 1), current_};
    // Consecutive entities with identical inputs reuse the last index without any map look-ups.
    if (last_style_ && last_style_->first == inputs) return last_style_->second;
    const auto index = resolve_style(r);
    last_style_ = std::pair{inputs, index};
    return index;
  }

  std::uint32_t resolve_style(const Record& r) {
    const auto layer_name = upper(r.text(8));
    const auto found = layers_.find(layer_name);
    const Layer* layer = found == layers_.end() ? nullptr : &found->second;
    const bool in_block = current_ != 0;
    StyleKey key{};
    const int aci = r.integer(62, 256);
    // Colour precedence: an explicit 420 true colour, then ByBlock (index 0, or ByLayer on layer 0
    // inside a block), then the layer's colour for ByLayer (256), then the entity's own index.
    if (const auto* tc = r.find(420); tc && std::isfinite(tc->number)) {
      key.color = static_cast<std::int32_t>(static_cast<long long>(tc->number) & 0xFFFFFF);
    } else if (aci == 0 || (aci == 256 && in_block && layer_name == "0")) {
      key.color = kDxfByBlock;
    } else if (aci == 256) {
      // A layer without a true colour falls back to its index; an unknown layer counts as index 7.
      key.color = layer && layer->true_color ? static_cast<std::int32_t>(*layer->true_color)
                                             : static_cast<std::int32_t>(dxf_aci_color(layer ? layer->color : 7));
    } else {
      key.color = static_cast<std::int32_t>(dxf_aci_color(aci));
    }
    if (key.color == 0xFFFFFF) key.color = 0;  // white ink on white paper is drawn black
    int weight = r.integer(370, -1);
    // −1 defers to the layer (−3 without one); any negative weight left gets the default, and
    // others are divided by 100, so 25 becomes 0.25.
    if (weight == -1) weight = layer ? layer->weight : -3;
    key.weight = weight >= 0 ? weight / 100.0 : kDxfDefaultWeight;
    auto linetype = upper(r.text(6));
    // An empty or BYLAYER linetype takes the layer's; a pattern with fewer than two lengths draws
    // solid.
    if (linetype.empty() || linetype == "BYLAYER") linetype = layer ? layer->linetype : std::string{};
    if (const auto pattern = linetypes_.find(linetype); pattern != linetypes_.end() && pattern->second.size() >= 2) {
      // Lengths scale by $LTSCALE times the entity's own factor (48): LTSCALE 2 with factor 0.5
      // leaves them unchanged.
      const double factor = ltscale_ * r.number(48, 1);
      for (const double d : pattern->second) key.dash.push_back(d * factor);
    }
    // A new look gets the next index in drawing.styles; a known one returns its existing index.
    const auto [at, added] = styles_.try_emplace(key, static_cast<std::uint32_t>(drawing.styles.size()));
    if (added) drawing.styles.push_back(DxfStyle{key.color, key.weight, key.dash});
    return at->second;
  }

  // Mirrors object coordinates whose extrusion points down (how CAD programs store a mirrored arc).
  void to_world(std::vector<DxfPoint>& points) const {
    if (!flip_) return;
    for (auto& p : points) p.x = -p.x;
  }

  // Each path becomes one shape with one loop; fewer than two points draw nothing.
  void add_path(std::vector<DxfPoint> points, bool closed, const Record& r) {
    if (points.size() < 2) return;
    to_world(points);
    auto& b = block();
    b.shapes.push_back(DxfShape{style_of(r), DxfFill::None, closed, static_cast<std::uint32_t>(b.loops.size()), 1});
    b.loops.push_back(DxfLoop{static_cast<std::uint32_t>(b.points.size()), static_cast<std::uint32_t>(points.size())});
    b.points.insert(b.points.end(), points.begin(), points.end());
  }

  // Loops under three points enclose no area and are dropped; with none left the fill is skipped.
  void add_fill(std::vector<std::vector<DxfPoint>> loops, DxfFill fill, const Record& r) {
    std::erase_if(loops, [](const auto& loop) { return loop.size() < 3; });
    if (loops.empty()) return;
    auto& b = block();
    b.shapes.push_back(DxfShape{style_of(r), fill, true, static_cast<std::uint32_t>(b.loops.size()),
                                static_cast<std::uint32_t>(loops.size())});
    for (auto& loop : loops) {
      to_world(loop);
      b.loops.push_back(DxfLoop{static_cast<std::uint32_t>(b.points.size()), static_cast<std::uint32_t>(loop.size())});
      b.points.insert(b.points.end(), loop.begin(), loop.end());
    }
  }

  // Pairs an x group with a y group only when it comes right after, so control and fit points stay
  // apart.
  static void collect_points(const Record& r, int x_code, std::vector<DxfPoint>& out) {
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      if (r.groups[i].code != x_code) continue;
      const double y = i + 1 < r.groups.size() && r.groups[i + 1].code == x_code + 10 ? r.groups[i + 1].number : kNaN;
      if (std::isfinite(r.groups[i].number) && std::isfinite(y)) out.push_back(DxfPoint{r.groups[i].number, y});
    }
  }

  // bulges holds one value per vertex, the bulge of the segment leaving it. A closed path adds a
  // segment from the last vertex back to the first; straight, it adds no point since the shape's
  // closed flag draws it. Three closed vertices without bulges give just v0, v1, v2.
  static std::vector<DxfPoint> with_bulges(const std::vector<DxfPoint>& v, const std::vector<double>& bulges,
                                           bool closed) {
    std::vector<DxfPoint> out;
    if (v.empty()) return out;
    out.push_back(v[0]);
    const std::size_t segments = closed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const auto& next = v[(i + 1) % v.size()];
      if (bulges[i] != 0) {
        append_bulge(out, v[i], next, bulges[i]);
        if (i + 1 == v.size()) out.pop_back();  // the closing arc ends on the first vertex
      } else if (i + 1 < v.size()) {
        out.push_back(next);
      }
    }
    return out;
  }

  // Stores an arc as three points (centre, radius in x, start and sweep in degrees), decoded later
  // by flatten_arc.
  void round(const Record& r) {
    auto c = r.point(10);
    const double radius = r.number(40, kNaN);
    if (!c || !std::isfinite(radius) || radius <= 0) return;
    const bool circle = r.type == "CIRCLE";
    double start = circle ? 0 : r.number(50, 0);
    // The sweep is brought into (0, 360]: start 350, end 10 gives −340 + 360 = 20, and equal
    // angles give a full turn.
    double sweep = circle ? 360 : r.number(51, 360) - start;
    while (sweep <= 0) sweep += 360;
    while (sweep > 360) sweep -= 360;
    if (flip_) {
      // Mirrored in x: an angle a becomes 180° − a and the sweep turns round.
      c->x = -c->x;
      // Example: start 0, sweep 90 mirrors to the quarter from 90° to 180°, so start becomes 180 −
      // 0 − 90 = 90.
      start = 180 - start - sweep;
    }
    auto& b = block();
    b.shapes.push_back(
        DxfShape{style_of(r), DxfFill::None, circle, static_cast<std::uint32_t>(b.loops.size()), 1, true});
    b.loops.push_back(DxfLoop{static_cast<std::uint32_t>(b.points.size()), 3});
    b.points.insert(b.points.end(), {*c, DxfPoint{radius, 0}, DxfPoint{start, sweep}});
  }

  void lwpolyline(const Record& r) {
    std::vector<DxfPoint> vertices;
    std::vector<double> bulges;
    // Code 10 opens a vertex with an unknown y and bulge 0; 20 and 42 fill in the latest vertex,
    // so a y or bulge before any x is ignored.
    for (const auto& g : r.groups) {
      if (g.code == 10) {
        vertices.push_back(DxfPoint{g.number, kNaN});
        bulges.push_back(0);
      } else if (g.code == 20 && !vertices.empty()) {
        vertices.back().y = g.number;
      } else if (g.code == 42 && !bulges.empty() && std::isfinite(g.number)) {
        bulges.back() = g.number;
      }
    }
    // Walks backwards so erasing keeps the indices still to visit valid, and removes each bulge
    // with its vertex to keep the lists in step.
    for (std::size_t i = vertices.size(); i-- > 0;) {
      if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y)) {
        vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(i));
        bulges.erase(bulges.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    const bool closed = (r.integer(70, 0) & 1) != 0;
    add_path(with_bulges(vertices, bulges, closed), closed, r);
  }

  void ellipse(const Record& r) {
    const auto c = r.point(10);
    const auto major = r.point(11);
    if (!c || !major) return;
    // Parameters default to a full turn (0 to 2π) and the ratio to 1.
    const double start = r.number(41, 0);
    const double end = r.number(42, 2 * std::numbers::pi);
    std::vector<DxfPoint> points;
    append_ellipse(points, *c, *major, r.number(40, 1), start, end);
    // A full ellipse repeats its first point at the end; that copy is dropped and the path is
    // marked closed.
    const bool full = std::abs(std::abs(end - start) - 2 * std::numbers::pi) < 1e-9;
    if (full && !points.empty()) points.pop_back();
    add_path(std::move(points), full, r);
  }

  void spline(const Record& r) {
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<DxfPoint> control;
    std::vector<DxfPoint> fit;
    for (const auto& g : r.groups) {
      // Knots (40) and weights (41) are taken in file order; append_spline ignores the weights
      // unless there is one per control point.
      if (g.code == 40) knots.push_back(g.number);
      if (g.code == 41) weights.push_back(g.number);
    }
    collect_points(r, 10, control);
    collect_points(r, 11, fit);
    std::vector<DxfPoint> points;
    // With fewer than two control points the fit points are drawn as a polyline; degree defaults
    // to 3.
    if (control.size() >= 2) {
      append_spline(points, r.integer(71, 3), knots, control, weights);
    } else {
      points = fit;
    }
    add_path(std::move(points), (r.integer(70, 0) & 1) != 0, r);
  }

  void solid(const Record& r) {
    const auto p1 = r.point(10);
    const auto p2 = r.point(11);
    const auto p3 = r.point(12);
    if (!p1 || !p2 || !p3) return;
    // A three-cornered SOLID repeats its third corner as the fourth.
    const auto p4 = r.point(13).value_or(*p3);
    if (r.type == "3DFACE") {
      // A 3DFACE draws only its outline.
      add_path({*p1, *p2, *p3, p4}, true, r);
      return;
    }
    // SOLID corners run 1, 2, 4, 3 around the quadrilateral.
    add_fill({{*p1, *p2, p4, *p3}}, DxfFill::Solid, r);
  }

  void hatch(const Record& r) {
    Cursor cursor{r.groups};
    // Boundary data starts at group 91, the loop count; a hatch without it draws nothing.
    if (!cursor.seek(91)) return;
    const auto loop_count = static_cast<long long>(cursor.take_or(91, 0));
    std::vector<std::vector<DxfPoint>> loops;
    // Each loop opens with its 92 flags; reading stops early once the next group is anything else.
    for (long long l = 0; l < loop_count && cursor.at(92); ++l) {
      const auto flags = static_cast<long long>(cursor.take_or(92, 0));
      std::vector<DxfPoint> loop;
      // Bit 2 marks a polyline boundary: vertices with optional bulges, closed in every case.
      if ((flags & 2) != 0) {
        const bool has_bulge = cursor.take_or(72, 0) != 0;
        cursor.take(73);  // a boundary is closed whatever its flag says
        const auto count = static_cast<long long>(cursor.take_or(93, 0));
        std::vector<DxfPoint> vertices;
        std::vector<double> bulges;
        for (long long v = 0; v < count; ++v) {
          const auto p = cursor.take_point(10);
          if (!p) break;
          vertices.push_back(*p);
          bulges.push_back(has_bulge ? cursor.take_or(42, 0) : 0);
        }
        loop = with_bulges(vertices, bulges, true);
      } else {
        const auto edges = static_cast<long long>(cursor.take_or(93, 0));
        for (long long e = 0; e < edges && cursor.at(72); ++e) {
          // An unreadable or unknown edge drops the whole hatch, not only this loop.
          if (!hatch_edge(cursor, loop)) return;
        }
        // The last edge ends where the first began; the fill closes the loop itself.
        if (loop.size() > 1 && loop.back().x == loop.front().x && loop.back().y == loop.front().y) loop.pop_back();
      }
      cursor.take(97);  // source boundary objects and their handles
      cursor.skip_while(330);
      loops.push_back(std::move(loop));
    }
    // Solid when flag 70 is 1 or the pattern is named SOLID; anything else is a pattern fill.
    const bool solid_fill = r.integer(70, 0) == 1 || upper(r.text(2)) == "SOLID";
    add_fill(std::move(loops), solid_fill ? DxfFill::Solid : DxfFill::Pattern, r);
  }

  // Reads one edge by its 72 type (1 two points, 2 circular arc, 3 elliptical arc, 4 spline) and
  // appends its points, skipping any equal to the loop's last so joined edges share a vertex.
  // Returns false for an unknown type or missing geometry.
  static bool hatch_edge(Cursor& cursor, std::vector<DxfPoint>& loop) {
    const auto type = static_cast<int>(cursor.take_or(72, 0));
    std::vector<DxfPoint> points;
    if (type == 1) {
      const auto a = cursor.take_point(10);
      const auto b = cursor.take_point(11);
      if (!a || !b) return false;
      points = {*a, *b};
    } else if (type == 2 || type == 3) {
      const auto c = cursor.take_point(10);
      // A circular edge has no major axis; an empty point lets the shared check below pass.
      const auto major = type == 3 ? cursor.take_point(11) : std::optional<DxfPoint>{DxfPoint{}};
      // Group 40 is the radius for a circular edge and the minor/major ratio for an elliptical
      // one.
      const double r = cursor.take_or(40, kNaN);
      double start = cursor.take_or(50, 0);
      double end = cursor.take_or(51, 360);
      const bool ccw = cursor.take_or(73, 1) != 0;
      if (!c || !major) return false;
      // A clockwise edge stores its angles mirrored: run from −start down to −end.
      if (!ccw) {
        start = -start;
        end = -end;
      }
      // Example: clockwise with 30 and 90 stored becomes −30 and −90, sweep −30 − (−90) = 60,
      // drawn from −30 clockwise to −90.
      double sweep = ccw ? end - start : start - end;
      while (sweep <= 0) sweep += 360;
      while (sweep > 360) sweep -= 360;
      if (type == 2) {
        append_arc(points, *c, r, start, ccw ? sweep : -sweep);
      } else {
        const double to_rad = std::numbers::pi / 180;
        // Ellipse edges give angles in degrees of the parameter.
        const double from = ccw ? start : end;
        // Drawn counter-clockwise from the lower parameter, then reversed for a clockwise edge so
        // its points still run from −start to −end.
        append_ellipse(points, *c, *major, r, from * to_rad, (from + sweep) * to_rad);
        if (!ccw) std::reverse(points.begin(), points.end());
      }
    } else if (type == 4) {
      const int degree = static_cast<int>(cursor.take_or(94, 3));
      const bool rational = cursor.take_or(73, 0) != 0;
      // Group 74 is stepped over without use.
      cursor.take(74);
      const auto knot_count = static_cast<long long>(cursor.take_or(95, 0));
      const auto control_count = static_cast<long long>(cursor.take_or(96, 0));
      std::vector<double> knots;
      for (long long k = 0; k < knot_count && cursor.at(40); ++k) knots.push_back(cursor.take_or(40, 0));
      std::vector<DxfPoint> control;
      std::vector<double> weights;
      for (long long k = 0; k < control_count; ++k) {
        const auto p = cursor.take_point(10);
        if (!p) return false;
        control.push_back(*p);
        if (rational) weights.push_back(cursor.take_or(42, 1));
      }
      // Fit data (count 97, points 11, then groups 12 and 13) follows the control points and is
      // skipped.
      if (const auto fit_count = cursor.take(97)) {
        for (long long k = 0; k < static_cast<long long>(*fit_count); ++k) cursor.take_point(11);
        cursor.take_point(12);
        cursor.take_point(13);
      }
      append_spline(points, degree, knots, control, weights);
    } else {
      return false;
    }
    for (const auto& p : points) {
      if (loop.empty() || loop.back().x != p.x || loop.back().y != p.y) loop.push_back(p);
    }
    return true;
  }

  void add_text(DxfTextRun run, const Record& r) {
    // Empty text or a non-positive or non-finite height draws nothing.
    if (run.text.empty() || !std::isfinite(run.height) || run.height <= 0) return;
    if (flip_) {
      run.position.x = -run.position.x;
      // Mirroring in x turns a direction at angle a into 180° − a.
      run.rotation = 180 - run.rotation;
    }
    run.style = style_of(r);
    block().texts.push_back(std::move(run));
  }

  void text(const Record& r) {
    // h is the horizontal alignment (72) and v the vertical one (73, or 74 for an attribute).
    const int h = r.integer(72, 0);
    const int v = r.integer(r.type == "ATTRIB" ? 74 : 73, 0);
    const auto first = r.point(10);
    const auto second = r.point(11);
    // Aligned and fitted text starts at the first point; any other alignment but left-on-baseline
    // is placed at the second.
    const bool aligned = h == 3 || h == 5;
    const auto at = !aligned && (h != 0 || v != 0) && second ? second : first;
    if (!at) return;
    DxfTextRun run;
    run.position = *at;
    run.height = r.number(40, 1);
    run.rotation = r.number(50, 0);
    run.width_factor = r.number(41, 1);
    run.text = dxf::single_line_text(r.text(1));
    // h 1 or 4 centres, 2 right-aligns, and anything else, including aligned and fitted text, is
    // left-aligned.
    run.align = h == 1 || h == 4 ? DxfTextAlign::Center : h == 2 ? DxfTextAlign::Right : DxfTextAlign::Left;
    // h 4 sits on the middle; otherwise v, clamped to 0..3, is cast straight to DxfTextBaseline.
    run.baseline = h == 4    ? DxfTextBaseline::Middle
                   : aligned ? DxfTextBaseline::Baseline
                             : static_cast<DxfTextBaseline>(std::clamp(v, 0, 3));
    add_text(std::move(run), r);
  }

  void mtext(const Record& r) {
    const auto at = r.point(10);
    if (!at) return;
    // All 3 groups are joined in order, then group 1 is appended last.
    std::string raw;
    for (const auto& g : r.groups) {
      if (g.code == 3) raw += g.text;
    }
    raw += r.text(1);
    const auto lines = dxf::mtext_lines(raw);
    const double height = r.number(40, 1);
    double rotation = r.number(50, 0);
    // A non-zero direction vector (11) overrides the rotation angle (50).
    if (const auto direction = r.point(11); direction && (direction->x != 0 || direction->y != 0)) {
      rotation = std::atan2(direction->y, direction->x) * 180 / std::numbers::pi;
    }
    // Attachment runs left to right, then top to bottom; column (attachment − 1) % 3 is cast
    // straight to DxfTextAlign.
    const int attachment = std::clamp(r.integer(71, 1), 1, 9);
    // AutoCAD sets lines five thirds of the text height apart at spacing factor 1.
    const double spacing = height * 5.0 / 3.0 * r.number(44, 1);
    const auto n = static_cast<double>(lines.size());
    const double block_height = height + (n - 1) * spacing;
    const int row = (attachment - 1) / 3;  // 0 top, 1 middle, 2 bottom
    // Example with height 3, three lines, spacing 5 (block height 13): top puts baselines at −3,
    // −8, −13, middle at 3.5, −1.5, −6.5, bottom at 10, 5, 0.
    const double first_baseline = row == 0 ? -height : row == 1 ? block_height / 2 - height : (n - 1) * spacing;
    const auto turn = rotate_deg(rotation);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      DxfTextRun run;
      // Each offset turns with the text, so lines stack along its rotated vertical.
      const auto offset = apply(turn, DxfPoint{0, first_baseline - static_cast<double>(i) * spacing});
      run.position = DxfPoint{at->x + offset.x, at->y + offset.y};
      run.height = height;
      run.rotation = rotation;
      run.text = lines[i];
      const int column = (attachment - 1) % 3;
      run.align = static_cast<DxfTextAlign>(column);
      add_text(std::move(run), r);
    }
  }

  void insert(const Record& r) {
    const auto name = r.text(2);
    if (name.empty()) return;
    const auto at = r.point(10).value_or(DxfPoint{});
    const double sx = r.number(41, 1);
    const double sy = r.number(42, 1);
    const double rotation = r.number(50, 0);
    // Counts below one count as one.
    const auto columns = std::max(1, r.integer(70, 1));
    const auto rows = std::max(1, r.integer(71, 1));
    const double column_spacing = r.number(44, 0);
    const double row_spacing = r.number(45, 0);
    long long copies = 0;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // Copies past the cap are not placed but earlier ones stay, so a 200 × 100 array keeps its
        // first 50 rows.
        if (++copies > kMaxArrayCopies) return;
        // Array copies step along the insert's own (rotated) axes; the block's base point is
        // taken off once the blocks are all known.
        auto m = compose(translate(at.x, at.y),
                         compose(rotate_deg(rotation),
                                 compose(translate(column * column_spacing, row * row_spacing), scale(sx, sy))));
        // A mirrored insert flips the whole placed copy in x, after its own transform.
        if (flip_) m = compose(scale(-1, 1), m);
        place(std::string{name}, m, r);
      }
    }
  }

  // Records the insert with block 0 and its name; finish replaces the 0 with the block's index.
  // The name list grows here because blocks may have been added since it was last sized.
  void place(std::string name, const DxfTransform& m, const Record& r) {
    auto& b = block();
    insert_names_.resize(std::max(insert_names_.size(), drawing.blocks.size()));
    b.inserts.push_back(DxfInsert{0, m, style_of(r)});
    insert_names_[current_].push_back(upper(name));
  }

  // Inserts find their blocks by name only at the end, so a block may be used before it is defined.
  std::vector<std::vector<std::string>> insert_names_{1};
  std::map<std::string, Layer, std::less<>> layers_;
  std::map<std::string, std::vector<double>, std::less<>> linetypes_;
  std::map<std::string, std::uint32_t, std::less<>> block_index_;
  // Base point of each defined block, at index block − 1.
  std::vector<DxfPoint> block_base_;
  std::map<StyleKey, std::uint32_t> styles_;
  // Index of the block receiving entities; 0 is model space.
  std::uint32_t current_ = 0;
  double ltscale_ = 1;
  bool flip_ = false;
  // Head of the POLYLINE whose vertices are being collected; empty otherwise.
  std::optional<Record> polyline_;
  std::optional<std::string_view> last_layer_;
  bool last_layer_hidden_ = false;
  std::optional<std::pair<StyleInputs, std::uint32_t>> last_style_;
  std::vector<Record> polyline_vertices_;
};

// Hands out lines as views without copying; after next() line_ is that line's number, counting
// from 1.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  std::size_t line_number() const { return line_; }

  std::string_view next() {
    const auto start = pos_;
    const auto end = text_.find('\n', start);
    ++line_;
    if (end == std::string_view::npos) {
      pos_ = text_.size();
      // A last line with no newline is returned whole.
      return text_.substr(start);
    }
    pos_ = end + 1;
    return text_.substr(start, end - start);
  }

  // True at the end of the text as well, so read_dxf's checks hold for an empty tail.
  bool rest_is_blank() const {
    return std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

enum class Section { None, Header, Tables, Blocks, Entities, Other };

}  // namespace

// Decodes the three-point arc form stored by Builder::round: centre, radius in first[1].x, start
// and sweep in first[2].
void flatten_arc(const DxfPoint* first, std::vector<DxfPoint>& out) {
  append_arc(out, first[0], first[1].x, first[2].x, first[2].y);
}

DxfPoint apply(const DxfTransform& m, DxfPoint p) noexcept {
  return DxfPoint{m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

// apply(compose(o, i), p) equals apply(o, apply(i, p)): i acts first.
DxfTransform compose(const DxfTransform& o, const DxfTransform& i) noexcept {
  return DxfTransform{o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,       o.a * i.c + o.c * i.d,
                      o.b * i.c + o.d * i.d, o.a * i.e + o.c * i.f + o.e, o.b * i.e + o.d * i.f + o.f};
}

// Millimetres per drawing unit for an $INSUNITS code; 0 and codes outside 1..16 give nullopt.
std::optional<double> dxf_unit_mm(int insunits) {
  switch (insunits) {
    case 1:
      return 25.4;
    case 2:
      return 304.8;
    case 3:
      return 1609344.0;
    case 4:
      return 1.0;
    case 5:
      return 10.0;
    case 6:
      return 1000.0;
    case 7:
      return 1e6;
    case 8:
      return 25.4e-6;
    case 9:
      return 0.0254;
    case 10:
      return 914.4;
    case 11:
      return 1e-7;
    case 12:
      return 1e-6;
    case 13:
      return 1e-3;
    case 14:
      return 100.0;
    case 15:
      return 1e4;
    case 16:
      return 1e5;
    default:
      return std::nullopt;
  }
}

DxfReadResult read_dxf(std::string_view text) {
  // A UTF-8 byte order mark is skipped.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LineReader lines{text};
  // Empty or blank input returns a default result without reading further.
  if (lines.rest_is_blank()) return {};

  Builder builder;
  Section section = Section::None;
  bool expect_section_name = false;
  std::string_view header_variable;
  Record record;
  bool in_record = false;

  const auto finish_record = [&] {
    if (!in_record) return;
    in_record = false;
    // In the tables section every record goes to table_record; elsewhere BLOCK and ENDBLK switch
    // the target block and everything else is an entity, including those inside blocks.
    if (section == Section::Tables) {
      builder.table_record(record);
    } else if (record.type == "BLOCK") {
      builder.begin_block(record);
    } else if (record.type == "ENDBLK") {
      // The open POLYLINE belongs to this block, so it is drawn before returning to model space.
      builder.finish_polyline();
      builder.end_block();
    } else {
      builder.entity(record);
    }
  };

  while (!lines.done()) {
    const auto code_line = lines.next();
    const auto code_line_number = lines.line_number();
    // A blank line with only blanks after it ends the file, so trailing newlines need no EOF.
    if (trim(code_line).empty() && lines.rest_is_blank()) break;
    const auto code = parse_code(code_line);
    if (!code) {
      return {std::nullopt,
              "line " + std::to_string(code_line_number) + ": group code expected, found " + quoted(trim(code_line))};
    }
    // A code on the last line has no value line and is an error.
    if (lines.done()) {
      return {std::nullopt,
              "line " + std::to_string(code_line_number) + ": group code " + std::to_string(*code) + " has no value"};
    }
    const auto value = trim(lines.next());

    if (*code == 0) {
      // Any code-0 line first hands over the record being built.
      finish_record();
      if (value == "EOF") break;
      if (value == "SECTION") {
        // A POLYLINE still open is drawn before the section changes.
        builder.finish_polyline();
        expect_section_name = true;
        section = Section::Other;
        continue;
      }
      if (value == "ENDSEC") {
        builder.finish_polyline();
        section = Section::None;
        continue;
      }
      // Only these sections build records; a code-0 line elsewhere, and the groups after it, are
      // ignored.
      if (section == Section::Tables || section == Section::Blocks || section == Section::Entities) {
        record.type = value;
        record.groups.clear();
        in_record = true;
      }
      continue;
    }
    // The name is the group 2 right after SECTION; groups before it fall through and are ignored,
    // as no record is open.
    if (expect_section_name && *code == 2) {
      expect_section_name = false;
      section = value == "HEADER"     ? Section::Header
                : value == "TABLES"   ? Section::Tables
                : value == "BLOCKS"   ? Section::Blocks
                : value == "ENTITIES" ? Section::Entities
                                      : Section::Other;
      continue;
    }
    if (section == Section::Header) {
      if (*code == 9) {
        header_variable = value;
        continue;
      }
      const bool extents = header_variable == "$EXTMIN" || header_variable == "$EXTMAX";
      const bool wanted = (extents && (*code == 10 || *code == 20)) ||
                          (header_variable == "$INSUNITS" && *code == 70) ||
                          (header_variable == "$LTSCALE" && *code == 40);
      if (!wanted) continue;
      const auto number = parse_number(value);
      if (!number) {
        // Only the extents must be numbers; a bad $INSUNITS or $LTSCALE value is skipped.
        if (!extents) continue;
        // line_number() now gives the value's line, which the error names.
        return {std::nullopt, "line " + std::to_string(lines.line_number()) + ": invalid number " + quoted(value) +
                                  " for " + std::string{header_variable}};
      }
      builder.header_value(header_variable, Group{*code, *number, value});
      continue;
    }
    // Groups before the first record of a section belong to nothing and are dropped.
    if (!in_record) continue;
    Group group{*code, kNaN, value};
    // Numeric codes must parse; any other code keeps only its text.
    if (numeric_code(*code)) {
      const auto number = parse_number(value);
      if (!number) {
        return {std::nullopt, "line " + std::to_string(lines.line_number()) + ": invalid number " + quoted(value) +
                                  " for group code " + std::to_string(*code)};
      }
      group.number = *number;
    }
    record.groups.push_back(group);
  }
  // A file ending without EOF still has its last record handed over before finish resolves the
  // blocks.
  finish_record();
  builder.finish();
  return {std::move(builder.drawing), {}};
}

}  // namespace veridraft
