#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft::http {

// A list of addresses and CIDR blocks ("10.0.0.0/8", "::1"); IPv4-mapped IPv6 addresses count as
// the IPv4 address they carry. Immutable once built; thread-safe.
class AddressBlocks {
 public:
  // Throws std::invalid_argument naming the setting and the entry that is neither an address nor
  // a CIDR block.
  AddressBlocks(const std::vector<std::string>& entries, std::string_view setting);

  bool contains(const boost::asio::ip::address& address) const;
  // The same for an address in text; false for text that is no address.
  bool contains(std::string_view address) const;

 private:
  struct Block {
    boost::asio::ip::address network;
    unsigned prefix = 0;
  };
  std::vector<Block> blocks_;
};

// The proxies whose X-Forwarded-For is believed. Immutable once built; thread-safe.
class TrustedProxies {
 public:
  // Throws std::invalid_argument naming the entry that is neither an address nor a CIDR block.
  explicit TrustedProxies(const std::vector<std::string>& entries = {}) : blocks_(entries, "--trusted-proxy") {}

  bool trusted(const boost::asio::ip::address& address) const { return blocks_.contains(address); }

  // The client's address: the peer itself, unless the peer is a trusted proxy, in which case the
  // right-most X-Forwarded-For entry that is not a trusted proxy (entries a client wrote itself sit
  // further left and are never reached). Pure.
  std::string client_address(const boost::asio::ip::address& peer, std::string_view forwarded_for) const;

 private:
  AddressBlocks blocks_;
};

}  // namespace veridraft::http
