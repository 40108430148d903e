#include "access/capabilities.hpp"
#include "domain/workflows/workflow_access.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Watchers of inspection items, RFIs and submittals. Anyone who sees the record may watch it and stop
// watching; adding or removing someone else takes the record's watcher rights. A watcher is always
// an active member of the record's project.
namespace {

schema::Table watchers(std::string name, std::string record_column, std::string records, std::string rights) {
  const std::string project = name + ".project_id";
  const std::string others = "EXISTS (SELECT 1 FROM " + records + " r WHERE r.id = " + name + "." + record_column +
                             " AND r.project_id = " + project + " AND " + rights + ")";
  const std::string self = name + ".user_id = :uid";
  return {
      name,
      {column("id", T::uuid, Fill::new_uuid), column(record_column, T::uuid, Fill::client, true),
       column("user_id", T::uuid, Fill::client, true), column("project_id", T::uuid, Fill::client, true),
       column("added_by", T::uuid, Fill::caller), column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_" + name, {record_column, "user_id"}}},
      {.select = access::member_may(project, Capability::view),
       .insert = access::member_may(project, Capability::view) + " AND " +
                 domain::record_in_project(name, record_column, records) +
                 " AND EXISTS (SELECT 1 FROM project_members w WHERE w.project_id = " + project +
                 " AND w.user_id = " + name + ".user_id AND w.status = 'active') AND (" + self + " OR " + others + ")",
       .update = "",
       .remove = "(" + self + " OR " + others + ")"},
      {},
      {},
  };
}

}  // namespace

schema::Table issue_watchers() {
  return watchers("issue_watchers", "issue_id", "issues", domain::issue_item_rights("r"));
}

schema::Table submittal_watchers() {
  return watchers("submittal_watchers", "item_id", "submittal_items",
                  access::member_may("r.project_id", Capability::manageSubmittals));
}

schema::Table rfi_watchers() {
  return watchers("rfi_watchers", "rfi_id", "rfis", access::member_may("r.project_id", Capability::manageRfis));
}

}  // namespace veridraft::tables
