/*
 * Builds SQL tests of whether the caller may read or write a channel, and uses the readable one to
 * fetch a single channel. A channel passes when it belongs to the given project, the caller's
 * membership there grants chat, and it is either public and not a DM or lists the caller in
 * channel_members. Writing also needs archived_at NULL. The ":uid" name stays in the text for
 * rest::rule_sql, which is given the caller.
 */
#include "domain/chat/channel_access.hpp"

#include "access/capabilities.hpp"
#include "api/api_error.hpp"
#include "rest/sql_parts.hpp"

namespace veridraft::domain {
using access::Capability;
using db::Param;

namespace {

std::string channel_rule(std::string_view channel_column, std::string_view project_column, bool writable) {
  const std::string channel{channel_column};
  return "EXISTS (SELECT 1 FROM channels ch WHERE ch.id = " + channel +
         " AND ch.project_id = " + std::string{project_column} + (writable ? " AND ch.archived_at IS NULL" : "") +
         " AND " + access::member_may("ch.project_id", Capability::chat) +
         " AND ((ch.kind = 'public' AND NOT ch.is_dm) OR EXISTS (SELECT 1 FROM channel_members chm WHERE "
         "chm.channel_id = ch.id AND chm.user_id = :uid)))";
}

}  // namespace

std::string channel_readable(std::string_view channel_column, std::string_view project_column) {
  return channel_rule(channel_column, project_column, false);
}

std::string channel_writable(std::string_view channel_column, std::string_view project_column) {
  return channel_rule(channel_column, project_column, true);
}

std::string require_channel(db::Connection& connection, const api::Caller& caller, const std::string& channel_id,
                            bool for_writing) {
  rest::SqlParams params;
  const auto id = params.add(Param::of(channel_id));
  const auto rule = rest::rule_sql(channel_readable("c0.id", "c0.project_id"), caller, params);
  const auto found = connection.exec(
      "SELECT c0.project_id, c0.archived_at FROM channels c0 WHERE c0.id = " + id + " AND " + rule, params.params());
  if (found.empty()) {
    throw api::ApiError(http::Status::forbidden, "42501", "채널을 찾을 수 없거나 참여하지 않은 채널입니다.");
  }
  // The lookup uses the readable rule, so an archived channel is still found, and a write to it is
  // refused here with 400 rather than 403.
  if (for_writing && found.rows[0][1]) {
    throw api::ApiError(http::Status::bad_request, "P0001", "보관된 채널에는 메시지를 보낼 수 없습니다.");
  }
  return found.rows[0][0].value_or("");
}

}  // namespace veridraft::domain
