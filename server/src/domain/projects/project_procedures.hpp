#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// project_member_identities(): user_id, name and e-mail of every active member of the
// caller's projects (the caller included).
void register_project_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
