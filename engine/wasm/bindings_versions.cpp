// Revision kernels as the client's engine module sees them: the take-off difference (JSON in and
// out; a take-off has hundreds of rows, not millions) and the pixel compare of two rasters that
// the caller has copied into the module heap.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json_fields.hpp"
#include "veridraft/number_format.hpp"
#include "veridraft/pixel_compare.hpp"
#include "veridraft/takeoff_diff.hpp"

namespace {

using emscripten::val;
using veridraft::wasm::json;

// Any name other than exactly "area", "length" or "count" (an empty or differently cased one too)
// becomes MeasureKind::none rather than an error, so unknown kinds still pass through the diff
// under the none kind.
veridraft::MeasureKind kind_of(const std::string& name) {
  if (name == "area") return veridraft::MeasureKind::area;
  if (name == "length") return veridraft::MeasureKind::length;
  if (name == "count") return veridraft::MeasureKind::count;
  return veridraft::MeasureKind::none;
}

// An absent value is written as JSON null rather than left out, so every key of the answer is
// always present for the client.
json optional_number(std::optional<double> value) { return value ? json(*value) : json(nullptr); }

// The keys written here are the ones item_of reads back, so the items answered by diff_items can
// be passed straight to compare_takeoff.
json item_json(const veridraft::DiffItem& item) {
  return {{"itemKey", item.item_key}, {"subject", item.subject},
          {"label", item.label},      {"measureKind", std::string{veridraft::measure_kind_name(item.measure_kind)}},
          {"unit", item.unit},        {"quantity", item.quantity},
          {"amount", item.amount}};
}

// Any itemKey in the input is ignored: the key is rebuilt from subject, label and kind, so it
// always agrees with diff_item_key whatever the client sent.
veridraft::DiffItem item_of(const json& value) {
  using veridraft::wasm::number;
  using veridraft::wasm::text;
  veridraft::DiffItem item;
  item.subject = text(value, "subject");
  item.label = text(value, "label");
  item.measure_kind = kind_of(text(value, "measureKind"));
  // The key must be computed after subject, label and kind are set; moving it above them would key
  // every item on empty fields and merge them.
  item.item_key = veridraft::diff_item_key(item.subject, item.label, item.measure_kind);
  item.unit = text(value, "unit");
  // An absent quantity or amount counts as zero here, whereas diff_items keeps row numbers
  // optional and leaves their handling to to_diff_item.
  item.quantity = number(value, "quantity").value_or(0);
  item.amount = number(value, "amount").value_or(0);
  return item;
}

// Take-off rows (the client's row records) → the comparison's items.
std::string diff_items(const std::string& rows_json) {
  const auto rows = veridraft::wasm::parse(rows_json);
  // A body that does not parse, or parses to anything but an array, answers the error envelope
  // with no items.
  if (!rows || !rows->is_array()) return veridraft::wasm::error("Take-off rows must be a JSON array");
  json items = json::array();
  for (const auto& value : *rows) {
    using veridraft::wasm::number;
    using veridraft::wasm::text;
    // Each JSON row is rebuilt as a TakeoffRow with only the fields the conversion needs; other
    // fields of the client's row are not read.
    veridraft::TakeoffRow row;
    row.subject = text(value, "subject");
    row.label = text(value, "label");
    row.measure_kind = kind_of(text(value, "measureKind"));
    row.unit = text(value, "unit");
    row.measure_value = number(value, "measureValue");
    row.base_value = number(value, "baseValue");
    row.amount = number(value, "amount");
    items.push_back(item_json(veridraft::to_diff_item(row)));
  }
  return veridraft::wasm::ok(items);
}

json entry_json(const veridraft::DiffEntry& entry) {
  return {{"itemKey", entry.item_key},
          {"subject", entry.subject},
          {"label", entry.label},
          {"measureKind", std::string{veridraft::measure_kind_name(entry.measure_kind)}},
          {"unit", entry.unit},
          {"before", entry.before ? item_json(*entry.before) : json(nullptr)},
          {"after", entry.after ? item_json(*entry.after) : json(nullptr)},
          {"deltaQuantity", entry.delta_quantity},
          {"deltaAmount", entry.delta_amount},
          {"quantityChangePercent", optional_number(entry.quantity_change_percent)},
          {"amountChangePercent", optional_number(entry.amount_change_percent)},
          {"status", std::string{veridraft::diff_status_name(entry.status)}},
          {"runningAmount", entry.running_amount}};
}

std::string compare_takeoff(const std::string& before_json, const std::string& after_json) {
  const auto before = veridraft::wasm::parse(before_json);
  const auto after = veridraft::wasm::parse(after_json);
  // One malformed side rejects the whole comparison; no partial diff is computed.
  if (!before || !after || !before->is_array() || !after->is_array()) {
    return veridraft::wasm::error("Take-off items must be JSON arrays");
  }
  std::vector<veridraft::DiffItem> old_items;
  std::vector<veridraft::DiffItem> new_items;
  // Items keep the input order of each array, which is the order compare_takeoff receives.
  for (const auto& value : *before) old_items.push_back(item_of(value));
  for (const auto& value : *after) new_items.push_back(item_of(value));
  const auto diff = veridraft::compare_takeoff(old_items, new_items);
  // The same conversion serves all four entry lists, so added, changed, removed and ordered
  // entries share one shape.
  const auto list = [](const std::vector<veridraft::DiffEntry>& entries) {
    json out = json::array();
    for (const auto& entry : entries) out.push_back(entry_json(entry));
    return out;
  };
  json kinds = json::array();
  for (const auto kind : diff.measure_kinds) kinds.push_back(std::string{veridraft::measure_kind_name(kind)});
  const auto& s = diff.summary;
  // Counts and totals come from the diff's summary; only its amount change percent may be null.
  return veridraft::wasm::ok({{"added", list(diff.added)},
                              {"changed", list(diff.changed)},
                              {"removed", list(diff.removed)},
                              {"ordered", list(diff.ordered)},
                              {"measureKinds", kinds},
                              {"summary",
                               {{"addedCount", s.added_count},
                                {"removedCount", s.removed_count},
                                {"changedCount", s.changed_count},
                                {"totalDeltaQuantity", s.total_delta_quantity},
                                {"totalDeltaAmount", s.total_delta_amount},
                                {"beforeAmount", s.before_amount},
                                {"afterAmount", s.after_amount},
                                {"amountChangePercent", optional_number(s.amount_change_percent)}}}});
}

// Both rasters and the overlay are width × height RGBA at heap addresses; overlay 0 = counts only.
val compare_pixels(std::uintptr_t before, std::uintptr_t after, int width, int height, int threshold,
                   std::uintptr_t overlay, bool overlay_style) {
  // Both views share the one width and height, so the caller must copy both rasters at the same
  // size, width × height × 4 bytes each.
  const veridraft::RgbaView old_view{reinterpret_cast<const std::uint8_t*>(before), width, height};
  const veridraft::RgbaView new_view{reinterpret_cast<const std::uint8_t*>(after), width, height};
  // An overlay address of 0 becomes a null pointer, asking for counts only; overlay_style picks
  // the overlay drawing style over the classes one.
  const auto result =
      veridraft::compare_pixels(old_view, new_view, threshold, reinterpret_cast<std::uint8_t*>(overlay),
                                overlay_style ? veridraft::CompareStyle::overlay : veridraft::CompareStyle::classes);
  val out = val::object();
  // On error the object carries only "error", with no counts, so the client must test for it
  // before reading them.
  if (!result.error.empty()) {
    out.set("error", result.error);
    return out;
  }
  // Counts are cast to double so they cross as plain JavaScript numbers.
  out.set("added", static_cast<double>(result.counts.added));
  out.set("removed", static_cast<double>(result.counts.removed));
  out.set("unchanged", static_cast<double>(result.counts.unchanged));
  out.set("changeRatio", result.counts.change_ratio);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_versions) {
  emscripten::function("takeoffDiffItems", &diff_items);
  emscripten::function("compareTakeoff", &compare_takeoff);
  emscripten::function("comparePixels", &compare_pixels);
  // format_grouped is bound directly, with no envelope, so it answers its text as the engine
  // formats it.
  emscripten::function("formatGrouped", &veridraft::format_grouped);
}
