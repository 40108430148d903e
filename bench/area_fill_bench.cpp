// Automatic area fill (flood fill, outline trace, simplification) of a room of just under
// 4 megapixels on a 64-megapixel page, natively. area_fill_wasm.mjs runs the same scene in
// WebAssembly and prints the ratio.
#include <benchmark/benchmark.h>

#include "fill_scene.hpp"
#include "veridraft/area_fill.hpp"

namespace {

void BM_AreaFill64Megapixel(benchmark::State& state) {
  static const std::vector<std::uint8_t> page = fill_scene::make_page();
  const veridraft::RgbaImage image{page, fill_scene::kSize, fill_scene::kSize};
  std::int64_t filled = 0;
  for (auto _ : state) {
    const auto fill = veridraft::fill_area_outline(image, {fill_scene::kSeedX, fill_scene::kSeedY}, 1.0,
                                                   veridraft::kDefaultFillThreshold);
    if (fill.status != veridraft::FillStatus::filled) state.SkipWithError("the benchmark room did not fill");
    filled = fill.filled_pixels;
    benchmark::DoNotOptimize(fill.polygon.data());
  }
  state.counters["filled_pixels"] = static_cast<double>(filled);
}

}  // namespace

BENCHMARK(BM_AreaFill64Megapixel)->Unit(benchmark::kMillisecond);
