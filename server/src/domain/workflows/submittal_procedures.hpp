#pragma once

#include <string>
#include <string_view>

#include "rpc/registry.hpp"

namespace veridraft::domain {

// The submittal procedures, each answering the submittal's (or review's) row as stored:
// create_submittal(p_project, p_title, p_spec_section?, p_type?, p_discipline?, p_due?, p_sheet?,
// p_page?, p_x?, p_y?) opens a new submittal (collaborators); set_submittal_status(p_id, p_status,
// p_expected) moves it along the status table (managers; from "revise" back to "open" also the
// creator and collaborators, counted as a resubmission with the next revision), refused with a
// message beginning "conflict" when the stored status is not the expected one;
// set_submittal_ball(p_id, p_ball?); add_submittal_reviewer(p_item, p_reviewer, p_sequence?) and
// remove_submittal_reviewer(p_review), which deletes a pending review and only withdraws an
// answered one; submit_review(p_review, p_response, p_comment?) by the reviewer or a manager;
// compile_submittal(p_id, p_disposition), only while the submittal is in review. Every step is
// logged in submittal_activity and notifies those concerned.
void register_submittal_procedures(rpc::Registry& registry);

// The status a submittal shows: a stored value outside the eight counts as "open".
std::string normal_submittal_status(std::string_view status);

}  // namespace veridraft::domain
