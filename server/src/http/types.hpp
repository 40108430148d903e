#pragma once

#include <boost/beast/http.hpp>

#include "http/request_id.hpp"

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
  // An answer made while a request is handled carries that request's id (see RequestIdScope).
  template <class Body>
  Response(beast_http::response<Body>&& message)  // NOLINT: implicit by design
      : status_(message.result_int()), message_(with_request_id(std::move(message))) {}

  unsigned status() const { return status_; }
  beast_http::message_generator& message() { return message_; }

 private:
  template <class Body>
  static beast_http::response<Body> with_request_id(beast_http::response<Body>&& message) {
    if (const auto id = current_request_id(); !id.empty()) message.set("X-Request-Id", id);
    return std::move(message);
  }

  unsigned status_;
  beast_http::message_generator message_;
};

}  // namespace veridraft::http
