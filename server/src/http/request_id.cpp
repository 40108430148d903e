/*
 * Keeps the request id in a thread-local string that RequestIdScope swaps in and later restores,
 * so nested scopes unwind to the outer id.
 */
#include "http/request_id.hpp"

#include <utility>

#include "crypto/tokens.hpp"

namespace veridraft::http {
namespace {
thread_local std::string current;
}

std::string new_request_id() { return crypto::random_alphanumeric(16); }

std::string_view current_request_id() { return current; }

RequestIdScope::RequestIdScope(std::string id) : previous_(std::exchange(current, std::move(id))) {}

RequestIdScope::~RequestIdScope() { current = std::move(previous_); }

}  // namespace veridraft::http
