#include "domain/forms/site_form_table.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {

// Daily work logs: one per project and date; the author's draft until submitted, then final.
schema::Table daily_logs() {
  return domain::site_form_table({.table = "daily_logs",
                                  .date_column = "log_date",
                                  .text_columns = {"weather", "temperature"},
                                  .unique_keys = {{"uq_daily_logs_date", {"project_id", "log_date"}}}});
}

}  // namespace veridraft::tables
