#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// The change-order procedures: create_change_order(p_project, p_title, p_reason_type?,
// p_description?, p_impact_amount?, p_links?) starts a draft with its links; set_change_order_status
// (p_co_id, p_status, p_expected) moves draft → open, open → rejected, approved → closed and
// rejected → open; approve_change_order(p_co_id, p_approval_notes?) approves an open change order.
// Both refuse, with a message beginning "conflict", when the stored status is not the one the
// caller saw (or "open" for approval). add_change_order_link(p_co_id, p_linked_type, p_linked_id,
// p_impact_notes?) links a submittal, markup or inspection item of the same project;
// remove_change_order_link(p_link_id). All take the change-order managers' right.
void register_change_order_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
