/*
 * Declares the rfis table. Nearly every column is server-filled and the insert rule is empty. A
 * direct update must pass rfi_edit_rights, may touch only the five question fields, and is checked
 * by check_record_update with "subject" passed in. Due-date changes from such updates are logged
 * to rfi_activity, and a delete needs deleteRfis.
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

// Requests for information. Created, answered, moved between statuses and handed over (ball in
// court) only through their procedures (domain/workflows/rfi_procedures.hpp), which log each
// step; a direct update may change the question's fields alone. Deleting an RFI queues its
// attachments for removal in the same transaction.
schema::Table rfis() {
  // The pair of project_id and number is unique, so each RFI number occurs once per project.
  return {
      "rfis",
      {column("id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server),
       column("number", T::integer, Fill::server),
       column("subject", T::text),
       column("question", T::text),
       column("status", T::text, Fill::server),
       column("priority", T::text),
       column("discipline", T::text),
       column("due_date", T::text),
       column("ball_in_court", T::uuid, Fill::server),
       column("answer", T::text, Fill::server),
       column("answered_by", T::uuid, Fill::server),
       column("answered_at", T::timestamp, Fill::server),
       column("created_by", T::uuid, Fill::server),
       column("created_at", T::timestamp, Fill::server),
       column("updated_at", T::timestamp, Fill::now),
       column("chain_id", T::uuid, Fill::server),
       column("sheet_id", T::uuid, Fill::server),
       column("page_index", T::integer, Fill::server),
       column("pin_x", T::real, Fill::server),
       column("pin_y", T::real, Fill::server)},
      {{"uq_rfis_number", {"project_id", "number"}}},
      {.select = access::member_may("rfis.project_id", Capability::view),
       .insert = "",
       .update = domain::rfi_edit_rights("rfis"),
       .update_columns = {"subject", "question", "discipline", "due_date", "priority"},
       .remove = access::member_may("rfis.project_id", Capability::deleteRfis)},
      {},
      {.before_update = [](const boost::json::object& body) { domain::check_record_update(body, "subject"); },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object* body) {
             // The list is filled by log_due_changes and returned as this write's row changes.
             std::vector<api::RowChange> changes;
             // Logging runs only for an update that has a body; for an insert or a missing body
             // the returned list stays empty.
             if (!inserted && body)
               domain::log_due_changes(connection, "rfis", "rfi_activity", "rfi_id", caller, ids, *body, changes);
             return changes;
           },
       .before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // Runs before the delete, while the rfi_attachments rows with a matching rfi_id still
             // exist, so their storage_path files can be queued for removal in the same
             // transaction.
             domain::queue_record_files(connection, "rfi_attachments", "rfi_id", {"storage_path"}, ids);
           }},
  };
}

}  // namespace veridraft::tables
