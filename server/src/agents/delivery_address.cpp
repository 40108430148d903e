#include "agents/delivery_address.hpp"

#include <array>
#include <cstdint>

namespace veridraft::agents {
namespace {

struct Block4 {
  std::uint32_t network;
  unsigned prefix;
};

// Not routable on the public internet, or the metadata service of a cloud host (169.254.169.254
// lies in link-local).
constexpr std::array<Block4, 11> kRefused4{{
    {0x00000000, 8},   // 0.0.0.0/8 "this network"
    {0x0A000000, 8},   // 10/8
    {0x64400000, 10},  // 100.64/10 carrier-grade NAT
    {0x7F000000, 8},   // loopback
    {0xA9FE0000, 16},  // 169.254/16 link-local, metadata
    {0xAC100000, 12},  // 172.16/12
    {0xC0000000, 24},  // 192.0.0/24 protocol assignments
    {0xC0A80000, 16},  // 192.168/16
    {0xC6120000, 15},  // 198.18/15 benchmarking
    {0xE0000000, 4},   // multicast
    {0xF0000000, 4},   // reserved and broadcast
}};

bool public_v4(std::uint32_t value) {
  for (const auto& block : kRefused4) {
    const std::uint32_t mask = block.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - block.prefix);
    if ((value & mask) == block.network) return false;
  }
  return true;
}

}  // namespace

bool public_address(const boost::asio::ip::address& address) noexcept {
  if (address.is_v4()) return public_v4(address.to_v4().to_uint());
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return public_v4(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_uint());
  if (v6.is_loopback() || v6.is_unspecified() || v6.is_link_local() || v6.is_multicast() || v6.is_site_local()) {
    return false;
  }
  const auto bytes = v6.to_bytes();
  if ((bytes[0] & 0xFE) == 0xFC) return false;  // fc00::/7 unique local, with fd00:ec2::254 metadata
  if (bytes[0] == 0x00 && bytes[1] == 0x64 && bytes[2] == 0xFF && bytes[3] == 0x9B) return false;  // NAT64
  return true;
}

bool acceptable_webhook_url(std::string_view url, bool allow_plain_http) noexcept {
  const bool https = url.starts_with("https://") && url.size() > 8;
  const bool plain = allow_plain_http && url.starts_with("http://") && url.size() > 7;
  if (!https && !plain) return false;
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == '"') return false;
  }
  return url.size() <= 2048;
}

}  // namespace veridraft::agents
