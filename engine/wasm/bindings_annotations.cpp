// The annotation rules and the DXF reader as the client's engine module sees them.
// DXF bytes arrive through the module heap (the caller copies them in with one HEAPU8.set), and the
// parsed geometry leaves as two flat Float64Arrays, so a large drawing never crosses as JS objects.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "veridraft/annotation_rules.hpp"
#include "veridraft/dxf_reader.hpp"

namespace {

using emscripten::val;

// Anything other than a JS string, a missing member included, reads as an empty string.
std::string text_member(const val& object, const char* name) {
  const val member = object[name];
  return member.isString() ? member.as<std::string>() : std::string{};
}

// Only the boolean true counts; 1, "true" or a missing member all read as false.
bool bool_member(const val& object, const char* name) {
  const val member = object[name];
  return member.isTrue();
}

// Fills the classification facts from a plain JS object; absent fields stay empty or false, so
// partial objects are accepted.
veridraft::AnnotationFacts facts_from(const val& object) {
  veridraft::AnnotationFacts facts;
  facts.type = text_member(object, "type");
  facts.layer = text_member(object, "layer");
  facts.subject = text_member(object, "subject");
  facts.source = text_member(object, "source");
  facts.geometry_type = text_member(object, "geometryType");
  facts.measurement_type = text_member(object, "measurementType");
  facts.payload_has_symbol = bool_member(object, "payloadHasSymbol");
  facts.payload_has_author_id = bool_member(object, "payloadHasAuthorId");
  return facts;
}

// Copies the view into a std::string so that the JS value owns its text.
val text(std::string_view s) { return val(std::string{s}); }

// The display kind is worked out first because the subject is chosen according to it; the source
// class supplies both the name and the colour.
val classify_annotation(const val& input) {
  const auto facts = facts_from(input);
  const auto kind = veridraft::display_kind_of(facts);
  const auto source = veridraft::source_class_of(facts);
  val out = val::object();
  out.set("layer", veridraft::annotation_layer(facts.layer));
  out.set("displayKind", text(veridraft::display_kind_name(kind)));
  out.set("subject", veridraft::annotation_subject(facts.subject, kind));
  out.set("sourceClass", text(veridraft::source_class_name(source)));
  out.set("sourceColor", text(veridraft::source_class_color(source)));
  return out;
}

// One object per review status, in the engine's order; an empty colour or theme variable becomes
// null.
val review_statuses() {
  val rows = val::array();
  for (const auto& row : veridraft::review_statuses()) {
    val item = val::object();
    item.set("value", text(row.value));
    item.set("color", row.color.empty() ? val::null() : text(row.color));
    item.set("fillAlpha", row.fill_alpha);
    item.set("themeVariable", row.theme_variable.empty() ? val::null() : text(row.theme_variable));
    rows.call<void>("push", item);
  }
  return rows;
}

// Returns null when the text does not parse, otherwise the milliseconds as a number.
val parse_timestamp(const std::string& text) {
  const auto ms = veridraft::parse_timestamp_ms(text);
  return ms ? val(*ms) : val::null();
}

// keys: [{ zOrder, createdAt, id }] → Uint32Array of indices in drawing order.
val annotation_order(const val& keys) {
  const auto length = keys["length"].as<unsigned>();
  std::vector<veridraft::OrderKey> order_keys(length);
  for (unsigned i = 0; i < length; ++i) {
    const val key = keys[i];
    const val z = key["zOrder"];
    // A zOrder that is not a number sorts as 0, and a missing createdAt or id reads as empty.
    order_keys[i].z_order = z.isNumber() ? z.as<double>() : 0.0;
    order_keys[i].created_at = text_member(key, "createdAt");
    order_keys[i].id = text_member(key, "id");
  }
  const auto order = veridraft::annotation_order(order_keys);
  // typed_memory_view points into the module heap without copying; slice makes a JS-owned copy
  // before order is destroyed on return.
  return val(emscripten::typed_memory_view(order.size(), order.data())).call<val>("slice");
}

// These layouts let points_of and loops_of reinterpret the vectors as flat arrays of two values
// per element.
static_assert(sizeof(veridraft::DxfPoint) == 2 * sizeof(double), "points are read as x, y pairs");
static_assert(sizeof(veridraft::DxfLoop) == 2 * sizeof(std::uint32_t), "loops are read as first, count pairs");

// The same copy-out as annotation_order: a view over the vector, then slice.
template <typename T>
val copy_of(const std::vector<T>& values) {
  return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

// n points become 2n doubles: x0, y0, x1, y1, and so on.
val points_of(const std::vector<veridraft::DxfPoint>& points) {
  return val(emscripten::typed_memory_view(points.size() * 2, reinterpret_cast<const double*>(points.data())))
      .call<val>("slice");
}

// Each loop goes out as its first point index and its point count.
val loops_of(const std::vector<veridraft::DxfLoop>& loops) {
  return val(emscripten::typed_memory_view(loops.size() * 2, reinterpret_cast<const std::uint32_t*>(loops.data())))
      .call<val>("slice");
}

// One block as flat arrays: shapes (style, fill, closed, first loop, loop count, arc), loops (first
// point, point count), points (x, y), inserts (block, a, b, c, d, e, f, style) and text objects.
val block_of(const veridraft::DxfBlock& block) {
  std::vector<double> shapes;
  // Six numbers per shape, with booleans as 1 or 0; first_loop indexes the loops array, whose
  // pairs in turn index the points array.
  shapes.reserve(block.shapes.size() * 6);
  for (const auto& s : block.shapes) {
    shapes.insert(shapes.end(),
                  {static_cast<double>(s.style), static_cast<double>(s.fill), s.closed ? 1.0 : 0.0,
                   static_cast<double>(s.first_loop), static_cast<double>(s.loop_count), s.arc ? 1.0 : 0.0});
  }
  std::vector<double> inserts;
  inserts.reserve(block.inserts.size() * 8);
  for (const auto& i : block.inserts) {
    const auto& m = i.transform;
    // Eight numbers per insert: the block index, the six affine terms a to f, and the style.
    inserts.insert(inserts.end(),
                   {static_cast<double>(i.block), m.a, m.b, m.c, m.d, m.e, m.f, static_cast<double>(i.style)});
  }
  val texts = val::array();
  for (const auto& t : block.texts) {
    val run = val::object();
    run.set("x", t.position.x);
    run.set("y", t.position.y);
    run.set("height", t.height);
    run.set("rotation", t.rotation);
    run.set("widthFactor", t.width_factor);
    run.set("text", t.text);
    // Alignment and baseline enums cross as their integer values.
    run.set("align", static_cast<int>(t.align));
    run.set("baseline", static_cast<int>(t.baseline));
    run.set("style", t.style);
    texts.call<void>("push", run);
  }
  val out = val::object();
  out.set("shapes", copy_of(shapes));
  out.set("loops", loops_of(block.loops));
  out.set("points", points_of(block.points));
  out.set("inserts", copy_of(inserts));
  out.set("texts", texts);
  return out;
}

// bytes: address and length of the DXF text in the module heap (owned by the caller).
val read_dxf(std::uintptr_t address, std::size_t length) {
  // Views the caller's bytes without copying, so they must stay valid until read_dxf returns.
  const std::string_view text{reinterpret_cast<const char*>(address), length};
  auto result = veridraft::read_dxf(text);
  val out = val::object();
  // There are three outcomes: status error with the message, null when no drawing came back, or ok
  // with the full result.
  if (!result.error.empty()) {
    out.set("status", std::string{"error"});
    out.set("error", result.error);
    return out;
  }
  if (!result.drawing) {
    out.set("status", std::string{"null"});
    return out;
  }
  const auto& drawing = *result.drawing;
  const auto bounds = veridraft::dxf_bounds(drawing);
  // The bounds and the drawing's millimetres per unit together give the page scale.
  const auto scale = veridraft::dxf_page_scale(bounds, drawing.mm_per_unit);
  val box = val::object();
  box.set("minX", bounds.min_x);
  box.set("minY", bounds.min_y);
  box.set("maxX", bounds.max_x);
  box.set("maxY", bounds.max_y);
  val styles = val::array();
  for (const auto& s : drawing.styles) {
    val style = val::object();
    style.set("color", s.color);
    style.set("weightMm", s.weight_mm);
    style.set("dash", copy_of(s.dash));
    styles.call<void>("push", style);
  }
  val blocks = val::array();
  // One block_of result per block, in the drawing's order.
  for (const auto& b : drawing.blocks) blocks.call<void>("push", block_of(b));
  out.set("status", std::string{"ok"});
  out.set("bounds", box);
  out.set("insunits", drawing.insunits);
  out.set("mmPerUnit", drawing.mm_per_unit);
  out.set("scaleDenominator", scale.denominator);
  out.set("pointsPerUnit", scale.points_per_unit);
  out.set("styles", styles);
  out.set("blocks", blocks);
  return out;
}

}  // namespace

// JavaScript names for the five entry points.
EMSCRIPTEN_BINDINGS(veridraft_annotations) {
  emscripten::function("classifyAnnotation", &classify_annotation);
  emscripten::function("reviewStatuses", &review_statuses);
  emscripten::function("parseTimestamp", &parse_timestamp);
  emscripten::function("annotationOrder", &annotation_order);
  emscripten::function("readDxf", &read_dxf);
}
