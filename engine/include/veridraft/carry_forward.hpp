#pragma once

// Carrying markups from one version of a sheet to the next: where a point of the old page lands on
// the new page, which markups are carried, and what the upload preview says about it. The upload
// preview (client) and the carry itself (server) both use these, so they always agree.
// Pure functions on values; safe to call from any thread.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "veridraft/page_point.hpp"

namespace veridraft {

// Page sizes whose ratio stays within this of 1 count as the same size.
inline constexpr double kCarryScaleTolerance = 0.000001;

// A page as the PDF states it: the media box size and the crop box inside it, in PDF user space
// (points, origin bottom-left of the media box, y up), and the page's /Rotate in degrees (any
// multiple of 90, negative allowed). A crop box of zero size means "the whole media box".
struct CarryPageFrame {
  double media_width = 0;
  double media_height = 0;
  double crop_x = 0;
  double crop_y = 0;
  double crop_width = 0;
  double crop_height = 0;
  int rotation = 0;
};

enum class CarryFlag { none, scale_adjusted, rotation_mismatch };

// The affine map from old page units to new page units (x' = x·sx + dx, y' = y·sy + dy), or
// `skip` when the pages are turned differently and nothing may be carried automatically.
// Page units are the displayed page: origin top-left of the crop box after rotation, y down.
struct CarryTransform {
  bool skip = false;
  double sx = 1;
  double sy = 1;
  double dx = 0;
  double dy = 0;
  // The size ratio differs from 1 beyond kCarryScaleTolerance on either axis.
  bool scaled = false;
};

// The transform between the first pages of the old and the new file. Scale is the ratio of the
// displayed media sizes (1 on an axis where the old size is 0); the crop box offsets of both pages
// are applied around it, so a page that only moved its crop box shifts its markups without
// scaling them. Rotations are compared normalised to 0, 90, 180 or 270.
CarryTransform carry_transform(const CarryPageFrame& from, const CarryPageFrame& to) noexcept;

// Where a point of the old page lands.
PagePoint carry_point(const CarryTransform& transform, PagePoint point) noexcept;

// Whether a source markup is carried: not when its id is already present on the target (as an
// id or as a carriedFrom), and nothing when the transform says skip.
bool is_carried(const CarryTransform& transform, const std::set<std::string, std::less<>>& present,
                std::string_view source_id);

// The preview's flag for `carried` markups carried with `transform`: rotation_mismatch when
// skipped, scale_adjusted when scaled and at least one markup is carried, else none.
CarryFlag carry_flag(const CarryTransform& transform, std::size_t carried) noexcept;

// "scale-adjusted", "rotation-mismatch" or "" — the flag as the client and the server spell it.
std::string_view carry_flag_name(CarryFlag flag) noexcept;

}  // namespace veridraft
