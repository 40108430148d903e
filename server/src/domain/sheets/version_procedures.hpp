#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// publish_sheet_version(p_new_sheet): the sheet becomes the only current row of its chain; the
// row that was current gets superseded_by = p_new_sheet. The newest version wins whatever the
// order in which racing uploads arrive: a row that was never current, published while a higher
// version of its chain is current, stays a past version (superseded_by = that version). A row
// that was current before (superseded_by set) is restored when published again: the roll-back of
// a failed upload. Answers the sheet id.
// carry_forward_markups(p_from_sheet, p_to_sheet): copies the live markup rows of one version to
// another version of the same chain, with new annotation ids and payload.carriedFrom = the
// source annotation id; rows already carried (or present) are skipped, so a repeat copies
// nothing. Authors, visibility and review status stay. Answers the number copied.
// Optional p_from_page / p_to_page (page frames of the first pages: width, height, cropX, cropY,
// cropWidth, cropHeight, rotation) move every geometry point with the engine's carry transform;
// pages turned differently carry nothing. Optional p_present_ids (the new file's embedded ids and
// carriedFrom) are not carried again.
// preview_carry_forward(p_from_sheet, p_from_page, p_to_page, p_present_ids): what the carry
// would do, without writing: {count, flag} with flag "", "scale-adjusted" or "rotation-mismatch".
// All: owners and editors only; the two that write refuse a locked chain with ERR_SHEET_LOCKED.
void register_version_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
