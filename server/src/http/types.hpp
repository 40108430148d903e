#pragma once

#include <boost/beast/http.hpp>

namespace veridraft::http {

namespace beast_http = boost::beast::http;

using Request = beast_http::request<beast_http::string_body>;
using Status = beast_http::status;
using Field = beast_http::field;
using Verb = beast_http::verb;

// Set by the server on every request to the client's IP address (any incoming copy is removed
// first), for rate limits.
inline constexpr const char* kPeerHeader = "X-Veridraft-Peer";

// A response of any body type (string, file, …), type-erased for writing, with its status kept
// for the request log.
class Response {
 public:
  template <class Body>
  Response(beast_http::response<Body>&& message)  // NOLINT: implicit by design
      : status_(message.result_int()), message_(std::move(message)) {}

  unsigned status() const { return status_; }
  beast_http::message_generator& message() { return message_; }

 private:
  unsigned status_;
  beast_http::message_generator message_;
};

}  // namespace veridraft::http
