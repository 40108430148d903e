/*
 * Refuses client-chosen project ids that still point at a deleted project's files, with one query
 * per row.
 */
#include "domain/projects/project_ids.hpp"

#include "api/api_error.hpp"

namespace veridraft::domain {
using db::Param;

void refuse_reused_project_ids(db::Connection& connection, const std::vector<boost::json::object>& rows) {
  for (const auto& row : rows) {
    const auto* id = row.if_contains("id");
    // Rows without a string id are not checked here.
    if (!id || !id->is_string()) continue;
    const std::string project{id->as_string()};
    // A row comes back only when no project has this id and either a removal is queued for it or
    // an object name starts with "<id>/" or "quarantine/<id>/". For id p1, that means a name such
    // as p1/a.pdf.
    const auto left = connection.exec(
        "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM projects WHERE id = CAST($1 AS text)) AND ("
        "EXISTS (SELECT 1 FROM storage_removals WHERE project_id = CAST($1 AS text)) OR "
        "EXISTS (SELECT 1 FROM storage_objects WHERE substr(name, 1, length(CAST($2 AS text))) = CAST($2 AS text) "
        "OR substr(name, 1, length(CAST($3 AS text))) = CAST($3 AS text)))",
        {Param::of(project), Param::of(project + "/"), Param::of("quarantine/" + project + "/")});
    if (!left.empty()) {
      throw api::ApiError(http::Status::conflict, "23505",
                          "This id belonged to a deleted project whose files are still being removed: choose a new id",
                          "Key (id)=(" + project + ") was used by a deleted project");
    }
  }
}

}  // namespace veridraft::domain
