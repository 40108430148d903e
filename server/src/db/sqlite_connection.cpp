/*
 * Implements Connection over one SQLite handle, accepting the same "$n" SQL as the PostgreSQL
 * side. exec converts each statement's placeholders once, prepares and caches it by its original
 * text, rebinds it from Params by kind, steps it to the end and copies every cell out as text. A
 * per-exec deadline checked by a progress handler stops long statements. throw_error maps SQLite's
 * extended codes to PostgreSQL SQLSTATEs so callers handle both backends alike.
 */
#include "db/sqlite_connection.hpp"

#include <sqlite3.h>
#include <boost/json.hpp>

#include <cctype>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/json_contains.hpp"

namespace veridraft::db {
namespace {

// SQL with "$n" placeholders rewritten for SQLite: every "$n" becomes an anonymous "?", and
// `order` says which parameter (1-based) each "?" takes, so "$n" may repeat or come in any order.
// Numbered "?n" would do the same, but SQLite looks each one up by a linear search while it
// compiles, which turns a statement with thousands of parameters (a large upsert) quadratic.
struct SqliteText {
  std::string text;
  // Example: "$2 = $1 OR $2" becomes "? = ? OR ?" with order {2, 1, 2}.
  std::vector<int> order;
};

// All digits after a "$" form one number, so "$12" takes parameter 12 rather than 1 followed by
// "2"; a "$" with no digit after it is copied unchanged.
SqliteText to_sqlite_placeholders(std::string_view sql) {
  SqliteText out;
  out.text.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '$' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      int number = 0;
      while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
        number = number * 10 + (sql[++i] - '0');
      }
      out.text += '?';
      out.order.push_back(number);
    } else {
      out.text += sql[i];
    }
  }
  return out;
}

// Registered as vd_json_contains(whole, part). It gives NULL if either argument is NULL, 0 when
// the first is not valid JSON, and an SQL error when the second is not; otherwise it gives
// json_contains as 1 or 0.
void json_contains_function(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* whole = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const auto* part = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
  boost::system::error_code error;
  const auto a = boost::json::parse(whole, error);
  if (error) return sqlite3_result_int(context, 0);
  const auto b = boost::json::parse(part, error);
  if (error) return sqlite3_result_error(context, "invalid input syntax for type json", -1);
  sqlite3_result_int(context, json_contains(a, b) ? 1 : 0);
}

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(sqlite3* handle, ConstraintNamer namer, std::chrono::milliseconds statement_timeout)
      : db_(handle), namer_(std::move(namer)), timeout_(statement_timeout) {
    // Asked every few thousand virtual-machine steps: past the deadline, the statement stops.
    if (timeout_.count() > 0) sqlite3_progress_handler(db_, 4000, &SqliteConnection::past_deadline, this);
  }
  ~SqliteConnection() override {
    for (auto& [sql, prepared] : cache_) sqlite3_finalize(prepared.statement);
    sqlite3_close_v2(db_);
  }

  Dialect dialect() const override { return Dialect::sqlite; }

  void exec_script(std::string_view sql) override {
    // Scripts (migrations, BEGIN and COMMIT) are ours, not a request's: no deadline.
    deadline_ = std::chrono::steady_clock::time_point::max();
    char* message = nullptr;
    const std::string text{sql};
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string what = message ? message : "sqlite error";
      sqlite3_free(message);
      throw_error(what);
    }
  }

  Result exec(std::string_view sql, const Params& params) override {
    const Prepared& prepared = prepare(sql);
    sqlite3_stmt* statement = prepared.statement;
    // Reset and clear first: a cached statement may still be mid-run or hold values from its last
    // use, for instance if bind threw part way.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < prepared.order.size(); ++i) {
      // A placeholder without a value stays NULL, as SQLite leaves any unbound parameter.
      const auto number = static_cast<std::size_t>(prepared.order[i]);
      // Example: order {2, 1, 2} with two params binds params[1] to slots 1 and 3 and params[0] to
      // slot 2; a param that no "$n" mentions is never bound.
      if (number >= 1 && number <= params.size()) bind(statement, static_cast<int>(i + 1), params[number - 1]);
    }

    Result result;
    deadline_ = std::chrono::steady_clock::now() + timeout_;
    const int count = sqlite3_column_count(statement);
    for (int c = 0; c < count; ++c) result.columns.emplace_back(sqlite3_column_name(statement, c));
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        const std::string what = sqlite3_errmsg(db_);
        sqlite3_reset(statement);
        throw_error(what);
      }
      auto& row = result.rows.emplace_back();
      row.reserve(count);
      for (int c = 0; c < count; ++c) {
        // Non-NULL cells use SQLite's text conversion, so a boolean bound as 1 reads back as "1",
        // which is_true accepts, and integers and reals arrive as decimal text.
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row.emplace_back(std::string{text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))});
        }
      }
    }
    // sqlite3_changes counts rows changed by the most recent INSERT, UPDATE or DELETE, so after a
    // SELECT it still reports that earlier statement's count.
    result.affected = sqlite3_changes(db_);
    sqlite3_reset(statement);
    return result;
  }

 private:
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::vector<int> order;
  };

  // A nonzero return interrupts the statement with SQLITE_INTERRUPT, which throw_error turns into
  // 57014; exec_script sets the deadline to the far future, so scripts are never stopped.
  static int past_deadline(void* self) {
    auto* connection = static_cast<SqliteConnection*>(self);
    return connection->timeout_.count() > 0 && std::chrono::steady_clock::now() > connection->deadline_ ? 1 : 0;
  }

  // The cache key is the original "$n" text; a failed prepare throws before anything is cached.
  const Prepared& prepare(std::string_view sql) {
    std::string key{sql};
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    SqliteText converted = to_sqlite_placeholders(sql);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, converted.text.c_str(), static_cast<int>(converted.text.size()), &statement, nullptr) !=
        SQLITE_OK) {
      throw_error(sqlite3_errmsg(db_));
    }
    // Generated REST statements vary without bound; keep the cache small.
    if (cache_.size() > 256) {
      for (auto& [old, prepared] : cache_) sqlite3_finalize(prepared.statement);
      cache_.clear();
    }
    return cache_.emplace(std::move(key), Prepared{statement, std::move(converted.order)}).first->second;
  }

  void bind(sqlite3_stmt* statement, int index, const Param& param) {
    switch (param.kind) {
      case Param::Kind::null:
        sqlite3_bind_null(statement, index);
        break;
      case Param::Kind::integer:
        // stoll and stod throw std::invalid_argument or std::out_of_range if the text is not a
        // number in range.
        sqlite3_bind_int64(statement, index, std::stoll(param.text));
        break;
      case Param::Kind::real:
        sqlite3_bind_double(statement, index, std::stod(param.text));
        break;
      case Param::Kind::boolean:
        sqlite3_bind_int(statement, index, param.text == "true" ? 1 : 0);
        break;
      case Param::Kind::text:
        sqlite3_bind_text(statement, index, param.text.data(), static_cast<int>(param.text.size()), SQLITE_TRANSIENT);
        break;
    }
  }

  // Reads the extended code of the last failure. SQLite lists unique columns after ": " as "t.a,
  // t.b"; the table is the part before the first dot, and without a namer the whole list serves as
  // the constraint name.
  [[noreturn]] void throw_error(const std::string& what) {
    const int code = sqlite3_extended_errcode(db_);
    const auto after_colon = [&] {
      const auto colon = what.find(": ");
      return colon == std::string::npos ? std::string{} : what.substr(colon + 2);
    };
    switch (code) {
      case SQLITE_CONSTRAINT_UNIQUE:
      case SQLITE_CONSTRAINT_PRIMARYKEY: {
        const std::string columns = after_colon();
        const auto dot = columns.find('.');
        const std::string table = dot == std::string::npos ? std::string{} : columns.substr(0, dot);
        const std::string name = namer_ ? namer_(table, columns) : columns;
        throw DbError("23505", "duplicate key value violates unique constraint \"" + name + "\"", name);
      }
      case SQLITE_CONSTRAINT_NOTNULL: {
        const std::string column = after_colon();
        // For "t.title" this reports column "title" of relation "t"; with no dot, npos + 1 wraps
        // to 0, so both parts are the whole text.
        const auto dot = column.find('.');
        throw DbError("23502", "null value in column \"" + column.substr(dot + 1) + "\" of relation \"" +
                                   column.substr(0, dot) + "\" violates not-null constraint");
      }
      case SQLITE_CONSTRAINT_FOREIGNKEY:
        throw DbError("23503", "insert or update violates foreign key constraint");
      case SQLITE_CONSTRAINT_CHECK:
        throw DbError("23514", "new row violates check constraint");
      case SQLITE_INTERRUPT:
        throw DbError("57014", "canceling statement due to statement timeout");
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        throw DbError("40001", "could not serialize access: database is busy");
      default:
        throw DbError("XX000", what);
    }
  }

  sqlite3* db_;
  ConstraintNamer namer_;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::unordered_map<std::string, Prepared> cache_;
};

}  // namespace

std::unique_ptr<Connection> open_sqlite(const std::string& path, ConstraintNamer namer,
                                        std::chrono::milliseconds statement_timeout) {
  sqlite3* handle = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    const std::string what = handle ? sqlite3_errmsg(handle) : "out of memory";
    sqlite3_close_v2(handle);
    throw DbError("08006", "cannot open database " + path + ": " + what);
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, 10000);
  sqlite3_create_function(handle, "vd_json_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          json_contains_function, nullptr, nullptr);
  auto connection = std::make_unique<SqliteConnection>(handle, std::move(namer), statement_timeout);
  // FULL, not NORMAL: in WAL mode NORMAL may lose the last commits on power loss.
  connection->exec_script(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; "
      "PRAGMA case_sensitive_like=ON;");
  return connection;
}

}  // namespace veridraft::db
