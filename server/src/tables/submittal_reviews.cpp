#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Reviews of submittals: internal ones (a reviewer) in their sequence order, and external opinions
// (no reviewer, an e-mail) from answering links. Written by the procedures alone; a manager may
// delete a pending internal review directly, never an answered one (remove_submittal_reviewer
// withdraws those).
schema::Table submittal_reviews() {
  return {
      "submittal_reviews",
      {column("id", T::uuid, Fill::server), column("item_id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server), column("reviewer", T::uuid, Fill::server),
       column("ext_email", T::text, Fill::server), column("response", T::text, Fill::server),
       column("comment", T::text, Fill::server), column("responded_at", T::timestamp, Fill::server),
       column("sequence_order", T::integer, Fill::server), column("withdrawn_at", T::timestamp, Fill::server),
       column("created_at", T::timestamp, Fill::server)},
      {},
      {.select = access::member_may("submittal_reviews.project_id", Capability::view),
       .insert = "",
       .update = "",
       .remove = access::member_may("submittal_reviews.project_id", Capability::manageSubmittals) +
                 " AND submittal_reviews.response = 'pending' AND submittal_reviews.reviewer IS NOT NULL"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
