/*
 * Tests the take-off comparison. Items are keyed by subject, label and measure kind, and the
 * before and after lists are matched by key. The result lists added, changed and removed items in
 * display order, with deltas, percentages and a running money total. Helpers build items directly
 * or from derived rows, so one test can check that switching the area display unit on its own
 * produces no difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veridraft/takeoff_diff.hpp"

namespace {

using veridraft::DiffItem;
using veridraft::DiffStatus;
using veridraft::MeasureKind;
using veridraft::TakeoffRow;

DiffItem item(std::string subject, std::string label, MeasureKind kind, double quantity, double amount) {
  DiffItem out;
  // The key has to be built before subject and label are moved out below; in the other order it
  // would be built from moved-from strings.
  out.item_key = veridraft::diff_item_key(subject, label, kind);
  out.subject = std::move(subject);
  out.label = std::move(label);
  out.measure_kind = kind;
  // Area items get ㎡ and every other kind gets "m".
  out.unit = kind == MeasureKind::area ? "㎡" : "m";
  out.quantity = quantity;
  out.amount = amount;
  return out;
}

TakeoffRow area_row(double sqm, const char* unit, double price) {
  TakeoffRow row;
  row.subject = "바닥";
  row.label = "A";
  row.measure_kind = MeasureKind::area;
  row.unit = unit;
  row.base_value = sqm;
  // A pyeong row shows the area divided by kSqmPerPyeong, while base_value keeps square metres in
  // both cases.
  row.measure_value = std::string{unit} == "평" ? sqm / veridraft::kSqmPerPyeong : sqm;
  row.unit_price = price;
  // The amount is worked out from square metres, so it is the same in either unit.
  row.amount = sqm * price;
  return row;
}

TEST(TakeoffDiff, KeysJoinSubjectLabelAndKindWithTheParallelSign) {
  // U+2225 separates the three parts, and the kind is spelled by its enum name.
  EXPECT_EQ(veridraft::diff_item_key("벽", "W1", MeasureKind::length), "벽\u2225W1\u2225length");
}

TEST(TakeoffDiff, ListsWhatChangedAsThePanelShowsIt) {
  struct Case {
    const char* name;
    std::vector<DiffItem> before;
    std::vector<DiffItem> after;
    std::vector<std::pair<std::string, DiffStatus>> ordered;  // label, status
  };
  // An empty expected list means no visible change. A label change is two keys, so it shows as
  // added and then removed. Rows sharing a key are summed before the comparison (2 + 3 = 5 and 20
  // + 30 = 50 match the single after row). Latin subjects sort before Hangul ones, and label a
  // comes before B, so labels are not compared byte by byte.
  const Case cases[] = {
      {"nothing changed",
       {item("벽", "a", MeasureKind::length, 5, 100)},
       {item("벽", "a", MeasureKind::length, 5, 100)},
       {}},
      {"1e-10 in quantity is no change",
       {item("벽", "a", MeasureKind::length, 5, 100)},
       {item("벽", "a", MeasureKind::length, 5 + 1e-10, 100)},
       {}},
      {"a label change is removed plus added",
       {item("벽", "a", MeasureKind::length, 5, 100)},
       {item("벽", "b", MeasureKind::length, 5, 100)},
       {{"b", DiffStatus::added}, {"a", DiffStatus::removed}}},
      {"two rows of one key are one item",
       {item("바닥", "x", MeasureKind::area, 2, 20), item("바닥", "x", MeasureKind::area, 3, 30)},
       {item("바닥", "x", MeasureKind::area, 5, 50)},
       {}},
      {"sorted by subject in Hangul order, then label",
       {},
       {item("천장", "b", MeasureKind::count, 1, 0), item("벽", "B", MeasureKind::count, 1, 0),
        item("벽", "a", MeasureKind::count, 1, 0), item("Zone", "z", MeasureKind::count, 1, 0)},
       {{"z", DiffStatus::added}, {"a", DiffStatus::added}, {"B", DiffStatus::added}, {"b", DiffStatus::added}}},
  };
  for (const Case& c : cases) {
    const auto diff = veridraft::compare_takeoff(c.before, c.after);
    std::vector<std::pair<std::string, DiffStatus>> ordered;
    // Only label and status are compared, which is enough to pin down the order.
    for (const auto& entry : diff.ordered) ordered.emplace_back(entry.label, entry.status);
    EXPECT_EQ(ordered, c.ordered) << c.name;
  }
}

TEST(TakeoffDiff, CountsMoneyAndTheRunningTotal) {
  // Before totals 1400 (1000 + 400 + 0) and after totals 1250 (1200 + 50 + 0); the door is
  // identical on both sides, so it is not listed.
  const std::vector<DiffItem> before{item("벽", "a", MeasureKind::length, 10, 1000),
                                     item("바닥", "f", MeasureKind::area, 4, 400),
                                     item("문", "d", MeasureKind::count, 2, 0)};
  const std::vector<DiffItem> after{item("벽", "a", MeasureKind::length, 12, 1200),
                                    item("창", "w", MeasureKind::count, 1, 50),
                                    item("문", "d", MeasureKind::count, 2, 0)};
  const auto diff = veridraft::compare_takeoff(before, after);
  ASSERT_EQ(diff.ordered.size(), 3u);
  EXPECT_EQ(diff.ordered[0].label, "w");  // added
  EXPECT_EQ(diff.ordered[1].label, "a");  // changed
  EXPECT_EQ(diff.ordered[2].label, "f");  // removed
  // Length goes from 10 to 12: a delta of 2, and 2 / 10 = 20%.
  EXPECT_DOUBLE_EQ(diff.ordered[1].delta_quantity, 2);
  EXPECT_DOUBLE_EQ(*diff.ordered[1].quantity_change_percent, 20);
  // An added item has no before amount, so its amount percent is empty.
  EXPECT_FALSE(diff.ordered[0].amount_change_percent);
  // The running total adds each delta in display order: +50, then +200 gives 250, then −400 gives
  // −150.
  EXPECT_DOUBLE_EQ(diff.ordered[0].running_amount, 50);
  EXPECT_DOUBLE_EQ(diff.ordered[1].running_amount, 250);
  EXPECT_DOUBLE_EQ(diff.ordered[2].running_amount, -150);
  EXPECT_EQ(diff.summary.added_count, 1u);
  EXPECT_EQ(diff.summary.changed_count, 1u);
  EXPECT_EQ(diff.summary.removed_count, 1u);
  EXPECT_DOUBLE_EQ(diff.summary.before_amount, 1400);
  EXPECT_DOUBLE_EQ(diff.summary.after_amount, 1250);
  EXPECT_DOUBLE_EQ(diff.summary.total_delta_amount, -150);
  // −150 against the 1400 baseline is about −10.71%.
  EXPECT_NEAR(*diff.summary.amount_change_percent, -150.0 / 14, 1e-12);
  // Kinds in first-seen order, the current side deciding a key's kind.
  EXPECT_EQ(diff.measure_kinds, (std::vector<MeasureKind>{MeasureKind::length, MeasureKind::area, MeasureKind::count}));
}

TEST(TakeoffDiff, RemovingEverythingEndsAtMinusTheBaselineAndAZeroBaselineHasNoPercent) {
  const std::vector<DiffItem> before{item("벽", "a", MeasureKind::length, 1, 300),
                                     item("벽", "b", MeasureKind::length, 1, 200)};
  // Comparing against an empty after list marks both items removed.
  const auto gone = veridraft::compare_takeoff(before, {});
  ASSERT_EQ(gone.removed.size(), 2u);
  EXPECT_LT(gone.removed[0].delta_amount, 0);
  // The last running total is minus the whole before amount, −(300 + 200).
  EXPECT_DOUBLE_EQ(gone.ordered.back().running_amount, -500);

  const std::vector<DiffItem> free_items{item("벽", "a", MeasureKind::length, 1, 0)};
  const std::vector<DiffItem> priced{item("벽", "a", MeasureKind::length, 1, 70)};
  // A zero before amount gives no percent, even though the amount rose by 70.
  EXPECT_FALSE(veridraft::compare_takeoff(free_items, priced).summary.amount_change_percent);
  EXPECT_FALSE(veridraft::change_percent(0, 5));
}

TEST(TakeoffDiff, AnAreaUnitToggleAfterCaptureShowsNothing) {
  // Large, ordinary and tiny areas all have to compare as unchanged across the two display units.
  for (const double sqm : {12.5, 1e8 + 0.3, 0.000123}) {
    const std::vector<DiffItem> in_sqm{veridraft::to_diff_item(area_row(sqm, "㎡", 13000))};
    const std::vector<DiffItem> in_pyeong{veridraft::to_diff_item(area_row(sqm, "평", 13000))};
    // to_diff_item reports the area in square metres whatever unit the row displays.
    EXPECT_EQ(in_pyeong[0].unit, "㎡");
    EXPECT_TRUE(veridraft::compare_takeoff(in_sqm, in_pyeong).ordered.empty()) << sqm;
  }
  TakeoffRow broken = area_row(1, "㎡", 1);
  // A NaN quantity and a missing amount both become 0 in the diff item.
  broken.measure_value = std::numeric_limits<double>::quiet_NaN();
  broken.amount.reset();
  const DiffItem zero = veridraft::to_diff_item(broken);
  EXPECT_EQ(zero.quantity, 0);
  EXPECT_EQ(zero.amount, 0);
}

}  // namespace
