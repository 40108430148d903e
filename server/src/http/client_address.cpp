/*
 * Parses a list of addresses and CIDR blocks into network/prefix pairs and tests addresses against
 * them by comparing leading bits. TrustedProxies::client_address uses such a list to decide how
 * far to believe an X-Forwarded-For chain, reading it from the right. IPv4-mapped IPv6 addresses
 * are made plain both when blocks are built and when addresses are checked, so one IPv4 block
 * covers both forms.
 */
#include "http/client_address.hpp"

#include <charconv>
#include <stdexcept>

namespace veridraft::http {
namespace asio = boost::asio;

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// IPv4-mapped IPv6 addresses ("::ffff:10.0.0.1") compare as the IPv4 address they carry.
asio::ip::address plain(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

template <class Bytes>
bool same_prefix(const Bytes& a, const Bytes& b, unsigned prefix) {
  // Whole bytes are compared while at least 8 bits remain, then the last partial byte is masked.
  // For prefix 12, byte 0 uses mask 0xFF and byte 1 uses 0xF0, after which prefix is 0 and the
  // loop stops. Prefix 0 matches anything.
  for (std::size_t i = 0; i < a.size() && prefix > 0; ++i) {
    const unsigned bits = prefix >= 8 ? 8 : prefix;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - bits));
    if ((a[i] & mask) != (b[i] & mask)) return false;
    prefix -= bits;
  }
  return true;
}

}  // namespace

AddressBlocks::AddressBlocks(const std::vector<std::string>& entries, std::string_view setting) {
  for (const auto& raw : entries) {
    const std::string_view entry = trimmed(raw);
    if (entry.empty()) continue;
    const auto slash = entry.find('/');
    boost::system::error_code error;
    // The address part is everything before the slash, or the whole entry when there is none. It
    // is made plain before its width is chosen, so an IPv4-mapped network is read as an IPv4 block
    // of width 32.
    const auto network = plain(asio::ip::make_address(std::string{entry.substr(0, slash)}, error));
    const unsigned width = network.is_v4() ? 32 : 128;
    // Without a slash the entry is one address with a full-width prefix, 32 or 128.
    unsigned prefix = width;
    bool ok = !error;
    if (ok && slash != std::string_view::npos) {
      const auto digits = entry.substr(slash + 1);
      const auto [end, parse_error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
      ok = parse_error == std::errc{} && end == digits.data() + digits.size() && !digits.empty() && prefix <= width;
    }
    if (!ok) {
      throw std::invalid_argument(std::string{setting} + ": not an address or CIDR block: " + std::string{entry});
    }
    blocks_.push_back({network, prefix});
  }
}

bool AddressBlocks::contains(std::string_view text) const {
  boost::system::error_code error;
  const auto address = asio::ip::make_address(std::string{text}, error);
  return !error && contains(address);
}

bool AddressBlocks::contains(const asio::ip::address& raw) const {
  const auto address = plain(raw);
  for (const auto& block : blocks_) {
    // An IPv4 address never matches an IPv6 block, and an IPv6 address never matches an IPv4
    // block.
    if (block.network.is_v4() != address.is_v4()) continue;
    const bool inside = address.is_v4()
                            ? same_prefix(address.to_v4().to_bytes(), block.network.to_v4().to_bytes(), block.prefix)
                            : same_prefix(address.to_v6().to_bytes(), block.network.to_v6().to_bytes(), block.prefix);
    if (inside) return true;
  }
  return false;
}

std::string TrustedProxies::client_address(const asio::ip::address& peer, std::string_view forwarded_for) const {
  // For an untrusted peer the header is ignored entirely.
  if (!trusted(peer)) return plain(peer).to_string();
  std::string client = plain(peer).to_string();
  // Walk from the right: each trusted hop vouches for the entry before it.
  while (!forwarded_for.empty()) {
    const auto comma = forwarded_for.rfind(',');
    const auto entry = trimmed(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
    forwarded_for = comma == std::string_view::npos ? std::string_view{} : forwarded_for.substr(0, comma);
    boost::system::error_code error;
    const auto address = asio::ip::make_address(std::string{entry}, error);
    if (error) break;  // garbage: stop at the last hop we could read
    client = plain(address).to_string();
    // The first untrusted entry is the answer. If every entry is trusted, the left-most one is
    // returned.
    if (!trusted(address)) break;
  }
  return client;
}

}  // namespace veridraft::http
