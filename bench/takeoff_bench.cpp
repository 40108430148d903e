// The take-off of 5,000 measurements: rows, subject groups, totals and the grouped CSV.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "veridraft/takeoff.hpp"
#include "veridraft/takeoff_csv.hpp"

namespace {

using veridraft::PagePoint;
using veridraft::StoredMeasurement;
using veridraft::TakeoffAnnotation;

// Areas, lengths and counts over 12 subjects and 4 pages; every fifth area has no stored
// measurement and is converted with its page's calibration.
std::vector<TakeoffAnnotation> measurements(int n) {
  // Twelve subjects, taken by i % 12 except for count points.
  const char* subjects[] = {"슬래브", "벽체", "기둥", "보",   "계단", "방수",
                            "미장",   "타일", "도장", "창호", "문",   "기타"};
  std::vector<TakeoffAnnotation> list;
  for (int i = 0; i < n; ++i) {
    TakeoffAnnotation a;
    a.id = "ann_" + std::to_string(i);
    a.source = "user";
    a.status = "active";
    a.page_index = i % 4;
    a.subject = subjects[i % 12];
    // Every 50th label gets a comma and double quotes, so the CSV export has to quote and escape
    // those fields.
    a.label = "측정 " + std::to_string(i) + (i % 50 == 0 ? ", \"특기\"" : "");
    a.stroke_color = "#2563EB";
    // i % 3 == 0 is also the area case, so only areas get a unit price, 12,500 + i.
    a.unit_price = i % 3 == 0 ? std::optional<double>{12'500.0 + i} : std::nullopt;
    const double x = i % 100;
    // i % 3 picks the kind: 0 a 500 × 300 polygon area, 1 a dimension line with a stored length, 2
    // a count point.
    switch (i % 3) {
      case 0:
        a.type = "measurement";
        a.geometry_type = "polygon";
        a.points = {{x, 0}, {x + 500, 0}, {x + 500, 300}, {x, 300}};
        // Areas are the multiples of 3; those that are also multiples of 5 (0, 15, 30, …) get no
        // stored measurement, one area in five, and are converted through their page's
        // calibration.
        if (i % 5 != 0) a.measurement = StoredMeasurement{"area", std::nullopt, 15.0 + i % 7, 16'000, 0.24, 3.6};
        break;
      case 1:
        a.type = "dimension";
        a.geometry_type = "line";
        a.points = {{x, 0}, {x + 800, 40}};
        a.measurement =
            StoredMeasurement{"length", 2'400.0 + i, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        break;
      default:
        a.type = "measurement";
        a.geometry_type = "point";
        a.points = {{x, x}};
        a.measurement = StoredMeasurement{"count"};
        // Every count point gets the same subject, replacing the one chosen by i % 12.
        a.subject = "기둥";
        break;
    }
    list.push_back(std::move(a));
  }
  return list;
}

void BM_Takeoff5000(benchmark::State& state) {
  const auto annotations = measurements(5'000);
  veridraft::CalibrationMap calibrations;
  for (int page = 0; page < 4; ++page)
    calibrations.emplace("f0:" + std::to_string(page), veridraft::Calibration{0.1 * (page + 1)});
  std::size_t csv_bytes = 0;
  // Each iteration derives the rows once, then groups, totals and exports from those same rows.
  for (auto _ : state) {
    const auto rows = veridraft::derive_rows(annotations, calibrations, veridraft::AreaUnit::sqm);
    const auto groups = veridraft::group_by_subject(rows);
    const auto totals = veridraft::subtotal_of(rows);
    const std::string csv = veridraft::export_takeoff_csv(rows, true);
    csv_bytes = csv.size();
    benchmark::DoNotOptimize(groups.data());
    benchmark::DoNotOptimize(totals.amount);
  }
  // Records the CSV size from the last iteration.
  state.counters["csv_bytes"] = static_cast<double>(csv_bytes);
}

}  // namespace

BENCHMARK(BM_Takeoff5000)->Unit(benchmark::kMillisecond);
