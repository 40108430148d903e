/*
 * Builds each route's system instructions as the shared kCommon preamble followed by the route's
 * task and the JSON shape it expects back. Each function builds its text once, in a function-local
 * static, and returns a view of it, so the view stays valid for the rest of the program.
 */
#include "ai/model_prompts.hpp"

#include <string>

namespace veridraft::ai {
namespace {

// The trailing space separates this preamble from the route text appended after it.
constexpr std::string_view kCommon =
    "You assist reviewers of Korean building and civil-engineering drawings. You never decide: you point out "
    "places a person must check, with your evidence. Coordinates are fractions of the page image's width and "
    "height (x, y from 0 to 1, origin top-left). Confidence is a number from 0 to 1. Write texts in Korean. "
    "Answer with one JSON object only, no prose around it. ";

}  // namespace

std::string_view measure_instructions() {
  // The shape asks for no id or status; per the answer checks, those are the server's and are
  // added when the answer is checked.
  static const std::string text = std::string{kCommon} +
                                  "Measure the floor area inside the given region polygon, using the scale printed on "
                                  "the drawing. Answer {\"suggestion\": {\"confidence\": number, \"result\": "
                                  "{\"valueInSqm\": number, \"unit\": \"sqm\", \"displayText\": text}, \"evidence\": "
                                  "{\"label\": text, \"polygon\": [{\"x\", \"y\"}, …]}}}.";
  return text;
}

std::string_view review_instructions() {
  // Category and severity are closed lists. outputType, evidence, kdsRef, ruleId and
  // requiresEngineerReview are the fields check_findings keeps only when they are well formed. An
  // empty list is the expected answer when nothing needs a check.
  static const std::string text =
      std::string{kCommon} +
      "Review the drawing for contradictions, omissions and unusual values. Answer {\"findings\": [{\"region\": "
      "[{\"x\", \"y\"}, …], \"category\": \"change\"|\"missing\"|\"mismatch\"|\"other\", \"outputType\": "
      "\"모순\"|\"누락\"|\"이상치\", \"severity\": \"error\"|\"warning\"|\"info\", \"description\": text, "
      "\"confidence\": number, \"evidence\": {\"summary\": text, \"sources\": [{\"label\": text, \"value\": text}], "
      "\"comparison\": text}, \"kdsRef\": {\"clause\": text, \"version\": text}, \"ruleId\": text, "
      "\"requiresEngineerReview\": boolean}]}; an empty list when nothing needs a check.";
  return text;
}

std::string_view question_instructions() {
  // The shape leaves out id, question and createdAt, which check_answer takes from the server's
  // own arguments.
  static const std::string text = std::string{kCommon} +
                                  "Answer the user's question about the drawing. Answer {\"answer\": {\"answer\": "
                                  "text, \"confidence\": number, \"locations\": [{\"point\": {\"x\", \"y\"}, "
                                  "\"region\": [{\"x\", \"y\"}, …], \"label\": text}]}}.";
  return text;
}

std::string_view analysis_instructions() {
  // The model is asked for region ids, but check_analysis gives regions the server's ids and drops
  // a primary that names no kept region.
  static const std::string text =
      std::string{kCommon} +
      "Read the scale in the title block and find the measurable slab regions with their areas from the "
      "dimensions. Answer {\"analysis\": {\"scale\": text, \"scaleConfidence\": number, \"regions\": [{\"id\": "
      "text, \"label\": text, \"polygon\": [{\"x\", \"y\"}, …], \"areaSqm\": number, \"confidence\": number, "
      "\"dimensionsUsed\": [text]}], \"primary\": {\"regionId\": text, \"areaSqm\": number, \"volumeM3\": number, "
      "\"thicknessM\": number, \"confidence\": number, \"evidence\": text}}}.";
  return text;
}

}  // namespace veridraft::ai
