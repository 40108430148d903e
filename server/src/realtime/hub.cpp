#include "realtime/hub.hpp"

#include <boost/asio/post.hpp>
#include <boost/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "realtime/topic_access.hpp"
#include "rest/row_json.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace veridraft::realtime {
namespace json = boost::json;

namespace {

constexpr std::string_view kTopicPrefix = "realtime:";

json::value as_ref(const std::string& ref) { return ref.empty() ? json::value(nullptr) : json::value(json::string{ref}); }

std::string text_of(const json::value& value) { return value.is_string() ? std::string{value.as_string()} : std::string{}; }

const json::value* field(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  return object ? object->if_contains(key) : nullptr;
}

bool flag(const json::value& value, std::initializer_list<std::string_view> path) {
  const json::value* at = &value;
  for (const auto key : path) {
    at = field(*at, key);
    if (!at) return false;
  }
  return at->is_bool() && at->as_bool();
}

void reply(Session& session, const Message& to, std::string_view status, json::object response) {
  session.send(Message{to.join_ref, to.ref, to.topic, "phx_reply",
                       json::object{{"status", status}, {"response", std::move(response)}}});
}

std::string_view column_type_name(schema::ColumnType type) {
  switch (type) {
    case schema::ColumnType::uuid: return "uuid";
    case schema::ColumnType::integer: return "int8";
    case schema::ColumnType::real: return "float8";
    case schema::ColumnType::boolean: return "bool";
    case schema::ColumnType::json: return "jsonb";
    case schema::ColumnType::timestamp: return "timestamptz";
    case schema::ColumnType::text: break;
  }
  return "text";
}

std::string_view kind_name(api::RowChange::Kind kind) {
  switch (kind) {
    case api::RowChange::Kind::insert: return "INSERT";
    case api::RowChange::Kind::update: return "UPDATE";
    case api::RowChange::Kind::remove: break;
  }
  return "DELETE";
}

// The caller's identity from a token, against the apikey the socket was opened with; a token of an
// ended session is refused like an expired one.
api::Caller identify(const api::ServiceContext& context, const std::string& apikey, std::string_view token) {
  http::Request shell{http::Verb::get, "/", 11};
  shell.set("apikey", apikey);
  if (!token.empty()) shell.set(http::Field::authorization, "Bearer " + std::string{token});
  try {
    return api::identify(shell, context);
  } catch (const db::DbError&) {
    throw api::ApiError(http::Status::service_unavailable, "503", "The session could not be checked: try again");
  }
}

}  // namespace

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

Hub::Hub(api::ServiceContext& context, boost::asio::any_io_executor executor)
    : context_(context), executor_(std::move(executor)), presence_ref_prefix_(crypto::random_uuid().substr(0, 8) + "-") {}

void Hub::handle(const std::shared_ptr<Session>& session, Message&& message) {
  if (message.topic == "phoenix") {
    if (message.event == "heartbeat") {
      reply(*session, message, "ok", {});
      check_token(session);
    }
    return;
  }
  if (message.event == "phx_join") return join(session, message);
  if (message.event == "phx_leave") {
    leave(*session, message.topic, false);
    reply(*session, message, "ok", {});
    return;
  }
  if (message.event == "access_token") {
    const auto* token = field(message.payload, "access_token");
    if (token && token->is_string()) access_token(session, token->as_string());
    return;
  }
  if (message.event == "broadcast") return broadcast(session, message);
  if (message.event == "presence") return presence(session, message);
}

void Hub::join(const std::shared_ptr<Session>& session, const Message& message) {
  const auto refuse = [&](std::string reason) {
    reply(*session, message, "error", json::object{{"reason", std::move(reason)}});
  };
  if (!message.topic.starts_with(kTopicPrefix)) return refuse("Topic must start with realtime:");
  if (const auto* token = field(message.payload, "access_token"); token && token->is_string()) {
    try {
      session->set_identity(identify(context_, session->apikey(), token->as_string()),
                            std::string{token->as_string()});
    } catch (const api::ApiError& error) {
      return refuse(error.what());
    }
  }
  const std::string name = message.topic.substr(kTopicPrefix.size());
  if (auto refusal = topic_refusal(context_.database, session->caller(), name); !refusal.empty()) {
    return refuse(std::move(refusal));
  }
  const json::value empty;
  const auto* config = field(message.payload, "config");
  const json::value& settings = config ? *config : empty;
  std::vector<Binding> bindings;
  try {
    const auto* list = field(settings, "postgres_changes");
    bindings = parse_bindings(list ? *list : empty);
  } catch (const std::invalid_argument& error) {
    return refuse(error.what());
  }
  std::string key;
  if (const auto* wanted = field(settings, "presence"); wanted) {
    if (const auto* given = field(*wanted, "key")) key = text_of(*given);
  }
  // Without a configured key each socket is its own presence.
  if (key.empty()) key = crypto::random_uuid();
  if (speaks_as_caller(name)) key = session->caller().user_id;

  json::array granted;
  json::object state;
  {
    std::lock_guard lock{mutex_};
    for (auto& binding : bindings) {
      binding.id = next_binding_++;
      granted.push_back(json::object{{"id", binding.id},
                                     {"event", binding.event},
                                     {"schema", "public"},
                                     {"table", binding.table},
                                     {"filter", binding.filter.empty() ? json::value(nullptr) : json::value(binding.filter)}});
    }
    auto& channel = channels_[message.topic];
    // A rejoin replaces the socket's earlier subscription to the topic.
    std::erase_if(channel.subscriptions, [&](const Subscription& s) { return s.session->id() == session->id(); });
    channel.subscriptions.push_back(
        {session, text_of(message.join_ref), flag(settings, {"broadcast", "self"}), key, std::move(bindings)});
    for (const auto& presence : channel.presences) {
      auto& entry = state[presence.key];
      if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
      entry.as_object()["metas"].as_array().push_back(presence.meta);
    }
  }
  reply(*session, message, "ok", json::object{{"postgres_changes", std::move(granted)}});
  session->send(Message{message.join_ref, nullptr, message.topic, "presence_state", std::move(state)});
  session->send(Message{message.join_ref, nullptr, message.topic, "system",
                        json::object{{"status", "ok"},
                                     {"message", "Subscribed to the channel"},
                                     {"extension", "system"},
                                     {"channel", name}}});
  spdlog::debug("[realtime] joined {} (key {})", name, key);
}

json::object Hub::drop_presences(Channel& channel, const std::string& origin, std::uint64_t session) {
  json::object leaves;
  std::erase_if(channel.presences, [&](Presence& presence) {
    if (presence.session != session || presence.origin != origin) return false;
    auto& entry = leaves[presence.key];
    if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
    entry.as_object()["metas"].as_array().push_back(std::move(presence.meta));
    return true;
  });
  return leaves;
}

void Hub::fan_out_diff(const std::string& topic, const Channel& channel, json::object joins, json::object leaves) {
  if (joins.empty() && leaves.empty()) return;
  fan_out(channel, Message{nullptr, nullptr, topic, "presence_diff",
                           json::object{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}}},
          0);
}

void Hub::publish_locked(PeerMessage message) {
  if (relay_) relay_->publish(std::move(message));
}

void Hub::fan_out(const Channel& channel, const Message& message, std::uint64_t skip) {
  Session::Frame frames[2];
  for (const auto& subscription : channel.subscriptions) {
    if (subscription.session->id() == skip) continue;
    auto& frame = frames[subscription.session->vsn() == Vsn::v2 ? 1 : 0];
    if (!frame) frame = std::make_shared<const std::string>(encode(message, subscription.session->vsn()));
    subscription.session->send(frame);
  }
}

void Hub::leave(const Session& session, const std::string& topic, bool notify_client) {
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(topic);
  if (found == channels_.end()) return;
  auto& channel = found->second;
  std::string join_ref;
  std::shared_ptr<Session> owner;
  std::erase_if(channel.subscriptions, [&](const Subscription& s) {
    if (s.session->id() != session.id()) return false;
    join_ref = s.join_ref;
    owner = s.session;
    return true;
  });
  if (!owner) return;
  auto leaves = drop_presences(channel, {}, session.id());
  if (!leaves.empty()) {
    fan_out_diff(topic, channel, {}, std::move(leaves));
    publish_locked({.kind = PeerMessage::Kind::untrack, .topic = topic, .session = session.id()});
  }
  if (notify_client) owner->send(Message{as_ref(join_ref), as_ref(join_ref), topic, "phx_close", json::object{}});
  if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(found);
}

void Hub::disconnected(const Session& session) {
  std::vector<std::string> topics;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        if (s.session->id() == session.id()) topics.push_back(topic);
      }
    }
  }
  for (const auto& topic : topics) leave(session, topic, false);
}

void Hub::end_all(const Session& session, std::string_view reason) {
  spdlog::info("[realtime] ending a socket's channels: {}", reason);
  std::vector<std::string> topics;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        if (s.session->id() == session.id()) topics.push_back(topic);
      }
    }
  }
  for (const auto& topic : topics) leave(session, topic, true);
}

void Hub::broadcast(const std::shared_ptr<Session>& session, const Message& message) {
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(message.topic);
  const Subscription* sender = nullptr;
  if (found != channels_.end()) {
    for (const auto& s : found->second.subscriptions) {
      if (s.session->id() == session->id()) sender = &s;
    }
  }
  // Only members of the channel may speak in it.
  if (!sender) {
    if (!message.ref.is_null()) reply(*session, message, "error", json::object{{"reason", "Not joined to this channel"}});
    return;
  }
  json::value payload = message.payload;
  if (speaks_as_caller(std::string_view{message.topic}.substr(kTopicPrefix.size()))) {
    // {type, event, payload}: the inner payload names the sender.
    auto* outer = payload.if_object();
    auto* inner = outer ? outer->if_contains("payload") : nullptr;
    if (!inner || !inner->is_object()) {
      if (!message.ref.is_null()) reply(*session, message, "error", json::object{{"reason", "Malformed broadcast"}});
      return;
    }
    inner->as_object()["userId"] = session->caller().user_id;
  }
  fan_out(found->second, Message{nullptr, nullptr, message.topic, "broadcast", payload}, sender->self ? 0 : session->id());
  publish_locked({.kind = PeerMessage::Kind::broadcast, .topic = message.topic, .payload = std::move(payload)});
  if (!message.ref.is_null()) reply(*session, message, "ok", {});
}

void Hub::presence(const std::shared_ptr<Session>& session, const Message& message) {
  const std::string event = [&] {
    const auto* value = field(message.payload, "event");
    return value ? text_of(*value) : std::string{};
  }();
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(message.topic);
  bool joined = false;
  if (found != channels_.end()) {
    for (const auto& s : found->second.subscriptions) joined = joined || s.session->id() == session->id();
  }
  if (!joined || (event != "track" && event != "untrack")) {
    if (!message.ref.is_null()) reply(*session, message, "error", json::object{{"reason", "Not joined to this channel"}});
    return;
  }
  auto& channel = found->second;
  auto leaves = drop_presences(channel, {}, session->id());
  json::object joins;
  if (event == "track") {
    std::string key;
    for (const auto& s : channel.subscriptions) {
      if (s.session->id() == session->id()) key = s.presence_key;
    }
    json::object meta;
    if (const auto* given = field(message.payload, "payload"); given && given->is_object()) meta = given->as_object();
    if (speaks_as_caller(std::string_view{message.topic}.substr(kTopicPrefix.size()))) {
      meta["userId"] = session->caller().user_id;
    }
    meta["phx_ref"] = presence_ref_prefix_ + std::to_string(next_presence_ref_++);
    channel.presences.push_back({{}, session->id(), key, meta});
    joins[key] = json::object{{"metas", json::array{meta}}};
    publish_locked({.kind = PeerMessage::Kind::track,
                    .topic = message.topic,
                    .session = session->id(),
                    .key = key,
                    .payload = meta});
  } else {
    publish_locked({.kind = PeerMessage::Kind::untrack, .topic = message.topic, .session = session->id()});
  }
  fan_out(channel, Message{nullptr, nullptr, message.topic, "presence_diff",
                           json::object{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}}},
          0);
  if (!message.ref.is_null()) reply(*session, message, "ok", {});
}

void Hub::access_token(const std::shared_ptr<Session>& session, std::string_view token) {
  const auto before = session->caller();
  try {
    session->set_identity(identify(context_, session->apikey(), token), std::string{token});
  } catch (const api::ApiError& error) {
    session->set_identity(identify(context_, session->apikey(), {}), {});
    end_all(*session, error.what());
    return;
  }
  if (session->caller().user_id != before.user_id) end_all(*session, "the access token names another user");
}

void Hub::check_token(const std::shared_ptr<Session>& session) {
  const auto token = session->token();
  if (token.empty()) return;
  try {
    identify(context_, session->apikey(), token);
  } catch (const api::ApiError& error) {
    session->set_identity(identify(context_, session->apikey(), {}), {});
    end_all(*session, error.what());
  }
}

void Hub::on_change(const api::RowChange& change) {
  {
    std::lock_guard lock{mutex_};
    publish_locked({.kind = PeerMessage::Kind::change, .change = change});
  }
  schedule_delivery(change);
}

void Hub::schedule_delivery(const api::RowChange& change) {
  {
    std::lock_guard lock{mutex_};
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

void Hub::apply(const PeerMessage& message) {
  using Kind = PeerMessage::Kind;
  if (message.kind == Kind::change) return schedule_delivery(message.change);
  if (message.kind == Kind::state) return replace_presences(message.origin, message.presences);
  if (message.kind != Kind::broadcast && message.kind != Kind::track && message.kind != Kind::untrack) return;

  std::lock_guard lock{mutex_};
  auto found = channels_.find(message.topic);
  if (message.kind == Kind::broadcast) {
    if (found != channels_.end()) {
      fan_out(found->second, Message{nullptr, nullptr, message.topic, "broadcast", message.payload}, 0);
    }
    return;
  }
  // Remote presences are kept even without local subscribers: a later joiner gets them in its state.
  if (found == channels_.end()) {
    if (message.kind == Kind::untrack) return;
    found = channels_.emplace(message.topic, Channel{}).first;
  }
  auto& channel = found->second;
  auto leaves = drop_presences(channel, message.origin, message.session);
  json::object joins;
  if (message.kind == Kind::track) {
    const json::object meta = message.payload.is_object() ? message.payload.as_object() : json::object{};
    channel.presences.push_back({message.origin, message.session, message.key, meta});
    joins[message.key] = json::object{{"metas", json::array{meta}}};
  }
  fan_out_diff(message.topic, channel, std::move(joins), std::move(leaves));
  if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(found);
}

void Hub::replace_presences(const std::string& origin, const std::vector<PeerPresence>& presences) {
  const auto ref_of = [](const json::object& meta) {
    const auto* ref = meta.if_contains("phx_ref");
    return ref ? text_of(*ref) : std::string{};
  };
  std::lock_guard lock{mutex_};
  std::map<std::string, std::vector<const PeerPresence*>> wanted;  // topic → the origin's presences
  for (const auto& presence : presences) wanted[presence.topic].push_back(&presence);
  for (const auto& [topic, channel] : channels_) {
    for (const auto& presence : channel.presences) {
      if (presence.origin == origin) wanted.try_emplace(topic);
    }
  }
  for (const auto& [topic, list] : wanted) {
    auto& channel = channels_[topic];
    json::object joins;
    json::object leaves;
    const auto add_to = [](json::object& diff, const std::string& key, const json::object& meta) {
      auto& entry = diff[key];
      if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
      entry.as_object()["metas"].as_array().push_back(meta);
    };
    std::erase_if(channel.presences, [&](const Presence& held) {
      if (held.origin != origin) return false;
      const auto ref = ref_of(held.meta);
      const bool kept = std::any_of(list.begin(), list.end(), [&](const PeerPresence* p) {
        return p->session == held.session && ref_of(p->meta) == ref;
      });
      if (kept) return false;
      add_to(leaves, held.key, held.meta);
      return true;
    });
    for (const auto* presence : list) {
      const auto ref = ref_of(presence->meta);
      const bool held = std::any_of(channel.presences.begin(), channel.presences.end(), [&](const Presence& p) {
        return p.origin == origin && p.session == presence->session && ref_of(p.meta) == ref;
      });
      if (held) continue;
      channel.presences.push_back({origin, presence->session, presence->key, presence->meta});
      add_to(joins, presence->key, presence->meta);
    }
    fan_out_diff(topic, channel, std::move(joins), std::move(leaves));
    if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(topic);
  }
}

void Hub::drop_instance(const std::string& origin) {
  replace_presences(origin, {});
}

void Hub::publish_state() {
  std::lock_guard lock{mutex_};
  if (!relay_) return;
  PeerMessage state{.kind = PeerMessage::Kind::state};
  for (const auto& [topic, channel] : channels_) {
    for (const auto& presence : channel.presences) {
      if (presence.origin.empty()) state.presences.push_back({topic, presence.session, presence.key, presence.meta});
    }
  }
  relay_->publish(std::move(state));
}

void Hub::deliver(const api::RowChange& change) {
  const auto* table = schema::find_table(change.table);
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
  const std::string committed = clock::now_iso();
  const auto items = rest::parse_select(*table, "*");
  const auto types = rest::select_types(items);

  // Rows as each subscriber may see them: read once per distinct caller, through the table's
  // own select rule and column masks.
  struct Visible {
    json::object record;
    std::map<std::string, std::string> cells;
  };
  std::map<std::string, std::map<std::string, Visible>> seen;  // caller key → id → row
  const auto caller_key = [](const api::Caller& caller) {
    return std::to_string(static_cast<int>(caller.role)) + ":" + caller.user_id;
  };
  if (change.kind != api::RowChange::Kind::remove) {
    for (const auto& target : targets) {
      const auto caller = target.session->caller();
      const auto key = caller_key(caller);
      if (seen.contains(key)) continue;
      auto& rows = seen[key];
      rest::SqlParams params;
      std::string sql = "SELECT " + rest::select_list_sql(*table, items, caller, params) + " FROM " + table->name +
                        " WHERE " + table->name + ".id IN (";
      for (std::size_t i = 0; i < change.ids.size(); ++i) sql += (i ? ", " : "") + params.add(db::Param::of(change.ids[i]));
      sql += ") AND " + rest::rule_sql(table->rules.select, caller, params);
      const auto result = context_.database.transaction(
          [&](db::Connection& connection) { return connection.exec(sql, params.params()); }, false);
      for (std::size_t row = 0; row < result.rows.size(); ++row) {
        std::string text;
        rest::append_row(text, result, row, types);
        Visible visible{json::parse(text).as_object(), {}};
        for (std::size_t c = 0; c < result.columns.size(); ++c) {
          if (result.rows[row][c]) visible.cells[result.columns[c]] = *result.rows[row][c];
        }
        const auto id = visible.cells["id"];
        rows[id] = std::move(visible);
      }
    }
  }

  for (const auto& target : targets) {
    const auto* rows = change.kind == api::RowChange::Kind::remove ? nullptr : &seen[caller_key(target.session->caller())];
    for (const auto& id : change.ids) {
      const Visible* row = nullptr;
      if (rows) {
        const auto found = rows->find(id);
        if (found == rows->end()) continue;  // the subscriber may not read this row
        row = &found->second;
      }
      json::array ids;
      for (const auto& binding : target.bindings) {
        if (binding.event != "*" && binding.event != type) continue;
        if (!binding.filter_column.empty()) {
          // A removed row is gone: only its id can still be matched.
          if (!row) {
            if (binding.filter_column != "id" || binding.filter_value != id) continue;
          } else {
            const auto cell = row->cells.find(binding.filter_column);
            if (cell == row->cells.end() || cell->second != binding.filter_value) continue;
          }
        }
        ids.push_back(binding.id);
      }
      if (ids.empty()) continue;
      json::object data{{"schema", "public"},
                        {"table", table->name},
                        {"commit_timestamp", committed},
                        {"type", type},
                        {"columns", columns},
                        {"errors", nullptr}};
      if (row) data["record"] = row->record;
      if (change.kind != api::RowChange::Kind::insert) data["old_record"] = json::object{{"id", id}};
      target.session->send(Message{nullptr, nullptr, target.topic, "postgres_changes",
                                   json::object{{"ids", std::move(ids)}, {"data", std::move(data)}}});
    }
  }
}

}  // namespace veridraft::realtime
