#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>

#include "rpc/registry.hpp"

namespace veridraft::domain {

// set_sheet_calibration(p_sheet, p_page, p_cal): stores p_cal under the page's key of the
// sheet's calibration object, or removes the key when p_cal is null, in one transaction; and
// lock_sheet(p_sheet, p_locked) for the project owner.
void register_calibration_procedure(rpc::Registry& registry);

// Why a calibration record is refused (empty when it is acceptable): it must be an object whose
// pdfPointsPerMm is a finite number above zero. Pure.
std::string calibration_problem(const boost::json::value& record);

}  // namespace veridraft::domain
