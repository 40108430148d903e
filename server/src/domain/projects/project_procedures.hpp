#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// project_member_identities(): user_id, name and e-mail of every active member of the
// caller's projects (the caller included); transfer_project_ownership(p_project, p_new_owner).
void register_project_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
