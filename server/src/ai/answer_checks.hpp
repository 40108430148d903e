#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>

// Field-by-field checks of a model's answers before anything reaches a client. A list item or an
// optional field that fails is dropped and counted; an answer whose required fields fail is no
// answer at all. Ids, statuses and times are the server's, never the model's. Pure; thread-safe.
namespace veridraft::ai {

// A checked answer: the value the client gets (none when nothing usable remained) and how many
// items or fields were dropped on the way.
struct Checked {
  std::optional<boost::json::value> value;
  int dropped = 0;
};

// /api/ax/measure: the `suggestion` {id, status "pending", confidence, result {valueInSqm, unit,
// displayText}, evidence {label, polygon}, prompt}; `prompt` is the user's own text.
Checked check_suggestion(const boost::json::value& answer, const std::string& prompt);

// /api/ax/review: the `findings` list; each needs a region of points, category, severity,
// description and confidence; outputType, evidence, kdsRef, ruleId and requiresEngineerReview are
// kept when they are well formed.
Checked check_findings(const boost::json::value& answer, const std::string& created_at);

// /api/ax/qa: the `answer` {id, question, answer, confidence, locations, createdAt}.
Checked check_answer(const boost::json::value& answer, const std::string& question, const std::string& created_at);

// /api/ax/analyze: the `analysis` {scale, scaleConfidence, regions, primary}; regions get the
// server's ids ("r1", …) and a primary that names no kept region is dropped.
Checked check_analysis(const boost::json::value& answer);

}  // namespace veridraft::ai
