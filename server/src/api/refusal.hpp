#pragma once

#include <string_view>

namespace veridraft::api {

// Stable codes of refusals, sent as the error's `details` beside the message the user reads.
// Clients branch on these, never on the message text.
namespace refusal {
inline constexpr std::string_view kSheetLocked = "sheet_locked";              // the sheet's chain is locked
inline constexpr std::string_view kPastVersion = "past_version";              // a superseded version is read-only
inline constexpr std::string_view kNotMember = "not_member";                  // missing, or not the caller's project
inline constexpr std::string_view kMissingCapability = "missing_capability";  // the role lacks it (hint: its name)
inline constexpr std::string_view kSignInRequired = "sign_in_required";
inline constexpr std::string_view kColumnNotWritable =
    "column_not_writable";                                        // only procedures change it (hint: column)
inline constexpr std::string_view kStaleStatus = "stale_status";  // someone changed the status first
}  // namespace refusal

}  // namespace veridraft::api
