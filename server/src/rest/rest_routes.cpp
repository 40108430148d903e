/*
 * Serves a PostgREST-style REST API under /rest/v1 for the schema's tables and registered
 * procedures. handle limits the query length, identifies the caller and passes the request to
 * dispatch, which routes by path and verb to select, insert, update, remove or call_procedure.
 * Each table operation builds parameterized SQL whose WHERE combines the table's access rules with
 * the caller's filters, and runs it in one database transaction. Writes then check the written
 * rows against the rules, run the table's hooks and can read back a representation. The affected
 * ids go to the context's notify once the transaction has returned, and database errors become
 * HTTP answers through db_error_to_api.
 */
#include "rest/rest_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <unordered_map>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/refusal.hpp"
#include "api/responses.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "rest/filters.hpp"
#include "rest/row_json.hpp"
#include "rest/sql_parts.hpp"
#include "rest/upsert_rows.hpp"
#include "rest/values.hpp"

namespace veridraft::rest {
namespace json = boost::json;
using api::ApiError;
using http::Status;
using schema::Fill;

namespace {

// wants_object looks for this media type as a substring anywhere in Accept, so parameters or other
// listed types next to it do not hide it.
constexpr std::string_view kObjectMedia = "application/vnd.pgrst.object+json";
// Keeps one statement well under SQLite's and PostgreSQL's parameter limits.
constexpr std::size_t kMaxParamsPerStatement = 20000;

// Defaults with no Prefer header: a minimal answer, no count, and no resolution, which makes a
// POST a plain insert rather than an upsert.
struct Prefer {
  std::string return_mode = "minimal";  // representation | minimal | headers-only
  bool count_exact = false;
  std::string resolution;  // merge-duplicates | ignore-duplicates
};

// Every Prefer field is split on top-level commas, and each item is trimmed of spaces. Later items
// override earlier ones, and unknown items are ignored. Any of the three count kinds turns on an
// exact count. For example, "return=representation, count=planned" gives return_mode
// "representation" and count_exact true. split_list throws ApiError when quotes or parentheses are
// unbalanced.
Prefer parse_prefer(const http::Request& request) {
  Prefer prefer;
  const auto [first, last] = request.equal_range("Prefer");
  for (auto field = first; field != last; ++field) {
    for (const auto& raw : split_list(field->value())) {
      std::string item = raw;
      // For an item made only of spaces, both erases leave it empty: npos + 1 wraps to 0.
      item.erase(0, item.find_first_not_of(' '));
      item.erase(item.find_last_not_of(' ') + 1);
      // 7 and 11 are the lengths of "return=" and "resolution=". Neither value is validated. A
      // return mode other than "representation" behaves like minimal in write_answer. Any
      // non-empty resolution turns insert into an upsert, and only "ignore-duplicates" means DO
      // NOTHING.
      if (item.starts_with("return=")) prefer.return_mode = item.substr(7);
      if (item == "count=exact" || item == "count=planned" || item == "count=estimated") prefer.count_exact = true;
      if (item.starts_with("resolution=")) prefer.resolution = item.substr(11);
    }
  }
  return prefer;
}

bool wants_object(const http::Request& request) {
  const auto accept = request[http::Field::accept];
  return accept.find(kObjectMedia) != std::string_view::npos;
}

// The whole text must be a decimal that fits int64 and is not negative. "-1" parses but fails the
// sign test, "12a" fails the end test, and empty text fails from_chars; each gives 400 PGRST100.
std::int64_t non_negative(std::string_view text, const char* what) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
    throw ApiError(Status::bad_request, "PGRST100", std::string{"invalid "} + what + ": " + std::string{text});
  }
  return value;
}

// These keys carry paging, shape or write options, so parse_filters skips them instead of reading
// them as column conditions.
bool reserved_parameter(std::string_view name) {
  return name == "select" || name == "order" || name == "limit" || name == "offset" || name == "on_conflict" ||
         name == "columns";
}

// Every other query key becomes one filter. The keys or, and, not.or and not.and become groups:
// the "or" suffix picks any-of and the "not." prefix negates. One budget covers the whole query,
// so many top-level conditions exhaust it together with grouped ones. A plain condition is charged
// before it is parsed.
std::vector<Filter> parse_filters(const api::QueryParams& query, const QueryLimits& limits) {
  std::vector<Filter> filters;
  FilterBudget budget{limits.max_filter_depth, limits.max_filter_conditions};
  for (const auto& [key, value] : query) {
    if (reserved_parameter(key)) continue;
    if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
      filters.push_back(parse_group(value, key.ends_with("or"), key.starts_with("not."), budget));
    } else {
      budget.spend();
      filters.push_back(parse_condition(key, value));
    }
  }
  return filters;
}

// Takes the first cell of each row and turns NULL into an empty string. Every row must have at
// least one column.
std::vector<std::string> first_column(const db::Result& result) {
  std::vector<std::string> values;
  values.reserve(result.rows.size());
  for (const auto& row : result.rows) values.push_back(row[0].value_or(""));
  return values;
}

// 400 PGRST204 for a key that names no column of the table.
[[noreturn]] void unknown_write_column(const schema::Table& table, std::string_view column) {
  throw ApiError(Status::bad_request, "PGRST204",
                 "Could not find the '" + std::string{column} + "' column of '" + table.name + "' in the schema cache");
}

// A table that names its updatable columns refuses any other one in an update, rather than
// letting it pass unwritten: those change only through procedures, with their checks and logs.
void check_update_columns(const schema::Table& table, const json::object& body) {
  const auto& allowed = table.rules.update_columns;
  // An empty list puts no restriction on updates.
  if (allowed.empty()) return;
  for (const auto& entry : body) {
    const std::string key{entry.key()};
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    // A key that is not a column at all is reported as unknown (400) before the 403 for a known
    // but unlisted column.
    if (!table.column(key)) unknown_write_column(table, key);
    throw ApiError(Status::forbidden, "42501", "'" + key + "' 항목은 직접 바꿀 수 없습니다.",
                   std::string{api::refusal::kColumnNotWritable}, key);
  }
}

// 406 PGRST116, used whenever the object media type is asked for and the row count is not exactly
// 1.
ApiError single_row_error(std::size_t rows) {
  return ApiError(Status::not_acceptable, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                  "The result contains " + std::to_string(rows) + " rows");
}

// Keeps references to the context and registry, which must outlive it, and its own copy of the
// limits. All three are set only at construction.
class RestService {
 public:
  RestService(const api::ServiceContext& context, const rpc::Registry& procedures, QueryLimits limits)
      : context_(context), procedures_(procedures), limits_(limits) {}

  // caller is declared before the try so that the DbError handler can map 42501 using whatever
  // identity was established. If identify throws, caller keeps its default. Exceptions other than
  // ApiError and DbError leave handle.
  http::Response handle(http::Request&& request) {
    api::Caller caller;
    try {
      const std::string_view target = request.target();
      // The target minus its path is the query with its "?". For "/rest/v1/t?a=eq.1" that is 17 -
      // 10 = 7 bytes. Checking this first refuses oversized queries before the caller is
      // identified or anything is parsed.
      if (target.size() - http::target_path(target).size() > limits_.max_query_bytes) {
        throw ApiError(Status::uri_too_long, "414",
                       "The query string is longer than " + std::to_string(limits_.max_query_bytes) + " bytes");
      }
      caller = api::identify(request, context_);
      return dispatch(request, caller);
    } catch (const ApiError& error) {
      return api::error_response(request, error);
    } catch (const db::DbError& error) {
      return api::error_response(request, db_error_to_api(error, caller));
    }
  }

 private:
  // The path is expected to begin with /rest/v1: that prefix and one slash are dropped. A name
  // starting with "rpc/" goes to a procedure with the rest of the name. Any other name must be a
  // known table, and HEAD is handled like GET.
  http::Response dispatch(const http::Request& request, const api::Caller& caller) {
    const std::string path{http::target_path(request.target())};
    std::string_view name = std::string_view{path}.substr(std::string_view{"/rest/v1"}.size());
    if (name.starts_with("/")) name.remove_prefix(1);
    if (name.starts_with("rpc/")) return call_procedure(request, caller, name.substr(4));
    const schema::Table* table = schema::find_table(name);
    if (!table) {
      throw ApiError(Status::not_found, "PGRST205",
                     "Could not find the table 'public." + std::string{name} + "' in the schema cache");
    }
    const auto query = api::parse_query(request.target());
    switch (request.method()) {
      case http::Verb::get:
      case http::Verb::head:
        return select(request, caller, *table, query);
      case http::Verb::post:
        return insert(request, caller, *table, query);
      case http::Verb::patch:
        return update(request, caller, *table, query);
      case http::Verb::delete_:
        return remove(request, caller, *table, query);
      default:
        throw ApiError(Status::method_not_allowed, "PGRST117", "Unsupported HTTP method");
    }
  }

  // WHERE for rows the caller may see (and, for writes, change) and that match the filters; the
  // caller's filters run only on rows the access rules admit.
  std::string where_sql(const schema::Table& table, const std::vector<Filter>& filters, const api::Caller& caller,
                        const std::vector<std::string_view>& rules, SqlParams& params) const {
    std::string rule;
    // Each rule predicate is rendered with the caller's values, and the predicates are joined with
    // AND. Their parameters are appended to params before the filters' parameters.
    for (const auto predicate : rules) rule += (rule.empty() ? "" : " AND ") + rule_sql(predicate, caller, params);
    const std::string sql = guarded_where_sql(table, filters, context_.database.dialect(), rule, params);
    // With no rule and no filters, "1 = 1" keeps "WHERE" valid and admits every row.
    return sql.empty() ? "1 = 1" : sql;
  }

  std::vector<SelectItem> selected(const schema::Table& table, const api::QueryParams& query) const {
    // Without select= every column is read. parse_select is given the configured cap on selected
    // columns.
    return parse_select(table, api::query_value(query, "select").value_or("*"), limits_.max_select_columns);
  }

  // ---- select -------------------------------------------------------------------------------
  http::Response select(const http::Request& request, const api::Caller& caller, const schema::Table& table,
                        const api::QueryParams& query) {
    // Paging first comes from a Range header "a-b": offset a, limit b - a + 1. For example,
    // "10-19" gives offset 10 and limit 10. "a-" sets only the offset, and a value without a dash
    // is ignored. offset= and limit= in the query then override these.
    const auto items = selected(table, query);
    const auto filters = parse_filters(query, limits_);
    const Prefer prefer = parse_prefer(request);
    std::int64_t offset = 0;
    std::optional<std::int64_t> limit;
    if (const auto range = request.find(http::Field::range); range != request.end()) {
      const std::string_view value = range->value();
      const auto dash = value.find('-');
      if (dash != std::string_view::npos) {
        offset = non_negative(value.substr(0, dash), "range");
        if (dash + 1 < value.size()) limit = non_negative(value.substr(dash + 1), "range") - offset + 1;
      }
    }
    if (const auto value = api::query_value(query, "offset")) offset = non_negative(*value, "offset");
    if (const auto value = api::query_value(query, "limit")) limit = non_negative(*value, "limit");
    // Every read answers at most rows_max rows; the range in the answer tells the client where it stopped.
    // (A Range whose end precedes its start asks for no rows, not for all of them.)
    limit = std::clamp<std::int64_t>(limit.value_or(limits_.rows_default), 0, limits_.rows_max);

    SqlParams params;
    std::string sql = "SELECT " + select_list_sql(table, items, caller, params) + " FROM " + table.name + " WHERE " +
                      where_sql(table, filters, caller, {table.rules.select}, params);
    // An empty order= is ignored. Otherwise order_sql renders it against the table's columns.
    if (const auto order = api::query_value(query, "order"); order && !order->empty()) {
      sql += " ORDER BY " + order_sql(table, *order);
    }
    if (limit)
      sql += " LIMIT " + params.add(db::Param::of(*limit));
    else if (offset)
      sql += context_.database.dialect() == db::Dialect::sqlite ? " LIMIT -1" : "";
    // An offset of 0 adds no OFFSET clause.
    if (offset) sql += " OFFSET " + params.add(db::Param::of(offset));

    std::optional<std::int64_t> total;
    const auto result = context_.database.transaction(
        [&](db::Connection& connection) {
          // The count takes its own SqlParams because where_sql appends parameters. It uses the
          // same rules and filters without limit or offset, so total counts every matching row the
          // caller may see. It runs in the same transaction as the page query.
          if (prefer.count_exact) {
            SqlParams count_params;
            const auto counted =
                connection.exec("SELECT count(*) FROM " + table.name + " WHERE " +
                                    where_sql(table, filters, caller, {table.rules.select}, count_params),
                                count_params.params());
            total = db::to_integer(counted.rows.at(0).at(0));
          }
          return connection.exec(sql, params.params());
        },
        false);

    const auto types = select_types(items);
    const std::size_t n = result.rows.size();
    const std::string range = n == 0 ? "*/" + (total ? std::to_string(*total) : std::string{"*"})
                                     : std::to_string(offset) + "-" + std::to_string(offset + n - 1) + "/" +
                                           (total ? std::to_string(*total) : std::string{"*"});
    if (wants_object(request)) {
      // The object media type needs exactly one row. Otherwise the request fails with 406,
      // whatever the paging.
      if (n != 1) throw single_row_error(n);
      std::string body;
      append_row(body, result, 0, types);
      return api::text_response(request, Status::ok, std::move(body),
                                "application/vnd.pgrst.object+json; charset=utf-8", {{"Content-Range", range}});
    }
    return api::text_response(request, Status::ok, rows_to_json_array(result, types), "application/json; charset=utf-8",
                              {{"Content-Range", range}});
  }

  // Reads rows back by id, as the caller may see them, in the order of ids.
  std::string representation(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                             const api::QueryParams& query, const std::vector<std::string>& ids, bool single,
                             const db::Result* prefetched = nullptr, const schema::Revealed* revealed = nullptr) const {
    const auto items = selected(table, query);
    db::Result result;
    // remove passes rows it read before deleting, because afterwards they no longer exist.
    // Otherwise rows are read by id under the select rule, so written rows the caller may not see
    // are left out of the answer. "__row_id" is appended after the selected columns.
    if (prefetched) {
      result = *prefetched;
    } else {
      SqlParams params;
      std::string sql = "SELECT " + select_list_sql(table, items, caller, params) + ", " + table.name +
                        ".id AS \"__row_id\" FROM " + table.name + " WHERE " + id_list_sql(ids, params) + " AND " +
                        rule_sql(table.rules.select, caller, params);
      result = connection.exec(sql, params.params());
    }
    const std::size_t id_column = result.column("__row_id");
    // Values returned by the before_insert hook replace, by row id, the cells of the selected
    // column they name. The answer then shows those values instead of what the select list reads.
    // Cell index c matches items[c] because the select list comes first in the result.
    if (revealed && !revealed->by_id.empty()) {
      for (std::size_t c = 0; c < items.size(); ++c) {
        if (items[c].column->name != revealed->column) continue;
        for (auto& row : result.rows) {
          const auto found = revealed->by_id.find(row[id_column].value_or(""));
          if (found != revealed->by_id.end()) row[c] = found->second;
        }
      }
    }
    // Put rows in request order and drop the helper column.
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < ids.size(); ++i) position.emplace(ids[i], i);
    // Rows are sorted by each id's index in ids. For example, ids [b, a] and rows read as a, b
    // come out as b, a.
    std::sort(result.rows.begin(), result.rows.end(), [&](const auto& a, const auto& b) {
      return position[a[id_column].value_or("")] < position[b[id_column].value_or("")];
    });
    // The helper column is removed from the header and from every row, so it never reaches the
    // JSON.
    result.columns.erase(result.columns.begin() + static_cast<std::ptrdiff_t>(id_column));
    for (auto& row : result.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(id_column));
    const auto types = select_types(items);
    if (single) {
      // In single mode there must be exactly one visible row. A throw here happens inside the
      // write's transaction.
      if (result.rows.size() != 1) throw single_row_error(result.rows.size());
      std::string body;
      append_row(body, result, 0, types);
      return body;
    }
    return rows_to_json_array(result, types);
  }

  // Reads the rows to be deleted, shaped like representation's query, before the DELETE removes
  // them. There is no select rule here because remove chose these ids under the select and remove
  // rules.
  db::Result prefetch_for_delete(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                                 const api::QueryParams& query, const std::vector<std::string>& ids) const {
    const auto items = selected(table, query);
    SqlParams params;
    return connection.exec("SELECT " + select_list_sql(table, items, caller, params) + ", " + table.name +
                               ".id AS \"__row_id\" FROM " + table.name + " WHERE " + id_list_sql(ids, params),
                           params.params());
  }

  // The WITH CHECK rule for rows after an update: update_check when the table has one, else the
  // update rule.
  static const std::string& updated_rule(const schema::Table& table) {
    return table.rules.update_check.empty() ? table.rules.update : table.rules.update_check;
  }

  // An upsert that meets a row the caller may not change fails as a whole (as row-level security
  // does), on tables that tell a changeable row from a final one; elsewhere such rows are skipped.
  static void refuse_unwritten(const api::Caller& caller, const schema::Table& table, const StoredCells& existing,
                               const std::vector<std::string>& updated) {
    // Only tables with an update_check rule and non-service callers are checked. existing holds
    // the rows the upsert met. The DO UPDATE's WHERE skips rows the caller may not select or
    // update, and those return no id. So fewer updated ids than existing rows means some met row
    // was left unwritten, and the whole request fails: 403 when signed in, 401 otherwise.
    if (table.rules.update_check.empty() || caller.role == api::Role::service) return;
    if (existing.size() == updated.size()) return;
    throw ApiError(caller.signed_in() ? Status::forbidden : Status::unauthorized, "42501",
                   "new row violates row-level security policy (USING expression) for table \"" + table.name + "\"");
  }

  // Refuses the write when a written row breaks the rule (row-level security "WITH CHECK").
  void check_rows(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                  const std::vector<std::string>& ids, const std::string& rule) const {
    // The service role skips this check, and an empty id list has nothing to check. A rule that
    // yields NULL counts as broken because of the COALESCE to false, and one broken row refuses
    // the write.
    if (ids.empty() || caller.role == api::Role::service) return;
    SqlParams params;
    const auto broken = connection.exec("SELECT count(*) FROM " + table.name + " WHERE " + id_list_sql(ids, params) +
                                            " AND NOT COALESCE(" + rule_sql(rule, caller, params) + ", 1 = 0)",
                                        params.params());
    if (db::to_integer(broken.rows.at(0).at(0)) > 0) {
      throw ApiError(caller.signed_in() ? Status::forbidden : Status::unauthorized, "42501",
                     "new row violates row-level security policy for table \"" + table.name + "\"");
    }
  }

  http::Response write_answer(const http::Request& request, Status status, const Prefer& prefer,
                              std::string representation_body, std::size_t affected) const {
    api::Headers headers;
    if (prefer.count_exact) headers.emplace_back("Content-Range", "*/" + std::to_string(affected));
    if (prefer.return_mode == "representation") {
      const bool single = wants_object(request);
      return api::text_response(
          request, status, std::move(representation_body),
          single ? "application/vnd.pgrst.object+json; charset=utf-8" : "application/json; charset=utf-8", headers);
    }
    // Without a representation the body is empty: 201 stays 201 and 200 becomes 204 No Content.
    return api::empty_response(request, status == Status::created ? Status::created : Status::no_content, headers);
  }

  // ---- insert / upsert ----------------------------------------------------------------------
  std::vector<json::object> body_rows(const http::Request& request, const schema::Table& table,
                                      const api::QueryParams& query) const {
    // A JSON object gives one row, and an array gives one row per item. Every item must be an
    // object; any other JSON is refused with PGRST102. An empty array gives no rows.
    const auto body = api::parse_json_body(request);
    std::vector<json::object> rows;
    if (body.is_object()) {
      rows.push_back(body.as_object());
    } else if (body.is_array()) {
      for (const auto& item : body.as_array()) {
        if (!item.is_object()) throw ApiError(Status::bad_request, "PGRST102", "All object keys must match");
        rows.push_back(item.as_object());
      }
    } else {
      throw ApiError(Status::bad_request, "PGRST102", "Empty or invalid json");
    }
    std::optional<std::vector<std::string>> only;
    // columns= restricts which keys are taken from the body, and every name in it must be a
    // column.
    if (const auto columns = api::query_value(query, "columns")) {
      only = split_list(*columns);
      for (const auto& name : *only) {
        if (!table.column(name)) unknown_write_column(table, name);
      }
    }
    // Each key must be a column, or the request fails with PGRST204. Keys not listed in columns=,
    // and keys of columns the server fills (anything other than client or new_uuid), are dropped
    // silently. For example, with columns=a,b and a body {a, b, c}, c is dropped.
    for (auto& row : rows) {
      for (auto it = row.begin(); it != row.end();) {
        const auto* column = table.column(it->key());
        if (!column) unknown_write_column(table, it->key());
        const bool listed = !only || std::find(only->begin(), only->end(), it->key()) != only->end();
        // Server-filled columns are never taken from the request.
        if (!listed || (column->fill != Fill::client && column->fill != Fill::new_uuid)) {
          it = row.erase(it);
        } else {
          ++it;
        }
      }
    }
    return rows;
  }

  // The default target is id. Given names are trimmed, and ["id"] is accepted without a lookup.
  // Otherwise the names must match a unique key as a set, and the key's own column order is
  // returned. For example, on_conflict=b,a against key (a, b) gives [a, b]; no match gives 400
  // 42P10.
  std::vector<std::string> conflict_columns(const schema::Table& table, const api::QueryParams& query) const {
    const auto text = api::query_value(query, "on_conflict");
    if (!text || text->empty()) return {"id"};
    auto columns = split_list(*text);
    for (auto& column : columns) {
      column.erase(0, column.find_first_not_of(' '));
      column.erase(column.find_last_not_of(' ') + 1);
    }
    if (columns == std::vector<std::string>{"id"}) return columns;
    for (const auto& key : table.unique_keys) {
      auto sorted_key = key.columns, sorted_given = columns;
      std::sort(sorted_key.begin(), sorted_key.end());
      std::sort(sorted_given.begin(), sorted_given.end());
      if (sorted_key == sorted_given) return key.columns;
    }
    throw ApiError(Status::bad_request, "42P10",
                   "there is no unique or exclusion constraint matching the ON CONFLICT column list");
  }

  http::Response insert(const http::Request& request, const api::Caller& caller, const schema::Table& table,
                        const api::QueryParams& query) {
    const Prefer prefer = parse_prefer(request);
    auto rows = body_rows(request, table, query);
    // Rows that record their creator cannot be written anonymously.
    const bool needs_user = std::any_of(table.columns.begin(), table.columns.end(),
                                        [](const schema::Column& column) { return column.fill == Fill::caller; });
    if (needs_user && caller.role == api::Role::anon) {
      throw ApiError(Status::unauthorized, "42501",
                     "new row violates row-level security policy for table \"" + table.name + "\"");
    }
    // Any resolution makes this an upsert against the conflict columns. "ignore-duplicates" leaves
    // met rows as they are, and any other value updates them.
    const bool upsert = !prefer.resolution.empty();
    const bool ignore = prefer.resolution == "ignore-duplicates";
    const auto conflict = upsert ? conflict_columns(table, query) : std::vector<std::string>{};
    std::vector<std::string> ids;
    std::vector<api::RowChange> side_changes;
    std::string body;
    const bool single = wants_object(request);
    schema::Revealed revealed;

    context_.database.transaction([&](db::Connection& connection) {
      // The hook runs first inside the transaction, with the parsed rows. Its return is kept and
      // later passed to representation, which shows the values it names.
      if (table.hooks.before_insert) revealed = table.hooks.before_insert(connection, caller, context_.keys, rows);
      // Rows the upsert meets already are updated, under the update rules.
      const StoredCells existing = upsert && !ignore ? existing_rows(connection, table, rows, conflict) : StoredCells{};
      // Rows with the same keys go in one statement.
      std::map<std::vector<std::string>, std::vector<const json::object*>> groups;
      for (const auto& row : rows) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : row) keys.emplace_back(key);
        std::sort(keys.begin(), keys.end());
        groups[keys].push_back(&row);
      }
      const std::string now = clock::now_iso();
      for (const auto& [keys, group] : groups) {
        std::vector<const schema::Column*> columns;
        // A statement's columns are the group's given keys plus every server-filled column except
        // Fill::client, in table order. Client columns left out of the body are omitted so that
        // database defaults apply.
        for (const auto& column : table.columns) {
          const bool given = std::find(keys.begin(), keys.end(), column.name) != keys.end();
          if (given || column.fill == Fill::new_uuid || column.fill == Fill::now || column.fill == Fill::created_now ||
              column.fill == Fill::caller) {
            columns.push_back(&column);
          }
        }
        // Rows per INSERT. With 10 columns this is 20000 / 14 = 1428. It is never below 1.
        const std::size_t per_statement = std::max<std::size_t>(1, kMaxParamsPerStatement / (columns.size() + 4));
        for (std::size_t start = 0; start < group.size(); start += per_statement) {
          const std::size_t end = std::min(group.size(), start + per_statement);
          SqlParams params;
          std::string sql = "INSERT INTO " + table.name + " (";
          for (std::size_t c = 0; c < columns.size(); ++c) sql += (c ? ", " : "") + quote_identifier(columns[c]->name);
          sql += ") VALUES ";
          for (std::size_t r = start; r < end; ++r) {
            const json::object& row = *group[r];
            sql += r == start ? "(" : ", (";
            for (std::size_t c = 0; c < columns.size(); ++c) {
              const auto& column = *columns[c];
              const auto* given = row.if_contains(column.name);
              db::Param param;
              // A client-given uuid string is kept, otherwise a random one is made. now and
              // created_now get the same timestamp for every row of the request. caller gets the
              // user id, or NULL when not signed in. Other columns take the body's value, or NULL.
              switch (column.fill) {
                case Fill::new_uuid:
                  param = given && given->is_string() ? param_from_json(column, *given)
                                                      : db::Param::of(crypto::random_uuid());
                  break;
                case Fill::now:
                case Fill::created_now:
                  param = db::Param::of(now);
                  break;
                case Fill::caller:
                  param = caller.signed_in() ? db::Param::of(caller.user_id) : db::Param::null();
                  break;
                default:
                  param = given ? param_from_json(column, *given) : db::Param::null();
              }
              sql += (c ? ", " : "") + params.add(std::move(param));
            }
            sql += ")";
          }
          // On conflict, only client and now columns outside the conflict target are set from
          // excluded, the proposed row. created_now, caller and uuid columns keep their stored
          // values.
          if (upsert) {
            sql += " ON CONFLICT (";
            for (std::size_t c = 0; c < conflict.size(); ++c) sql += (c ? ", " : "") + quote_identifier(conflict[c]);
            sql += ")";
            std::string set;
            for (const auto* column : columns) {
              const bool in_conflict = std::find(conflict.begin(), conflict.end(), column->name) != conflict.end();
              if (in_conflict) continue;
              if (column->fill == Fill::client || column->fill == Fill::now) {
                set += (set.empty() ? "" : ", ") + quote_identifier(column->name) + " = excluded." +
                       quote_identifier(column->name);
              }
            }
            if (ignore) {
              sql += " DO NOTHING";
            } else {
              // With nothing to set, the no-op assignment keeps DO UPDATE, so a met row the caller
              // may change still returns its id. The WHERE leaves rows the caller may not select
              // and update untouched and without an id.
              if (set.empty()) set = "id = " + table.name + ".id";
              sql += " DO UPDATE SET " + set + " WHERE " + rule_sql(table.rules.select, caller, params) + " AND " +
                     rule_sql(table.rules.update, caller, params);
            }
          }
          sql += " RETURNING id";
          const auto written = connection.exec(sql, params.params());
          for (auto& id : first_column(written)) ids.push_back(std::move(id));
        }
      }
      std::vector<std::string> inserted;
      std::vector<std::string> updated;
      // Returned ids are split by whether the upsert met them. With ignore-duplicates existing is
      // empty, so every returned id counts as inserted, and rows skipped by DO NOTHING return
      // none.
      for (const auto& id : ids) (existing.contains(id) ? updated : inserted).push_back(id);
      refuse_unwritten(caller, table, existing, updated);
      // For each updated row, the columns that actually changed get the same column check and
      // before_update hook as a PATCH body.
      for (const auto& [id, changed] : changed_columns(connection, table, existing, updated)) {
        check_update_columns(table, changed);
        if (table.hooks.before_update) table.hooks.before_update(changed);
      }
      // Inserted rows must satisfy the insert rule, and updated rows updated_rule. A breach throws
      // inside the transaction.
      check_rows(connection, caller, table, inserted, table.rules.insert);
      check_rows(connection, caller, table, updated, updated_rule(table));
      // The hook is called once for inserted ids (true) and once for updated ids (false). The
      // extra changes it returns are collected for notification.
      if (table.hooks.after_write) {
        if (!inserted.empty()) side_changes = table.hooks.after_write(connection, caller, inserted, true, nullptr);
        if (!updated.empty()) {
          auto more = table.hooks.after_write(connection, caller, updated, false, nullptr);
          side_changes.insert(side_changes.end(), more.begin(), more.end());
        }
      }
      if (prefer.return_mode == "representation") {
        body = representation(connection, caller, table, query, ids, single, nullptr, &revealed);
      } else if (single && ids.size() != 1) {
        throw single_row_error(ids.size());
      }
    });
    // The table's own change comes first, with kind insert for every id, updated ones included.
    // notify runs only after the transaction has returned.
    side_changes.insert(side_changes.begin(), {table.name, api::RowChange::Kind::insert, ids});
    context_.notify(side_changes);
    return write_answer(request, Status::created, prefer, std::move(body), ids.size());
  }

  // ---- update -------------------------------------------------------------------------------
  http::Response update(const http::Request& request, const api::Caller& caller, const schema::Table& table,
                        const api::QueryParams& query) {
    const Prefer prefer = parse_prefer(request);
    const auto body = api::parse_json_body(request);
    // A PATCH body must be a single JSON object. The column check and before_update hook then run
    // before any SQL.
    if (!body.is_object()) throw ApiError(Status::bad_request, "PGRST102", "Empty or invalid json");
    check_update_columns(table, body.as_object());
    if (table.hooks.before_update) table.hooks.before_update(body.as_object());
    const auto filters = parse_filters(query, limits_);
    const bool single = wants_object(request);
    std::vector<std::string> ids;
    std::vector<api::RowChange> side_changes;
    std::string answer;

    SqlParams params;
    std::string set;
    // Only client columns are set from the body. Other known columns are skipped silently, and
    // unknown keys fail with PGRST204.
    for (const auto& [key, value] : body.as_object()) {
      const auto* column = table.column(key);
      if (!column) unknown_write_column(table, key);
      if (column->fill != Fill::client) continue;
      set += (set.empty() ? "" : ", ") + quote_identifier(column->name) + " = " +
             params.add(param_from_json(*column, value));
    }
    // Every now column gets the current time on each update.
    for (const auto& column : table.columns) {
      if (column.fill == Fill::now) {
        set += (set.empty() ? "" : ", ") + quote_identifier(column.name) + " = " +
               params.add(db::Param::of(clock::now_iso()));
      }
    }
    // With nothing to set, "id = id" keeps the statement valid, so the matching ids are still
    // returned.
    if (set.empty()) set = "id = id";
    // The update reaches only rows the caller may select and update that also match the filters.
    // With no filters, that is every such row.
    const std::string sql = "UPDATE " + table.name + " SET " + set + " WHERE " +
                            where_sql(table, filters, caller, {table.rules.select, table.rules.update}, params) +
                            " RETURNING id";
    context_.database.transaction([&](db::Connection& connection) {
      ids = first_column(connection.exec(sql, params.params()));
      // Updated rows must still satisfy updated_rule; otherwise the update fails inside its
      // transaction.
      check_rows(connection, caller, table, ids, updated_rule(table));
      if (table.hooks.after_write)
        side_changes = table.hooks.after_write(connection, caller, ids, false, &body.as_object());
      if (prefer.return_mode == "representation") {
        answer = representation(connection, caller, table, query, ids, single);
      } else if (single && ids.size() != 1) {
        throw single_row_error(ids.size());
      }
    });
    side_changes.insert(side_changes.begin(), {table.name, api::RowChange::Kind::update, ids});
    context_.notify(side_changes);
    // The answer is 200 with a representation, 204 without.
    return write_answer(request, Status::ok, prefer, std::move(answer), ids.size());
  }

  // ---- delete -------------------------------------------------------------------------------
  http::Response remove(const http::Request& request, const api::Caller& caller, const schema::Table& table,
                        const api::QueryParams& query) {
    const Prefer prefer = parse_prefer(request);
    const auto filters = parse_filters(query, limits_);
    const bool single = wants_object(request);
    std::vector<std::string> ids;
    std::string answer;
    RemovedRows removed_rows;
    context_.database.transaction([&](db::Connection& connection) {
      SqlParams params;
      // Ids are chosen under the select and remove rules plus the filters. The single-row check
      // comes before the DELETE, so a wrong count deletes nothing.
      ids = first_column(
          connection.exec("SELECT id FROM " + table.name + " WHERE " +
                              where_sql(table, filters, caller, {table.rules.select, table.rules.remove}, params),
                          params.params()));
      if (single && ids.size() != 1) throw single_row_error(ids.size());
      // With no match, no hook runs and nothing is deleted.
      if (ids.empty()) return;
      if (table.hooks.before_delete) table.hooks.before_delete(connection, ids);
      // The stored cells are captured before the DELETE and sent with the remove notification.
      removed_rows = stored_cells(connection, table, ids);
      db::Result before;
      // The representation must be read now, because the DELETE removes the rows it would read.
      if (prefer.return_mode == "representation") before = prefetch_for_delete(connection, caller, table, query, ids);
      SqlParams delete_params;
      connection.exec("DELETE FROM " + table.name + " WHERE " + id_list_sql(ids, delete_params),
                      delete_params.params());
      if (prefer.return_mode == "representation") {
        answer = representation(connection, caller, table, query, ids, single, &before);
      }
    });
    // A representation of zero deleted rows is an empty array.
    if (prefer.return_mode == "representation" && ids.empty()) answer = single ? "" : "[]";
    // A notification is sent even when no row was deleted, carrying an empty id list.
    context_.notify({{table.name, api::RowChange::Kind::remove, ids, std::move(removed_rows)}});
    return write_answer(request, Status::ok, prefer, std::move(answer), ids.size());
  }

  // ---- procedures ---------------------------------------------------------------------------
  http::Response call_procedure(const http::Request& request, const api::Caller& caller, std::string_view name) {
    // Procedures are looked up by the name after "rpc/". Unknown names give 404 PGRST202.
    const rpc::Procedure* procedure = procedures_.find(name);
    if (!procedure) {
      throw ApiError(Status::not_found, "PGRST202",
                     "Could not find the function public." + std::string{name} + " in the schema cache");
    }
    json::value body;
    if (request.method() == http::Verb::post) {
      body = api::parse_json_body(request);
    } else if (request.method() == http::Verb::get || request.method() == http::Verb::head) {
      // For GET and HEAD, the query parameters become the arguments, each as a JSON string.
      json::object args;
      for (const auto& [key, value] : api::parse_query(request.target())) args[key] = value;
      body = std::move(args);
    } else {
      throw ApiError(Status::method_not_allowed, "PGRST117", "Unsupported HTTP method");
    }
    // Arguments are checked against the procedure before a transaction is opened.
    auto args = rpc::check_arguments(*procedure, body);
    std::vector<api::RowChange> changes;
    // The procedure runs in one transaction. The changes it records are moved out and notified
    // only after the transaction returns.
    const json::value result = context_.database.transaction([&](db::Connection& connection) {
      rpc::Call call{connection, caller, std::move(args)};
      auto value = procedure->run(call);
      changes = std::move(call.changes);
      return value;
    });
    context_.notify(changes);
    if (wants_object(request)) {
      // With the object media type, a one-element array answers with that element and any other
      // array size with 406. Non-array results are returned unchanged.
      if (result.is_array()) {
        if (result.as_array().size() != 1) throw single_row_error(result.as_array().size());
        return api::text_response(request, Status::ok, json::serialize(result.as_array()[0]));
      }
    }
    return api::text_response(request, Status::ok, json::serialize(result));
  }

  // These are references, so the context and registry must outlive the service.
  const api::ServiceContext& context_;
  const rpc::Registry& procedures_;
  const QueryLimits limits_;
};

}  // namespace

// PostgreSQL SQLSTATE codes are mapped to HTTP. Unique and foreign-key violations give 409 with
// the constraint named. Not-null, check, bad input, cardinality, conflict-target and parameter
// errors give 400. Insufficient privilege gives 403 or 401. Serialization failures and deadlocks
// both give 409 "40001". Cancelled queries give 503 with a hint. Anything else is logged, and the
// client sees only a generic 500.
ApiError db_error_to_api(const db::DbError& error, const api::Caller& caller) {
  const std::string& code = error.code();
  if (code == "23505" || code == "23503") {
    std::string details = error.constraint().empty() ? std::string{} : "Key violates constraint " + error.constraint();
    return ApiError(Status::conflict, code, error.what(), details);
  }
  if (code == "23502" || code == "23514" || code == "22P02" || code == "22007" || code == "21000" || code == "42P10" ||
      code == "22023") {
    return ApiError(Status::bad_request, code, error.what());
  }
  if (code == "42501") {
    return ApiError(caller.signed_in() ? Status::forbidden : Status::unauthorized, code, error.what());
  }
  if (code == "40001" || code == "40P01")
    return ApiError(Status::conflict, "40001", "could not serialize access, retry");
  if (code == "57014") {
    return ApiError(Status::service_unavailable, "57014", "The query took too long and was stopped", "",
                    "Narrow it with filters or a smaller limit");
  }
  spdlog::error("[rest] database error {}: {}", code, error.what());
  return ApiError(Status::internal_server_error, "XX000", "Database error");
}

// One RestService is shared by every copy of the returned handler through the shared_ptr. The
// context and registry are held by reference and must outlive the handler.
http::Router::Handler rest_routes(const api::ServiceContext& context, const rpc::Registry& procedures,
                                  QueryLimits limits) {
  auto service = std::make_shared<RestService>(context, procedures, limits);
  return [service](http::Request&& request) { return service->handle(std::move(request)); };
}

}  // namespace veridraft::rest
