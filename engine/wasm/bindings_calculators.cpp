// The check calculators for JavaScript: each answers an envelope ({"ok": calculation record} or
// {"error": message}) whose record text comes from the engine itself, so the server's answers and
// the client's are the same bytes.
#include <emscripten/bind.h>

#include <string>

#include "json_fields.hpp"
#include "veridraft/check_calculators.hpp"

namespace {

using namespace veridraft;
using veridraft::wasm::json;

std::string envelope(const CalculationOutcome& outcome) {
  if (!outcome.calculation) return wasm::error(outcome.error);
  return "{\"ok\":" + calculation_json(*outcome.calculation) + "}";
}

std::string rebar(double length_m, std::string label) { return envelope(rebar_weight(length_m, label)); }
std::string section(double b, double h) { return envelope(section_props(b, h)); }
std::string cover(std::string member_type, std::string exposure, double declared) {
  return envelope(cover_check(member_type, exposure, declared));
}

json keys_json(const std::vector<CoverKey>& keys) {
  json list = json::array();
  for (const CoverKey& key : keys) list.push_back({{"key", key.key}, {"label", key.label}});
  return list;
}

// The calculators' choices: bar sizes, exposures and member types in table order.
std::string choices() {
  json sizes = json::array();
  for (const RebarSize& size : rebar_sizes()) sizes.push_back(size.label);
  return json{{"rebarSizes", sizes},
              {"exposures", keys_json(cover_exposures())},
              {"memberTypes", keys_json(cover_member_types())}}
      .dump();
}

}  // namespace

EMSCRIPTEN_BINDINGS(veridraft_calculators) {
  emscripten::function("calcRebarWeight", &rebar);
  emscripten::function("calcSectionProps", &section);
  emscripten::function("calcCoverCheck", &cover);
  emscripten::function("calcChoices", &choices);
  emscripten::function("calcNumberText", &veridraft::calc_number_text);
}
