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

std::string text_member(const val& object, const char* name) {
  const val member = object[name];
  return member.isString() ? member.as<std::string>() : std::string{};
}

bool bool_member(const val& object, const char* name) {
  const val member = object[name];
  return member.isTrue();
}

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

val text(std::string_view s) { return val(std::string{s}); }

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
    order_keys[i].z_order = z.isNumber() ? z.as<double>() : 0.0;
    order_keys[i].created_at = text_member(key, "createdAt");
    order_keys[i].id = text_member(key, "id");
  }
  const auto order = veridraft::annotation_order(order_keys);
  return val(emscripten::typed_memory_view(order.size(), order.data())).call<val>("slice");
}

static_assert(sizeof(veridraft::DxfPoint) == 2 * sizeof(double), "vertices are read as x, y pairs");
constexpr int kEntityStride = 9;

// bytes: address and length of the DXF text in the module heap (owned by the caller).
val read_dxf(std::uintptr_t address, std::size_t length) {
  const std::string_view text{reinterpret_cast<const char*>(address), length};
  auto result = veridraft::read_dxf(text);
  val out = val::object();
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
  std::vector<double> entities;
  entities.reserve(drawing.entities.size() * kEntityStride);
  for (const auto& e : drawing.entities) {
    const bool has_center = e.center.has_value();
    entities.insert(entities.end(),
                    {static_cast<double>(e.kind), e.closed ? 1.0 : 0.0, static_cast<double>(e.first_vertex),
                     static_cast<double>(e.vertex_count), has_center ? e.center->x : NAN,
                     has_center ? e.center->y : NAN, e.radius, e.start_angle, e.end_angle});
  }
  const auto bounds = veridraft::dxf_bounds(drawing);
  val box = val::object();
  box.set("minX", bounds.min_x);
  box.set("minY", bounds.min_y);
  box.set("maxX", bounds.max_x);
  box.set("maxY", bounds.max_y);
  out.set("status", std::string{"ok"});
  out.set("bounds", box);
  out.set("entities", val(emscripten::typed_memory_view(entities.size(), entities.data())).call<val>("slice"));
  out.set("vertices", val(emscripten::typed_memory_view(drawing.vertices.size() * 2,
                                                        reinterpret_cast<const double*>(drawing.vertices.data())))
                          .call<val>("slice"));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_annotations) {
  emscripten::function("classifyAnnotation", &classify_annotation);
  emscripten::function("reviewStatuses", &review_statuses);
  emscripten::function("parseTimestamp", &parse_timestamp);
  emscripten::function("annotationOrder", &annotation_order);
  emscripten::function("readDxf", &read_dxf);
}
