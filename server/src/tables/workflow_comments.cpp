/*
 * Builds the three workflow comment tables from one template. Project viewers can read rows.
 * Inserting needs the record type's commenting capability, and the commented record must belong to
 * the row's project_id. The update rule is empty, and only the author can remove a row. Every
 * inserted body is checked before the write, and after an insert the hook turns mentions into
 * notification changes that are returned with the write.
 */
#include "access/capabilities.hpp"
#include "domain/notify/comment_mentions.hpp"
#include "domain/workflows/workflow_access.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Comments on inspection items, RFIs and submittals. Their mentions become notifications leading to the
// record (a mention of anyone outside the project refuses the write).
namespace {

// name is used as the table prefix in every rule, so it must be the table's own name. records is
// the table that record_column points into, and record picks the notification target kind.
schema::Table comments(std::string name, std::string record_column, std::string records, Capability may_comment,
                       domain::CommentedRecord record) {
  return {
      name,
      {column("id", T::uuid, Fill::new_uuid), column(record_column, T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("author", T::uuid, Fill::caller),
       column("body", T::text, Fill::client, true), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may(name + ".project_id", Capability::view),
       .insert = access::member_may(name + ".project_id", may_comment) + " AND " +
                 domain::record_in_project(name, record_column, records),
       .update = "",
       .remove = name + ".author = :uid"},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             // Checks every row of a batch, not only the first, and reveals no columns back to the
             // caller.
             for (auto& row : rows) domain::check_comment_body(row);
             return schema::Revealed{};
           },
       .after_write =
           [record](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids,
                    bool inserted, const boost::json::object*) {
             std::vector<api::RowChange> changes;
             // Only inserts send mention notifications, and ids are the rows just written. Any
             // other write returns an empty change list.
             if (inserted) domain::notify_record_comment_mentions(connection, caller, record, ids, changes);
             return changes;
           }},
  };
}

}  // namespace

schema::Table issue_comments() {
  // Inspection items are stored in issues, so commenting on them needs inspectIssues.
  return comments("issue_comments", "issue_id", "issues", Capability::inspectIssues, domain::CommentedRecord::issue);
}

schema::Table submittal_comments() {
  return comments("submittal_comments", "item_id", "submittal_items", Capability::collaborateSubmittals,
                  domain::CommentedRecord::submittal);
}

schema::Table rfi_comments() {
  return comments("rfi_comments", "rfi_id", "rfis", Capability::answerRfis, domain::CommentedRecord::rfi);
}

}  // namespace veridraft::tables
