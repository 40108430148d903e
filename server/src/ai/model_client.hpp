#pragma once

#include <boost/json/value.hpp>

#include <stdexcept>
#include <string>

#include "ai/ai_settings.hpp"

namespace veridraft::ai {

// Why a model gave no usable answer; each becomes its own status at the route's edge.
enum class ModelFailure { timeout, unreachable, refused, malformed };

class ModelError : public std::runtime_error {
 public:
  ModelError(ModelFailure failure, const std::string& message) : std::runtime_error(message), failure_(failure) {}
  ModelFailure failure() const { return failure_; }

 private:
  ModelFailure failure_;
};

// One question to the model: instructions, the user's part and a page image (JPEG, Base64 without
// a data-URL prefix; empty = text only).
struct ModelQuestion {
  std::string instructions;
  std::string text;
  std::string image_base64;
};

// Asks the configured chat-completions endpoint for a JSON object and returns that object (the
// first choice's message content, parsed; a fenced ```json block is unwrapped). Blocking, within
// the settings' time-out. Throws ModelError: timeout, unreachable, refused (a non-2xx answer) or
// malformed (no JSON object in the content). Messages name no key and quote no answer body.
boost::json::value ask_model(const AiSettings& settings, const ModelQuestion& question);

}  // namespace veridraft::ai
