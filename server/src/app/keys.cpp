#include "app/keys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "crypto/tokens.hpp"

namespace veridraft::app {
namespace json = boost::json;

api::Keys generate_keys() {
  return {"sb_publishable_" + crypto::random_alphanumeric(31), "sb_secret_" + crypto::random_alphanumeric(31),
          crypto::random_token(32)};
}

api::Keys load_or_create_keys(const std::filesystem::path& data_dir, api::Keys given) {
  const auto path = data_dir / "keys.json";
  api::Keys stored;
  if (std::filesystem::exists(path)) {
    std::ifstream in{path};
    std::stringstream text;
    text << in.rdbuf();
    boost::system::error_code error;
    const auto value = json::parse(text.str(), error);
    if (error || !value.is_object()) throw std::runtime_error("unreadable key file " + path.string());
    const auto read = [&](const char* name) {
      const auto* item = value.as_object().if_contains(name);
      return item && item->is_string() ? std::string{item->as_string()} : std::string{};
    };
    stored = {read("publishable_key"), read("secret_key"), read("jwt_secret")};
  } else {
    stored = generate_keys();
    const std::string text = json::serialize(json::object{
        {"publishable_key", stored.publishable}, {"secret_key", stored.secret}, {"jwt_secret", stored.jwt_secret}});
    // Created with 0600 from the start, so the secrets are never readable by others.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create key file " + path.string());
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write key file " + path.string());
  }
  if (given.publishable.empty()) given.publishable = stored.publishable;
  if (given.secret.empty()) given.secret = stored.secret;
  if (given.jwt_secret.empty()) given.jwt_secret = stored.jwt_secret;
  if (given.publishable.empty() || given.secret.empty() || given.jwt_secret.empty()) {
    throw std::runtime_error("key file " + path.string() + " lacks a key");
  }
  return given;
}

}  // namespace veridraft::app
