/*
 * Tests three things about webhook delivery. public_address decides on a parsed IP which
 * destinations deliveries may reach. acceptable_webhook_url decides on the URL text, plus a flag
 * that allows plain http, which URLs a subscription may name. The signature helpers build a header
 * from a secret, a timestamp and a body.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <string>

#include "agents/delivery_address.hpp"
#include "agents/webhook_signature.hpp"

namespace veridraft::agents {
namespace {

TEST(DeliveryAddress, OnlyPublicAddressesReceiveWebhooks) {
  struct Case {
    std::string address;
    bool allowed;
  };
  // Refused cases cover loopback, private, link-local, shared, unspecified, multicast, broadcast
  // and unique-local ranges, plus the 64:ff9b:: prefix. An IPv4-mapped address is judged by the
  // IPv4 address it carries.
  const Case cases[] = {
      {"203.0.113.7", true},
      {"8.8.8.8", true},
      {"2001:4860:4860::8888", true},
      {"127.0.0.1", false},
      {"127.255.0.9", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"172.32.0.1", true},  // just past 172.16/12
      {"192.168.1.1", false},
      {"169.254.169.254", false},  // cloud metadata
      {"100.64.0.1", false},
      {"0.0.0.0", false},
      {"224.0.0.1", false},
      {"255.255.255.255", false},
      {"::1", false},
      {"::", false},
      {"fe80::1", false},
      {"fd00:ec2::254", false},
      {"fc00::1", false},
      {"::ffff:10.0.0.1", false},  // IPv4-mapped private
      {"::ffff:8.8.8.8", true},
      {"64:ff9b::a00:1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(public_address(boost::asio::ip::make_address(c.address)), c.allowed) << c.address;
  }
}

TEST(DeliveryAddress, SubscriptionsNameHttpsUrlsUnlessTestsAllowPlainOnes) {
  EXPECT_TRUE(acceptable_webhook_url("https://hooks.example.com/a", false));
  EXPECT_FALSE(acceptable_webhook_url("http://hooks.example.com/a", false));
  // The flag relaxes only the scheme. A loopback host is accepted here, so this URL check does not
  // judge the address.
  EXPECT_TRUE(acceptable_webhook_url("http://127.0.0.1:9/a", true));
  EXPECT_FALSE(acceptable_webhook_url("ftp://example.com", true));
  EXPECT_FALSE(acceptable_webhook_url("https://", false));
  // A CR LF inside the URL is refused, so a subscription URL cannot carry extra header lines.
  EXPECT_FALSE(acceptable_webhook_url("https://a.example.com/\r\nX: y", false));
}

TEST(WebhookSignature, SignsTimeAndBodyWithTheSecret) {
  // Known answer: HMAC-SHA256("secret", "1700000000.{}").
  EXPECT_EQ(signature_header_value("secret", 1700000000, "{}"),
            "t=1700000000,v1=b8569b78799ff9e3cbff0fc2d63a33a2b57f3282abd07c37ae5e8e7d79a5f163");
  // Changing only the time or only the secret changes the header, so both are part of the signed
  // input.
  EXPECT_NE(signature_header_value("secret", 1700000000, "{}"), signature_header_value("secret", 1700000001, "{}"));
  EXPECT_NE(signature_header_value("secret", 1700000000, "{}"), signature_header_value("other", 1700000000, "{}"));
  const api::Keys keys{"pub", "sec", "jwt-secret"};
  // The subscription secret is the same on every call for a given id and key set, and differs
  // between ids.
  EXPECT_EQ(subscription_secret(keys, "a"), subscription_secret(keys, "a"));
  EXPECT_NE(subscription_secret(keys, "a"), subscription_secret(keys, "b"));
}

}  // namespace
}  // namespace veridraft::agents
