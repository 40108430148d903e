/*
 * Parses the postgres_changes bindings a join asks for, and turns committed row changes into
 * postgres_changes messages for the subscribers allowed to see each row. on_change publishes a
 * change to peers; both local and peer changes then reach schedule_delivery. schedule_delivery may
 * queue a recheck of channel access and, when some subscription binds the table, posts deliver to
 * the executor. deliver copies the matching subscriptions under the lock, reads the changed rows
 * once per distinct caller without the lock, then matches each row to each subscriber's bindings
 * by event and eq filter.
 */
#include "realtime/hub.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/post.hpp>
#include <boost/json.hpp>

#include <map>
#include <stdexcept>
#include <vector>

#include "clock/iso_time.hpp"
#include "realtime/hub_messages.hpp"
#include "realtime/removed_rows.hpp"
#include "rest/row_json.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

// Row changes on the hub's channels: the subscriptions a join asks for, and delivery of committed
// changes to the subscribers that may read each row (the table's own select rule and masks).
namespace veridraft::realtime {
namespace json = boost::json;
using namespace detail;

namespace {

// Gives the PostgreSQL type name reported in a message's columns list; text and any type not
// listed give "text".
std::string_view column_type_name(schema::ColumnType type) {
  switch (type) {
    case schema::ColumnType::uuid:
      return "uuid";
    case schema::ColumnType::integer:
      return "int8";
    case schema::ColumnType::real:
      return "float8";
    case schema::ColumnType::boolean:
      return "bool";
    case schema::ColumnType::json:
      return "jsonb";
    case schema::ColumnType::timestamp:
      return "timestamptz";
    case schema::ColumnType::text:
      break;
  }
  return "text";
}

std::string_view kind_name(api::RowChange::Kind kind) {
  switch (kind) {
    case api::RowChange::Kind::insert:
      return "INSERT";
    case api::RowChange::Kind::update:
      return "UPDATE";
    case api::RowChange::Kind::remove:
      break;
  }
  return "DELETE";
}

}  // namespace

// A null list means no row-change subscriptions. Any invalid entry throws and refuses the whole
// join. An entry that is not an object reads every field as empty, so it fails on its event.
std::vector<Hub::Binding> parse_bindings(const json::value& list) {
  std::vector<Hub::Binding> bindings;
  if (list.is_null()) return bindings;
  if (!list.is_array()) throw std::invalid_argument("postgres_changes must be a list");
  for (const auto& item : list.as_array()) {
    Hub::Binding binding;
    const auto text = [&](std::string_view key) {
      const auto* value = field(item, key);
      return value ? text_of(*value) : std::string{};
    };
    binding.event = text("event");
    binding.table = text("table");
    binding.filter = text("filter");
    if (binding.event != "INSERT" && binding.event != "UPDATE" && binding.event != "DELETE" && binding.event != "*") {
      throw std::invalid_argument("Invalid postgres_changes event: " + binding.event);
    }
    if (text("schema") != "public") throw std::invalid_argument("Only the schema public is available");
    const auto* table = schema::find_table(binding.table);
    if (!table) throw std::invalid_argument("Unknown table: " + binding.table);
    if (!binding.filter.empty()) {
      // The filter is split at the first "=eq.", so "owner=eq.abc" gives column "owner" and value
      // "abc". The value stays as text and is later compared with the row cell's text; "owner=eq."
      // matches only an empty cell.
      const auto equals = binding.filter.find("=eq.");
      if (equals == std::string::npos) throw std::invalid_argument("Only eq filters are supported: " + binding.filter);
      binding.filter_column = binding.filter.substr(0, equals);
      binding.filter_value = binding.filter.substr(equals + 4);
      if (!table->column(binding.filter_column)) {
        throw std::invalid_argument("Unknown filter column: " + binding.filter_column);
      }
    }
    bindings.push_back(std::move(binding));
  }
  return bindings;
}

void Hub::on_change(const api::RowChange& change) {
  {
    std::lock_guard lock{mutex_};
    // Publishing under the lock keeps peers seeing row changes in the same order as the other
    // events published by this hub.
    publish_locked({.kind = PeerMessage::Kind::change, .change = change});
  }
  schedule_delivery(change);
}

void Hub::schedule_delivery(const api::RowChange& change) {
  // Only updates or deletes of project_members rows, or deletion of a project, can take away read
  // access, so only these queue a recheck of every joined topic. It runs on the executor, and its
  // failures are logged.
  const bool membership_changed = (change.table == "project_members" && change.kind != api::RowChange::Kind::insert) ||
                                  (change.table == "projects" && change.kind == api::RowChange::Kind::remove);
  if (membership_changed) {
    boost::asio::post(executor_, [this] {
      try {
        recheck_topics();
      } catch (const std::exception& error) {
        spdlog::warn("[realtime] channel access not rechecked: {}", error.what());
      }
    });
  }
  {
    std::lock_guard lock{mutex_};
    // When no subscription binds the table, nothing is posted and no row is read.
    bool wanted = false;
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        for (const auto& b : s.bindings) wanted = wanted || b.table == change.table;
      }
    }
    if (!wanted) return;
  }
  // The write's response need not wait for delivery.
  boost::asio::post(executor_, [this, change] {
    try {
      deliver(change);
    } catch (const std::exception& error) {
      spdlog::warn("[realtime] row changes of {} not delivered: {}", change.table, error.what());
    }
  });
}

void Hub::deliver(const api::RowChange& change) {
  const auto* table = schema::find_table(change.table);
  // An unknown table or a change without ids produces nothing.
  if (!table || change.ids.empty()) return;
  struct Target {
    std::shared_ptr<Session> session;
    std::string topic;
    std::vector<Binding> bindings;
  };
  std::vector<Target> targets;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        // Only this table's bindings are copied, together with the socket's shared_ptr, so the
        // targets stay usable after the lock is released.
        std::vector<Binding> relevant;
        for (const auto& b : s.bindings) {
          if (b.table == change.table) relevant.push_back(b);
        }
        if (!relevant.empty()) targets.push_back({s.session, topic, std::move(relevant)});
      }
    }
  }
  const std::string type{kind_name(change.kind)};
  json::array columns;
  for (const auto& column : table->columns) {
    columns.push_back(json::object{{"name", column.name}, {"type", column_type_name(column.type)}});
  }
  // One delivery time serves as commit_timestamp for every message of this change.
  const std::string committed = clock::now_iso();
  const auto items = rest::parse_select(*table, "*");
  const auto types = rest::select_types(items);

  // Rows as each subscriber may see them: read once per distinct caller, through the table's
  // own select rule and column masks.
  struct Visible {
    json::object record;
    std::map<std::string, std::string> cells;
  };
  // Callers are keyed by the role's number, a colon and the user id, so sockets of the same role
  // and user share one read of the rows.
  std::map<std::string, std::map<std::string, Visible>> seen;  // caller key → id → row
  const auto caller_key = [](const api::Caller& caller) {
    return std::to_string(static_cast<int>(caller.role)) + ":" + caller.user_id;
  };
  // The changed rows as `reader` sees them; `ruled` adds the table's select rule for that reader.
  const auto read_visible = [&](const api::Caller& reader, bool ruled) {
    rest::SqlParams params;
    std::string sql = "SELECT " + rest::select_list_sql(*table, items, reader, params) + " FROM " + table->name +
                      " WHERE " + table->name + ".id IN (";
    for (std::size_t i = 0; i < change.ids.size(); ++i)
      sql += (i ? ", " : "") + params.add(db::Param::of(change.ids[i]));
    sql += ")";
    if (ruled) sql += " AND " + rest::rule_sql(table->rules.select, reader, params);
    const auto result = context_.database.transaction(
        [&](db::Connection& connection) { return connection.exec(sql, params.params()); }, false);
    std::vector<Visible> visible_rows;
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
      std::string text;
      rest::append_row(text, result, row, types);
      Visible visible{json::parse(text).as_object(), {}};
      for (std::size_t c = 0; c < result.columns.size(); ++c) {
        if (result.rows[row][c]) visible.cells[result.columns[c]] = *result.rows[row][c];
      }
      visible_rows.push_back(std::move(visible));
    }
    return visible_rows;
  };
  const bool removal = change.kind == api::RowChange::Kind::remove;
  // Removed rows can no longer be queried: readable_removed_rows decides which ids the caller
  // could read, and the cells come from the row values stored with the change. No record is built,
  // because removals send none.
  if (removal) {
    // A removed row is gone: who could read it, and what its filters match, is judged on its last cells.
    for (const auto& target : targets) {
      const auto caller = target.session->caller();
      const auto key = caller_key(caller);
      if (seen.contains(key)) continue;
      auto& rows = seen[key];
      for (const auto& id : readable_removed_rows(context_.database, *table, caller, change)) {
        Visible visible;
        for (const auto& [column, cell] : change.removed_rows.at(id)) {
          if (cell) visible.cells[column] = *cell;
        }
        // Masked columns stay unmatched, as they are for rows that still exist and are hidden.
        for (const auto& mask : table->masks) visible.cells.erase(mask.column);
        rows[id] = std::move(visible);
      }
    }
  } else if (!table->rules.owner_column.empty()) {
    // Rows of one owner each: read once, then each subscriber gets the rows it owns. (The rule is
    // the owner test, so this is what asking it per subscriber would give.)
    std::map<std::string, std::map<std::string, Visible>> by_owner;
    for (auto& visible : read_visible(api::Caller{.role = api::Role::service}, false)) {
      const auto id = visible.cells["id"];
      const auto owner = visible.cells[table->rules.owner_column];
      by_owner[owner][id] = std::move(visible);
    }
    for (const auto& target : targets) {
      const auto caller = target.session->caller();
      const auto key = caller_key(caller);
      if (seen.contains(key)) continue;
      auto& rows = seen[key];
      // The operator key reads every row; anyone else only their own.
      if (caller.role == api::Role::service) {
        for (const auto& [owner, owned] : by_owner) rows.insert(owned.begin(), owned.end());
      } else if (const auto found = by_owner.find(caller.user_id); caller.signed_in() && found != by_owner.end()) {
        rows = found->second;
      }
    }
  } else {
    // Tables without an owner column are read once per distinct caller with the table's select
    // rule applied in SQL.
    for (const auto& target : targets) {
      const auto caller = target.session->caller();
      const auto key = caller_key(caller);
      if (seen.contains(key)) continue;
      auto& rows = seen[key];
      for (auto& visible : read_visible(caller, true)) {
        const auto id = visible.cells["id"];
        rows[id] = std::move(visible);
      }
    }
  }

  // Each changed id a subscriber may read becomes at most one message, listing every binding of
  // that subscription whose event is "*" or the change's type and whose filter, if any, matches.
  for (const auto& target : targets) {
    const auto& rows = seen[caller_key(target.session->caller())];
    for (const auto& id : change.ids) {
      const auto found = rows.find(id);
      if (found == rows.end()) continue;  // the subscriber may not read this row
      const Visible* row = &found->second;
      json::array ids;
      for (const auto& binding : target.bindings) {
        if (binding.event != "*" && binding.event != type) continue;
        if (!binding.filter_column.empty()) {
          const auto cell = row->cells.find(binding.filter_column);
          // A column that is null or masked is absent from cells, so a filter on it never matches.
          if (cell == row->cells.end() || cell->second != binding.filter_value) continue;
        }
        ids.push_back(binding.id);
      }
      if (ids.empty()) continue;
      json::object data{{"schema", "public"}, {"table", table->name}, {"commit_timestamp", committed},
                        {"type", type},       {"columns", columns},   {"errors", nullptr}};
      // Inserts and updates carry the visible record. Updates and deletes carry an old_record
      // holding only the id.
      if (!removal) data["record"] = row->record;
      if (change.kind != api::RowChange::Kind::insert) data["old_record"] = json::object{{"id", id}};
      target.session->send(Message{nullptr, nullptr, target.topic, "postgres_changes",
                                   json::object{{"ids", std::move(ids)}, {"data", std::move(data)}}});
    }
  }
}

}  // namespace veridraft::realtime
