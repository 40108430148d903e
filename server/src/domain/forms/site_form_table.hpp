#pragma once

#include <string>
#include <vector>

#include "schema/table.hpp"

// The two site forms (daily_logs, inspection_logs) share one shape and one rule set: members who
// may write site forms insert rows as their author; the author saves, submits and deletes a row
// only while it is a draft; a submitted row is final on every path (REST update, upsert, delete).
namespace veridraft::domain {

struct SiteFormShape {
  std::string table;                      // "daily_logs"
  std::string date_column;                // "log_date"
  std::vector<std::string> text_columns;  // nullable header texts ("weather", "temperature")
  std::vector<schema::UniqueKey> unique_keys;
};

// The table's columns, rules and write hooks. Writes refuse (22023) a date that is not yyyy-mm-dd,
// a body that is not an object, a status other than "draft" or "submitted".
schema::Table site_form_table(const SiteFormShape& shape);

}  // namespace veridraft::domain
