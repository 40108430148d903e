#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// The RFI procedures, each answering the RFI's row as stored: create_rfi_v2(p_project, p_subject,
// p_question?, p_discipline?, p_due?, p_priority?, p_sheet?, p_page?, p_x?, p_y?, p_attach_path?,
// p_attach_caption?) and the older create_rfi (without priority and attachment) create an open RFI,
// pinned when a sheet of the project is given; set_rfi_status(p_id, p_status, p_expected) moves it
// along the status table (managers; a stale expectation is refused with a message beginning
// "conflict"); answer_rfi(p_id, p_answer) stores the official answer of an open or in-review RFI;
// set_rfi_ball(p_id, p_ball?) hands it to a member. Every step is logged in rfi_activity.
void register_rfi_procedures(rpc::Registry& registry);

std::string normal_rfi_status(std::string_view status);

}  // namespace veridraft::domain
