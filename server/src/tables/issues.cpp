/*
 * Defines the issues table. Reads need view membership. A direct update must pass
 * issue_item_rights, may touch only the listed descriptive columns, and may set a stamp only if
 * that stamp belongs to the same project. Hooks check the update body, log due-date changes after
 * an update, and queue photo files before a delete.
 */
#include "access/capabilities.hpp"
#include "domain/workflows/workflow_access.hpp"
#include "domain/workflows/workflow_fields.hpp"
#include "domain/workflows/workflow_records.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Inspection items pinned on drawings. They are created, moved between statuses and assigned only
// through their procedures (domain/workflows/issue_procedures.hpp), which log each step; a direct
// update may change the descriptive fields alone. Deleting an item queues its stored photos for
// removal in the same transaction.
schema::Table issues() {
  // uq_issues_source_rfi lets each source RFI produce at most one item. updated_at uses Fill::now,
  // so it is refreshed on writes instead of being left to the server alone.
  return {
      "issues",
      {column("id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server),
       column("number", T::integer, Fill::server),
       column("title", T::text),
       column("description", T::text),
       column("status", T::text, Fill::server),
       column("priority", T::text),
       column("severity", T::text, Fill::server),
       column("assignee", T::uuid, Fill::server),
       column("due_date", T::text),
       column("created_by", T::uuid, Fill::server),
       column("created_at", T::timestamp, Fill::server),
       column("updated_at", T::timestamp, Fill::now),
       column("chain_id", T::uuid, Fill::server),
       column("sheet_id", T::uuid, Fill::server),
       column("page_index", T::integer, Fill::server),
       column("pin_x", T::real, Fill::server),
       column("pin_y", T::real, Fill::server),
       column("recheck_round", T::integer, Fill::server),
       column("stamp_id", T::uuid),
       column("root_cause", T::text),
       column("survey_kind", T::text),
       column("member", T::text),
       column("cost_impact", T::real),
       column("schedule_impact_days", T::integer),
       column("source_rfi_id", T::uuid, Fill::server)},
      {{"uq_issues_number", {"project_id", "number"}}, {"uq_issues_source_rfi", {"source_rfi_id"}}},
      {.select = access::member_may("issues.project_id", Capability::view),
       .insert = "",
       .update = domain::issue_item_rights("issues") + " AND (issues.stamp_id IS NULL OR " +
                 domain::record_in_project("issues", "stamp_id", "issue_stamps") + ")",
       .update_columns = {"title", "description", "priority", "due_date", "stamp_id", "root_cause", "survey_kind",
                          "member", "cost_impact", "schedule_impact_days"},
       .remove = access::member_may("issues.project_id", Capability::manageIssues)},
      {},
      {.before_update = [](const boost::json::object& body) { domain::check_record_update(body, "title"); },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object* body) {
             std::vector<api::RowChange> changes;
             // Inserts pass inserted = true and are skipped here. Only an update that carries a
             // body is compared for due-date changes, which are written to issue_activity under
             // issue_id.
             if (!inserted && body)
               domain::log_due_changes(connection, "issues", "issue_activity", "issue_id", caller, ids, *body, changes);
             return changes;
           },
       .before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // Queues both storage_path and inline_path of every issue_photos row belonging to the
             // items being deleted. It runs before the delete, while those photo rows can still be
             // found by issue_id.
             domain::queue_record_files(connection, "issue_photos", "issue_id", {"storage_path", "inline_path"}, ids);
           }},
  };
}

}  // namespace veridraft::tables
