/*
 * Turns each MCP tool call into database work done as the token's user. tool_descriptions builds
 * the tools/list entries for the scopes a token holds, project_of_call finds the project a call
 * concerns so access can be checked against it, and run_tool dispatches on the operation. Every
 * read goes through visible_rows, which ANDs the table's select rule onto a condition the caller
 * builds and converts each text cell by its column type. create_markup instead builds one row and
 * hands it to the registered save_markups procedure, returning the row changes that call
 * collected. Missing or bad arguments end in refuse, a 400 ApiError carrying the user's message.
 */
#include "mcp/mcp_tools.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "crypto/tokens.hpp"
#include "mcp/takeoff_rows.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace veridraft::mcp {
namespace json = boost::json;
using agents::Operation;

namespace {

// Every refusal in this file ends here: an ApiError with status 400, code P0001 and the message
// meant for the user.
[[noreturn]] void refuse(const std::string& message) {
  throw api::ApiError(http::Status::bad_request, "P0001", message);
}

// Every id a tool takes comes through here. An absent, non-string or empty value is refused, and
// so is any text crypto::is_uuid rejects. The result is still bound as a parameter by every
// caller, never spliced into SQL.
std::string text_argument(const json::object& arguments, std::string_view name) {
  const auto* value = arguments.if_contains(name);
  if (!value || !value->is_string() || value->as_string().empty()) {
    refuse("인자 " + std::string{name} + "가 필요합니다.");
  }
  std::string text{value->as_string()};
  if (!crypto::is_uuid(text)) refuse("인자 " + std::string{name} + "가 올바른 id가 아닙니다.");
  return text;
}

// Converts one text cell from the database by the column's declared type. SQL NULL becomes null,
// and booleans count only "true", "t" or "1" as true. json columns are parsed, and any other type
// stays a string.
json::value cell(const std::optional<std::string>& text, schema::ColumnType type) {
  if (!text) return nullptr;
  switch (type) {
    case schema::ColumnType::integer:
      return db::to_integer(text);
    case schema::ColumnType::boolean:
      return *text == "true" || *text == "t" || *text == "1";
    case schema::ColumnType::json: {
      boost::system::error_code error;
      auto value = json::parse(*text, error);
      // A json column holding text that does not parse gives null rather than failing the whole
      // answer.
      return error ? json::value(nullptr) : value;
    }
    default:
      return json::value(*text);
  }
}

// The table's rows the caller may see (its select rule) that meet `condition`, with the listed
// columns. `condition` is SQL over the table's columns using the placeholders already in params.
json::array visible_rows(db::Connection& connection, const api::Caller& caller, std::string_view table_name,
                         std::initializer_list<std::string_view> columns, const std::string& condition,
                         rest::SqlParams& params, std::string_view order) {
  // Each column is qualified with the table name, so columns {id, name} on projects give
  // "projects.id, projects.name". The types are pushed in that same order so the cell loop below
  // can pair them by index.
  const schema::Table* table = schema::find_table(table_name);
  std::string select;
  std::vector<schema::ColumnType> types;
  for (const auto name : columns) {
    select += (select.empty() ? "" : ", ") + std::string{table_name} + "." + std::string{name};
    types.push_back(table->column(name)->type);
  }
  // The select rule is compiled into the same params, so its placeholders come after those the
  // condition already added. It is ANDed inside parentheses so that an OR within the rule cannot
  // widen the caller's condition.
  const std::string rule = rest::rule_sql(table->rules.select, caller, params);
  const auto result = connection.exec("SELECT " + select + " FROM " + std::string{table_name} + " WHERE " + condition +
                                          " AND (" + rule + ") ORDER BY " + std::string{order},
                                      params.params());
  json::array rows;
  for (const auto& row : result.rows) {
    json::object object;
    std::size_t i = 0;
    for (const auto name : columns) {
      // Row cells arrive in select order, so index i lines up with both the column name and
      // types[i].
      object[name] = cell(row[i], types[i]);
      ++i;
    }
    rows.push_back(std::move(object));
  }
  return rows;
}

// Soft-deleted markups (deleted_at set) are left out. Rows come in creation order, with id
// breaking ties so the order is stable. read_markups and read_takeoff both use this, so the
// take-off counts exactly the markups the user may read.
json::array sheet_markups(db::Connection& connection, const api::Caller& caller, const std::string& sheet) {
  rest::SqlParams params;
  const auto placeholder = params.add(db::Param::of(sheet));
  return visible_rows(connection, caller, "markups",
                      {"id", "ann_id", "kind", "page_index", "layer", "review_status", "visibility", "payload"},
                      "markups.sheet_id = " + placeholder + " AND markups.deleted_at IS NULL", params,
                      "markups.created_at, markups.id");
}

// Writes through the registered save_markups procedure as the caller rather than by direct SQL, so
// the markup meets the same argument checks and rules as a save from the editor.
ToolOutput create_markup(db::Connection& connection, const api::Caller& caller, const rpc::Registry& procedures,
                         const json::object& arguments) {
  const auto sheet = text_argument(arguments, "sheet_id");
  const auto* annotation = arguments.if_contains("annotation");
  if (!annotation || !annotation->is_object()) refuse("인자 annotation(마크업 객체)이 필요합니다.");
  json::object payload = annotation->as_object();
  const auto* id = payload.if_contains("id");
  // A non-empty string id in the annotation is kept; otherwise a random UUID is made. Either way
  // it is written back into the payload, so the row's ann_id and the stored annotation agree.
  const std::string ann_id =
      id && id->is_string() && !id->as_string().empty() ? std::string{id->as_string()} : crypto::random_uuid();
  payload["id"] = ann_id;
  const auto* type = payload.if_contains("type");
  const auto* page = payload.if_contains("pageIndex");
  const auto* layer = payload.if_contains("layer");
  // Indexed columns are lifted out of the payload. A missing or non-string type gives a null kind,
  // a missing or non-integer pageIndex gives page 0, and a missing layer gives "". review_status
  // always starts at "none".
  json::object row{{"ann_id", ann_id},
                   {"kind", type && type->is_string() ? json::value(type->as_string()) : json::value(nullptr)},
                   {"page_index", page && page->is_int64() ? page->as_int64() : 0},
                   {"layer", layer && layer->is_string() ? json::value(layer->as_string()) : json::value("")},
                   {"review_status", "none"},
                   {"payload", std::move(payload)}};
  const auto* save = procedures.find("save_markups");
  // save_markups receives the sheet, the rows to save and the rows to remove: here one row and
  // none removed. rpc::check_arguments is applied to these arguments before the procedure runs.
  rpc::Call call{connection, caller,
                 rpc::check_arguments(*save, json::object{{"p_sheet", sheet},
                                                          {"p_rows", json::array{std::move(row)}},
                                                          {"p_removed", json::array{}}})};
  auto answer = save->run(call);
  // The answer carries ann_id, so a caller whose id was generated learns it. The row changes
  // collected on the call go back for realtime subscribers.
  return {{{"ann_id", ann_id}, {"saved", std::move(answer)}}, std::move(call.changes)};
}

// Builds a JSON Schema object with each listed id as a required uuid string. For example,
// {"project_id"} gives properties {project_id: {type: string, format: uuid}} and required
// ["project_id"]. with_annotation adds a required annotation object.
json::object input_schema(std::initializer_list<std::string_view> ids, bool with_annotation = false) {
  json::object properties;
  json::array required;
  for (const auto id : ids) {
    properties[id] = json::object{{"type", "string"}, {"format", "uuid"}};
    required.emplace_back(id);
  }
  if (with_annotation) {
    properties["annotation"] = json::object{
        {"type", "object"},
        {"description",
         "The markup as the editor stores it: {id?, type, pageIndex, geometry: {type, points: [{x, y}…]}, style, "
         "label?}, in page units (PDF points, origin top-left, y down)."}};
    required.emplace_back("annotation");
  }
  return json::object{{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
}

// The answer of a tool that writes nothing, with no row changes to publish.
ToolOutput read_only(json::object result) { return {std::move(result), {}}; }

// Pairs an operation with the text an assistant reads when it chooses a tool.
struct ToolText {
  Operation operation;
  std::string_view description;
};

// What each tool is for, in the words an assistant reads to choose one.
constexpr ToolText kDescriptions[] = {
    {Operation::list_projects, "Lists the Veridraft projects this Agent was granted, with their ids and names."},
    {Operation::list_sheets, "Lists the drawing sheets of a project (all versions; is_current marks the current one)."},
    {Operation::read_markups, "Reads the markups on a sheet that the user may see, with their stored annotations."},
    {Operation::read_takeoff,
     "Computes the quantity take-off of a sheet (areas in m², lengths in m, counts) from its markups and "
     "calibration, as the editor's take-off table shows it."},
    {Operation::create_markup, "Draws a new markup on a sheet as the user (private to the user until published)."},
    {Operation::list_share_links, "Lists the read-only share links of a project's sheets."},
    {Operation::list_members, "Lists the members of a project with their roles and names."},
};

}  // namespace

// Only operations listed in kDescriptions and allowed by the scopes become tools. The schema
// chosen for each one must name the same argument that project_of_call and run_tool read for that
// operation.
json::array tool_descriptions(std::span<const std::string> scopes) {
  json::array tools;
  for (const auto& text : kDescriptions) {
    if (!agents::scopes_allow(scopes, text.operation)) continue;
    const auto& op = agents::info(text.operation);
    json::object schema;
    switch (text.operation) {
      case Operation::list_projects:
        // list_projects takes no arguments, so its schema has empty properties and no required
        // list.
        schema = json::object{{"type", "object"}, {"properties", json::object{}}};
        break;
      case Operation::list_sheets:
      case Operation::list_share_links:
      case Operation::list_members:
        schema = input_schema({"project_id"});
        break;
      case Operation::create_markup:
        schema = input_schema({"sheet_id"}, true);
        break;
      default:
        // Every other operation in kDescriptions not matched above takes only a sheet id.
        schema = input_schema({"sheet_id"});
    }
    tools.push_back(json::object{{"name", op.name},
                                 {"description", text.description},
                                 {"inputSchema", std::move(schema)},
                                 {"annotations", json::object{{"readOnlyHint", !op.writes}}}});
  }
  return tools;
}

// A sheet-scoped call learns its project by reading the sheet through the sheet's own select rule.
// A sheet the user cannot see is therefore refused with the same message as one that does not
// exist, before any tool runs.
std::string project_of_call(db::Connection& connection, const api::Caller& caller, Operation operation,
                            const json::object& arguments) {
  switch (operation) {
    case Operation::list_projects:
      // list_projects concerns no single project; the empty string says so.
      return {};
    case Operation::list_sheets:
    case Operation::list_share_links:
    case Operation::list_members:
      return text_argument(arguments, "project_id");
    default: {
      const auto sheet = text_argument(arguments, "sheet_id");
      rest::SqlParams params;
      const auto placeholder = params.add(db::Param::of(sheet));
      const auto rows =
          visible_rows(connection, caller, "sheets", {"project_id"}, "sheets.id = " + placeholder, params, "sheets.id");
      if (rows.empty()) refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.");
      return std::string{rows[0].as_object().at("project_id").as_string()};
    }
  }
}

// Every read case binds its arguments into params and goes through visible_rows, so each read is
// both argument-checked and filtered by the table's select rule. Only create_markup writes.
ToolOutput run_tool(db::Connection& connection, const agents::AgentSession& session, const rpc::Registry& procedures,
                    Operation operation, const json::object& arguments) {
  const auto caller = session.caller();
  rest::SqlParams params;
  switch (operation) {
    case Operation::list_projects: {
      // Projects are limited to those granted to this agent in agent_project_grants, on top of
      // what the user's select rule allows.
      const auto agent = params.add(db::Param::of(session.agent_id));
      return read_only({{"projects", visible_rows(connection, caller, "projects", {"id", "name", "site", "org_id"},
                                                  "projects.id IN (SELECT g.project_id FROM agent_project_grants g "
                                                  "WHERE g.agent_id = " +
                                                      agent + ")",
                                                  params, "projects.name, projects.id")}});
    }
    case Operation::list_sheets: {
      const auto project = params.add(db::Param::of(text_argument(arguments, "project_id")));
      return read_only(
          {{"sheets", visible_rows(connection, caller, "sheets",
                                   {"id", "name", "sheet_no", "version_no", "is_current", "page_count", "discipline"},
                                   "sheets.project_id = " + project, params, "sheets.sheet_no, sheets.version_no")}});
    }
    case Operation::read_markups:
      return read_only({{"markups", sheet_markups(connection, caller, text_argument(arguments, "sheet_id"))}});
    case Operation::read_takeoff: {
      const auto sheet = text_argument(arguments, "sheet_id");
      // The sheet read uses its own param set because sheet_markups below builds its own.
      rest::SqlParams sheet_params;
      const auto placeholder = sheet_params.add(db::Param::of(sheet));
      const auto found = visible_rows(connection, caller, "sheets", {"calibration"}, "sheets.id = " + placeholder,
                                      sheet_params, "sheets.id");
      // When the sheet is not visible, calibration is null and the take-off is computed without
      // any calibration.
      const json::value calibration = found.empty() ? json::value(nullptr) : found[0].as_object().at("calibration");
      return read_only(takeoff_of(sheet_markups(connection, caller, sheet), calibration));
    }
    case Operation::create_markup:
      return create_markup(connection, caller, procedures, arguments);
    case Operation::list_share_links: {
      const auto project = params.add(db::Param::of(text_argument(arguments, "project_id")));
      return read_only(
          {{"share_links", visible_rows(connection, caller, "share_links",
                                        {"id", "target_sheet_id", "created_at", "expires_at", "revoked_at"},
                                        "share_links.project_id = " + project, params, "share_links.created_at")}});
    }
    case Operation::list_members: {
      const auto project = params.add(db::Param::of(text_argument(arguments, "project_id")));
      auto members = visible_rows(connection, caller, "project_members", {"user_id", "role", "status"},
                                  "project_members.project_id = " + project, params, "project_members.created_at");
      for (auto& member : members) {
        auto& object = member.as_object();
        // Names are read from profiles with one direct query per member, outside the tables'
        // select rules. A missing profile or a null name gives name null.
        const auto name = connection.exec("SELECT name FROM profiles WHERE id = $1",
                                          {db::Param::of(std::string{object.at("user_id").as_string()})});
        object["name"] = name.empty() || !name.rows[0][0] ? json::value(nullptr) : json::value(*name.rows[0][0]);
      }
      return read_only({{"members", std::move(members)}});
    }
    default:
      // An operation with no case above is refused with a 400.
      refuse("이 도구는 아직 제공되지 않습니다.");
  }
}

}  // namespace veridraft::mcp
