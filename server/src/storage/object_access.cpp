#include "storage/object_access.hpp"

#include "crypto/tokens.hpp"
#include "domain/projects/membership.hpp"
#include "schema/catalog.hpp"
#include "storage/object_path.hpp"

namespace veridraft::storage {

Access access_to(db::Connection& connection, const api::Caller& caller, std::string_view path) {
  if (caller.role == api::Role::service) return Access::write;
  const std::string project{first_segment(path)};
  if (!crypto::is_uuid(project)) return Access::none;
  const std::string role = domain::role_in_project(connection, caller, project);
  if (role.empty()) return Access::none;
  // The upload roles are the ones the sheets table grants writes to.
  const bool uploader = schema::kUploadRoles.find("'" + role + "'") != std::string_view::npos;
  return uploader ? Access::write : Access::read;
}

}  // namespace veridraft::storage
