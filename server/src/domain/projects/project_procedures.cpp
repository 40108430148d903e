#include "domain/projects/project_procedures.hpp"

#include <boost/json.hpp>

namespace veridraft::domain {
namespace json = boost::json;

namespace {

json::value member_identities(rpc::Call& call) {
  call.require_signed_in();
  const auto result = call.connection.exec(
      "SELECT DISTINCT p.id, p.name, p.email FROM profiles p "
      "JOIN project_members theirs ON theirs.user_id = p.id AND theirs.status = 'active' "
      "JOIN project_members mine ON mine.project_id = theirs.project_id AND mine.status = 'active' "
      "AND mine.user_id = $1 ORDER BY p.id",
      {db::Param::of(call.caller.user_id)});
  json::array rows;
  for (const auto& row : result.rows) {
    rows.push_back(json::object{{"user_id", row[0].value_or("")},
                                {"name", row[1] ? json::value(*row[1]) : json::value(nullptr)},
                                {"email", row[2] ? json::value(*row[2]) : json::value(nullptr)}});
  }
  return rows;
}

}  // namespace

void register_project_procedures(rpc::Registry& registry) {
  registry.add({"project_member_identities", {}, member_identities});
}

}  // namespace veridraft::domain
