#pragma once

// The take-off difference between a frozen baseline and the current take-off: items keyed by
// subject ∥ label ∥ kind, added / changed / removed entries with Δ quantity and Δ money, and the
// running total. The client's panel and report and the server's change evidence read the same
// numbers from here. Pure functions on values; safe to call from any thread.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "veridraft/takeoff.hpp"

namespace veridraft {

// Changes at or below this (in quantity and in money) are no change.
inline constexpr double kTakeoffDiffEpsilon = 1e-9;

// One take-off row as the comparison sees it. Area quantities are always in ㎡.
struct DiffItem {
  std::string item_key;  // subject ∥ label ∥ measure kind name (U+2225 between them)
  std::string subject;
  std::string label;
  MeasureKind measure_kind = MeasureKind::none;
  std::string unit;
  double quantity = 0;  // 0 when the row has none or it is not finite
  double amount = 0;    // 0 when the row has none or it is not finite
};

// The item of a row. An area row shown in 평 compares in ㎡: its quantity is the row's base value,
// so a baseline taken in either unit compares exactly; the amount is already reckoned on the base
// value and stays.
DiffItem to_diff_item(const TakeoffRow& row);

// "<subject>∥<label>∥<kind name>".
std::string diff_item_key(std::string_view subject, std::string_view label, MeasureKind kind);

enum class DiffStatus { added, removed, changed };
std::string_view diff_status_name(DiffStatus status) noexcept;  // "added", "removed", "changed"

struct DiffEntry {
  std::string item_key;
  std::string subject;
  std::string label;
  MeasureKind measure_kind = MeasureKind::none;
  std::string unit;
  std::optional<DiffItem> before;  // aggregated; none when the key is new
  std::optional<DiffItem> after;   // aggregated; none when the key is gone
  double delta_quantity = 0;
  double delta_amount = 0;
  std::optional<double> quantity_change_percent;
  std::optional<double> amount_change_percent;
  DiffStatus status = DiffStatus::changed;
  double running_amount = 0;  // cumulative Δ amount along `ordered`
};

struct DiffSummary {
  std::size_t added_count = 0;
  std::size_t removed_count = 0;
  std::size_t changed_count = 0;
  double total_delta_quantity = 0;  // a mixed sum of units, for completeness only
  double total_delta_amount = 0;    // after − before
  double before_amount = 0;         // all aggregated items of the side, unchanged ones included
  double after_amount = 0;
  std::optional<double> amount_change_percent;  // none when the baseline total is 0
};

struct TakeoffDiff {
  std::vector<DiffEntry> added;
  std::vector<DiffEntry> changed;
  std::vector<DiffEntry> removed;
  std::vector<DiffEntry> ordered;  // added, changed, removed
  DiffSummary summary;
  std::vector<MeasureKind> measure_kinds;  // kinds other than none among compared keys, first seen first
};

// delta ÷ base × 100; none when the base is 0.
std::optional<double> change_percent(double base, double delta) noexcept;

// Compares two item lists. Items of one key are summed on each side (the first keeps the fields);
// keys are visited baseline first. A key on one side only is added or removed; on both it is
// changed when |Δ quantity| or |Δ amount| exceeds kTakeoffDiffEpsilon, else not listed. Each list
// is sorted by subject, then label: Hangul syllables in dictionary order, Latin letters without
// regard to case, ahead of Hangul. Never fails.
TakeoffDiff compare_takeoff(std::span<const DiffItem> before, std::span<const DiffItem> after);

}  // namespace veridraft
