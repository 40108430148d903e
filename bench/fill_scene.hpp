#pragma once

#include <cstdint>
#include <vector>

// The automatic-fill benchmark scene, shared with area_fill_wasm.mjs (keep the two in step): an
// 8000 × 8000 white page (64 megapixels) holding one room of just under 4 megapixels with three
// partitions the fill must flow around.
namespace fill_scene {

inline constexpr int kSize = 8000;
inline constexpr double kSeedX = 1200;
inline constexpr double kSeedY = 1200;

struct Wall {
  int x0, y0, x1, y1;  // inclusive, horizontal or vertical
};

inline constexpr Wall kWalls[] = {
    {1000, 1000, 3001, 1000}, {1000, 2991, 3001, 2991}, {1000, 1000, 1000, 2991}, {3001, 1000, 3001, 2991},
    {1500, 1000, 1500, 2500}, {2500, 1500, 2500, 2991}, {1000, 2000, 1300, 2000},
};

inline std::vector<std::uint8_t> make_page() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4, 255);
  for (const Wall& wall : kWalls) {
    for (int y = wall.y0; y <= wall.y1; ++y) {
      for (int x = wall.x0; x <= wall.x1; ++x) {
        std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
        pixel[0] = pixel[1] = pixel[2] = 0;
      }
    }
  }
  return rgba;
}

}  // namespace fill_scene
