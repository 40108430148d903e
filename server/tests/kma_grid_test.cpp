/*
 * Tests kma_grid, which turns a latitude and longitude into an integer grid cell or gives nothing.
 * Also tests how sky and precipitation codes map to five weather choices, and the display text of
 * each choice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "functions/kma_grid.hpp"

namespace veridraft::functions {
namespace {

// Reference points of the service's grid table (the city halls it lists) and its origin.
TEST(KmaGrid, MapsPublishedReferencePoints) {
  struct Case {
    const char* place;
    double lat;
    double lng;
    int nx;
    int ny;
  };
  const Case cases[] = {
      {"origin", 38.0, 126.0, 43, 136},           {"Seoul", 37.5635694, 126.9800083, 60, 127},
      {"Busan", 35.1770194, 129.0769528, 98, 76}, {"Daejeon", 36.3471194, 127.3865666, 67, 100},
      {"Jeju", 33.4856944, 126.5003333, 52, 38},
  };
  for (const auto& c : cases) {
    const auto point = kma_grid(c.lat, c.lng);
    ASSERT_TRUE(point) << c.place;
    EXPECT_EQ(point->nx, c.nx) << c.place;
    EXPECT_EQ(point->ny, c.ny) << c.place;
  }
}

TEST(KmaGrid, RefusesPointsOffTheGrid) {
  EXPECT_FALSE(kma_grid(51.5, -0.12));  // London
  EXPECT_FALSE(kma_grid(0, 0));
  EXPECT_FALSE(kma_grid(NAN, 127.0));
  EXPECT_FALSE(kma_grid(37.5, INFINITY));
  // Latitude 95 is out of range, and non-finite inputs are refused just as points off the grid
  // are.
  EXPECT_FALSE(kma_grid(95, 127));
}

TEST(KmaGrid, SkyAndPrecipitationCodesBecomeTheFiveChoices) {
  struct Case {
    const char* sky;
    const char* pty;
    const char* choice;
  };
  const Case cases[] = {
      {"1", "0", "clear"}, {"3", "0", "cloudy"}, {"4", "0", "cloudy"}, {"1", "1", "rain"},
      {"4", "4", "rain"},  {"3", "5", "rain"},   {"4", "3", "snow"},   {"4", "7", "snow"},
      {"4", "2", "other"}, {"4", "6", "other"},  {"", "0", "other"},   {"9", "0", "other"},
  };
  // Any nonzero precipitation code decides first: 1, 4 and 5 give rain, 3 and 7 give snow, and 2
  // and 6 give other. With code 0, sky 1 is clear, 3 and 4 are cloudy, and anything else is other.
  for (const auto& c : cases) EXPECT_EQ(weather_choice(c.sky, c.pty), c.choice) << c.sky << "/" << c.pty;
  // The second argument picks English text, and an unknown choice falls back to the text for
  // other.
  EXPECT_EQ(weather_text("clear", false), "맑음");
  EXPECT_EQ(weather_text("snow", true), "Snow");
  EXPECT_EQ(weather_text("whatever", false), "기타");
}

}  // namespace
}  // namespace veridraft::functions
