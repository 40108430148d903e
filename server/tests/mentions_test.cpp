#include <gtest/gtest.h>

#include "domain/notify/mentions.hpp"
#include "domain/notify/notification_kinds.hpp"

using veridraft::domain::mention_ids;

TEST(Mentions, FindsWellFormedTokensOnce) {
  const std::string kim = "11111111-1111-4111-8111-111111111111";
  const std::string team = "55555555-5555-4555-8555-555555555555";
  struct Case {
    std::string body;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"no mentions here", {}},
      {"@[Kim](" + kim + ") hi", {kim}},
      // Upper-case ids are the same id.
      {"@[Kim](11111111-1111-4111-8111-111111111111) @[K](11111111-1111-4111-8111-111111111111)", {kim}},
      {"@[김철수](" + kim + ")와 @[감리단](" + team + ")", {kim, team}},
      {"@[Kim](11111111-1111-4111-8111-11111111111) short id", {}},
      {"@[Kim](not-a-uuid-at-all-not-a-uuid-at-all) x", {}},
      // A name may not hold brackets or line breaks: this is no token.
      {"@[Ki\nm](" + kim + ")", {}},
      {"@[Kim](" + kim, {}},
      {"mail@[Kim](" + kim + ")", {kim}},
  };
  for (const auto& c : cases) EXPECT_EQ(mention_ids(c.body), c.ids) << c.body;
}

TEST(NotificationKinds, KnowsTheKindsTheClientShows) {
  for (const char* kind :
       {"created", "assignee", "ball", "status", "review", "reopened", "due", "revised", "mention", "dm", "answered",
        "disposition", "reviewer", "external", "voided", "sheet_version", "change_notification", "invitation"}) {
    EXPECT_NE(veridraft::domain::find_notification_kind(kind), nullptr) << kind;
  }
  EXPECT_EQ(veridraft::domain::find_notification_kind("foo"), nullptr);
}
