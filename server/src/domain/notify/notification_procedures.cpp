/*
 * Implements and registers two notification RPC procedures. mark_read stamps read_at on the
 * caller's own unread rows among the given ids and reports the changed ids to realtime listeners.
 * acknowledge stores a "viewed" or "acknowledged" receipt against a plan recipient. The receipt is
 * keyed by a caller-chosen idempotency key, so retries answer the id of the first receipt.
 */
#include "domain/notify/notification_procedures.hpp"

#include <boost/json.hpp>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

constexpr std::size_t kMaxIdsPerCall = 1000;
constexpr std::size_t kMaxKeyLength = 200;
constexpr std::size_t kMaxNoteLength = 2000;

json::value mark_read(Call& call) {
  call.require_signed_in();
  const auto ids = call.list("p_ids");
  // The size limit is checked before any SQL runs. An empty list answers 0 without touching the
  // database.
  if (ids.size() > kMaxIdsPerCall) Call::refuse("한 번에 표시할 수 있는 알림이 너무 많습니다.");
  if (ids.empty()) return 0;
  // $1 is the caller and $2 the time, so the ids start at $3; two ids give "$3, $4".
  db::Params params{Param::of(call.caller.user_id), Param::of(clock::now_iso())};
  std::string list;
  for (const auto& id : ids) {
    params.push_back(Param::of(id));
    list += (list.empty() ? "$" : ", $") + std::to_string(params.size());
  }
  // The user_id and read_at filters make other users' ids and already-read ids change nothing. The
  // count is only of rows actually stamped, e.g. 5 ids of which 2 are unread mine answer 2.
  const auto marked =
      call.connection.exec("UPDATE notifications SET read_at = $2 WHERE user_id = $1 AND read_at IS NULL AND id IN (" +
                               list + ") RETURNING id",
                           params);
  std::vector<std::string> changed;
  for (const auto& row : marked.rows) changed.push_back(row[0].value_or(""));
  // No change record is pushed when nothing changed.
  if (!changed.empty()) call.changes.push_back({"notifications", api::RowChange::Kind::update, changed});
  return static_cast<std::int64_t>(changed.size());
}

json::value acknowledge(Call& call) {
  call.require_signed_in();
  const std::string recipient = call.text("p_plan_recipient_id");
  const std::string kind = call.text("p_kind");
  const std::string key = call.text("p_idempotency_key");
  const auto note = call.optional_text("p_note");
  if (kind != "viewed" && kind != "acknowledged") Call::refuse("알 수 없는 확인 종류입니다: " + kind);
  // The key is required and bounded in bytes: an empty key or one of more than 200 bytes is
  // refused.
  if (key.empty() || key.size() > kMaxKeyLength) Call::refuse("확인 키가 올바르지 않습니다.");
  if (note && note->size() > kMaxNoteLength) Call::refuse("메모가 너무 깁니다.");
  // The caller must hold at least one notification for that plan recipient before any receipt is
  // written.
  const auto mine = call.connection.exec("SELECT 1 FROM notifications WHERE user_id = $1 AND plan_recipient_id = $2",
                                         {Param::of(call.caller.user_id), Param::of(recipient)});
  if (mine.empty()) Call::refuse("확인할 알림을 찾을 수 없습니다.");
  const auto existing =
      call.connection.exec("SELECT id FROM notification_acknowledgements WHERE user_id = $1 AND idempotency_key = $2",
                           {Param::of(call.caller.user_id), Param::of(key)});
  // A repeated key returns the earlier id even when kind or note differ from the first call;
  // nothing is updated.
  if (!existing.empty()) return json::value(existing.rows[0][0].value_or(""));
  // Two racing calls with one key: the unique key keeps one row and both answer its id.
  const auto inserted = call.connection.exec(
      "INSERT INTO notification_acknowledgements (id, user_id, plan_recipient_id, kind, idempotency_key, note, "
      "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (user_id, idempotency_key) DO NOTHING RETURNING id",
      {Param::of(crypto::random_uuid()), Param::of(call.caller.user_id), Param::of(recipient), Param::of(kind),
       Param::of(key), Param::optional(note), Param::of(clock::now_iso())});
  if (!inserted.empty()) return json::value(inserted.rows[0][0].value_or(""));
  // Reached only when ON CONFLICT skipped the insert. at() throws if even this read finds no row.
  const auto again =
      call.connection.exec("SELECT id FROM notification_acknowledgements WHERE user_id = $1 AND idempotency_key = $2",
                           {Param::of(call.caller.user_id), Param::of(key)});
  return json::value(again.rows.at(0).at(0).value_or(""));
}

}  // namespace

void register_notification_procedures(rpc::Registry& registry) {
  registry.add({"mark_notifications_read", {{"p_ids", ArgType::uuid_list}}, mark_read});
  // The trailing true marks p_note as optional.
  registry.add({"record_notification_acknowledgement",
                {{"p_plan_recipient_id", ArgType::text},
                 {"p_kind", ArgType::text},
                 {"p_idempotency_key", ArgType::text},
                 {"p_note", ArgType::text, true}},
                acknowledge});
}

}  // namespace veridraft::domain
