#pragma once

#include <boost/json/value.hpp>

#include <string>

#include "rpc/registry.hpp"

namespace veridraft::domain {

// get_user_settings(): the caller's settings row as {layers, my_tools, updated_at}, or null when
// they have none. save_user_settings(p_layers?, p_my_tools?): stores the settings given (a null or
// missing one keeps its stored value) and answers the new updated_at. Both refuse anonymous
// callers; each user reaches only their own row.
void register_user_settings_procedures(rpc::Registry& registry);

// Why a stored layer list is refused (empty when acceptable): a list of at most kMaxLayers
// objects, serialised within kMaxSettingBytes. Pure.
std::string layers_problem(const boost::json::value& layers);

// Why a stored my-tools value is refused (empty when acceptable): an object whose "tools" is a
// list of at most kMaxMyTools objects, serialised within kMaxSettingBytes. Pure.
std::string my_tools_problem(const boost::json::value& my_tools);

// Bounds of one account's settings: generous for a person's own pens and layers, small enough
// that the row stays a preference, not a store.
inline constexpr std::size_t kMaxLayers = 500;
inline constexpr std::size_t kMaxMyTools = 500;
inline constexpr std::size_t kMaxSettingBytes = 256 * 1024;

}  // namespace veridraft::domain
