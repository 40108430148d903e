#pragma once

#include <string_view>

// What the model is told for each route: the answer's JSON shape, normalised coordinates, and
// that it points out places to check rather than deciding anything.
namespace veridraft::ai {

std::string_view measure_instructions();
std::string_view review_instructions();
std::string_view question_instructions();
std::string_view analysis_instructions();

}  // namespace veridraft::ai
