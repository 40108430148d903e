/*
 * Validates and normalizes the AI model's JSON answers before they reach clients. Each check_*
 * function reads the answer with or without its wrapping member and requires a few core fields. It
 * copies optional members only when well formed and counts each rejected item or member in
 * Checked::dropped. A missing core field leaves Checked::value empty with dropped set to 1. Lists
 * are capped at kMaxListItems and outlines at kMaxPoints, and texts are cut to kShortText or
 * kLongText bytes. Accepted items get fresh random ids, and findings and suggestions get status
 * "pending".
 */
#include "ai/answer_checks.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "crypto/tokens.hpp"

namespace veridraft::ai {
namespace json = boost::json;

namespace {

// Caps on points per outline, items per list, and bytes for labels and for longer prose.
constexpr std::size_t kMaxPoints = 500;
constexpr std::size_t kMaxListItems = 200;
constexpr std::size_t kShortText = 200;
constexpr std::size_t kLongText = 4000;
constexpr std::array<std::string_view, 4> kCategories{"change", "missing", "mismatch", "other"};
constexpr std::array<std::string_view, 3> kSeverities{"error", "warning", "info"};
// The only accepted outputType values; any other string is dropped and counted.
constexpr std::array<std::string_view, 3> kOutputTypes{"모순", "누락", "이상치"};

// A JSON null counts as absent, so keep treats a null member as missing rather than as a malformed
// one to count.
const json::value* field(const json::value& value, std::string_view name) {
  const auto* object = value.if_object();
  const auto* found = object ? object->if_contains(name) : nullptr;
  return found && !found->is_null() ? found : nullptr;
}

// The answer's named part, or the answer itself when the model left out the wrapper.
const json::value& part(const json::value& answer, std::string_view name) {
  // For example {"suggestion": {...}} yields the inner object, while a bare {...} is checked as it
  // is.
  const auto* inner = field(answer, name);
  return inner ? *inner : answer;
}

// Accepts double, int64 and uint64 alike, so 1 and 1.0 both pass; numeric strings such as "0.5"
// and non-finite values are rejected.
std::optional<double> number_of(const json::value* value) {
  if (!value) return std::nullopt;
  double number = 0;
  if (value->is_double()) {
    number = value->as_double();
  } else if (value->is_int64()) {
    number = static_cast<double>(value->as_int64());
  } else if (value->is_uint64()) {
    number = static_cast<double>(value->as_uint64());
  } else {
    return std::nullopt;
  }
  return std::isfinite(number) ? std::optional<double>{number} : std::nullopt;
}

// Both ends are inclusive: 0 and 1 pass, 1.0001 does not.
std::optional<double> unit_interval(const json::value* value) {
  const auto number = number_of(value);
  return number && *number >= 0 && *number <= 1 ? number : std::nullopt;
}

std::optional<double> non_negative(const json::value* value) {
  const auto number = number_of(value);
  return number && *number >= 0 ? number : std::nullopt;
}

// A non-empty text, cut to at most `max` bytes without splitting a UTF-8 character.
std::optional<std::string> text_of(const json::value* value, std::size_t max) {
  // An empty string is treated as absent.
  if (!value || !value->is_string() || value->as_string().empty()) return std::nullopt;
  std::string text{value->as_string()};
  if (text.size() > max) {
    // Backs off over UTF-8 continuation bytes (10xxxxxx) at the cut. With max 4 and a three-byte
    // character starting at byte 3, text[4] is a continuation byte, so the text is cut to 3 bytes.
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

template <std::size_t N>
std::optional<std::string> one_of(const json::value* value, const std::array<std::string_view, N>& allowed) {
  // The match is exact and case-sensitive; non-strings are rejected.
  if (!value || !value->is_string()) return std::nullopt;
  const std::string_view text = value->as_string();
  if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) return std::nullopt;
  return std::string{text};
}

std::optional<json::object> point_of(const json::value* value) {
  if (!value) return std::nullopt;
  // The result keeps only x and y, discarding any other members of the model's point.
  const auto x = unit_interval(field(*value, "x"));
  const auto y = unit_interval(field(*value, "y"));
  if (!x || !y) return std::nullopt;
  return json::object{{"x", *x}, {"y", *y}};
}

// Every point must be finite and on the page: one point off the page makes the whole outline
// unusable.
std::optional<json::array> points_of(const json::value* value, std::size_t min) {
  if (!value || !value->is_array()) return std::nullopt;
  const auto& list = value->as_array();
  // min is 1 for findings, suggestions and answer regions and 3 for analysis regions. An outline
  // longer than kMaxPoints is rejected whole rather than truncated.
  if (list.size() < min || list.size() > kMaxPoints) return std::nullopt;
  json::array points;
  for (const auto& item : list) {
    auto point = point_of(&item);
    if (!point) return std::nullopt;
    points.push_back(std::move(*point));
  }
  return points;
}

const json::array* list_of(const json::value& value, std::string_view name) {
  // A bare array is taken as the list itself, so the named wrapper may be left out.
  if (value.is_array()) return &value.as_array();
  const auto* found = field(value, name);
  return found && found->is_array() ? &found->as_array() : nullptr;
}

// Optional members: kept when well formed, dropped and counted when present but malformed.
template <class Value>
void keep(json::object& out, std::string_view name, const json::value* given, const std::optional<Value>& checked,
          int& dropped) {
  if (checked) {
    out[name] = *checked;
  } else if (given) {
    ++dropped;
  }
}

std::string area_text(double sqm) {
  char text[64];
  // Two decimals: 12.345 becomes "12.35 ㎡".
  std::snprintf(text, sizeof text, "%.2f ㎡", sqm);
  return text;
}

std::optional<json::object> evidence_of(const json::value* value, int& dropped) {
  // A non-object evidence returns empty, which the caller's keep counts as one drop. Inside it,
  // summary and comparison are optional, and each source needs both a label and a value.
  if (!value || !value->is_object()) return std::nullopt;
  json::object out;
  keep(out, "summary", field(*value, "summary"), text_of(field(*value, "summary"), kLongText), dropped);
  keep(out, "comparison", field(*value, "comparison"), text_of(field(*value, "comparison"), kLongText), dropped);
  if (const auto* sources = field(*value, "sources"); sources && sources->is_array()) {
    json::array kept;
    for (const auto& source : sources->as_array()) {
      const auto label = text_of(field(source, "label"), kShortText);
      const auto text = text_of(field(source, "value"), kLongText);
      // Sources beyond kMaxListItems are counted as dropped, not kept.
      if (label && text && kept.size() < kMaxListItems) {
        kept.push_back(json::object{{"label", *label}, {"value", *text}});
      } else {
        ++dropped;
      }
    }
    // sources is written, possibly empty, whenever the answer gave an array.
    out["sources"] = std::move(kept);
  }
  return out;
}

}  // namespace

Checked check_suggestion(const json::value& answer, const std::string& prompt) {
  Checked checked;
  const json::value& suggestion = part(answer, "suggestion");
  // confidence, result.valueInSqm and an evidence polygon of at least one point are required;
  // lacking any of them, the whole suggestion is one drop.
  const auto confidence = unit_interval(field(suggestion, "confidence"));
  const json::value* result = field(suggestion, "result");
  const auto value = result ? non_negative(field(*result, "valueInSqm")) : std::nullopt;
  const json::value* evidence = field(suggestion, "evidence");
  const auto polygon = evidence ? points_of(field(*evidence, "polygon"), 1) : std::nullopt;
  if (!confidence || !value || !polygon) {
    checked.dropped = 1;
    return checked;
  }
  // An unknown unit is counted and replaced by "sqm"; a missing one defaults without a count.
  auto unit = one_of(field(*result, "unit"), std::array<std::string_view, 2>{"sqm", "pyeong"});
  if (!unit) {
    if (field(*result, "unit")) ++checked.dropped;
    unit = "sqm";
  }
  auto display = text_of(field(*result, "displayText"), kShortText);
  if (!display) {
    if (field(*result, "displayText")) ++checked.dropped;
    // The fallback text formats valueInSqm even when unit is "pyeong".
    display = area_text(*value);
  }
  // The caller's prompt is echoed back, and a missing or unusable evidence label becomes an empty
  // string.
  checked.value = json::object{
      {"id", crypto::random_uuid()},
      {"status", "pending"},
      {"confidence", *confidence},
      {"result", {{"valueInSqm", *value}, {"unit", *unit}, {"displayText", *display}}},
      {"evidence",
       {{"label", text_of(field(*evidence, "label"), kShortText).value_or("")}, {"polygon", std::move(*polygon)}}},
      {"prompt", prompt},
  };
  return checked;
}

Checked check_findings(const json::value& answer, const std::string& created_at) {
  Checked checked;
  json::array findings;
  const json::array* list = list_of(answer, "findings");
  // A missing findings list is one drop and an unusable answer; an empty list is a valid answer
  // with no findings.
  if (!list) {
    checked.dropped = 1;
    return checked;
  }
  for (const auto& item : *list) {
    const auto region = points_of(field(item, "region"), 1);
    const auto category = one_of(field(item, "category"), kCategories);
    const auto severity = one_of(field(item, "severity"), kSeverities);
    const auto description = text_of(field(item, "description"), kLongText);
    const auto confidence = unit_interval(field(item, "confidence"));
    // Each failing finding, and each one after kMaxListItems have been kept, is counted once and
    // skipped.
    if (!region || !category || !severity || !description || !confidence || findings.size() >= kMaxListItems) {
      ++checked.dropped;
      continue;
    }
    json::object finding{{"id", crypto::random_uuid()},  {"status", "pending"},      {"createdAt", created_at},
                         {"region", std::move(*region)}, {"category", *category},    {"severity", *severity},
                         {"description", *description},  {"confidence", *confidence}};
    keep(finding, "outputType", field(item, "outputType"), one_of(field(item, "outputType"), kOutputTypes),
         checked.dropped);
    // evidence_of adds its own drops for a bad summary, comparison or source entry, on top of any
    // drop keep records.
    keep(finding, "evidence", field(item, "evidence"), evidence_of(field(item, "evidence"), checked.dropped),
         checked.dropped);
    const json::value* kds = field(item, "kdsRef");
    const auto clause = kds ? text_of(field(*kds, "clause"), kShortText) : std::nullopt;
    const auto version = kds ? text_of(field(*kds, "version"), kShortText) : std::nullopt;
    // kdsRef is kept only with a usable clause, and a missing version becomes "". A kdsRef without
    // a clause counts as dropped.
    keep(finding, "kdsRef", kds,
         clause ? std::optional<json::object>{json::object{{"clause", *clause}, {"version", version.value_or("")}}}
                : std::nullopt,
         checked.dropped);
    keep(finding, "ruleId", field(item, "ruleId"), text_of(field(item, "ruleId"), kShortText), checked.dropped);
    const json::value* engineer = field(item, "requiresEngineerReview");
    keep(finding, "requiresEngineerReview", engineer,
         engineer && engineer->is_bool() ? std::optional<bool>{engineer->as_bool()} : std::nullopt, checked.dropped);
    findings.push_back(std::move(finding));
  }
  checked.value = std::move(findings);
  return checked;
}

Checked check_answer(const json::value& answer, const std::string& question, const std::string& created_at) {
  Checked checked;
  const json::value& inner = part(answer, "answer");
  // The answer text and confidence are required; locations are optional, and without a list the
  // result has an empty array.
  const auto text = text_of(field(inner, "answer"), kLongText);
  const auto confidence = unit_interval(field(inner, "confidence"));
  if (!text || !confidence) {
    checked.dropped = 1;
    return checked;
  }
  json::array locations;
  if (const auto* list = list_of(inner, "locations")) {
    for (const auto& item : *list) {
      auto point = point_of(field(item, "point"));
      // Each location needs a valid point. Its label defaults to "", and its region is kept only
      // when every point in it is valid.
      if (!point || locations.size() >= kMaxListItems) {
        ++checked.dropped;
        continue;
      }
      json::object location{{"point", std::move(*point)},
                            {"label", text_of(field(item, "label"), kShortText).value_or("")}};
      keep(location, "region", field(item, "region"), points_of(field(item, "region"), 1), checked.dropped);
      locations.push_back(std::move(location));
    }
  }
  checked.value = json::object{{"id", crypto::random_uuid()}, {"question", question},   {"answer", *text},
                               {"confidence", *confidence},   {"locations", locations}, {"createdAt", created_at}};
  return checked;
}

Checked check_analysis(const json::value& answer) {
  Checked checked;
  const json::value& inner = part(answer, "analysis");
  // A non-object, such as a bare array, is one drop and unusable; an object with no valid regions
  // is still accepted.
  if (!inner.is_object()) {
    checked.dropped = 1;
    return checked;
  }
  json::object analysis;
  keep(analysis, "scale", field(inner, "scale"), text_of(field(inner, "scale"), kShortText), checked.dropped);
  keep(analysis, "scaleConfidence", field(inner, "scaleConfidence"), unit_interval(field(inner, "scaleConfidence")),
       checked.dropped);
  json::array regions;
  std::vector<std::pair<std::string, std::string>> renamed;  // the model's id → ours
  if (const auto* list = list_of(inner, "regions")) {
    for (const auto& item : *list) {
      // Each region needs a polygon of at least three points, a non-negative areaSqm and a
      // confidence in [0, 1].
      auto polygon = points_of(field(item, "polygon"), 3);
      const auto area = non_negative(field(item, "areaSqm"));
      const auto confidence = unit_interval(field(item, "confidence"));
      if (!polygon || !area || !confidence || regions.size() >= kMaxListItems) {
        ++checked.dropped;
        continue;
      }
      // Kept regions are renumbered in order, so if the model's first region is dropped its second
      // becomes "r1". The model's own id is remembered only to resolve primary.regionId.
      const std::string id = "r" + std::to_string(regions.size() + 1);
      if (const auto given = text_of(field(item, "id"), kShortText)) renamed.emplace_back(*given, id);
      json::array dimensions;
      if (const auto* used = field(item, "dimensionsUsed"); used && used->is_array()) {
        for (const auto& dimension : used->as_array()) {
          // A dimension that is not a non-empty string is counted and skipped while the region
          // itself is kept.
          if (auto text = text_of(&dimension, kShortText)) {
            dimensions.push_back(json::string(*text));
          } else {
            ++checked.dropped;
          }
        }
      }
      regions.push_back(json::object{{"id", id},
                                     {"label", text_of(field(item, "label"), kShortText).value_or("")},
                                     {"polygon", std::move(*polygon)},
                                     {"areaSqm", *area},
                                     {"confidence", *confidence},
                                     {"dimensionsUsed", std::move(dimensions)}});
    }
  }
  analysis["regions"] = std::move(regions);
  if (const json::value* primary = field(inner, "primary")) {
    const auto given = text_of(field(*primary, "regionId"), kShortText);
    // With duplicate model ids the first kept region wins; a regionId naming a dropped region, or
    // no regionId, finds no match.
    const auto match =
        std::find_if(renamed.begin(), renamed.end(), [&](const auto& pair) { return pair.first == given; });
    const auto area = non_negative(field(*primary, "areaSqm"));
    const auto volume = non_negative(field(*primary, "volumeM3"));
    const auto thickness = non_negative(field(*primary, "thicknessM"));
    const auto confidence = unit_interval(field(*primary, "confidence"));
    // primary is all or nothing. It is kept under the renumbered id only if the id matches a kept
    // region and every number checks; otherwise it is one drop.
    if (given && match != renamed.end() && area && volume && thickness && confidence) {
      analysis["primary"] = json::object{
          {"regionId", match->second}, {"areaSqm", *area},
          {"volumeM3", *volume},       {"thicknessM", *thickness},
          {"confidence", *confidence}, {"evidence", text_of(field(*primary, "evidence"), kLongText).value_or("")}};
    } else {
      ++checked.dropped;
    }
  }
  checked.value = std::move(analysis);
  return checked;
}

}  // namespace veridraft::ai
