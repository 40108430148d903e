#pragma once

#include "rpc/registry.hpp"

// The drawing approval line (결재선) of a sheet, kept on the server. Each answers the line as
// { id, project_id, sheet_id, title, status, current_step, created_by, created_at, steps: [
// { order, role, assignee, status, signed_at, signed_by, comment } ] }.
//
// - create_approval_line(p_sheet, p_title, p_steps [{ role, assignee }]): members who may review
//   markups set up a line; every signer must be an active member of the sheet's project. The new
//   line supersedes the sheet's earlier ones, which stay as a record.
// - get_approval_line(p_sheet): the sheet's latest line, or null.
// - sign_approval_step(p_line, p_step, p_approve, p_comment?): only the step's own signer, only on
//   the current step of a line in progress; a rejection needs a reason and skips the steps left.
//   The final approval ends the line "approved".
// - reset_approval_line(p_line): its creator starts a new line with the same signers.
// - apply_approval_review(p_line, p_ids): once the line has ended, sets the review status of those
//   markup rows of the line's sheet to "approved" or "rejected" through set_markup_review (with
//   its role rules); returns the number changed.
//
// The next signer hears of their turn ("review", leading to the sheet).
namespace veridraft::domain {

void register_approval_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
