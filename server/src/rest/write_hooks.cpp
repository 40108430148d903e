#include "rest/write_hooks.hpp"

#include "domain/markups/sheet_counts.hpp"
#include "domain/markups/stale_writes.hpp"
#include "domain/projects/membership.hpp"

namespace veridraft::rest {

void before_insert(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                   std::vector<boost::json::object>& rows) {
  if (table.name == "markups") {
    domain::drop_stale_markup_writes(connection, caller, rows);
  } else if (table.name == "invitations") {
    for (auto& row : rows) domain::fill_invitation(row);
  }
}

void after_write(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                 const std::vector<std::string>& ids, bool inserted) {
  if (table.name == "projects" && inserted) {
    domain::add_owner_members(connection, ids);
  } else if (table.name == "markups") {
    domain::clear_foreign_change(connection, caller, ids);
    domain::recount_sheets(connection, domain::sheets_of_markups(connection, ids));
  }
}

}  // namespace veridraft::rest
