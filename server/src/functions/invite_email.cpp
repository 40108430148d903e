/*
 * Mails the invite link of a pending invitation for a signed-in caller. The request's invitationId
 * is looked up and the caller's project role checked inside one database transaction. The pending
 * state is checked next. A link is then built with a token derived from the service keys and the
 * invitation id, and a bilingual mail is composed and sent; a send failure becomes a 502 and goes
 * to the log.
 */
#include "functions/invite_email.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "crypto/tokens.hpp"
#include "domain/projects/invitations.hpp"

namespace veridraft::functions {
using api::ApiError;
using http::Status;

namespace {

// Any role other than editor or reviewer, an unknown one included, is labelled as viewer.
std::string role_label(const std::string& role) {
  if (role == "editor") return "편집자 / Editor";
  if (role == "reviewer") return "검토자 / Reviewer";
  return "뷰어 / Viewer";
}

mail::Mail invitation_mail(const domain::InvitationFacts& invitation, const std::string& link) {
  // An empty project name falls back to the product name in both the subject and the body.
  const std::string project = invitation.project_name.empty() ? std::string{"Veridraft"} : invitation.project_name;
  return {invitation.email, "[Veridraft] " + project + " 프로젝트 초대 / Project invitation",
          "'" + project + "' 프로젝트에 " + role_label(invitation.role) +
              " 역할로 초대되었습니다.\n아래 링크를 열고 이 이메일 주소로 로그인하면 참여할 수 있습니다.\n\n"
              "You have been invited to the project '" +
              project +
              "'.\nOpen the link below and sign in with this "
              "e-mail address to join.\n\n" +
              link + "\n\n만료 / Expires: " + invitation.expires_at + "\n"};
}

}  // namespace

http::Response send_invite_email(const api::ServiceContext& context, const http::Request& request,
                                 const api::Caller& caller) {
  if (!caller.signed_in()) throw ApiError(Status::unauthorized, "UNAUTHORIZED", "로그인이 필요합니다");
  const std::string id = api::text_member(api::parse_json_body(request), "invitationId");
  if (!crypto::is_uuid(id)) throw ApiError(Status::bad_request, "INVALID_BODY", "invitationId가 필요합니다.");
  const auto invitation = context.database.transaction(
      [&](db::Connection& connection) {
        auto found = domain::find_invitation(connection, id);
        // A missing invitation returns the empty optional as it is, so the 404 after the
        // transaction covers it.
        if (!found) return found;
        const std::string role = access::role_in_project(connection, caller, found->project_id);
        // An invitation of a foreign project looks like a missing one.
        if (!access::role_may(role, access::Capability::view)) return decltype(found){};
        // Viewing is checked before inviting, so a caller outside the project gets 404 while a
        // member without the invite capability gets 403.
        if (!access::role_may(role, access::Capability::invite)) {
          throw ApiError(Status::forbidden, "FORBIDDEN", "초대 메일은 프로젝트 소유자만 보낼 수 있습니다.");
        }
        return found;
      },
      false);
  if (!invitation) throw ApiError(Status::not_found, "NOT_FOUND", "초대를 찾을 수 없습니다.");
  // The pending state is checked after the transaction, against the row the transaction returned.
  if (!domain::invitation_open(*invitation)) {
    throw ApiError(Status::conflict, "NOT_PENDING", "대기 중인 초대가 아닙니다 — 새로 초대하세요.");
  }
  const std::string link = context.public_url + "/invite/" + invitation->project_id +
                           "?token=" + domain::invitation_token(context.keys, invitation->id);
  try {
    context.mailer.send(invitation_mail(*invitation, link));
  } catch (const std::exception& error) {
    spdlog::warn("[functions] invitation mail failed: {}", error.what());
    throw ApiError(Status::bad_gateway, "MAIL_FAILED", "초대 메일을 보내지 못했습니다.");
  }
  return api::text_response(request, Status::ok, R"({"sent":true})");
}

}  // namespace veridraft::functions
