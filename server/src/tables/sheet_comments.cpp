/*
 * Declares the sheet_comments table. Members who can view read comments, those with comment rights
 * add them, and only the author may delete one; the update rule is empty.
 */
#include "access/capabilities.hpp"
#include "domain/notify/comment_mentions.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Comments on a sheet, written by members who may comment; their mentions become notifications
// (and a mention of anyone outside the project refuses the whole write).
schema::Table sheet_comments() {
  // The insert rule also checks that the referenced sheet lies in the same project as the comment,
  // so a comment cannot point at another project's sheet.
  return {
      "sheet_comments",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("sheet_id", T::uuid, Fill::client, true), column("author", T::uuid, Fill::caller),
       column("body", T::text, Fill::client, true), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("sheet_comments.project_id", Capability::view),
       .insert = access::member_may("sheet_comments.project_id", Capability::comment) +
                 " AND EXISTS (SELECT 1 FROM sheets s WHERE s.id = sheet_comments.sheet_id AND s.project_id = "
                 "sheet_comments.project_id)",
       .update = "",
       .remove = "sheet_comments.author = :uid"},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             // The body check runs on each row before the insert. Nothing is revealed back to the
             // client, hence the empty Revealed.
             for (auto& row : rows) domain::check_comment_body(row);
             return schema::Revealed{};
           },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object*) {
             std::vector<api::RowChange> changes;
             // Mentions become notifications only on insert, and the changes they produce are
             // returned with the write.
             if (inserted) domain::notify_sheet_comment_mentions(connection, caller, ids, changes);
             return changes;
           }},
  };
}

}  // namespace veridraft::tables
