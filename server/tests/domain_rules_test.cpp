/*
 * Runs table-driven tests of pure rules: JSON containment, stale markup writes, calibration,
 * link-token scrubbing, unique-constraint naming, invitation acceptance and invitation tokens.
 * Each failure message prints the case's input, so the failing row is clear without a debugger.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "db/json_contains.hpp"
#include "domain/markups/stale_writes.hpp"
#include "domain/projects/invitations.hpp"
#include "domain/sheets/calibration_procedure.hpp"
#include "functions/link_token_scrubber.hpp"
#include "schema/catalog.hpp"

namespace json = boost::json;

TEST(JsonContains, FollowsJsonbContainment) {
  struct Case {
    const char* whole;
    const char* part;
    bool expected;
  };
  // Objects match on a subset of keys, checked recursively. Numbers compare by value, so 1
  // contains 1.0. Arrays ignore order, an array contains a bare scalar it holds, and an object
  // never contains an array.
  const Case cases[] = {
      {R"({"a":1,"b":{"c":2,"d":3}})", R"({"b":{"c":2}})", true},
      {R"({"a":1})", R"({"a":1.0})", true},
      {R"({"a":1})", R"({"a":2})", false},
      {R"(["x","y","z"])", R"(["z","x"])", true},
      {R"(["x"])", R"(["x","q"])", false},
      {R"(["x"])", R"("x")", true},
      {R"({"a":[1,2]})", R"({"a":[2]})", true},
      {R"({})", R"({})", true},
      {R"({"a":1})", R"([])", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(veridraft::db::json_contains(json::parse(c.whole), json::parse(c.part)), c.expected)
        << c.whole << " @> " << c.part;
  }
}

TEST(StaleWrites, ARecordMustBeNewerThanTheAuthorVersionAnotherMemberChanged) {
  using veridraft::domain::is_stale_write;
  struct Case {
    const char* record;
    const char* author_version;
    const char* foreign_edit;
    bool stale;
  };
  // From these cases: the reference is author_version, or foreign_edit when author_version is
  // empty. With no reference nothing is stale. Otherwise a record must be strictly later than the
  // reference, a missing stamp counts as stale, and a numeric millisecond stamp is read too.
  const Case cases[] = {
      {"2026-01-01T10:00:00.000Z", "2026-01-01T10:00:00.000Z", "2026-01-01T12:00:00Z", true},   // unchanged copy
      {"2026-01-01T10:00:01.000Z", "2026-01-01T10:00:00.000Z", "2026-01-01T12:00:00Z", false},  // edited again
      {"1767261600000", "2026-01-01T10:00:00.000Z", "", true},                                  // milliseconds
      {"", "2026-01-01T10:00:00.000Z", "", true},                                               // no stamp
      {"2026-01-01T10:00:00Z", "", "2026-01-01T11:00:00Z", true},                               // server-time fallback
      {"2026-01-01T10:00:00Z", "", "", false},                                                  // never changed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_stale_write(c.record, c.author_version, c.foreign_edit), c.stale)
        << c.record << " vs " << c.author_version;
  }
}

TEST(Calibration, RefusesAllButPositiveFiniteRatios) {
  using veridraft::domain::calibration_problem;
  // The only accepted shape is a positive, finite, numeric pdfPointsPerMm. An empty problem string
  // means accepted.
  EXPECT_TRUE(calibration_problem(json::parse(R"({"pdfPointsPerMm":2.835})")).empty());
  // Zero, a negative value, a numeric string, a missing key, an array and a bare number each
  // produce a problem.
  for (const char* bad : {R"({"pdfPointsPerMm":0})", R"({"pdfPointsPerMm":-2})", R"({"pdfPointsPerMm":"2"})",
                          R"({"scale":"1:100"})", R"([1])", R"(3)"}) {
    EXPECT_FALSE(calibration_problem(json::parse(bad)).empty()) << bad;
  }
  // JSON text cannot spell infinity, so this object is built in code.
  EXPECT_FALSE(
      calibration_problem(json::value(json::object{{"pdfPointsPerMm", std::numeric_limits<double>::infinity()}}))
          .empty());
}

TEST(LinkTokens, AreRemovedFromPathsAndQueries) {
  using veridraft::functions::scrub_link_tokens;
  struct Case {
    const char* text;
    const char* expected;
  };
  // Segments after /external/, /share/ and /quote/ are replaced, as are the values of token,
  // access_token and refresh_token, including in a fragment. A prefix with nothing after it is
  // untouched, and so is a parameter whose name merely ends in token.
  const Case cases[] = {
      {"https://a.example/external/abc123?x=1", "https://a.example/external/[redacted]?x=1"},
      {"at /share/tok/view and /quote/q9", "at /share/[redacted]/view and /quote/[redacted]"},
      {"/invite/p1?token=SECRET&sheet=s1", "/invite/p1?token=[redacted]&sheet=s1"},
      {"#access_token=AT&refresh_token=RT&type=recovery",
       "#access_token=[redacted]&refresh_token=[redacted]&type=recovery"},
      {"/share/ only a prefix", "/share/ only a prefix"},
      {"mytoken=kept", "mytoken=kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub_link_tokens(c.text), c.expected) << c.text;
}

TEST(Catalog, NamesUniqueConstraintsFromReportedColumns) {
  using veridraft::schema::unique_constraint_name;
  // The name is chosen from the column list the database reports. The bare id column of projects
  // maps to the primary-key name.
  EXPECT_EQ(unique_constraint_name("sheets", "sheets.project_id, sheets.sheet_no, sheets.version_no"),
            "uq_sheets_chain_version");
  EXPECT_EQ(unique_constraint_name("markups", "markups.sheet_id, markups.ann_id"), "uq_markups_sheet_ann");
  EXPECT_EQ(unique_constraint_name("projects", "projects.id"), "projects_pkey");
}

TEST(InvitationAcceptance, RefusesUsedRevokedExpiredAndOtherAddresses) {
  // The optional is dereferenced unchecked, so this literal must parse.
  const auto now = *veridraft::clock::parse_iso("2026-12-16T06:00:00Z");
  struct Case {
    const char* status;
    const char* expires_at;
    const char* invited;
    const char* caller;
    const char* refusal_starts;  // "" = accepted
  };
  // Expiry exactly at now is already refused. An empty expiry never expires, an unparsable one is
  // refused, and addresses compare without regard to case.
  const Case cases[] = {
      {"pending", "2026-12-23T06:00:00Z", "kim@site.kr", "kim@site.kr", ""},
      {"pending", "", "kim@site.kr", "KIM@Site.KR", ""},
      {"pending", "2026-12-16T05:59:59Z", "kim@site.kr", "kim@site.kr", "만료된 초대"},
      {"pending", "2026-12-16T06:00:00Z", "kim@site.kr", "kim@site.kr", "만료된 초대"},
      {"pending", "not a time", "kim@site.kr", "kim@site.kr", "만료된 초대"},
      {"pending", "2026-12-23T06:00:00Z", "kim@site.kr", "lee@site.kr", "이 초대는 다른 이메일"},
      {"revoked", "2026-12-23T06:00:00Z", "kim@site.kr", "kim@site.kr", "취소된 초대"},
      {"accepted", "2026-12-23T06:00:00Z", "kim@site.kr", "kim@site.kr", "이미 사용된 초대"},
  };
  for (const auto& c : cases) {
    const auto refusal = veridraft::domain::acceptance_refusal({c.status, c.expires_at, c.invited}, c.caller, now);
    // starts_with an empty prefix is always true, so the check below is what proves that an
    // accepted invitation returns an empty refusal.
    EXPECT_TRUE(refusal.starts_with(c.refusal_starts)) << c.status << " " << c.expires_at << " " << c.caller;
    EXPECT_EQ(refusal.empty(), std::string_view{c.refusal_starts}.empty()) << c.status << " " << c.caller;
  }
}

// The token is the same for the same id and keys, changes when either the id or the JWT secret
// changes, and is at least 40 characters long.
TEST(InvitationToken, IsDerivedFromTheIdWithTheServerKey) {
  const veridraft::api::Keys keys{"pub", "secret", "jwt-secret-a"};
  const veridraft::api::Keys other{"pub", "secret", "jwt-secret-b"};
  const std::string id = "0b9f3c1e-5d2a-4c8e-9a61-3f0d2b7c4e15";
  EXPECT_EQ(veridraft::domain::invitation_token(keys, id), veridraft::domain::invitation_token(keys, id));
  EXPECT_NE(veridraft::domain::invitation_token(keys, id), veridraft::domain::invitation_token(other, id));
  EXPECT_NE(veridraft::domain::invitation_token(keys, id),
            veridraft::domain::invitation_token(keys, "1b9f3c1e-5d2a-4c8e-9a61-3f0d2b7c4e15"));
  EXPECT_GE(veridraft::domain::invitation_token(keys, id).size(), 40u);
}
