/*
 * Implements Connection over a single libpq handle that the object owns and closes on destruction.
 * Each call first checks the link, resetting it once if it has dropped, and then sends the
 * statement. check turns every result other than command or tuples OK into DbError with the
 * server's SQLSTATE, primary message and constraint name. exec copies rows into Result as text
 * cells, keeping SQL NULL distinct from an empty string.
 */
#include "db/postgres_connection.hpp"

#include <libpq-fe.h>

#include <vector>

namespace veridraft::db {
namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

std::string field(const PGresult* result, int code) {
  const char* value = PQresultErrorField(result, code);
  return value ? value : "";
}

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(PGconn* handle) : conn_(handle) {}
  ~PostgresConnection() override { PQfinish(conn_); }

  Dialect dialect() const override { return Dialect::postgres; }

  // PQexec without parameters accepts several statements separated by semicolons, which migration
  // scripts and the session settings in open_postgres rely on.
  void exec_script(std::string_view sql) override {
    ensure_open();
    const std::string text{sql};
    ResultPtr result{PQexec(conn_, text.c_str())};
    check(result.get());
  }

  Result exec(std::string_view sql, const Params& params) override {
    ensure_open();
    const std::string text{sql};
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params) {
      // A null Param goes as a null pointer, which libpq sends as SQL NULL; with no types, lengths
      // or formats, every value is sent as text and Param::kind is otherwise unused.
      values.push_back(param.kind == Param::Kind::null ? nullptr : param.text.c_str());
    }
    ResultPtr raw{PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(), nullptr,
                               nullptr, 0)};
    check(raw.get());
    Result result;
    const int columns = PQnfields(raw.get());
    const int rows = PQntuples(raw.get());
    for (int c = 0; c < columns; ++c) result.columns.emplace_back(PQfname(raw.get(), c));
    result.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      auto& row = result.rows.emplace_back();
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(raw.get(), r, c)) {
          row.emplace_back();
        } else {
          row.emplace_back(
              std::string{PQgetvalue(raw.get(), r, c), static_cast<std::size_t>(PQgetlength(raw.get(), r, c))});
        }
      }
    }
    const char* affected = PQcmdTuples(raw.get());
    // PQcmdTuples is empty for commands that report no count; affected then falls back to the
    // number of rows returned.
    result.affected = affected && *affected ? std::stoll(affected) : rows;
    return result;
  }

 private:
  void ensure_open() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) throw DbError("08006", "database connection lost");
  }

  void check(const PGresult* result) {
    const auto status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // PQresultStatus of a null result is PGRES_FATAL_ERROR, so a missing result reaches this test
    // and takes the connection's message.
    if (!result) throw DbError("08006", PQerrorMessage(conn_));
    std::string code = field(result, PG_DIAG_SQLSTATE);
    std::string message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    throw DbError(code.empty() ? "XX000" : code, message.empty() ? PQerrorMessage(conn_) : message,
                  field(result, PG_DIAG_CONSTRAINT_NAME));
  }

  PGconn* conn_;
};

}  // namespace

std::unique_ptr<Connection> open_postgres(const std::string& url, std::chrono::milliseconds statement_timeout) {
  PGconn* handle = PQconnectdb(url.c_str());
  if (PQstatus(handle) != CONNECTION_OK) {
    std::string what = PQerrorMessage(handle);
    PQfinish(handle);
    throw DbError("08006", "cannot connect to PostgreSQL: " + what);
  }
  auto connection = std::make_unique<PostgresConnection>(handle);
  // Example: a 30-second timeout sends SET statement_timeout = 30000, in milliseconds; the default
  // 0 means no limit.
  connection->exec_script("SET client_min_messages = warning; SET TIME ZONE 'UTC'; SET statement_timeout = " +
                          std::to_string(statement_timeout.count()) + ";");
  return connection;
}

}  // namespace veridraft::db
