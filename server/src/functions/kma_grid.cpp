/*
 * Converts coordinates to the weather service's forecast grid, and maps its sky and precipitation
 * codes to the site form's weather choice and its texts. Each call computes the grid conversion
 * from the file's constants as a Lambert conformal conic projection. The two code functions are
 * plain lookups.
 */
#include "functions/kma_grid.hpp"

#include <cmath>
#include <numbers>

namespace veridraft::functions {
namespace {

// The service's published projection constants.
constexpr double kEarthRadiusKm = 6371.00877;
constexpr double kGridKm = 5.0;
constexpr double kStandardLat1 = 30.0;
constexpr double kStandardLat2 = 60.0;
constexpr double kOriginLng = 126.0;
constexpr double kOriginLat = 38.0;
constexpr double kOriginX = 43.0;
constexpr double kOriginY = 136.0;
constexpr int kGridWidth = 149;
constexpr int kGridHeight = 253;

}  // namespace

std::optional<GridPoint> kma_grid(double lat, double lng) {
  // Latitudes of exactly ±90 are excluded because the tangent term below becomes zero or unbounded
  // there.
  if (!std::isfinite(lat) || !std::isfinite(lng) || lat <= -90 || lat >= 90 || lng < -180 || lng > 180) {
    return std::nullopt;
  }
  constexpr double pi = std::numbers::pi;
  constexpr double rad = pi / 180.0;
  const double re = kEarthRadiusKm / kGridKm;
  const double slat1 = kStandardLat1 * rad;
  const double slat2 = kStandardLat2 * rad;
  const double olon = kOriginLng * rad;
  const double olat = kOriginLat * rad;
  double sn = std::tan(pi * 0.25 + slat2 * 0.5) / std::tan(pi * 0.25 + slat1 * 0.5);
  sn = std::log(std::cos(slat1) / std::cos(slat2)) / std::log(sn);
  const double sf = std::pow(std::tan(pi * 0.25 + slat1 * 0.5), sn) * std::cos(slat1) / sn;
  const double ro = re * sf / std::pow(std::tan(pi * 0.25 + olat * 0.5), sn);
  const double ra = re * sf / std::pow(std::tan(pi * 0.25 + lat * rad * 0.5), sn);
  // The longitude difference is wrapped into −π..π before it is scaled by the cone constant sn.
  double theta = lng * rad - olon;
  if (theta > pi) theta -= 2.0 * pi;
  if (theta < -pi) theta += 2.0 * pi;
  theta *= sn;
  // Adding 0.5 before flooring rounds to the nearest grid point. At the origin 38°N 126°E, ra
  // equals ro and theta is 0, so nx = floor(43.5) = 43 and ny = floor(136.5) = 136.
  const GridPoint point{static_cast<int>(std::floor(ra * std::sin(theta) + kOriginX + 0.5)),
                        static_cast<int>(std::floor(ro - ra * std::cos(theta) + kOriginY + 0.5))};
  if (point.nx < 1 || point.nx > kGridWidth || point.ny < 1 || point.ny > kGridHeight) return std::nullopt;
  return point;
}

std::string weather_choice(const std::string& sky, const std::string& pty) {
  // Precipitation is checked first, so sky "1" with PTY "1" gives "rain". A PTY of "0" or any
  // unlisted value falls through to the sky code, and an unknown sky code gives "other".
  if (pty == "1" || pty == "4" || pty == "5") return "rain";
  if (pty == "3" || pty == "7") return "snow";
  if (pty == "2" || pty == "6") return "other";
  if (sky == "1") return "clear";
  if (sky == "3" || sky == "4") return "cloudy";
  return "other";
}

std::string weather_text(const std::string& choice, bool english) {
  if (choice == "clear") return english ? "Clear" : "맑음";
  if (choice == "cloudy") return english ? "Cloudy" : "흐림";
  if (choice == "rain") return english ? "Rain" : "비";
  if (choice == "snow") return english ? "Snow" : "눈";
  return english ? "Other" : "기타";
}

}  // namespace veridraft::functions
