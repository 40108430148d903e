#pragma once

#include <string>
#include <vector>

#include "rpc/registry.hpp"

// Notifications of inspection-item and RFI events, created in the procedure's transaction.
namespace veridraft::domain {

enum class RecordKind { issue, rfi, submittal };

struct RecordRef {
  RecordKind kind;
  std::string id;
  std::string project_id;
};

// Those concerned with the record: its creator, its assignee (item) or ball-in-court holder (RFI,
// submittal), its watchers, and a submittal's reviewers who were not withdrawn.
std::vector<std::string> record_audience(rpc::Call& call, RecordKind kind, const std::string& id);

// A notification of `kind` (a registered kind) leading to the record, for the recipients who are
// active members of its project, never for the caller.
void notify_record(rpc::Call& call, const RecordRef& record, const std::string& kind,
                   std::vector<std::string> recipients);

}  // namespace veridraft::domain
