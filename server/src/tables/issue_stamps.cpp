/*
 * Defines the issue stamps table and normalises each inserted code before it is stored. The
 * before-insert hook runs stamp_code on the typed code. It refuses the row with a bad request and
 * state 22023 when the result is empty, and fills a default colour when none is given. A code
 * cannot be changed later, because update_columns lists only label and color.
 */
#include "access/capabilities.hpp"
#include "api/api_error.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

namespace {

// Byte length of a UTF-8 sequence, judged from its lead byte. A stray continuation byte (0x80 to
// 0xBF) counts as 1, so the loop always moves forward.
std::size_t lead_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

// The stored form of a typed type code: 1 to 3 characters (code points) after trimming, else
// empty (refused); whitespace removed and upper-cased.
std::string stamp_code(std::string_view typed) {
  const auto first = typed.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot return npos here, because first already found a non-space character.
  const auto trimmed = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
  std::size_t points = 0;
  std::string code;
  // Counts code points, not bytes. For example, " ab " trims to "ab" and gives "AB" from 2 points.
  // Four Hangul syllables give 4 points and are refused, although each one is 3 bytes.
  for (std::size_t i = 0; i < trimmed.size();) {
    const auto lead = static_cast<unsigned char>(trimmed[i]);
    const std::size_t length = lead_length(lead);
    ++points;
    // Only ASCII a to z is upper-cased; every other character is copied as typed.
    if (lead >= 'a' && lead <= 'z') {
      code += static_cast<char>(lead - 'a' + 'A');
    } else if (lead != ' ' && lead != '\t' && lead != '\r' && lead != '\n') {
      // If the final sequence is cut short, substr copies only the bytes that remain.
      code += trimmed.substr(i, length);
    }
    i += length;
  }
  return points <= 3 ? code : std::string{};
}

}  // namespace

// Inspection types of a project (short coded stamps shown on pins), kept by editors.
schema::Table issue_stamps() {
  // The code is unique per project, so a second "A" stamp in the same project fails, while another
  // project may use "A".
  return {
      "issue_stamps",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("code", T::text, Fill::client, true), column("label", T::text, Fill::client, true),
       column("color", T::text)},
      {{"uq_issue_stamps_code", {"project_id", "code"}}},
      {.select = access::member_may("issue_stamps.project_id", Capability::view),
       .insert = access::member_may("issue_stamps.project_id", Capability::manageIssues),
       .update = access::member_may("issue_stamps.project_id", Capability::manageIssues),
       .update_columns = {"label", "color"},
       .remove = access::member_may("issue_stamps.project_id", Capability::manageIssues)},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             for (auto& row : rows) {
               const auto* code = row.if_contains("code");
               // A missing or non-string code becomes empty and is refused, the same way as a code
               // that is too long.
               const std::string stored = code && code->is_string() ? stamp_code(code->as_string()) : "";
               if (stored.empty()) throw api::ApiError(http::Status::bad_request, "22023", "코드는 1~3자여야 합니다.");
               row["code"] = stored;
               const auto* color = row.if_contains("color");
               // A colour that is absent, not a string or empty is replaced by the default.
               if (!color || !color->is_string() || color->as_string().empty()) row["color"] = "#3b82f6";
             }
             return schema::Revealed{};
           }},
  };
}

}  // namespace veridraft::tables
