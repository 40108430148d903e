// The AutoCAD colour index as drawn on white paper.
#include <algorithm>
#include <array>
#include <cmath>

#include "veridraft/dxf_reader.hpp"

namespace veridraft {
namespace {

std::uint32_t rgb(double r, double g, double b) {
  const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// Indices 10..249: 24 hues 15° apart; in each group of ten, five shades from bright to dark, each
// once fully saturated and once at half saturation.
std::uint32_t hue_shade(int index) {
  const int group = (index - 10) / 10;
  const int shade = (index - 10) % 10;
  constexpr std::array kValues{1.0, 0.8, 0.6, 0.5, 0.3};
  const double v = kValues[static_cast<std::size_t>(shade / 2)];
  const double s = shade % 2 == 0 ? 1.0 : 0.5;
  const double h = group * 15.0 / 60.0;
  const double c = v * s;
  const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
  const double m = v - c;
  const int sector = static_cast<int>(h) % 6;
  constexpr std::array<std::array<int, 3>, 6> kOrder{
      {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}}};
  // Channel order per sector: which of (c, x, 0) goes to r, g, b.
  const std::array<double, 3> parts{c, x, 0};
  const auto& o = kOrder[static_cast<std::size_t>(sector)];
  return rgb(parts[static_cast<std::size_t>(o[0])] + m, parts[static_cast<std::size_t>(o[1])] + m,
             parts[static_cast<std::size_t>(o[2])] + m);
}

}  // namespace

std::uint32_t dxf_aci_color(int index) {
  constexpr std::array<std::uint32_t, 10> kBasic{0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                                 0x0000FF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
  constexpr std::array<std::uint32_t, 6> kGreys{0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0x000000};
  if (index >= 1 && index <= 9) return kBasic[static_cast<std::size_t>(index)];
  if (index >= 10 && index <= 249) return hue_shade(index);
  if (index >= 250 && index <= 255) return kGreys[static_cast<std::size_t>(index - 250)];
  return 0x000000;
}

}  // namespace veridraft
