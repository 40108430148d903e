/*
 * Declares the submittal_items table. Its insert rule is empty and nearly all columns are
 * server-filled. Direct updates need submittal_edit_rights, may touch only title, type, spec
 * section, discipline and due date, and are checked by check_record_update with "title" passed in.
 * Due-date changes from such updates are logged to submittal_activity, and deletes need
 * deleteSubmittals.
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

// Submittals. Created, moved between statuses, handed over, reviewed and compiled only through
// their procedures (domain/workflows/submittal_procedures.hpp), which log each step; a direct update
// may change the descriptive fields alone. Deleting a submittal queues its attachments for removal.
schema::Table submittal_items() {
  // Numbers are unique per project through the pair of project_id and number. Revision and
  // final_disposition are server-filled, and neither is in the update columns.
  return {
      "submittal_items",
      {column("id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server),
       column("number", T::integer, Fill::server),
       column("title", T::text),
       column("submittal_type", T::text),
       column("spec_section", T::text),
       column("discipline", T::text),
       column("due_date", T::text),
       column("status", T::text, Fill::server),
       column("revision", T::integer, Fill::server),
       column("ball_in_court", T::uuid, Fill::server),
       column("final_disposition", T::text, Fill::server),
       column("created_by", T::uuid, Fill::server),
       column("created_at", T::timestamp, Fill::server),
       column("updated_at", T::timestamp, Fill::now),
       column("chain_id", T::uuid, Fill::server),
       column("sheet_id", T::uuid, Fill::server),
       column("page_index", T::integer, Fill::server),
       column("pin_x", T::real, Fill::server),
       column("pin_y", T::real, Fill::server)},
      {{"uq_submittal_items_number", {"project_id", "number"}}},
      {.select = access::member_may("submittal_items.project_id", Capability::view),
       .insert = "",
       .update = domain::submittal_edit_rights("submittal_items"),
       .update_columns = {"title", "submittal_type", "spec_section", "discipline", "due_date"},
       .remove = access::member_may("submittal_items.project_id", Capability::deleteSubmittals)},
      {},
      {.before_update = [](const boost::json::object& body) { domain::check_record_update(body, "title"); },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object* body) {
             std::vector<api::RowChange> changes;
             // Only updates that have a body are logged; inserts and calls without a body return
             // an empty list.
             if (!inserted && body) {
               // Activity rows key on item_id, the same key name the attachment table uses on
               // delete.
               domain::log_due_changes(connection, "submittal_items", "submittal_activity", "item_id", caller, ids,
                                       *body, changes);
             }
             return changes;
           },
       .before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // Before the rows go, the storage paths of submittal_attachments rows whose item_id
             // matches are queued for removal.
             domain::queue_record_files(connection, "submittal_attachments", "item_id", {"storage_path"}, ids);
           }},
  };
}

}  // namespace veridraft::tables
