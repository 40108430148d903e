#pragma once

#include <boost/asio/ip/address.hpp>

#include <string_view>

// Where webhooks may go: addresses on the public internet only. Loopback, private, link-local,
// carrier-grade NAT, unique-local, multicast, unspecified and cloud metadata addresses are refused,
// so a subscription cannot make the server call into its own network. Pure; thread-safe.
namespace veridraft::agents {

bool public_address(const boost::asio::ip::address& address) noexcept;

// The URL a subscription may name: https://, or http:// too when `allow_plain_http` (a test-only
// setting for a loopback receiver). Host names are checked when each delivery connects.
bool acceptable_webhook_url(std::string_view url, bool allow_plain_http) noexcept;

}  // namespace veridraft::agents
