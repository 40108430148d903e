#include "veridraft/dxf_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace veridraft {
namespace {

constexpr std::size_t kQuoteLimit = 40;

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
  int digit_count = 0;
  int scale = 0;
  bool any_digit = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any_digit = true;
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
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (i == start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  const int total = scale + exponent;
  if (digit_count <= 15 && total >= -22 && total <= 22) {
    auto value = static_cast<double>(mantissa);
    value =
        total < 0 ? value / kPow10[static_cast<std::size_t>(-total)] : value * kPow10[static_cast<std::size_t>(total)];
    return negative ? -value : value;
  }
  const std::string copy{s};
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<int> parse_code(std::string_view s) {
  s = trim(s);
  if (s.empty() || s.size() > 6) return std::nullopt;
  int value = 0;
  std::size_t i = 0;
  bool negative = false;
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

enum class Section { None, Header, Entities, Other };

// Builds the drawing from group pairs; entities are finished when the next one starts.
class Builder {
 public:
  DxfDrawing drawing;

  void begin_entity(std::string_view type) {
    finish_entity();
    if (in_polyline_) {
      if (type == "VERTEX") {
        current_ = Current::Vertex;
        return;
      }
      finish_polyline();
      if (type == "SEQEND") {
        current_ = Current::Ignored;
        return;
      }
    }
    entity_ = DxfEntity{};
    entity_.first_vertex = static_cast<std::uint32_t>(drawing.vertices.size());
    if (type == "LINE") {
      entity_.kind = DxfEntityKind::Line;
      current_ = Current::Line;
      line_start_.reset();
      line_end_.reset();
    } else if (type == "CIRCLE" || type == "ARC") {
      entity_.kind = type == "ARC" ? DxfEntityKind::Arc : DxfEntityKind::Circle;
      current_ = Current::Round;
    } else if (type == "LWPOLYLINE") {
      entity_.kind = DxfEntityKind::LwPolyline;
      current_ = Current::LwPolyline;
    } else if (type == "POLYLINE") {
      entity_.kind = DxfEntityKind::Polyline;
      current_ = Current::PolylineHead;
      in_polyline_ = true;
    } else if (type == "VERTEX" || type == "SEQEND") {
      current_ = Current::Ignored;  // stray, outside a polyline
    } else {
      entity_.kind = DxfEntityKind::Other;
      current_ = Current::Other;
    }
  }

  void value(int code, double number) {
    switch (current_) {
      case Current::Line:
        if (code == 10) line_start_ = DxfPoint{number, 0};
        if (code == 20 && line_start_) line_start_->y = number;
        if (code == 11) line_end_ = DxfPoint{number, 0};
        if (code == 21 && line_end_) line_end_->y = number;
        break;
      case Current::Round:
        if (code == 10) entity_.center = DxfPoint{number, 0};
        if (code == 20 && entity_.center) entity_.center->y = number;
        if (code == 40) entity_.radius = number;
        if (code == 50) entity_.start_angle = number;
        if (code == 51) entity_.end_angle = number;
        break;
      case Current::LwPolyline:
        if (code == 70) entity_.closed = (static_cast<long long>(number) & 1) != 0;
        if (code == 10) add_vertex(number);
        if (code == 20) set_last_y(number);
        break;
      case Current::PolylineHead:
        // The head's own 10/20 is a dummy elevation point, not a vertex.
        if (code == 70) entity_.closed = (static_cast<long long>(number) & 1) != 0;
        break;
      case Current::Vertex:
        if (code == 10) add_vertex(number);
        if (code == 20) set_last_y(number);
        break;
      case Current::Other:
        if (code == 10 && entity_.vertex_count == 0) add_vertex(number);
        if (code == 20 && entity_.vertex_count == 1 && !anchor_y_set_) {
          set_last_y(number);
          anchor_y_set_ = true;
        }
        break;
      case Current::None:
      case Current::Ignored:
        break;
    }
  }

  static bool wants(int code) {
    return code == 10 || code == 20 || code == 11 || code == 21 || code == 40 || code == 50 || code == 51 || code == 70;
  }

  void finish() {
    finish_entity();
    if (in_polyline_) finish_polyline();
    current_ = Current::None;
  }

  void end_section() { finish(); }

 private:
  enum class Current { None, Line, Round, LwPolyline, PolylineHead, Vertex, Other, Ignored };

  void add_vertex(double x) {
    drawing.vertices.push_back(DxfPoint{x, 0});
    ++entity_.vertex_count;
  }

  void set_last_y(double y) {
    if (entity_.vertex_count > 0) drawing.vertices.back().y = y;
  }

  // Ends the entity being read, except a polyline head, which stays open for its vertices.
  void finish_entity() {
    switch (current_) {
      case Current::Line:
        if (line_start_) add_vertex_point(*line_start_);
        if (line_end_) add_vertex_point(*line_end_);
        drawing.entities.push_back(entity_);
        break;
      case Current::Round:
      case Current::LwPolyline:
        drawing.entities.push_back(entity_);
        break;
      case Current::Other:
        drawing.entities.push_back(entity_);
        anchor_y_set_ = false;
        break;
      case Current::None:
      case Current::PolylineHead:
      case Current::Vertex:
      case Current::Ignored:
        break;
    }
    current_ = Current::None;
  }

  void add_vertex_point(DxfPoint p) {
    drawing.vertices.push_back(p);
    ++entity_.vertex_count;
  }

  void finish_polyline() {
    drawing.entities.push_back(entity_);
    in_polyline_ = false;
  }

  DxfEntity entity_;
  Current current_ = Current::None;
  bool in_polyline_ = false;
  bool anchor_y_set_ = false;
  std::optional<DxfPoint> line_start_;
  std::optional<DxfPoint> line_end_;
};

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
      return text_.substr(start);
    }
    pos_ = end + 1;
    return text_.substr(start, end - start);
  }

  bool rest_is_blank() const {
    return std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

void grow(DxfBounds& b, bool& any, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!any) {
    b = DxfBounds{x, y, x, y};
    any = true;
    return;
  }
  b.min_x = std::min(b.min_x, x);
  b.min_y = std::min(b.min_y, y);
  b.max_x = std::max(b.max_x, x);
  b.max_y = std::max(b.max_y, y);
}

bool finite(const std::optional<DxfPoint>& p) { return p && std::isfinite(p->x) && std::isfinite(p->y); }

}  // namespace

DxfReadResult read_dxf(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LineReader lines{text};
  if (lines.rest_is_blank()) return {};

  Builder builder;
  Section section = Section::None;
  bool expect_section_name = false;
  std::string_view header_variable;

  while (!lines.done()) {
    const auto code_line = lines.next();
    const auto code_line_number = lines.line_number();
    if (trim(code_line).empty() && lines.rest_is_blank()) break;
    const auto code = parse_code(code_line);
    if (!code) {
      return {std::nullopt,
              "line " + std::to_string(code_line_number) + ": group code expected, found " + quoted(trim(code_line))};
    }
    if (lines.done()) {
      return {std::nullopt,
              "line " + std::to_string(code_line_number) + ": group code " + std::to_string(*code) + " has no value"};
    }
    const auto value = trim(lines.next());

    if (*code == 0) {
      if (value == "EOF") break;
      if (value == "SECTION") {
        builder.end_section();
        expect_section_name = true;
        section = Section::Other;
        continue;
      }
      if (value == "ENDSEC") {
        builder.end_section();
        section = Section::None;
        continue;
      }
      if (section == Section::Entities) builder.begin_entity(value);
      continue;
    }
    if (expect_section_name && *code == 2) {
      expect_section_name = false;
      section = value == "HEADER" ? Section::Header : value == "ENTITIES" ? Section::Entities : Section::Other;
      continue;
    }
    if (section == Section::Header) {
      if (*code == 9) {
        header_variable = value;
        continue;
      }
      auto* target = header_variable == "$EXTMIN"   ? &builder.drawing.header.min
                     : header_variable == "$EXTMAX" ? &builder.drawing.header.max
                                                    : nullptr;
      if (target && (*code == 10 || *code == 20)) {
        const auto number = parse_number(value);
        if (!number) {
          return {std::nullopt, "line " + std::to_string(lines.line_number()) + ": invalid number " + quoted(value) +
                                    " for " + std::string{header_variable}};
        }
        if (*code == 10) *target = DxfPoint{*number, std::numeric_limits<double>::quiet_NaN()};
        if (*code == 20 && *target) (*target)->y = *number;
      }
      continue;
    }
    if (section == Section::Entities && Builder::wants(*code)) {
      const auto number = parse_number(value);
      if (!number) {
        return {std::nullopt, "line " + std::to_string(lines.line_number()) + ": invalid number " + quoted(value) +
                                  " for group code " + std::to_string(*code)};
      }
      builder.value(*code, *number);
    }
  }
  builder.finish();
  return {std::move(builder.drawing), {}};
}

DxfBounds dxf_bounds(const DxfDrawing& drawing) {
  const auto& h = drawing.header;
  if (finite(h.min) && finite(h.max) && h.max->x > h.min->x && h.max->y > h.min->y) {
    return DxfBounds{h.min->x, h.min->y, h.max->x, h.max->y};
  }
  DxfBounds b;
  bool any = false;
  for (const auto& e : drawing.entities) {
    if (e.kind == DxfEntityKind::Circle || e.kind == DxfEntityKind::Arc) {
      if (!finite(e.center) || !std::isfinite(e.radius)) continue;
      grow(b, any, e.center->x - e.radius, e.center->y - e.radius);
      grow(b, any, e.center->x + e.radius, e.center->y + e.radius);
      continue;
    }
    const auto end = std::min<std::size_t>(drawing.vertices.size(), std::size_t{e.first_vertex} + e.vertex_count);
    for (std::size_t i = e.first_vertex; i < end; ++i) grow(b, any, drawing.vertices[i].x, drawing.vertices[i].y);
  }
  if (!any) return DxfBounds{};
  const double pad_x = std::max(1.0, (b.max_x - b.min_x) * 0.05);
  const double pad_y = std::max(1.0, (b.max_y - b.min_y) * 0.05);
  return DxfBounds{b.min_x - pad_x, b.min_y - pad_y, b.max_x + pad_x, b.max_y + pad_y};
}

DxfPoint dxf_page_size(const DxfBounds& bounds) {
  return DxfPoint{std::max(1.0, bounds.max_x - bounds.min_x), std::max(1.0, bounds.max_y - bounds.min_y)};
}

}  // namespace veridraft
