#include "domain/forms/site_form_table.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {

// Safety inspection checklists; the author's draft until submitted, then final.
schema::Table inspection_logs() {
  return domain::site_form_table(
      {.table = "inspection_logs", .date_column = "inspection_date", .text_columns = {"inspection_type", "area"}});
}

}  // namespace veridraft::tables
