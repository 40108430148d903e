#pragma once

#include <string_view>

#include "api/caller.hpp"

namespace veridraft::api {

// The signed-in user an access token names, for routes that take the user's bearer token alone
// (no API key header, e.g. the AI proxy). Throws ApiError 401 with the codes of identify() when
// the token is malformed, forged, expired, meant for another audience or not a user's.
Caller caller_of_access_token(std::string_view token, const Keys& keys);

}  // namespace veridraft::api
