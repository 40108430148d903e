#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// submit_voc(p_type, p_title, p_body, p_project_id): stores a user's feedback; returns its id.
void register_feedback_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
