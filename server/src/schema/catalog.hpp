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

}  // namespace veridraft::schema
