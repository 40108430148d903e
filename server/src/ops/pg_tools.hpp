#pragma once

#include <string>
#include <vector>

namespace veridraft::ops {

// A PostgreSQL URL split for the client tools: the URL without its password (safe on a command
// line, which every local user can read) and the password, percent-decoded, for PGPASSWORD.
struct PgTarget {
  std::string url_without_password;
  std::string password;
};
PgTarget split_pg_password(const std::string& url);

// Runs a PostgreSQL client tool (pg_dump, pg_restore) with the password in its environment only.
// Throws std::runtime_error naming the tool when it cannot start or exits with an error.
void run_pg_tool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& password);

}  // namespace veridraft::ops
