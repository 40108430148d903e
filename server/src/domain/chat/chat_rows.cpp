/*
 * Validates and normalises chat rows written through REST and runs the writes that follow them.
 * Channel and message rows are checked or rewritten in place before insert, and updates are
 * limited to the allowed fields. After messages are stored, edits are marked and mention and
 * direct-message notifications are created. Bad content is refused with a 400 ApiError carrying
 * the user's message, and an update touching a forbidden field gets a 403. The procedures reuse
 * checked_message_body and after_messages_written, so both paths apply the same body rules.
 */
#include "domain/chat/chat_rows.hpp"

#include <boost/json.hpp>

#include <array>
#include <string_view>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/notify/mentions.hpp"
#include "domain/notify/notifications.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

constexpr std::array<std::string_view, 10> kReactions{"👍", "❤️", "😂", "🎉", "😮", "😢", "🙏", "✅", "👀", "🔥"};
constexpr std::string_view kDefaultChannelName = "일반";

// Every content refusal is a 400. The code defaults to P0001, and callers pass a more specific one
// for empty or too-long input.
[[noreturn]] void refuse(const std::string& message, const char* code = "P0001") {
  throw api::ApiError(http::Status::bad_request, code, message);
}

// A missing or non-string field reads as empty, so it falls into the empty-input refusals.
std::string text_of(const boost::json::object& row, std::string_view key) {
  const auto* value = row.if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // Keeps the first through the last non-blank byte: "  ab \n" has first 2 and last 3, giving
  // length 2 and "ab".
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Characters, not bytes: a Korean name of 40 syllables is 120 bytes.
std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so a three-byte syllable adds
  // one.
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Any key outside allowed refuses the whole update with a 403; the values of allowed keys are not
// checked here.
void check_only(const boost::json::object& body, std::initializer_list<std::string_view> allowed, const char* message) {
  for (const auto& [key, value] : body) {
    bool ok = false;
    for (const auto name : allowed) ok = ok || key == name;
    if (!ok) throw api::ApiError(http::Status::forbidden, "42501", message);
  }
}

}  // namespace

void check_new_channel(boost::json::object& row) {
  const auto name = trimmed(text_of(row, "name"));
  if (name.empty()) refuse("채널 이름을 입력하세요.", "23502");
  if (utf8_length(name) > kMaxChannelNameChars) refuse("채널 이름은 40자까지입니다.", "22001");
  // The trimmed name replaces the client's value, so a stored name has no outer blanks.
  row["name"] = name;
  const auto* kind = row.if_contains("kind");
  // An absent or null kind defaults to public; any other text than public or private is refused.
  if (kind && !kind->is_null()) {
    const auto value = text_of(row, "kind");
    if (value != "public" && value != "private") refuse("알 수 없는 채널 종류입니다: " + value);
  } else {
    row["kind"] = "public";
  }
  // Direct messages and the default channel are made by the server only.
  row["is_dm"] = false;
  row["is_default"] = false;
  // Removing dm_key and archived_at means a REST insert cannot create a channel keyed as a DM or
  // one that is already archived.
  row.erase("dm_key");
  row.erase("archived_at");
}

void add_channel_creators(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    // INSERT ... SELECT adds the row only when the channel is private, so public channels get no
    // member row here; a repeat is ignored by the conflict clause.
    connection.exec(
        "INSERT INTO channel_members (id, channel_id, project_id, user_id, created_at) SELECT $1, c.id, c.project_id, "
        "$2, $3 FROM channels c WHERE c.id = $4 AND c.kind = 'private' ON CONFLICT (channel_id, user_id) DO NOTHING",
        {Param::of(crypto::random_uuid()), Param::of(caller.user_id), Param::of(clock::now_iso()), Param::of(id)});
  }
}

void check_channel_update(const boost::json::object& body) {
  check_only(body, {"archived_at", "topic"}, "채널은 보관 여부와 주제만 바꿀 수 있습니다.");
}

std::string checked_message_body(const std::string& body, bool may_be_empty) {
  auto text = trimmed(body);
  if (text.empty() && !may_be_empty) refuse("메시지를 입력하세요.", "23502");
  // The limit counts bytes after trimming, unlike the character count used for channel names.
  if (text.size() > kMaxMessageBytes) refuse("메시지가 너무 깁니다.", "22001");
  return text;
}

void check_new_message(boost::json::object& row) {
  row["body"] = checked_message_body(text_of(row, "body"), false);
  // A new message cannot arrive already deleted or edited.
  row.erase("deleted_at");
  row.erase("edited_at");
}

void check_message_update(const boost::json::object& body) {
  check_only(body, {"body", "deleted_at"}, "메시지는 내용 수정과 삭제만 할 수 있습니다.");
  // The new body is checked but the result is discarded; the trim is applied in the database by
  // after_messages_written.
  if (body.contains("body")) checked_message_body(text_of(body, "body"), false);
}

void after_messages_written(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids,
                            bool inserted, const boost::json::object* update_body,
                            std::vector<api::RowChange>& changes) {
  if (!inserted) {
    if (update_body && update_body->contains("body")) {
      for (const auto& id : ids) {
        // This runs only when the update carried a body, so a delete-only update is not marked
        // edited. The deleted_at filter makes an edit of a deleted message return no row, which
        // refuses.
        const auto edited = connection.exec(
            "UPDATE messages SET edited_at = $1, body = TRIM(body) WHERE id = $2 AND deleted_at IS NULL RETURNING id",
            {Param::of(clock::now_iso()), Param::of(id)});
        if (edited.empty()) refuse("삭제된 메시지는 고칠 수 없습니다.");
      }
    }
    return;
  }
  for (const auto& id : ids) {
    const auto found = connection.exec(
        "SELECT m.project_id, m.channel_id, m.body, CASE WHEN c.is_dm THEN c.dm_key END FROM messages m JOIN channels "
        "c ON c.id = "
        "m.channel_id WHERE m.id = $1",
        {Param::of(id)});
    // A message that cannot be found together with its channel produces no notifications.
    if (found.empty()) continue;
    const auto& row = found.rows[0];
    const NotificationTarget target{
        .project_id = row[0].value_or(""), .channel_id = row[1].value_or(""), .message_id = id};
    const auto mentioned = mention_ids(row[2].value_or(""));
    if (!mentioned.empty()) {
      const NotificationEvent event{.kind = "mention",
                                    .actor = caller.user_id,
                                    .target = target,
                                    .recipients = mentioned_users(connection, target.project_id, mentioned)};
      if (auto change = create_notifications(connection, event)) changes.push_back(std::move(*change));
    }
    // A direct message tells the peer; create_notifications leaves the author out.
    if (row[3]) {
      const auto key = row[3].value_or("");
      // The key holds both user ids separated by a bar, and both become recipients; the author is
      // dropped downstream. A key without a bar notifies nobody.
      const auto bar = key.find('|');
      std::vector<std::string> peers;
      if (bar != std::string::npos) peers = {key.substr(0, bar), key.substr(bar + 1)};
      const NotificationEvent event{.kind = "dm", .actor = caller.user_id, .target = target, .recipients = peers};
      if (auto change = create_notifications(connection, event)) changes.push_back(std::move(*change));
    }
  }
}

void check_reaction(const boost::json::object& row) {
  const auto emoji = text_of(row, "emoji");
  // An exact byte match against the ten allowed strings.
  for (const auto allowed : kReactions) {
    if (emoji == allowed) return;
  }
  refuse("고를 수 없는 반응입니다.");
}

void add_default_channels(db::Connection& connection, const std::vector<std::string>& project_ids) {
  for (const auto& project : project_ids) {
    // The NOT EXISTS guard skips a project that already has a default channel, so repeated calls
    // add at most one.
    connection.exec(
        "INSERT INTO channels (id, project_id, name, kind, is_default, is_dm, created_at) SELECT $1, $2, $3, 'public', "
        "$4, $5, $6 WHERE NOT EXISTS (SELECT 1 FROM channels WHERE project_id = $2 AND is_default)",
        {Param::of(crypto::random_uuid()), Param::of(project), Param::of(std::string{kDefaultChannelName}),
         Param::of(true), Param::of(false), Param::of(clock::now_iso())});
  }
}

}  // namespace veridraft::domain
