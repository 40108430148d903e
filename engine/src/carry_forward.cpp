/*
 * Moves annotation positions from one version of a page to another. carry_transform compares the
 * two pages as displayed, after rotation and cropping, and yields a per-axis scale and offset that
 * carry_point applies; differing rotations mark the transform as skipped. is_carried and
 * carry_flag then decide which annotations move and how the page is flagged.
 */
#include "veridraft/carry_forward.hpp"

#include <cmath>

namespace veridraft {

namespace {

int normalised_rotation(int degrees) noexcept {
  // Snaps to the nearest quarter turn and wraps into 0–270: -90 becomes 270, 450 becomes 90.
  const int quarter = static_cast<int>(std::lround(degrees / 90.0)) % 4;
  return ((quarter + 4) % 4) * 90;
}

// The page as displayed: media size after rotation and the crop box's left and top insets.
struct Displayed {
  double width;
  double height;
  double left;
  double top;
};

Displayed displayed(const CarryPageFrame& frame) noexcept {
  const double mw = frame.media_width;
  const double mh = frame.media_height;
  // The crop box counts only when both its sides are positive; otherwise the whole media box is
  // shown.
  const bool whole = !(frame.crop_width > 0 && frame.crop_height > 0);
  const double cx = whole ? 0 : frame.crop_x;
  const double cy = whole ? 0 : frame.crop_y;
  const double cw = whole ? mw : frame.crop_width;
  const double ch = whole ? mh : frame.crop_height;
  // /Rotate turns the page clockwise; the insets follow the edge that ends up left and top.
  switch (normalised_rotation(frame.rotation)) {
    case 90:
      return {mh, mw, cy, cx};
    case 180:
      return {mw, mh, mw - (cx + cw), cy};
    case 270:
      return {mh, mw, mh - (cy + ch), mw - (cx + cw)};
    default:
      // PDF y grows upward, so at 0° the top inset is taken from the media top: height 800, crop y
      // 20 and crop height 700 give top 80.
      return {mw, mh, cx, mh - (cy + ch)};
  }
}

double finite_or_zero(double value) noexcept { return std::isfinite(value) ? value : 0; }

}  // namespace

CarryTransform carry_transform(const CarryPageFrame& from, const CarryPageFrame& to) noexcept {
  CarryTransform transform;
  if (normalised_rotation(from.rotation) != normalised_rotation(to.rotation)) {
    transform.skip = true;
    return transform;
  }
  const Displayed old_page = displayed(from);
  const Displayed new_page = displayed(to);
  transform.sx = old_page.width > 0 ? finite_or_zero(new_page.width / old_page.width) : 1;
  transform.sy = old_page.height > 0 ? finite_or_zero(new_page.height / old_page.height) : 1;
  if (transform.sx <= 0) transform.sx = 1;
  if (transform.sy <= 0) transform.sy = 1;
  // Old page units → old media → scaled media → new page units.
  transform.dx = finite_or_zero(old_page.left * transform.sx - new_page.left);
  transform.dy = finite_or_zero(old_page.top * transform.sy - new_page.top);
  transform.scaled =
      std::abs(transform.sx - 1) > kCarryScaleTolerance || std::abs(transform.sy - 1) > kCarryScaleTolerance;
  return transform;
}

PagePoint carry_point(const CarryTransform& transform, PagePoint point) noexcept {
  return {point.x * transform.sx + transform.dx, point.y * transform.sy + transform.dy};
}

bool is_carried(const CarryTransform& transform, const std::set<std::string, std::less<>>& present,
                std::string_view source_id) {
  return !transform.skip && present.find(source_id) == present.end();
}

CarryFlag carry_flag(const CarryTransform& transform, std::size_t carried) noexcept {
  if (transform.skip) return CarryFlag::rotation_mismatch;
  // A rotation mismatch outranks a rescale, and a rescale is flagged only when at least one
  // annotation was carried.
  return transform.scaled && carried > 0 ? CarryFlag::scale_adjusted : CarryFlag::none;
}

std::string_view carry_flag_name(CarryFlag flag) noexcept {
  switch (flag) {
    case CarryFlag::scale_adjusted:
      return "scale-adjusted";
    case CarryFlag::rotation_mismatch:
      return "rotation-mismatch";
    case CarryFlag::none:
      break;
  }
  return "";
}

}  // namespace veridraft
