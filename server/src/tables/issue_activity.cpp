#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The audit trail of inspection items, RFIs and submittals: written by their procedures and update hooks
// alone, read by every member.
namespace {

schema::Table activity(std::string name, std::string record_column) {
  return {
      name,
      {column("id", T::uuid, Fill::server), column(record_column, T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server), column("actor", T::uuid, Fill::server),
       column("kind", T::text, Fill::server), column("from_val", T::text, Fill::server),
       column("to_val", T::text, Fill::server), column("created_at", T::timestamp, Fill::server)},
      {},
      {.select = access::member_may(name + ".project_id", Capability::view), .insert = "", .update = "", .remove = ""},
      {},
      {},
  };
}

}  // namespace

schema::Table issue_activity() { return activity("issue_activity", "issue_id"); }
schema::Table rfi_activity() { return activity("rfi_activity", "rfi_id"); }
schema::Table submittal_activity() { return activity("submittal_activity", "item_id"); }

}  // namespace veridraft::tables
