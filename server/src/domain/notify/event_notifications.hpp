#pragma once

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

// The notifications of today's events, each created in the event's own transaction. Every
// function appends its inserts to `changes` (for realtime) and throws db::DbError.
namespace veridraft::domain {

// New invitations (ids): their invitees who already have an account hear of them ("invitation").
void notify_invitations(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids,
                        std::vector<api::RowChange>& changes);

// A reviewer set the review status of other members' markups: each author hears once per sheet
// ("status", leading to the sheet).
struct ReviewedMarkup {
  std::string project_id;
  std::string sheet_id;
  std::string author;
};
void notify_markup_reviews(db::Connection& connection, const api::Caller& caller,
                           const std::vector<ReviewedMarkup>& reviewed, std::vector<api::RowChange>& changes);

// A sheet version was published: every other active member of the project hears of it
// ("sheet_version", leading to the new sheet).
void notify_sheet_version(db::Connection& connection, const api::Caller& caller, const std::string& project_id,
                          const std::string& sheet_id, std::vector<api::RowChange>& changes);

}  // namespace veridraft::domain
