#include "schema/catalog.hpp"

#include <algorithm>

namespace veridraft::schema {
namespace {

using T = ColumnType;

Column col(std::string name, ColumnType type, Fill fill = Fill::client, bool required = false) {
  return {std::move(name), type, fill, required};
}

// Folders are personal; tags, version sets and member groups belong to a project and are kept
// by the members who may upload (owners and editors).
void add_organisation_tables(std::vector<Table>& list) {
  list.push_back(Table{
      "project_folders",
      {col("id", T::uuid, Fill::new_uuid), col("owner_id", T::uuid, Fill::caller),
       col("name", T::text, Fill::client, true), col("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = "project_folders.owner_id = :uid",
       .insert = "project_folders.owner_id = :uid",
       .update = "project_folders.owner_id = :uid",
       .remove = "project_folders.owner_id = :uid"},
      {}});

  const std::string keep_tags = member_with_role("project_tags.project_id", kUploadRoles);
  list.push_back(Table{
      "project_tags",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("name", T::text, Fill::client, true), col("color", T::text),
       col("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = member_of("project_tags.project_id"), .insert = keep_tags, .update = keep_tags, .remove = keep_tags},
      {}});

  list.push_back(Table{
      "sheet_tags",
      {col("id", T::uuid, Fill::new_uuid), col("sheet_id", T::uuid, Fill::client, true),
       col("tag_id", T::uuid, Fill::client, true), col("project_id", T::uuid, Fill::client, true),
       col("created_at", T::timestamp, Fill::created_now)},
      {{"uq_sheet_tags_sheet_tag", {"sheet_id", "tag_id"}}},
      {.select = member_of("sheet_tags.project_id"),
       .insert = member_with_role("sheet_tags.project_id", kUploadRoles) +
                 " AND EXISTS (SELECT 1 FROM sheets s WHERE s.id = sheet_tags.sheet_id AND s.project_id = "
                 "sheet_tags.project_id) AND EXISTS (SELECT 1 FROM project_tags t WHERE t.id = sheet_tags.tag_id "
                 "AND t.project_id = sheet_tags.project_id)",
       .update = "",
       .remove = member_with_role("sheet_tags.project_id", kUploadRoles)},
      {}});

  const std::string keep_sets = member_with_role("version_sets.project_id", kUploadRoles);
  list.push_back(Table{
      "version_sets",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("name", T::text, Fill::client, true), col("issue_date", T::text),
       col("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = member_of("version_sets.project_id"), .insert = keep_sets, .update = keep_sets, .remove = keep_sets},
      {}});

  const std::string keep_groups = member_with_role("project_groups.project_id", kUploadRoles);
  list.push_back(Table{
      "project_groups",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("name", T::text, Fill::client, true), col("color", T::text),
       col("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = member_of("project_groups.project_id"),
       .insert = keep_groups,
       .update = keep_groups,
       .remove = keep_groups},
      {}});

  // A group holds active members of its own project only.
  list.push_back(Table{
      "project_group_members",
      {col("id", T::uuid, Fill::new_uuid), col("group_id", T::uuid, Fill::client, true),
       col("user_id", T::uuid, Fill::client, true), col("project_id", T::uuid, Fill::client, true),
       col("created_at", T::timestamp, Fill::created_now)},
      {{"uq_project_group_members_user", {"group_id", "user_id"}}},
      {.select = member_of("project_group_members.project_id"),
       .insert = member_with_role("project_group_members.project_id", kUploadRoles) +
                 " AND EXISTS (SELECT 1 FROM project_groups g WHERE g.id = project_group_members.group_id AND "
                 "g.project_id = project_group_members.project_id) AND EXISTS (SELECT 1 FROM project_members m "
                 "WHERE m.project_id = project_group_members.project_id AND m.user_id = "
                 "project_group_members.user_id AND m.status = 'active')",
       .update = "",
       .remove = member_with_role("project_group_members.project_id", kUploadRoles)},
      {}});
}

std::vector<Table> build() {
  std::vector<Table> list;

  list.push_back(Table{
      "profiles",
      {col("id", T::uuid, Fill::server), col("name", T::text), col("email", T::text, Fill::server),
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

  // Link tokens are kept only as digests; the raw token appears once, in the inviting owner's
  // insert answer. Only pending and revoked are states an owner may set by hand.
  list.push_back(Table{
      "invitations",
      {col("id", T::uuid, Fill::new_uuid), col("project_id", T::uuid, Fill::client, true),
       col("email", T::text, Fill::client, true), col("role", T::text, Fill::client, true),
       col("token", T::text, Fill::server), col("token_digest", T::text, Fill::server), col("status", T::text),
       col("invited_by", T::uuid, Fill::caller), col("created_at", T::timestamp, Fill::created_now),
       col("expires_at", T::timestamp, Fill::server), col("accepted_at", T::timestamp, Fill::server),
       col("accepted_by", T::uuid, Fill::server)},
      {{"uq_invitations_token", {"token_digest"}}},
      {.select = member_of("invitations.project_id") + " OR lower(invitations.email) = lower(:email)",
       .insert = member_with_role("invitations.project_id", kManageRoles) + " AND invitations.role <> 'owner'",
       .update = member_with_role("invitations.project_id", kManageRoles) +
                 " AND invitations.role <> 'owner' AND invitations.status IN ('pending', 'revoked')",
       .remove = member_with_role("invitations.project_id", kManageRoles)},
      {{"token_digest", "1 = 0"}}});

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
       // Locked chains and past versions are refused by the sheet write rules with their own messages.
       .update = member_with_role("sheets.project_id", kUploadRoles),
       .remove = member_with_role("sheets.project_id", kUploadRoles)},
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

  add_organisation_tables(list);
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
