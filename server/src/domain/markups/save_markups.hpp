#pragma once

#include <boost/json/value.hpp>

#include "rpc/registry.hpp"

namespace veridraft::domain {

// save_markups(p_sheet, p_rows, p_removed): an author's autosave as the change set the editor
// knows, in one transaction. p_rows holds the markups added or edited since the last save, each
// {ann_id, kind, payload, page_index, layer, review_status}; they are written in one upsert that
// may only meet the caller's own or unowned rows, and revives those if deleted. p_removed names
// the annotations the author removed; those of them that are the caller's own or unowned are
// soft-deleted. Stale copies of rows another member changed are dropped (stale_writes.hpp).
// Answers {"written": [{"id", "ann_id"}…], "deleted": n}.
boost::json::value save_markups(rpc::Call& call);

}  // namespace veridraft::domain
