#pragma once

#include <stdexcept>
#include <string>

#include "http/types.hpp"

namespace veridraft::api {

// A refusal in the protocol's shape: status plus {code, message, details, hint}. Thrown inside
// request handling and turned into the response at the route's edge.
class ApiError : public std::runtime_error {
 public:
  ApiError(http::Status status, std::string code, std::string message, std::string details = {}, std::string hint = {})
      : std::runtime_error(message),
        status_(status),
        code_(std::move(code)),
        details_(std::move(details)),
        hint_(std::move(hint)) {}
  http::Status status() const { return status_; }
  const std::string& code() const { return code_; }
  const std::string& details() const { return details_; }
  const std::string& hint() const { return hint_; }

 private:
  http::Status status_;
  std::string code_;
  std::string details_;
  std::string hint_;
};

}  // namespace veridraft::api
