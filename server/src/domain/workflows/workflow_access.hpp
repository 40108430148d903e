#pragma once

#include <string>
#include <string_view>

// SQL predicates of the inspection-item and RFI tables, over a row alias of `issues` or `rfis`
// (":uid" is the caller). The role conditions come from the capability table.
namespace veridraft::domain {

// Item rights: editors, or the item's creator or assignee when they may inspect.
std::string issue_item_rights(std::string_view issue);
// RFI field rights: managers, or the RFI's creator or ball-in-court holder when they may answer.
std::string rfi_edit_rights(std::string_view rfi);
// Submittal field rights: managers, or the submittal's creator or ball-in-court holder when they
// may collaborate.
std::string submittal_edit_rights(std::string_view item);
// A row of `table` (alias) whose record column names a record of `records` in the same project.
std::string record_in_project(std::string_view table, std::string_view record_column, std::string_view records);
// The storage path column lies in the record's own folder: "{project}/{prefix}_{record}__…".
std::string path_of_record(std::string_view table, std::string_view path_column, std::string_view record_column,
                           std::string_view prefix);

}  // namespace veridraft::domain
