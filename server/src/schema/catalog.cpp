#include "schema/catalog.hpp"

#include <algorithm>

namespace veridraft::schema {
namespace {

using T = ColumnType;

Column col(std::string name, ColumnType type, Fill fill = Fill::client, bool required = false) {
  return {std::move(name), type, fill, required};
}

std::vector<Table> build() {
  std::vector<Table> list;

  list.push_back(Table{
      "profiles",
      {col("id", T::uuid, Fill::server), col("name", T::text), col("email", T::text),
       col("created_at", T::timestamp, Fill::created_now), col("updated_at", T::timestamp, Fill::now)},
      {},
      {.select = "profiles.id = :uid OR EXISTS (SELECT 1 FROM project_members a JOIN project_members b "
                 "ON a.project_id = b.project_id WHERE a.user_id = :uid AND a.status = 'active' "
                 "AND b.user_id = profiles.id AND b.status = 'active')",
       .update = "profiles.id = :uid"},
      {}});

  list.push_back(Table{
      "projects",
      {col("id", T::uuid, Fill::new_uuid), col("name", T::text, Fill::client, true), col("site", T::text),
       col("client", T::text), col("code", T::text), col("color", T::text), col("favorite", T::boolean),
       col("folder_id", T::uuid), col("org_id", T::uuid), col("lat", T::real), col("lng", T::real),
       col("owner_id", T::uuid, Fill::caller), col("created_at", T::timestamp, Fill::created_now),
       col("updated_at", T::timestamp, Fill::now)},
      {},
      {.select = "projects.owner_id = :uid OR " + member_of("projects.id"),
       .insert = "projects.owner_id = :uid",
       .update = member_with_role("projects.id", kManageRoles),
       .remove = member_with_role("projects.id", kManageRoles)},
      {}});

  // The owner manages members; a member may leave (but the owner may not remove themselves).
  list.push_back(Table{
      "project_members",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("user_id", T::uuid, Fill::client, true), col("role", T::text, Fill::client, true),
       col("status", T::text), col("invited_by", T::uuid, Fill::caller),
       col("created_at", T::timestamp, Fill::created_now)},
      {{"uq_project_members_user", {"project_id", "user_id"}}},
      {.select = member_of("project_members.project_id"),
       .insert = member_with_role("project_members.project_id", kManageRoles) +
                 " AND project_members.role <> 'owner'",
       .update = member_with_role("project_members.project_id", kManageRoles) +
                 " AND project_members.role <> 'owner' AND project_members.user_id <> :uid",
       .remove = "project_members.role <> 'owner' AND (project_members.user_id = :uid OR " +
                 member_with_role("project_members.project_id", kManageRoles) + ")"},
      {}});

  // Tokens are link secrets: only the inviting owner and the invited address may read them.
  list.push_back(Table{
      "invitations",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("email", T::text, Fill::client, true), col("role", T::text, Fill::client, true),
       col("token", T::text, Fill::server), col("status", T::text), col("invited_by", T::uuid, Fill::caller),
       col("created_at", T::timestamp, Fill::created_now), col("expires_at", T::timestamp, Fill::server)},
      {{"uq_invitations_token", {"token"}}},
      {.select = member_of("invitations.project_id") + " OR lower(invitations.email) = lower(:email)",
       .insert = member_with_role("invitations.project_id", kManageRoles) + " AND invitations.role <> 'owner'",
       .update = member_with_role("invitations.project_id", kManageRoles),
       .remove = member_with_role("invitations.project_id", kManageRoles)},
      {{"token", "(invitations.invited_by = :uid AND " + member_with_role("invitations.project_id", kManageRoles) +
                     ") OR lower(invitations.email) = lower(:email)"}}});

  // scan_status is written by the upload gate alone: a client cannot vouch for its own file.
  list.push_back(Table{
      "sheets",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true), col("name", T::text),
       col("code", T::text), col("set_name", T::text), col("scale", T::text), col("page_count", T::integer),
       col("sheet_no", T::text), col("version_no", T::integer), col("is_current", T::boolean),
       col("version_set_id", T::uuid), col("superseded_by", T::uuid), col("revision", T::text),
       col("calibration", T::json, Fill::server), col("discipline", T::text), col("floor", T::text),
       col("zone", T::text), col("review_status_counts", T::json, Fill::server), col("thumbnail_path", T::text),
       col("locked_at", T::timestamp, Fill::server), col("locked_by", T::uuid, Fill::server),
       col("storage_path", T::text), col("scan_status", T::text, Fill::server), col("file_type", T::text),
       col("markup_count", T::integer, Fill::server), col("created_at", T::timestamp, Fill::created_now),
       col("updated_at", T::timestamp, Fill::now)},
      {{"uq_sheets_chain_version", {"project_id", "sheet_no", "version_no"}}},
      {.select = member_of("sheets.project_id"),
       .insert = member_with_role("sheets.project_id", kUploadRoles),
       .update = member_with_role("sheets.project_id", kUploadRoles) + " AND sheets.locked_at IS NULL",
       .remove = member_with_role("sheets.project_id", kUploadRoles) + " AND sheets.locked_at IS NULL"},
      {}});

  // Private rows are seen by their author (and by the project owner); published rows by every
  // member. Writes through REST are the author's own rows; deletion is soft, by procedure.
  list.push_back(Table{
      "markups",
      {col("id", T::uuid, Fill::new_uuid), col("sheet_id", T::uuid, Fill::client, true),
       col("project_id", T::uuid, Fill::client, true), col("ann_id", T::text, Fill::client, true),
       col("kind", T::text), col("payload", T::json), col("page_index", T::integer), col("layer", T::text),
       col("review_status", T::text), col("author", T::uuid, Fill::caller), col("visibility", T::text, Fill::server),
       col("published_by", T::uuid, Fill::server), col("published_at", T::timestamp, Fill::server),
       col("created_at", T::timestamp, Fill::created_now), col("updated_at", T::timestamp, Fill::now),
       col("deleted_at", T::timestamp), col("deleted_by", T::uuid, Fill::server),
       col("foreign_edit_at", T::timestamp, Fill::server), col("author_version_at", T::text, Fill::server)},
      {{"uq_markups_sheet_ann", {"sheet_id", "ann_id"}}},
      {.select = member_of("markups.project_id") +
                 " AND (markups.visibility = 'published' OR markups.author IS NULL OR markups.author = :uid OR " +
                 member_with_role("markups.project_id", kManageRoles) + ")",
       .insert = member_with_role("markups.project_id", kEditMarkupRoles) +
                 " AND markups.author = :uid AND EXISTS (SELECT 1 FROM sheets s WHERE s.id = markups.sheet_id "
                 "AND s.project_id = markups.project_id)",
       .update = member_with_role("markups.project_id", kEditMarkupRoles) +
                 " AND (markups.author IS NULL OR markups.author = :uid)",
       .remove = ""},
      {}});

  return list;
}

}  // namespace

std::string member_of(std::string_view project_column) {
  return "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = " + std::string{project_column} +
         " AND pm.user_id = :uid AND pm.status = 'active')";
}

std::string member_with_role(std::string_view project_column, std::string_view roles) {
  return "EXISTS (SELECT 1 FROM project_members pm WHERE pm.project_id = " + std::string{project_column} +
         " AND pm.user_id = :uid AND pm.status = 'active' AND pm.role IN (" + std::string{roles} + "))";
}

const Column* Table::column(std::string_view wanted) const {
  for (const auto& c : columns) {
    if (c.name == wanted) return &c;
  }
  return nullptr;
}

const std::vector<Table>& tables() {
  static const std::vector<Table> list = build();
  return list;
}

const Table* find_table(std::string_view name) {
  for (const auto& table : tables()) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

std::string unique_constraint_name(std::string_view table, std::string_view reported) {
  const Table* found = find_table(table);
  if (!found) return std::string{table} + "_key";
  // "sheets.project_id, sheets.sheet_no" → {project_id, sheet_no}
  std::vector<std::string> columns;
  std::size_t start = 0;
  while (start < reported.size()) {
    auto end = reported.find(", ", start);
    if (end == std::string_view::npos) end = reported.size();
    auto item = reported.substr(start, end - start);
    if (const auto dot = item.find('.'); dot != std::string_view::npos) item = item.substr(dot + 1);
    columns.emplace_back(item);
    start = end + 2;
  }
  if (columns.size() == 1 && columns[0] == "id") return std::string{table} + "_pkey";
  for (const auto& key : found->unique_keys) {
    if (key.columns == columns) return key.name;
  }
  return std::string{table} + "_key";
}

}  // namespace veridraft::schema
