/*
 * Builds the file tables of workflow records. Each insert rule joins three checks: the member's
 * capability, that the parent record is in the same project, and that each stored path lies in
 * that record's folder. Issue photos also need a drawings-bucket object with a raster image type,
 * and a phase that is before, after or empty. Only a photo's phase and caption can be updated, and
 * the attachment tables have an empty update rule. Removing rows needs the manage capability, and
 * the hook passes their file columns to queue_record_files before the rows go.
 */
#include "access/capabilities.hpp"
#include "domain/workflows/workflow_access.hpp"
#include "domain/workflows/workflow_records.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Photos of inspection items and files attached to RFIs. A row may only name objects in its own
// record's folder ("{project}/issue_{id}__…", "{project}/rfi_{id}__…"), so it can never point at a
// drawing or another record's file; removing a row queues its objects for removal.
schema::Table issue_photos() {
  // Both storage_path and inline_path, when set, are held to the issue folder. The content-type
  // lookup in storage_objects reads storage_path only.
  return {
      "issue_photos",
      {column("id", T::uuid, Fill::new_uuid), column("issue_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("storage_path", T::text, Fill::client, true),
       column("inline_path", T::text), column("caption", T::text), column("phase", T::text),
       column("width", T::integer), column("height", T::integer), column("taken_at", T::timestamp),
       column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("issue_photos.project_id", Capability::view),
       .insert = access::member_may("issue_photos.project_id", Capability::inspectIssues) + " AND " +
                 domain::record_in_project("issue_photos", "issue_id", "issues") + " AND " +
                 domain::path_of_record("issue_photos", "storage_path", "issue_id", "issue") +
                 " AND (issue_photos.inline_path IS NULL OR " +
                 domain::path_of_record("issue_photos", "inline_path", "issue_id", "issue") + ")" +
                 " AND (issue_photos.phase IS NULL OR issue_photos.phase IN ('before', 'after'))" +
                 // A photo is a stored raster image: an SVG or a page is never shown as one.
                 " AND EXISTS (SELECT 1 FROM storage_objects o WHERE o.bucket_id = 'drawings' AND o.name = "
                 "issue_photos.storage_path AND o.content_type IN ('image/jpeg', 'image/png', 'image/webp', "
                 "'image/gif', 'image/bmp'))",
       .update = access::member_may("issue_photos.project_id", Capability::inspectIssues) +
                 " AND (issue_photos.phase IS NULL OR issue_photos.phase IN ('before', 'after'))",
       .update_columns = {"phase", "caption"},
       .remove = access::member_may("issue_photos.project_id", Capability::manageIssues)},
      {},
      {.before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // Each file column is queued in its own call with the same ids. The hook runs before
             // the delete, so the paths can still be read from the rows.
             for (const auto& column : {"storage_path", "inline_path"}) {
               domain::queue_record_files(connection, "issue_photos", "id", {column}, ids);
             }
           }},
  };
}

// Adding an RFI file needs answerRfis, and removing one needs manageRfis. The path must lie in the
// folder of the row's rfi_id.
schema::Table rfi_attachments() {
  return {
      "rfi_attachments",
      {column("id", T::uuid, Fill::new_uuid), column("rfi_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("storage_path", T::text, Fill::client, true),
       column("caption", T::text), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("rfi_attachments.project_id", Capability::view),
       .insert = access::member_may("rfi_attachments.project_id", Capability::answerRfis) + " AND " +
                 domain::record_in_project("rfi_attachments", "rfi_id", "rfis") + " AND " +
                 domain::path_of_record("rfi_attachments", "storage_path", "rfi_id", "rfi"),
       .update = "",
       .remove = access::member_may("rfi_attachments.project_id", Capability::manageRfis)},
      {},
      {.before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // storage_path is the only file column in this table.
             domain::queue_record_files(connection, "rfi_attachments", "id", {"storage_path"}, ids);
           }},
  };
}

// Files of submittals; those that external respondents upload carry their e-mail, set by the
// server only.
schema::Table submittal_attachments() {
  // ext_email is Fill::server, so a client cannot set it. kind, version and caption are free
  // client columns that the insert rule does not check.
  return {
      "submittal_attachments",
      {column("id", T::uuid, Fill::new_uuid), column("item_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("storage_path", T::text, Fill::client, true),
       column("caption", T::text), column("version", T::integer), column("kind", T::text),
       column("ext_email", T::text, Fill::server), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = access::member_may("submittal_attachments.project_id", Capability::view),
       .insert = access::member_may("submittal_attachments.project_id", Capability::collaborateSubmittals) + " AND " +
                 domain::record_in_project("submittal_attachments", "item_id", "submittal_items") + " AND " +
                 domain::path_of_record("submittal_attachments", "storage_path", "item_id", "submittal"),
       .update = "",
       .remove = access::member_may("submittal_attachments.project_id", Capability::manageSubmittals)},
      {},
      {.before_delete =
           [](db::Connection& connection, const std::vector<std::string>& ids) {
             // Queues files the same way as RFI attachments, keyed by the attachment id.
             domain::queue_record_files(connection, "submittal_attachments", "id", {"storage_path"}, ids);
           }},
  };
}

}  // namespace veridraft::tables
