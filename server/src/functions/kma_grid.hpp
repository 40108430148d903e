#pragma once

#include <optional>
#include <string>

// The national weather service's (KMA) forecast grid and its codes. Pure, safe from any thread.
namespace veridraft::functions {

struct GridPoint {
  int nx = 0;
  int ny = 0;
};

// Latitude/longitude (degrees, WGS84) to the 5 km forecast grid through the service's published
// Lambert conformal conic projection (standard parallels 30° and 60°, origin 38°N 126°E at grid
// point 43/136). Empty when the coordinates are not finite numbers or fall outside the grid
// (1..149 × 1..253), e.g. a location outside Korea.
std::optional<GridPoint> kma_grid(double lat, double lng);

// The weather choice of the site forms for a sky code (SKY: 1 clear, 3 mostly cloudy, 4 overcast)
// and a precipitation code (PTY: 0 none, 1 rain, 2 rain/snow, 3 snow, 4 shower, 5 drizzle,
// 6 drizzle/snow flurries, 7 snow flurries): "clear", "cloudy", "rain", "snow" or "other".
// Precipitation decides when there is any; mixed rain and snow is "other".
std::string weather_choice(const std::string& sky, const std::string& pty);

// The Korean and English texts of a choice ("맑음"/"Clear", …).
std::string weather_text(const std::string& choice, bool english);

}  // namespace veridraft::functions
