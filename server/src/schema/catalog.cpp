/*
 * Builds the fixed list of exposed tables once, from each table's own declaration, and finds
 * tables and columns by linear search. tables() creates the list on its first call, and every
 * later call shares it. unique_constraint_name turns a reported list of qualified columns back
 * into a declared unique key's name. It falls back to "<table>_pkey" for a lone id and to
 * "<table>_key" otherwise.
 */
#include "schema/catalog.hpp"

#include "tables/tables.hpp"

namespace veridraft::schema {
namespace {

// This order is the order that tables() returns and that find_table searches.
std::vector<Table> build() {
  return {tables::profiles(),
          tables::projects(),
          tables::project_members(),
          tables::invitations(),
          tables::sheets(),
          tables::markups(),
          tables::project_folders(),
          tables::project_tags(),
          tables::sheet_tags(),
          tables::version_sets(),
          tables::project_groups(),
          tables::project_group_members(),
          tables::notifications(),
          tables::sheet_comments(),
          tables::share_links(),
          tables::issue_stamps(),
          tables::rfis(),
          tables::issues(),
          tables::issue_activity(),
          tables::issue_comments(),
          tables::issue_photos(),
          tables::issue_watchers(),
          tables::rfi_activity(),
          tables::rfi_comments(),
          tables::rfi_watchers(),
          tables::rfi_attachments(),
          tables::submittal_items(),
          tables::submittal_reviews(),
          tables::submittal_activity(),
          tables::submittal_comments(),
          tables::submittal_watchers(),
          tables::submittal_attachments(),
          tables::change_orders(),
          tables::change_order_links(),
          tables::external_tokens(),
          tables::channels(),
          tables::channel_members(),
          tables::messages(),
          tables::message_drawing_refs(),
          tables::message_reactions(),
          tables::daily_logs(),
          tables::inspection_logs(),
          tables::approval_lines(),
          tables::approval_steps(),
          tables::agents(),
          tables::agent_project_grants(),
          tables::api_tokens(),
          tables::agent_ledger(),
          tables::orgs(),
          tables::org_members(),
          tables::org_invitations(),
          tables::org_member_identities()};
}

}  // namespace

// Returns the first column with the name, or null when the table has none.
const Column* Table::column(std::string_view wanted) const {
  for (const auto& c : columns) {
    if (c.name == wanted) return &c;
  }
  return nullptr;
}

const std::vector<Table>& tables() {
  // The function-local static is built once, and C++ makes its first-call initialization
  // thread-safe. The returned reference lasts for the whole program.
  static const std::vector<Table> list = build();
  return list;
}

// The pointer refers to the static list, so it stays valid, and null means no table has that name.
const Table* find_table(std::string_view name) {
  for (const auto& table : tables()) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

std::string unique_constraint_name(std::string_view table, std::string_view reported) {
  const Table* found = find_table(table);
  // An unknown table still gets a name, in the form "<table>_key".
  if (!found) return std::string{table} + "_key";
  // "sheets.project_id, sheets.sheet_no" → {project_id, sheet_no}
  std::vector<std::string> columns;
  std::size_t start = 0;
  // The text is split on ", " and everything up to each item's first dot is dropped. An item
  // without a dot is kept whole. After the last item, start moves past the end and the loop stops.
  while (start < reported.size()) {
    auto end = reported.find(", ", start);
    if (end == std::string_view::npos) end = reported.size();
    auto item = reported.substr(start, end - start);
    if (const auto dot = item.find('.'); dot != std::string_view::npos) item = item.substr(dot + 1);
    columns.emplace_back(item);
    start = end + 2;
  }
  // A lone id column is the primary key, so "sheets.id" gives "sheets_pkey".
  if (columns.size() == 1 && columns[0] == "id") return std::string{table} + "_pkey";
  for (const auto& key : found->unique_keys) {
    // The match is exact and depends on order. "sheet_no, project_id" does not match a key
    // declared as {project_id, sheet_no} and falls back to "<table>_key".
    if (key.columns == columns) return key.name;
  }
  return std::string{table} + "_key";
}

}  // namespace veridraft::schema
