/*
 * Builds the schema::Table for one site-form table from a SiteFormShape: its columns, its access
 * rules as SQL fragments over the table name, and write hooks that validate incoming fields. The
 * rule strings combine a capability check on project_id with conditions on the author and the
 * status, so insert, update and delete differ mainly in which statuses they accept. Both hooks run
 * check_fields on the incoming object, and before_insert also fills in an absent or null body with
 * an empty object.
 */
#include "domain/forms/site_form_table.hpp"

#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "api/api_error.hpp"
#include "domain/workflows/workflow_records.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

namespace {

// Cap on the serialized size of body, in bytes; a larger body refuses the whole insert or update.
constexpr std::size_t kMaxBodyBytes = 256 * 1024;
constexpr std::size_t kMaxHeaderText = 500;

// Every validation failure ends here as a 400 ApiError with code 22023, so one bad field aborts
// the entire write, including a batch.
[[noreturn]] void refuse(const std::string& message) {
  throw api::ApiError(http::Status::bad_request, "22023", message);
}

// Only keys present in the object are checked, so a partial update is judged only on what it
// sends. The date column must be yyyy-mm-dd, status must be draft or submitted, and body must be
// an object within kMaxBodyBytes. Any other string is capped at kMaxHeaderText characters, while
// other non-string values pass.
void check_fields(const json::object& row, const SiteFormShape& shape) {
  for (const auto& [key, value] : row) {
    if (key == shape.date_column) {
      if (!value.is_string() || !is_iso_date(value.as_string())) refuse("일자는 yyyy-mm-dd 형식이어야 합니다.");
    } else if (key == "status") {
      if (!value.is_string() || (value.as_string() != "draft" && value.as_string() != "submitted")) {
        refuse("상태는 draft 또는 submitted 이어야 합니다.");
      }
    } else if (key == "body") {
      if (!value.is_object()) refuse("양식 내용(body)은 객체여야 합니다.");
      // The limit applies to the re-serialized JSON rather than the client's raw text.
      if (json::serialize(value).size() > kMaxBodyBytes) refuse("양식 내용이 너무 깁니다.");
    } else if (value.is_string() && value.as_string().size() > kMaxHeaderText) {
      refuse("입력한 내용이 너무 깁니다.");
    }
  }
}

}  // namespace

schema::Table site_form_table(const SiteFormShape& shape) {
  const std::string& t = shape.table;
  // This fragment is true when the caller's role in the row's project includes writeSiteForms.
  const std::string writer = access::member_may(t + ".project_id", Capability::writeSiteForms);
  // A row counts as the caller's own only if they are its author and they still hold the write
  // capability.
  const std::string own = t + ".author = :uid AND " + writer;
  const std::string any_status = " AND " + t + ".status IN ('draft', 'submitted')";
  const std::string draft = " AND " + t + ".status = 'draft'";

  // id, author and the timestamps take their values from the server's Fill modes, while project_id
  // and the date column come from the client.
  std::vector<schema::Column> columns{
      column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
      column("author", T::uuid, Fill::caller), column(shape.date_column, T::text, Fill::client, true)};
  for (const auto& name : shape.text_columns) columns.push_back(column(name, T::text));
  columns.push_back(column("body", T::json));
  columns.push_back(column("status", T::text));
  columns.push_back(column("created_at", T::timestamp, Fill::created_now));
  columns.push_back(column("updated_at", T::timestamp, Fill::now));

  // Only the date, the header texts, body and status are updatable; project_id and author cannot
  // be moved by an update.
  std::vector<std::string> writable{shape.date_column};
  writable.insert(writable.end(), shape.text_columns.begin(), shape.text_columns.end());
  writable.push_back("body");
  writable.push_back("status");

  return {
      t,
      std::move(columns),
      shape.unique_keys,
      {.select = access::member_may(t + ".project_id", Capability::view),
       .insert = own + any_status,
       // Which rows may change: the author's drafts; what they may become: a draft or submitted.
       .update = own + draft,
       .update_check = own + any_status,
       .update_columns = std::move(writable),
       .remove = own + draft},
      {},
      {.before_insert =
           [shape](db::Connection&, const api::Caller&, const api::Keys&, std::vector<json::object>& rows) {
             // Runs over every row of an insert batch before anything is written, so one bad row
             // refuses the whole batch.
             for (auto& row : rows) {
               check_fields(row, shape);
               // A row inserted without a body, or with a null one, is stored with {}.
               if (!row.contains("body") || row.at("body").is_null()) row["body"] = json::object{};
             }
             return schema::Revealed{};
           },
       .before_update = [shape](const json::object& body) { check_fields(body, shape); }},
  };
}

}  // namespace veridraft::domain
