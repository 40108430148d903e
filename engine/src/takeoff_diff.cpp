/*
 * Compares two lists of takeoff items and reports what was added, removed or changed. Each side is
 * first aggregated by item key, summing the quantity and amount of items that share a subject,
 * label and measure kind. Keys are visited in the old side's first-appearance order, followed by
 * keys found only on the new side. Each list is then sorted by subject and label and walked in the
 * order added, changed, removed to build the ordered list with a running amount and the summary.
 */
#include "veridraft/takeoff_diff.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace veridraft {

namespace {

constexpr std::string_view kKeySeparator = "\u2225";

// Missing or non-finite values count as 0, so sums stay finite.
double finite_or_zero(std::optional<double> value) noexcept { return value && std::isfinite(*value) ? *value : 0; }

// Code point order is dictionary order for Hangul syllables; ASCII letters are folded so that
// "a" and "B" sort as a reader expects.
int compare_text(std::string_view a, std::string_view b) noexcept {
  // Compares bytewise after folding ASCII capitals to lower case. When the folded texts match, the
  // shorter one sorts first, and equal-length ties fall back to raw byte order, so "A" sorts
  // before "a".
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

// This is used with stable_sort, so entries equal on both keys keep their key order.
bool by_subject_then_label(const DiffEntry& a, const DiffEntry& b) noexcept {
  const int subject = compare_text(a.subject, b.subject);
  if (subject != 0) return subject < 0;
  return compare_text(a.label, b.label) < 0;
}

// Holds one aggregated revision: items keyed by item_key, the keys in order of first appearance,
// and the sum of every amount.
struct Side {
  std::map<std::string, DiffItem, std::less<>> items;
  std::vector<std::string> order;  // first appearance
  double total_amount = 0;
};

Side aggregate(std::span<const DiffItem> items) {
  Side side;
  for (const DiffItem& item : items) {
    // The first item of a key is copied whole, and later ones only add their quantity and amount,
    // so subject, label and unit come from the first.
    auto [at, inserted] = side.items.try_emplace(item.item_key, item);
    if (inserted) {
      side.order.push_back(item.item_key);
    } else {
      at->second.quantity += item.quantity;
      at->second.amount += item.amount;
    }
    side.total_amount += item.amount;
  }
  return side;
}

}  // namespace

// The key joins subject, label and kind name with a separator, so the same label under another
// kind or subject is a different item.
std::string diff_item_key(std::string_view subject, std::string_view label, MeasureKind kind) {
  std::string key{subject};
  key += kKeySeparator;
  key += label;
  key += kKeySeparator;
  key += measure_kind_name(kind);
  return key;
}

DiffItem to_diff_item(const TakeoffRow& row) {
  DiffItem item;
  item.subject = row.subject;
  item.label = row.label;
  item.measure_kind = row.measure_kind;
  item.item_key = diff_item_key(row.subject, row.label, row.measure_kind);
  item.unit = row.unit;
  // Quantities start as display values.
  item.quantity = finite_or_zero(row.measure_value);
  item.amount = finite_or_zero(row.amount);
  // Pyeong area is put back into square metres, taken from base_value when present or else
  // multiplied by kSqmPerPyeong, so both sides are compared in one unit.
  if (row.measure_kind == MeasureKind::area && row.unit == "평") {
    item.quantity = row.base_value ? finite_or_zero(row.base_value) : item.quantity * kSqmPerPyeong;
    item.unit = "㎡";
  }
  return item;
}

std::string_view diff_status_name(DiffStatus status) noexcept {
  switch (status) {
    case DiffStatus::added:
      return "added";
    case DiffStatus::removed:
      return "removed";
    case DiffStatus::changed:
      break;
  }
  return "changed";
}

std::optional<double> change_percent(double base, double delta) noexcept {
  // A zero base gives no percentage. For example, base 200 with delta 50 gives 25.
  if (base == 0) return std::nullopt;
  return delta / base * 100;
}

TakeoffDiff compare_takeoff(std::span<const DiffItem> before, std::span<const DiffItem> after) {
  const Side old_side = aggregate(before);
  const Side new_side = aggregate(after);
  std::vector<std::string> keys = old_side.order;
  for (const auto& key : new_side.order) {
    if (!old_side.items.count(key)) keys.push_back(key);
  }

  TakeoffDiff diff;
  for (const auto& key : keys) {
    const auto old_at = old_side.items.find(key);
    const auto new_at = new_side.items.find(key);
    const bool had = old_at != old_side.items.end();
    const bool has = new_at != new_side.items.end();
    // Subject, label and unit come from the new side whenever the key exists there.
    const DiffItem& reference = has ? new_at->second : old_at->second;
    // measure_kinds collects each kind seen, except none, in visit order with no duplicates.
    if (reference.measure_kind != MeasureKind::none && std::find(diff.measure_kinds.begin(), diff.measure_kinds.end(),
                                                                 reference.measure_kind) == diff.measure_kinds.end()) {
      diff.measure_kinds.push_back(reference.measure_kind);
    }
    DiffEntry entry;
    entry.item_key = key;
    entry.subject = reference.subject;
    entry.label = reference.label;
    entry.measure_kind = reference.measure_kind;
    entry.unit = reference.unit;
    // A missing side counts as quantity and amount 0. For example, an item only in after with
    // quantity 4 has a delta of 4 and no percentage.
    const double before_quantity = had ? old_at->second.quantity : 0;
    const double before_amount = had ? old_at->second.amount : 0;
    entry.delta_quantity = (has ? new_at->second.quantity : 0) - before_quantity;
    entry.delta_amount = (has ? new_at->second.amount : 0) - before_amount;
    entry.quantity_change_percent = change_percent(before_quantity, entry.delta_quantity);
    entry.amount_change_percent = change_percent(before_amount, entry.delta_amount);
    if (had) entry.before = old_at->second;
    if (has) entry.after = new_at->second;
    // A key present on both sides whose deltas are both within kTakeoffDiffEpsilon goes into no
    // list.
    if (has && !had) {
      entry.status = DiffStatus::added;
      diff.added.push_back(std::move(entry));
    } else if (had && !has) {
      entry.status = DiffStatus::removed;
      diff.removed.push_back(std::move(entry));
    } else if (std::abs(entry.delta_quantity) > kTakeoffDiffEpsilon ||
               std::abs(entry.delta_amount) > kTakeoffDiffEpsilon) {
      entry.status = DiffStatus::changed;
      diff.changed.push_back(std::move(entry));
    }
  }
  for (auto* list : {&diff.added, &diff.changed, &diff.removed}) {
    std::stable_sort(list->begin(), list->end(), by_subject_then_label);
  }

  // running_amount accumulates delta amounts across the three lists in the order added, changed,
  // removed, matching the order of ordered.
  double running = 0;
  for (auto* list : {&diff.added, &diff.changed, &diff.removed}) {
    for (DiffEntry& entry : *list) {
      running += entry.delta_amount;
      entry.running_amount = running;
      diff.summary.total_delta_quantity += entry.delta_quantity;
      diff.ordered.push_back(entry);
    }
  }
  diff.summary.added_count = diff.added.size();
  diff.summary.changed_count = diff.changed.size();
  diff.summary.removed_count = diff.removed.size();
  diff.summary.before_amount = old_side.total_amount;
  diff.summary.after_amount = new_side.total_amount;
  // The total delta uses the side totals, which also include items left out of the lists as
  // unchanged.
  diff.summary.total_delta_amount = new_side.total_amount - old_side.total_amount;
  diff.summary.amount_change_percent = change_percent(old_side.total_amount, diff.summary.total_delta_amount);
  return diff;
}

}  // namespace veridraft
