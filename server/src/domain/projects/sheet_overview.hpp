#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// project_sheet_overview(p_project_ids): what a project card shows of its drawings, without the
// sheet rows themselves. For each listed project (every project, when p_project_ids is null or
// left out) whose current sheets the caller may read:
// {"project_id", "sheet_count", "sets": distinct set names in sheet order ("" for none),
// "cover_path": the thumbnail of the first current sheet that has one, or null}. Projects the
// caller may not read, or without current sheets, are left out.
void register_sheet_overview(rpc::Registry& registry);

}  // namespace veridraft::domain
