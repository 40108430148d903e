#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// The inspection-item procedures, each answering the item's row as stored:
// create_issue(p_sheet, p_page, p_x, p_y, p_title, p_desc?, p_priority?, p_assignee?, p_due?) pins a
// new item (editors; the sheet decides project and chain); set_issue_status(p_id, p_status,
// p_expected) moves it along the transition table, refused when the stored status is not the one
// the caller saw; assign_issue(p_id, p_assignee?); create_issue_from_rfi(p_rfi, p_title, p_desc?,
// p_priority?, p_assignee?, p_due?) turns an answered, pinned RFI into an item at its pin, once per
// RFI. Every step is logged in issue_activity and notifies those concerned.
void register_issue_procedures(rpc::Registry& registry);

// The status an item shows: a stored value outside the four counts as "open".
std::string normal_issue_status(std::string_view status);

}  // namespace veridraft::domain
