#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "schema/table.hpp"

namespace veridraft::schema {

// The tables REST exposes, each declared in its own module under tables/. Immutable; thread-safe.
const std::vector<Table>& tables();
const Table* find_table(std::string_view name);
// The constraint name for a unique violation reported as "table.a, table.b".
std::string unique_constraint_name(std::string_view table, std::string_view reported_columns);

// Shared predicates: the caller is an active member of the project (with one of the roles).
std::string member_of(std::string_view project_column);
std::string member_with_role(std::string_view project_column, std::string_view roles_sql_list);

// Role lists of the capability table.
inline constexpr std::string_view kManageRoles = "'owner'";
inline constexpr std::string_view kUploadRoles = "'owner','editor'";
inline constexpr std::string_view kEditMarkupRoles = "'owner','editor','reviewer'";

}  // namespace veridraft::schema
