#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

namespace veridraft::domain {

inline constexpr std::size_t kMaxCommentChars = 5000;

// Refuses (api::ApiError 400) a comment row whose body is missing, blank or longer than
// kMaxCommentChars bytes.
void check_comment_body(const boost::json::object& row);

// For new sheet comments (ids): a "mention" notification, leading to the sheet, to every user
// their bodies mention (groups expanded), except the author. Throws api::ApiError 400 when a
// body mentions anyone outside the comment's project. Appends the inserts to `changes`.
void notify_sheet_comment_mentions(db::Connection& connection, const api::Caller& caller,
                                   const std::vector<std::string>& ids, std::vector<api::RowChange>& changes);

// The same for new comments on an inspection item ("issue_comments", leading to the item) or an
// RFI ("rfi_comments", leading to the RFI) or a submittal ("submittal_comments").
enum class CommentedRecord { issue, rfi, submittal };
void notify_record_comment_mentions(db::Connection& connection, const api::Caller& caller, CommentedRecord record,
                                    const std::vector<std::string>& ids, std::vector<api::RowChange>& changes);

}  // namespace veridraft::domain
