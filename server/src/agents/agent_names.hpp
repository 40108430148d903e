#pragma once

#include <boost/json/value.hpp>

#include <string>

namespace veridraft::agents {

inline constexpr std::size_t kMaxAgentNameLength = 100;  // also the limit of a token's name

// The name trimmed. Throws api::ApiError 400 (P0001) with the user's message when it is not text,
// blank, or longer than kMaxAgentNameLength characters.
std::string checked_agent_name(const boost::json::value& name);

}  // namespace veridraft::agents
