/*
 * Defines two tables: approval lines, and the ordered steps under them. Each step names its line
 * through line_id and also carries its own project_id, so the read rule on steps checks membership
 * on the step row itself. The unique key on line_id and step_order lets each position of a line
 * hold only one step.
 */
#include "access/capabilities.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Drawing approval lines and their steps: readable by the project's members, written only through
// their procedures (domain/forms/approval_procedures.hpp), which check each signer.
schema::Table approval_lines() {
  // Every column is marked Fill::server, and only a select rule is given. The other policy members
  // are left at their default initialisers, so nothing here names a direct write path.
  return {
      "approval_lines",
      {column("id", T::uuid, Fill::server), column("project_id", T::uuid, Fill::server),
       column("sheet_id", T::uuid, Fill::server), column("title", T::text, Fill::server),
       column("status", T::text, Fill::server), column("current_step", T::integer, Fill::server),
       column("created_by", T::uuid, Fill::server), column("created_at", T::timestamp, Fill::server),
       column("updated_at", T::timestamp, Fill::server)},
      {},
      {.select = access::member_may("approval_lines.project_id", Capability::view)},
      {},
      {},
  };
}

// One row per step of a line, ordered by step_order. A second step 2 on the same line breaks
// uq_approval_steps_order, while step 2 of another line is accepted.
schema::Table approval_steps() {
  return {
      "approval_steps",
      {column("id", T::uuid, Fill::server), column("line_id", T::uuid, Fill::server),
       column("project_id", T::uuid, Fill::server), column("step_order", T::integer, Fill::server),
       column("role", T::text, Fill::server), column("assignee", T::uuid, Fill::server),
       column("status", T::text, Fill::server), column("signed_at", T::timestamp, Fill::server),
       column("signed_by", T::uuid, Fill::server), column("comment", T::text, Fill::server)},
      {{"uq_approval_steps_order", {"line_id", "step_order"}}},
      {.select = access::member_may("approval_steps.project_id", Capability::view)},
      {},
      {},
  };
}

}  // namespace veridraft::tables
