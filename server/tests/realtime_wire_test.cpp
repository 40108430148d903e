#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <string>

#include "realtime/hub.hpp"
#include "realtime/wire.hpp"

namespace veridraft::realtime {
namespace {

namespace json = boost::json;

// A realtime-js "user broadcast push" frame (kind 3) with a JSON payload.
std::string push_frame(std::string join_ref, std::string ref, std::string topic, std::string event, std::string body) {
  std::string frame{3,
                    static_cast<char>(join_ref.size()),
                    static_cast<char>(ref.size()),
                    static_cast<char>(topic.size()),
                    static_cast<char>(event.size()),
                    0,
                    1};
  return frame + join_ref + ref + topic + event + body;
}

TEST(RealtimeWire, DecodesBothTextFramingsAndRoundTrips) {
  const auto v2 = decode_text(R"(["1","2","realtime:collab:sheet:s","phx_join",{"config":{}}])", Vsn::v2);
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->topic, "realtime:collab:sheet:s");
  EXPECT_EQ(v2->event, "phx_join");
  EXPECT_EQ(v2->join_ref, json::value("1"));

  const auto v1 = decode_text(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":7})", Vsn::v1);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->ref, json::value("7"));
  EXPECT_TRUE(v1->join_ref.is_null());

  for (const auto vsn : {Vsn::v1, Vsn::v2}) {
    const auto again = decode_text(encode(*v2, vsn), vsn);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->payload, v2->payload);
    EXPECT_EQ(again->ref, v2->ref);
  }
}

TEST(RealtimeWire, RefusesMalformedFrames) {
  for (const auto* frame : {"", "not json", "[1,2,3]", R"(["1","2",3,"e",{}])", R"({"topic":"t"})"}) {
    EXPECT_FALSE(decode_text(frame, Vsn::v2)) << frame;
    EXPECT_FALSE(decode_text(frame, Vsn::v1)) << frame;
  }
  EXPECT_FALSE(decode_binary(""));
  EXPECT_FALSE(decode_binary(push_frame("1", "2", "t", "e", "{").substr(0, 9)));  // lengths beyond the frame
  EXPECT_FALSE(decode_binary(push_frame("1", "2", "t", "e", "{bad")));
}

TEST(RealtimeWire, DecodesABinaryBroadcastPush) {
  const auto message = decode_binary(push_frame("4", "5", "realtime:collab:sheet:s", "markup-ops", R"({"op":"add"})"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->topic, "realtime:collab:sheet:s");
  EXPECT_EQ(message->event, "broadcast");
  EXPECT_EQ(message->ref, json::value("5"));
  EXPECT_EQ(message->payload, json::parse(R"({"type":"broadcast","event":"markup-ops","payload":{"op":"add"}})"));
}

TEST(RealtimeBindings, AcceptsEqFiltersOnKnownColumnsOnly) {
  const auto good = parse_bindings(json::parse(
      R"([{"event":"*","schema":"public","table":"markups","filter":"sheet_id=eq.abc"},
          {"event":"UPDATE","schema":"public","table":"sheets"}])"));
  ASSERT_EQ(good.size(), 2u);
  EXPECT_EQ(good[0].filter_column, "sheet_id");
  EXPECT_EQ(good[0].filter_value, "abc");
  EXPECT_TRUE(good[1].filter_column.empty());

  for (const auto* bad : {R"([{"event":"TRUNCATE","schema":"public","table":"markups"}])",
                          R"([{"event":"*","schema":"auth","table":"markups"}])",
                          R"([{"event":"*","schema":"public","table":"users_secret"}])",
                          R"([{"event":"*","schema":"public","table":"markups","filter":"sheet_id=neq.a"}])",
                          R"([{"event":"*","schema":"public","table":"markups","filter":"nope=eq.a"}])", R"({})"}) {
    EXPECT_THROW(parse_bindings(json::parse(bad)), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace veridraft::realtime
