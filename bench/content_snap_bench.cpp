// Content snap queries on an A1 page snapshot (2384 × 1684 pt at the 64 MP render cap), with a
// grid of wall lines so most queries find ink. Goal: ≤ 2 ms per pointer move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "veridraft/content_snap.hpp"

namespace {

struct Page {
  int width;
  int height;
  std::vector<std::uint8_t> rgba;
};

const Page& a1_page() {
  static const Page page = [] {
    const double scale = std::sqrt(64'000'000.0 / (2384.0 * 1684.0));
    Page p{static_cast<int>(2384 * scale), static_cast<int>(1684 * scale), {}};
    p.rgba.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4, 255);
    auto ink = [&](int x, int y) {
      auto* px =
          &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
      px[0] = px[1] = px[2] = 0;
    };
    for (int y = 0; y < p.height; y += 97) {
      for (int x = 0; x < p.width; ++x) ink(x, y);
    }
    for (int x = 0; x < p.width; x += 131) {
      for (int y = 0; y < p.height; ++y) ink(x, y);
    }
    return p;
  }();
  return page;
}

void BM_ContentSnapA1(benchmark::State& state) {
  const Page& page = a1_page();
  const veridraft::RgbaView view{page.rgba.data(), page.width, page.height};
  double x = 1000.5;
  double y = 800.5;
  for (auto _ : state) {
    auto hit = veridraft::content_snap(view, {x, y, veridraft::kContentSnapRadius, 128});
    benchmark::DoNotOptimize(hit);
    // Pointer moves sweep across the page.
    x = std::fmod(x + 7.3, page.width - 1.0);
    y = std::fmod(y + 3.1, page.height - 1.0);
  }
  state.counters["page_megapixels"] = page.width * static_cast<double>(page.height) / 1e6;
}
BENCHMARK(BM_ContentSnapA1)->Unit(benchmark::kMicrosecond);

}  // namespace
