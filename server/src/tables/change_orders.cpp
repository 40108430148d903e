/*
 * Defines change orders and the links tying each order to a submittal, markup or inspection item.
 * Orders are numbered within their project. Each link repeats its order's project_id, so both
 * tables can filter reads by view membership on their own row without looking up the order.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Change orders and their links to the submittals, markups and inspection items behind them.
// Both change only through their procedures (domain/workflows/change_order_procedures.hpp); owners
// may delete a change order, which takes its links with it.
schema::Table change_orders() {
  // Reading needs the view capability, but deleting needs the separate deleteChangeOrders
  // capability, so a member who can see an order may still be unable to remove it. The key on
  // project_id and number stops two orders in one project sharing number 7, while another project
  // may also have a 7.
  return {
      "change_orders",
      {column("id", T::uuid, Fill::server), column("project_id", T::uuid, Fill::server),
       column("number", T::integer, Fill::server), column("title", T::text, Fill::server),
       column("status", T::text, Fill::server), column("reason_type", T::text, Fill::server),
       column("description", T::text, Fill::server), column("impact_amount", T::real, Fill::server),
       column("approval_notes", T::text, Fill::server), column("approved_by", T::uuid, Fill::server),
       column("approved_at", T::timestamp, Fill::server), column("created_by", T::uuid, Fill::server),
       column("created_at", T::timestamp, Fill::server), column("updated_at", T::timestamp, Fill::server)},
      {{"uq_change_orders_number", {"project_id", "number"}}},
      {.select = access::member_may("change_orders.project_id", Capability::view),
       .insert = "",
       .update = "",
       .remove = access::member_may("change_orders.project_id", Capability::deleteChangeOrders)},
      {},
      {},
  };
}

// linked_id is text rather than uuid, so its value is not held to the uuid type. The unique key on
// change_order_id, linked_type and linked_id stops the same record from being linked twice to one
// order.
schema::Table change_order_links() {
  return {
      "change_order_links",
      {column("id", T::uuid, Fill::server), column("change_order_id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server), column("linked_type", T::text, Fill::server),
       column("linked_id", T::text, Fill::server), column("impact_notes", T::text, Fill::server),
       column("created_by", T::uuid, Fill::server), column("created_at", T::timestamp, Fill::server)},
      {{"uq_change_order_links", {"change_order_id", "linked_type", "linked_id"}}},
      {.select = access::member_may("change_order_links.project_id", Capability::view),
       .insert = "",
       .update = "",
       .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
