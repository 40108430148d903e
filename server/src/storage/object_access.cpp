#include "storage/object_access.hpp"

#include <array>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "crypto/tokens.hpp"
#include "storage/object_path.hpp"

namespace veridraft::storage {
namespace {

// The folders of record files: "{project}/issue_{id}__…" holds an inspection item's photos,
// "{project}/rfi_{id}__…" an RFI's attachments, "{project}/submittal_{id}__…" a submittal's. The
// members who add those (reviewers too) write
// new files there, and only into the folder of a record of that project.
struct RecordFolder {
  std::string_view prefix;
  std::string_view table;  // a fixed name, never from the request
  access::Capability adds;
};
constexpr std::array<RecordFolder, 3> kRecordFolders{{
    {"issue_", "issues", access::Capability::inspectIssues},
    {"rfi_", "rfis", access::Capability::answerRfis},
    {"submittal_", "submittal_items", access::Capability::collaborateSubmittals},
}};

bool adds_record_file(db::Connection& connection, const std::string& role, const std::string& project,
                      std::string_view path) {
  const std::string_view name = path.substr(project.size() + 1);
  if (name.find('/') != std::string_view::npos) return false;
  for (const auto& folder : kRecordFolders) {
    if (name.rfind(folder.prefix, 0) != 0) continue;
    if (!access::role_may(role, folder.adds)) return false;
    const auto end = name.find("__");
    if (end == std::string_view::npos || end + 2 == name.size()) return false;
    const std::string record{name.substr(folder.prefix.size(), end - folder.prefix.size())};
    if (!crypto::is_uuid(record)) return false;
    return !connection
                .exec("SELECT 1 FROM " + std::string{folder.table} + " WHERE id = $1 AND project_id = $2",
                      {db::Param::of(record), db::Param::of(project)})
                .empty();
  }
  return false;
}

}  // namespace

Access access_to(db::Connection& connection, const api::Caller& caller, std::string_view path) {
  if (caller.role == api::Role::service) return Access::write;
  const std::string project{first_segment(path)};
  if (!crypto::is_uuid(project)) return Access::none;
  const std::string role = access::role_in_project(connection, caller, project);
  if (access::role_may(role, access::Capability::uploadSheets)) return Access::write;
  if (!access::role_may(role, access::Capability::view)) return Access::none;
  if (path.size() > project.size() + 1 && adds_record_file(connection, role, project, path)) return Access::add;
  return Access::read;
}

}  // namespace veridraft::storage
