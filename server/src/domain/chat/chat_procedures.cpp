/*
 * Registers the chat procedures: opening a direct-message channel, marking a channel read,
 * counting unread messages per channel, and sending a message that may carry a pin on a drawing
 * sheet. Each handler reads its arguments through the Call and checks the caller against the
 * project role or the channel access rules. It then writes through call.connection and appends the
 * rows it inserted to call.changes. Sending reuses the body check and follow-up notifications
 * shared with REST writes, so a message sent here notifies mentioned users and DM peers the same
 * way a REST insert does.
 */
#include "domain/chat/chat_procedures.hpp"

#include <boost/json.hpp>

#include <cmath>

#include "access/project_role.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/chat/channel_access.hpp"
#include "domain/chat/chat_rows.hpp"
#include "domain/workflows/workflow_records.hpp"
#include "rest/sql_parts.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// The label limit counts bytes, not characters: location_of keeps only the first 200 bytes of a
// longer label.
constexpr std::size_t kMaxLabelBytes = 200;

json::value create_or_get_dm(Call& call) {
  call.require_signed_in();
  const auto project = call.text("p_project");
  const auto peer = call.text("p_peer");
  Call::require(access::role_in_project(call.connection, call.caller, project), Capability::chat,
                "이 프로젝트의 채팅에 참여할 수 없습니다.");
  if (peer == call.caller.user_id) Call::refuse("자기 자신에게는 다이렉트 메시지를 보낼 수 없습니다.");
  if (!is_active_member(call.connection, project, peer)) Call::refuse("상대가 이 프로젝트의 멤버가 아닙니다.");
  const auto& self = call.caller.user_id;
  // Sorting the two ids makes the key the same whichever side asks. Users "b" and "a" both get
  // "a|b", so the unique (project_id, dm_key) pair finds one channel for both.
  const std::string key = self < peer ? self + "|" + peer : peer + "|" + self;
  const auto now = clock::now_iso();
  // Two first messages at once: the unique key keeps one channel and both answer its id.
  const auto made = call.connection.exec(
      "INSERT INTO channels (id, project_id, name, kind, is_default, is_dm, dm_key, created_by, created_at) VALUES "
      "($1, $2, 'dm', 'private', $3, $4, $5, $6, $7) ON CONFLICT (project_id, dm_key) DO NOTHING RETURNING id",
      {Param::of(crypto::random_uuid()), Param::of(project), Param::of(false), Param::of(true), Param::of(key),
       Param::of(self), Param::of(now)});
  // RETURNING gives no row when the channel already existed, so the id is always read back here;
  // made only says whether this call created it.
  const auto found = call.connection.exec("SELECT id FROM channels WHERE project_id = $1 AND dm_key = $2",
                                          {Param::of(project), Param::of(key)});
  const auto channel = found.rows.at(0).at(0).value_or("");
  // Both memberships are upserted on every call, so a DM missing a member row gets it back, while
  // existing rows are left as they are.
  for (const auto& user : {self, peer}) {
    call.connection.exec(
        "INSERT INTO channel_members (id, channel_id, project_id, user_id, created_at) VALUES ($1, $2, $3, $4, $5) ON "
        "CONFLICT (channel_id, user_id) DO NOTHING",
        {Param::of(crypto::random_uuid()), Param::of(channel), Param::of(project), Param::of(user), Param::of(now)});
  }
  // Only a newly made channel is reported as a change; reopening an existing DM reports nothing.
  if (!made.empty()) call.changes.push_back({"channels", api::RowChange::Kind::insert, {channel}});
  return json::value(channel);
}

json::value mark_channel_read(Call& call) {
  call.require_signed_in();
  const auto channel = call.text("p_channel");
  // Read access is enough (for_writing false), so an archived channel can still be marked read.
  const auto project = require_channel(call.connection, call.caller, channel, false);
  const auto now = clock::now_iso();
  // This is an upsert. A caller without a membership row, such as a reader of a public channel,
  // gets one with created_at and last_read_at both set to now. An existing row only moves its read
  // mark.
  call.connection.exec(
      "INSERT INTO channel_members (id, channel_id, project_id, user_id, last_read_at, created_at) VALUES ($1, $2, $3, "
      "$4, $5, $5) ON CONFLICT (channel_id, user_id) DO UPDATE SET last_read_at = excluded.last_read_at",
      {Param::of(crypto::random_uuid()), Param::of(channel), Param::of(project), Param::of(call.caller.user_id),
       Param::of(now)});
  return nullptr;
}

json::value channel_unread_counts(Call& call) {
  call.require_signed_in();
  const auto project = call.text("p_project");
  rest::SqlParams params;
  const auto project_param = params.add(Param::of(project));
  const auto user = params.add(Param::of(call.caller.user_id));
  // Turns the shared readability predicate into SQL with its :uid bound through the same params,
  // so it can be appended to the query below.
  const auto readable = rest::rule_sql(channel_readable("c.id", "c.project_id"), call.caller, params);
  // The inner join on messages drops channels with nothing unread, so they are absent from the
  // result rather than listed with 0. Deleted messages and the caller's own are not counted, but a
  // message with no author is. Without a read mark, every remaining message counts.
  const auto counted = call.connection.exec(
      "SELECT c.id, COUNT(m.id) FROM channels c LEFT JOIN channel_members r ON r.channel_id = c.id AND r.user_id = " +
          user +
          " JOIN messages m ON m.channel_id = c.id AND m.deleted_at IS NULL AND (m.author IS NULL OR m.author <> " +
          user + ") AND (r.last_read_at IS NULL OR m.created_at > r.last_read_at) WHERE c.project_id = " +
          project_param + " AND c.archived_at IS NULL AND " + readable + " GROUP BY c.id",
      params.params());
  json::array out;
  for (const auto& row : counted.rows) {
    out.push_back(json::object{{"channel_id", row[0].value_or("")}, {"unread", db::to_integer(row[1])}});
  }
  return out;
}

// A pin on one page of a drawing sheet, as validated from p_location.
struct Location {
  std::string sheet_id;
  std::int64_t page_index = 0;
  double pin_x = 0;
  double pin_y = 0;
  std::optional<std::string> label;
};

// A null p_location means no pin. Otherwise the value must be an object with a UUID sheet_id, a
// whole non-negative page_index, and finite pin_x and pin_y; any failure refuses with one message.
// A page_index of 2.0 becomes 2, while 2.5 or -1 is refused. Coordinates have no range check, and
// a non-string label is ignored.
std::optional<Location> location_of(const Call& call) {
  if (call.is_null("p_location")) return std::nullopt;
  const auto& value = call.json("p_location");
  const auto* object = value.if_object();
  if (!object) Call::refuse("도면 위치가 올바르지 않습니다.");
  const auto number = [&](std::string_view key) {
    const auto* field = object->if_contains(key);
    if (!field || !field->is_number()) Call::refuse("도면 위치가 올바르지 않습니다.");
    const double n = field->to_number<double>();
    if (!std::isfinite(n)) Call::refuse("도면 위치가 올바르지 않습니다.");
    return n;
  };
  Location location;
  const auto* sheet = object->if_contains("sheet_id");
  if (!sheet || !sheet->is_string() || !crypto::is_uuid(sheet->as_string()))
    Call::refuse("도면 위치가 올바르지 않습니다.");
  location.sheet_id = std::string{sheet->as_string()};
  const double page = number("page_index");
  if (page < 0 || page != std::floor(page)) Call::refuse("도면 위치가 올바르지 않습니다.");
  location.page_index = static_cast<std::int64_t>(page);
  location.pin_x = number("pin_x");
  location.pin_y = number("pin_y");
  if (const auto* label = object->if_contains("label"); label && label->is_string()) {
    location.label = std::string{label->as_string()}.substr(0, kMaxLabelBytes);
  }
  return location;
}

json::value send_channel_message(Call& call) {
  call.require_signed_in();
  const auto channel = call.text("p_channel");
  // The location is parsed before the body check because a message with a pin may have an empty
  // body.
  const auto location = location_of(call);
  const auto body = checked_message_body(call.text("p_body"), location.has_value());
  // for_writing is true, so an archived channel refuses new messages.
  const auto project = require_channel(call.connection, call.caller, channel, true);
  std::optional<std::string> chain;
  if (location) {
    // The sheet must exist and belong to the channel's project; its chain id, which may be absent,
    // is stored with the pin.
    const auto pin = sheet_pin(call.connection, location->sheet_id);
    if (!pin || pin->project_id != project) Call::refuse("이 프로젝트의 도면이 아닙니다.");
    chain = pin->chain_id;
  }
  const auto id = crypto::random_uuid();
  const auto now = clock::now_iso();
  call.connection.exec(
      "INSERT INTO messages (id, channel_id, project_id, author, body, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
      {Param::of(id), Param::of(channel), Param::of(project), Param::of(call.caller.user_id), Param::of(body),
       Param::of(now)});
  call.changes.push_back({"messages", api::RowChange::Kind::insert, {id}});
  if (location) {
    const auto ref = crypto::random_uuid();
    call.connection.exec(
        "INSERT INTO message_drawing_refs (id, message_id, channel_id, project_id, chain_id, sheet_id, page_index, "
        "pin_x, pin_y, label, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
        {Param::of(ref), Param::of(id), Param::of(channel), Param::of(project), Param::optional(chain),
         Param::of(location->sheet_id), Param::of(location->page_index), Param::real(location->pin_x),
         Param::real(location->pin_y), Param::optional(location->label), Param::of(now)});
    call.changes.push_back({"message_drawing_refs", api::RowChange::Kind::insert, {ref}});
  }
  // With inserted true and no update body, this notifies users mentioned in the body and, for a
  // DM, the peer, appending those inserts to call.changes.
  after_messages_written(call.connection, call.caller, {id}, true, nullptr, call.changes);
  return json::value(id);
}

}  // namespace

// p_location is registered as optional (third field true); the other arguments are required.
void register_chat_procedures(rpc::Registry& registry) {
  registry.add({"create_or_get_dm", {{"p_peer", ArgType::uuid}, {"p_project", ArgType::uuid}}, create_or_get_dm});
  registry.add({"mark_channel_read", {{"p_channel", ArgType::uuid}}, mark_channel_read});
  registry.add({"channel_unread_counts", {{"p_project", ArgType::uuid}}, channel_unread_counts});
  registry.add({"send_channel_message",
                {{"p_channel", ArgType::uuid}, {"p_body", ArgType::text}, {"p_location", ArgType::json, true}},
                send_channel_message});
}

}  // namespace veridraft::domain
