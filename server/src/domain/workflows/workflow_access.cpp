/*
 * Builds SQL text fragments for row rights: each is a parenthesised predicate over the row alias
 * passed in. It joins capability conditions from member_may with ownership columns matched against
 * the :uid parameter. Alias, table and column names are joined into the text as given, so they
 * must be valid SQL identifiers.
 */
#include "domain/workflows/workflow_access.hpp"

#include "access/capabilities.hpp"

namespace veridraft::domain {
using access::Capability;
using access::member_may;

// Issue managers pass outright. A creator or assignee also needs the inspect capability, so a
// member without it cannot edit even their own items.
std::string issue_item_rights(std::string_view issue) {
  const std::string project = std::string{issue} + ".project_id";
  return "(" + member_may(project, Capability::manageIssues) + " OR ((" + std::string{issue} + ".assignee = :uid OR " +
         std::string{issue} + ".created_by = :uid) AND " + member_may(project, Capability::inspectIssues) + "))";
}

// Same shape as the item rights, with ball_in_court in place of assignee and answering as the
// capability ownership needs.
std::string rfi_edit_rights(std::string_view rfi) {
  const std::string project = std::string{rfi} + ".project_id";
  return "(" + member_may(project, Capability::manageRfis) + " OR ((" + std::string{rfi} + ".ball_in_court = :uid OR " +
         std::string{rfi} + ".created_by = :uid) AND " + member_may(project, Capability::answerRfis) + "))";
}

std::string submittal_edit_rights(std::string_view item) {
  const std::string project = std::string{item} + ".project_id";
  return "(" + member_may(project, Capability::manageSubmittals) + " OR ((" + std::string{item} +
         ".ball_in_court = :uid OR " + std::string{item} + ".created_by = :uid) AND " +
         member_may(project, Capability::collaborateSubmittals) + "))";
}

// Requiring rec.project_id to equal the row's project_id stops a row from naming a record of
// another project, even when that record id exists.
std::string record_in_project(std::string_view table, std::string_view record_column, std::string_view records) {
  const std::string t{table};
  return "EXISTS (SELECT 1 FROM " + std::string{records} + " rec WHERE rec.id = " + t + "." +
         std::string{record_column} + " AND rec.project_id = " + t + ".project_id)";
}

// Example: alias a, prefix issue, project p1, record r9 give the folder 'p1/issue_r9__'. The path
// 'p1/issue_r9__x.jpg' passes. 'p1/issue_r9__' alone fails the length test, and any path
// containing '..' fails.
std::string path_of_record(std::string_view table, std::string_view path_column, std::string_view record_column,
                           std::string_view prefix) {
  const std::string t{table};
  const std::string path = t + "." + std::string{path_column};
  // Cut by length rather than LIKE: ids hold no wildcards, but "_" is one.
  const std::string folder =
      t + ".project_id || '/" + std::string{prefix} + "_' || " + t + "." + std::string{record_column} + " || '__'";
  return "(substr(" + path + ", 1, length(" + folder + ")) = " + folder + " AND " + path + " NOT LIKE '%..%' AND " +
         "length(" + path + ") > length(" + folder + "))";
}

}  // namespace veridraft::domain
