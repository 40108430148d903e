// Content snapping as the client's engine module sees it. The caller copies a window of the page
// snapshot into the module heap (a few kilobytes per pointer move) and passes its address.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "veridraft/content_snap.hpp"

namespace {

using emscripten::val;

const char* kind_name(veridraft::ContentSnapKind kind) {
  switch (kind) {
    case veridraft::ContentSnapKind::intersection:
      return "intersection";
    case veridraft::ContentSnapKind::corner:
      return "corner";
    case veridraft::ContentSnapKind::endpoint:
      return "endpoint";
    case veridraft::ContentSnapKind::edge:
      return "edge";
  }
  return "edge";
}

// Point and result in pixels of the window.
val content_snap(std::uintptr_t address, int width, int height, double x, double y, double radius, int threshold) {
  const veridraft::RgbaView view{reinterpret_cast<const std::uint8_t*>(address), width, height};
  const auto hit = veridraft::content_snap(view, {x, y, radius, threshold});
  if (!hit) return val::null();
  val out = val::object();
  out.set("kind", std::string{kind_name(hit->kind)});
  out.set("x", hit->x);
  out.set("y", hit->y);
  out.set("distance", hit->distance);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_snap) { emscripten::function("contentSnap", &content_snap); }
