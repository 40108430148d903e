#pragma once

#include <string>
#include <string_view>

namespace veridraft::functions {

// Removes link secrets from text before it is stored: the token segment of
// "/external/<token>", "/share/<token>" and "/quote/<token>", and the values of token,
// access_token and refresh_token query or fragment parameters. Pure.
std::string scrub_link_tokens(std::string_view text);

}  // namespace veridraft::functions
