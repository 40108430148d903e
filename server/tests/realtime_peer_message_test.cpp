#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <string>
#include <vector>

#include "realtime/peer_message.hpp"

namespace veridraft::realtime {
namespace {

namespace json = boost::json;
using Kind = PeerMessage::Kind;

TEST(RealtimePeerMessage, EveryKindSurvivesEncoding) {
  PeerMessage broadcast{.kind = Kind::broadcast,
                        .origin = "a",
                        .seq = 7,
                        .topic = "realtime:collab:sheet:s",
                        .payload = json::parse(R"({"type":"broadcast","event":"cursor","payload":{"x":1}})")};
  PeerMessage track{.kind = Kind::track,
                    .origin = "a",
                    .seq = 8,
                    .topic = "realtime:t",
                    .session = 42,
                    .key = "user-1",
                    .payload = json::object{{"name", "김"}, {"phx_ref", "r-1"}}};
  PeerMessage untrack{.kind = Kind::untrack, .origin = "a", .seq = 9, .topic = "realtime:t", .session = 42};
  PeerMessage state{.kind = Kind::state, .origin = "b", .seq = 1};
  state.presences = {{"realtime:t", 3, "k", json::object{{"phx_ref", "x-1"}}}, {"realtime:u", 4, "k2", {}}};
  PeerMessage change{.kind = Kind::change, .origin = "c", .seq = 2};
  change.change = {"markups", api::RowChange::Kind::remove, {"id-1", "id-2"}};
  // The removed rows' last cells travel too: the other instances judge who could read them.
  change.change.removed_rows["id-1"] = {{"id", "id-1"}, {"project_id", "p-1"}, {"deleted_at", std::nullopt}};

  for (const auto& message :
       {broadcast, track, untrack, state, change, PeerMessage{.kind = Kind::bye, .origin = "d"}}) {
    const auto back = decode_peer_message(encode(message));
    ASSERT_TRUE(back) << encode(message);
    EXPECT_EQ(back->kind, message.kind);
    EXPECT_EQ(back->origin, message.origin);
    EXPECT_EQ(back->seq, message.seq);
    EXPECT_EQ(back->topic, message.topic);
    EXPECT_EQ(back->session, message.session);
    EXPECT_EQ(back->key, message.key);
    if (message.kind == Kind::broadcast || message.kind == Kind::track) EXPECT_EQ(back->payload, message.payload);
    ASSERT_EQ(back->presences.size(), message.presences.size());
    for (std::size_t i = 0; i < message.presences.size(); ++i) {
      EXPECT_EQ(back->presences[i].topic, message.presences[i].topic);
      EXPECT_EQ(back->presences[i].session, message.presences[i].session);
      EXPECT_EQ(back->presences[i].meta, message.presences[i].meta);
    }
    if (message.kind == Kind::change) {
      EXPECT_EQ(back->change.table, "markups");
      EXPECT_EQ(back->change.kind, api::RowChange::Kind::remove);
      EXPECT_EQ(back->change.ids, message.change.ids);
      EXPECT_EQ(back->change.removed_rows, message.change.removed_rows);
    }
  }
}

TEST(RealtimePeerMessage, RefusesWhatIsNotAPeerMessage) {
  for (const char* text : {"", "not json", "[1,2]", R"({"kind":"broadcast"})", R"({"kind":"nonsense","origin":"a"})",
                           R"({"kind":"change","origin":"a","type":"TRUNCATE"})"}) {
    EXPECT_FALSE(decode_peer_message(text)) << text;
  }
}

// A long payload of two- and three-byte characters: pieces must stay under the limit and never
// cut a character in two (PostgreSQL refuses invalid UTF-8).
std::string long_korean_text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 3 ? "도면" : "é";
  return text;
}

bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(RealtimePeerMessage, LongMessagesGoInValidPiecesAndComeBackWhole) {
  const PeerMessage message{.kind = Kind::broadcast,
                            .origin = "0f7c2b9e-instance",
                            .seq = 12,
                            .topic = "realtime:t",
                            .payload = json::object{{"text", long_korean_text()}}};
  const std::string text = encode(message);
  const auto pieces = split_for_notify(text, message.origin, message.seq, 1000);
  ASSERT_GT(pieces.size(), 10u);
  PieceAssembler assembler;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].size(), 1000u);
    EXPECT_TRUE(valid_utf8(pieces[i])) << "piece " << i;
    const auto whole = assembler.add(pieces[i]);
    EXPECT_EQ(whole.has_value(), i + 1 == pieces.size());
    if (whole) EXPECT_EQ(*whole, text);
  }
  // A short message is sent as it is.
  EXPECT_EQ(split_for_notify("{}", "o", 1), std::vector<std::string>{"{}"});
  EXPECT_EQ(assembler.add("{}"), "{}");
}

TEST(RealtimePeerMessage, AMissedPieceDropsThatMessageOnly) {
  const std::string first = encode(
      {.kind = Kind::broadcast, .origin = "a", .seq = 1, .payload = json::object{{"text", std::string(3000, 'x')}}});
  const std::string second = encode(
      {.kind = Kind::broadcast, .origin = "a", .seq = 2, .payload = json::object{{"text", std::string(3000, 'y')}}});
  const auto one = split_for_notify(first, "a", 1, 1000);
  const auto two = split_for_notify(second, "a", 2, 1000);
  const auto other = split_for_notify(second, "b", 2, 1000);
  PieceAssembler assembler;
  // Pieces of another origin may interleave; a gap in "a"'s first message loses only it.
  EXPECT_FALSE(assembler.add(one[0]));
  EXPECT_FALSE(assembler.add(other[0]));
  EXPECT_FALSE(assembler.add(one[2]));
  for (std::size_t i = 1; i < other.size(); ++i) {
    const auto whole = assembler.add(other[i]);
    if (i + 1 == other.size()) EXPECT_EQ(whole, second);
  }
  std::optional<std::string> last;
  for (const auto& piece : two) last = assembler.add(piece);
  EXPECT_EQ(last, second);
  EXPECT_FALSE(assembler.add("#a 3 0/0\n{}"));
  EXPECT_FALSE(assembler.add("#garbage"));
}

}  // namespace
}  // namespace veridraft::realtime
