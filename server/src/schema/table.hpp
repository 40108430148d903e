#pragma once

#include <boost/json/object.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

namespace veridraft::schema {

enum class ColumnType { text, uuid, integer, real, boolean, json, timestamp };

// Who fills a column on insert.
enum class Fill {
  client,       // taken from the request
  new_uuid,     // server: a fresh id unless the request gives a valid one
  now,          // server: the current time, on insert and on every update
  created_now,  // server: the current time on insert only
  caller,       // server: the caller's user id, never from the request
  server,       // server-maintained; ignored in requests
};

struct Column {
  std::string name;
  ColumnType type;
  Fill fill = Fill::client;
  bool required = false;  // NOT NULL without a default
};

inline Column column(std::string name, ColumnType type, Fill fill = Fill::client, bool required = false) {
  return {std::move(name), type, fill, required};
}

struct UniqueKey {
  std::string name;
  std::vector<std::string> columns;
};

// Row-level access predicates, SQL over the table's own columns (qualified with the table name).
// ":uid" and ":email" stand for the caller's id and e-mail, bound as parameters. An empty
// predicate refuses the action to everyone but the operator key. Role conditions come from the
// capability table (access/capabilities.hpp), never from a role list written here.
struct AccessRules {
  std::string select{};
  // Set on tables whose rows each belong to one user and whose select rule is exactly
  // "<table>.<owner_column> = :uid" (notifications): realtime reads a change's rows once and
  // hands each to its owner's subscriptions instead of asking the rule once per subscriber.
  std::string owner_column{};
  std::string insert{};  // checked against each new row
  std::string update{};  // which existing rows may change (and what they may become)
  // What an updated row may become, when that differs from which rows may change (a draft that
  // may be submitted but not changed afterwards); empty = the update rule.
  std::string update_check{};
  // The only columns a REST update (or an upsert meeting a row) may write; empty = every
  // client-filled column. Everything else changes only through the table's procedures.
  std::vector<std::string> update_columns{};
  std::string remove{};
};

// A column shown only where a predicate holds (otherwise null), e.g. invitation tokens.
struct ColumnMask {
  std::string column;
  std::string visible_when;
};

// Values a write shows once in its answer and never stores (a new invitation's link token),
// by row id.
struct Revealed {
  std::string column;
  std::map<std::string, std::string> by_id;
};

// Table-specific steps of REST writes, run inside the write's transaction. They throw
// api::ApiError to refuse the whole write. Any of them may be left empty.
struct WriteHooks {
  // Before an insert or upsert: fills server values and may drop rows (stale markup writes).
  std::function<Revealed(db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>&)>
      before_insert{};
  // Before an update with this body runs.
  std::function<void(const boost::json::object& body)> before_update{};
  // After rows (ids) were inserted or updated (with the update's body, else null). Returns the row
  // changes it made to other tables, for realtime subscribers.
  std::function<std::vector<api::RowChange>(db::Connection&, const api::Caller&, const std::vector<std::string>& ids,
                                            bool inserted, const boost::json::object* update_body)>
      after_write{};
  // Before the rows (ids) are deleted.
  std::function<void(db::Connection&, const std::vector<std::string>& ids)> before_delete{};
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<UniqueKey> unique_keys;
  AccessRules rules;
  std::vector<ColumnMask> masks;
  WriteHooks hooks;

  const Column* column(std::string_view name) const;
};

}  // namespace veridraft::schema
