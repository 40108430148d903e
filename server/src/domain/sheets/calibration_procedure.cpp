/*
 * Stores per-page scale calibrations on a sheet, and locks or unlocks sheets, as two registered
 * procedures. Both resolve the sheet and the caller's role through sheet_facts, check a
 * capability, update the sheets row and add it to the call's change list. Calibrations live in one
 * JSON object on the sheet, keyed by page index written as a decimal string.
 */
#include "domain/sheets/calibration_procedure.hpp"

#include <boost/json.hpp>

#include <cmath>

#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "domain/markups/markup_access.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using rpc::ArgType;
using rpc::Call;

constexpr std::int64_t kMaxPageIndex = 100000;

std::string calibration_problem(const json::value& record) {
  if (!record.is_object()) return "보정 값은 객체여야 합니다.";
  const auto* ratio = record.as_object().if_contains("pdfPointsPerMm");
  if (!ratio || !ratio->is_number()) return "pdfPointsPerMm 값이 없습니다.";
  // Integers pass too. {"pdfPointsPerMm": 2.83} is accepted; 0, a negative value or the string
  // "2.83" is refused.
  const double value = ratio->to_number<double>();
  if (!std::isfinite(value) || value <= 0) return "pdfPointsPerMm는 0보다 큰 유한한 수여야 합니다.";
  return {};
}

namespace {

json::value set_calibration(Call& call) {
  call.require_signed_in();
  const std::int64_t page = call.integer("p_page");
  // The page and the record are checked before sheet_facts, so bad input is refused before any
  // lookup.
  if (call.is_null("p_page") || page < 0 || page > kMaxPageIndex) Call::refuse("페이지 번호가 올바르지 않습니다.");
  const json::value& record = call.json("p_cal");
  if (!record.is_null()) {
    if (const auto problem = calibration_problem(record); !problem.empty()) Call::refuse(problem);
  }
  const auto facts = sheet_facts(call, call.text("p_sheet"), true);
  Call::require(facts.role, Capability::calibrate, "축척 보정을 저장할 권한이 없습니다.");
  // Locked and superseded sheets are refused only after the permission check.
  if (facts.locked) Call::refuse("잠긴 도면입니다 — 축척 보정을 저장할 수 없습니다.", api::refusal::kSheetLocked);
  if (facts.superseded) {
    Call::refuse("이전 버전의 도면에는 축척 보정을 저장할 수 없습니다.", api::refusal::kPastVersion);
  }

  boost::system::error_code error;
  auto stored = json::parse(facts.calibration, error);
  // Stored text that does not parse, or is not an object, counts as empty, so this write replaces
  // it instead of failing.
  json::object calibration = !error && stored.is_object() ? stored.as_object() : json::object{};
  // For page 3 the key is "3". A null p_cal erases that key, and erasing a missing key does
  // nothing.
  const std::string key = std::to_string(page);
  if (record.is_null()) {
    calibration.erase(key);
  } else {
    calibration[key] = record;
  }
  call.connection.exec(
      "UPDATE sheets SET calibration = $2, updated_at = $3 WHERE id = $1",
      {db::Param::of(facts.id), db::Param::of(json::serialize(calibration)), db::Param::of(clock::now_iso())});
  call.changes.push_back({"sheets", api::RowChange::Kind::update, {facts.id}});
  // Returns the whole merged object, not just the page written.
  return calibration;
}

// Locking blocks version replacement and edits; only roles that may lock sheets (un)lock them.
json::value lock_sheet(Call& call) {
  call.require_signed_in();
  const auto facts = sheet_facts(call, call.text("p_sheet"), true);
  Call::require(facts.role, Capability::lockSheets, "도면 잠금은 프로젝트 소유자만 변경할 수 있습니다.");
  const bool lock = call.boolean("p_locked");
  // Unlocking clears both the time and the user; locking an already locked sheet overwrites them
  // with the current caller.
  call.connection.exec("UPDATE sheets SET locked_at = $2, locked_by = $3 WHERE id = $1",
                       {db::Param::of(facts.id), lock ? db::Param::of(clock::now_iso()) : db::Param::null(),
                        lock ? db::Param::of(call.caller.user_id) : db::Param::null()});
  call.changes.push_back({"sheets", api::RowChange::Kind::update, {facts.id}});
  return nullptr;
}

}  // namespace

void register_calibration_procedure(rpc::Registry& registry) {
  registry.add({"lock_sheet", {{"p_sheet", ArgType::uuid}, {"p_locked", ArgType::boolean}}, lock_sheet});
  registry.add({"set_sheet_calibration",
                {{"p_sheet", ArgType::uuid}, {"p_page", ArgType::integer}, {"p_cal", ArgType::json}},
                set_calibration});
}

}  // namespace veridraft::domain
