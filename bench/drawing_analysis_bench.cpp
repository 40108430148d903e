// The built-in drawing analysis of the A1 sample plan (text runs and lines as the client sends
// them), natively, with the process's peak memory. drawing_analysis_wasm.mjs runs it in
// WebAssembly on the lines PDFium reads from the sample PDF. Goal (read, not asserted): < 2 s in
// the browser.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "../engine/tests/sample_plan.hpp"
#include "veridraft/drawing_analysis.hpp"

namespace {

void BM_AnalyseA1SamplePlan(benchmark::State& state) {
  const veridraft::AnalysisPage page = veridraft::samples::sample_plan_page();
  std::size_t regions = 0;
  for (auto _ : state) {
    const auto analysis = veridraft::analyse_drawing(page);
    regions = analysis.regions.size();
    benchmark::DoNotOptimize(analysis.regions.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["regions"] = static_cast<double>(regions);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_AnalyseA1SamplePlan)->Unit(benchmark::kMillisecond);
