#include "access/capabilities.hpp"
#include "domain/chat/chat_rows.hpp"
#include "domain/projects/membership.hpp"
#include "domain/projects/project_ids.hpp"
#include "domain/sheets/sheet_rules.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The creator owns a new project and becomes its owner member; its organisation changes only
// through move_project_to_org; a deleted project's folder of
// files is queued for removal, and its id is not handed out again while files of it remain.
schema::Table projects() {
  return {
      "projects",
      {column("id", T::uuid, Fill::new_uuid), column("name", T::text, Fill::client, true), column("site", T::text),
       column("client", T::text), column("code", T::text), column("color", T::text), column("favorite", T::boolean),
       column("folder_id", T::uuid), column("org_id", T::uuid, Fill::server), column("lat", T::real),
       column("lng", T::real), column("owner_id", T::uuid, Fill::caller),
       column("created_at", T::timestamp, Fill::created_now), column("updated_at", T::timestamp, Fill::now)},
      {},
      {.select = access::member_may("projects.id", Capability::view),
       .insert = "projects.owner_id = :uid",
       .update = access::member_may("projects.id", Capability::editSettings),
       .remove = access::member_may("projects.id", Capability::deleteProject)},
      {},
      {.before_insert =
           [](db::Connection& connection, const api::Caller&, const api::Keys&,
              std::vector<boost::json::object>& rows) {
             domain::refuse_reused_project_ids(connection, rows);
             return schema::Revealed{};
           },
       .after_write =
           [](db::Connection& connection, const api::Caller&, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object*) {
             if (inserted) {
               domain::add_owner_members(connection, ids);
               domain::add_default_channels(connection, ids);
             }
             return std::vector<api::RowChange>{};
           },
       .before_delete = [](db::Connection& connection,
                           const std::vector<std::string>& ids) { domain::queue_project_folders(connection, ids); }},
  };
}

}  // namespace veridraft::tables
