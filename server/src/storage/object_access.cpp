#include "storage/object_access.hpp"

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "crypto/tokens.hpp"
#include "storage/object_path.hpp"

namespace veridraft::storage {

Access access_to(db::Connection& connection, const api::Caller& caller, std::string_view path) {
  if (caller.role == api::Role::service) return Access::write;
  const std::string project{first_segment(path)};
  if (!crypto::is_uuid(project)) return Access::none;
  const std::string role = access::role_in_project(connection, caller, project);
  if (access::role_may(role, access::Capability::uploadSheets)) return Access::write;
  return access::role_may(role, access::Capability::view) ? Access::read : Access::none;
}

}  // namespace veridraft::storage
