#include "storage/object_access.hpp"

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "crypto/tokens.hpp"
#include "storage/object_path.hpp"

namespace veridraft::storage {
namespace {

// "{project}/issue_{id}__…" is an inspection item's photo, "{project}/rfi_…" an RFI's file: the
// members who add those (reviewers too) write there, and only there.
bool writes_record_file(db::Connection& connection, const std::string& role, const std::string& project,
                        std::string_view path) {
  const std::string_view name = path.substr(project.size() + 1);
  if (name.find('/') != std::string_view::npos) return false;
  if (name.rfind("rfi_", 0) == 0) return access::role_may(role, access::Capability::answerRfis);
  if (name.rfind("issue_", 0) != 0 || !access::role_may(role, access::Capability::inspectIssues)) return false;
  const auto end = name.find("__");
  if (end == std::string_view::npos) return false;
  const std::string issue{name.substr(6, end - 6)};
  return !connection
              .exec("SELECT 1 FROM issues WHERE id = $1 AND project_id = $2",
                    {db::Param::of(issue), db::Param::of(project)})
              .empty();
}

}  // namespace

Access access_to(db::Connection& connection, const api::Caller& caller, std::string_view path) {
  if (caller.role == api::Role::service) return Access::write;
  const std::string project{first_segment(path)};
  if (!crypto::is_uuid(project)) return Access::none;
  const std::string role = access::role_in_project(connection, caller, project);
  if (access::role_may(role, access::Capability::uploadSheets)) return Access::write;
  if (!access::role_may(role, access::Capability::view)) return Access::none;
  if (path.size() > project.size() + 1 && writes_record_file(connection, role, project, path)) return Access::write;
  return Access::read;
}

}  // namespace veridraft::storage
