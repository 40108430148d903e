#pragma once

// Measurement records as the client writes them (camelCase JSON) and back.
#include <span>
#include <vector>

#include "json_fields.hpp"
#include "veridraft/calibration.hpp"
#include "veridraft/page_point.hpp"
#include "veridraft/takeoff.hpp"

namespace veridraft::wasm {

std::vector<PagePoint> points_of(const json& list);  // [{x, y}, …]; missing coordinates read as NaN
json points_json(std::span<const PagePoint> points);

json calibration_json(const Calibration& calibration);
Calibration calibration_of(const json& record);         // a missing pdfPointsPerMm makes it unusable
CalibrationMap calibration_map_of(const json& object);  // page key → record

TakeoffAnnotation annotation_of(const json& record);
json subtotal_json(const TakeoffSubtotal& subtotal);

// {"ok": [row, …]} written straight to text: rows are the largest answer, and building a JSON tree
// for them cost most of a take-off's time in WebAssembly.
std::string rows_answer(std::span<const TakeoffRow> rows);

}  // namespace veridraft::wasm
