#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// revive_markups, soft_delete_markups, soft_delete_markups_by_ann, update_markup_content_by_ann,
// backfill_markup, recount_sheet_markups, publish_markups_by_ann, publish_markups,
// set_markup_review.
void register_markup_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
