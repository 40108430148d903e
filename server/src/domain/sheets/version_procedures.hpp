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
// Both: owners and editors only; a locked chain refuses with ERR_SHEET_LOCKED.
void register_version_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
