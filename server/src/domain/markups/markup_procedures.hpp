#pragma once

#include <cstdint>
#include <vector>

#include "domain/markups/markup_access.hpp"
#include "rpc/registry.hpp"

namespace veridraft::domain {

// save_markups, revive_markups, soft_delete_markups, soft_delete_markups_by_ann, update_markup_content_by_ann,
// backfill_markup, recount_sheet_markups, publish_markups_by_ann, publish_markups,
// set_markup_review.
void register_markup_procedures(rpc::Registry& registry);

// Soft delete: own and unowned rows for roles that may edit markups, other members' rows for
// roles that may edit any markup. Rows the caller may not change are left out, not refused.
// Returns the number of rows deleted.
std::int64_t soft_delete_markups(rpc::Call& call, const std::vector<MarkupRef>& rows);

// set_markup_review with the call's p_ids (row ids) and p_status: the caller's own rows for roles
// that may edit markups, other members' published rows for roles that may review them; other rows
// are left out. Returns the number of rows changed.
boost::json::value set_markup_review(rpc::Call& call);

}  // namespace veridraft::domain
