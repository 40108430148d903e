/*
 * Makes blocking HTTP calls with libcurl. Each public function creates its own easy handle, sets
 * the URL, body and header list, and hands both to perform. perform runs the request, collects the
 * body into an OutgoingResponse, and frees the handle and the list before it returns or throws. No
 * handle is shared between calls, so concurrent calls need no lock. Only post_json can take a peer
 * check, which curl consults through open_checked each time it opens a socket.
 */
#include "auth/outgoing_http.hpp"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "api/query_string.hpp"

namespace veridraft::auth {
namespace {

// This is libcurl's write callback: it appends each received chunk to the std::string given as
// WRITEDATA. Returning the full size*count tells curl that every byte was taken; any other value
// would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Takes ownership of both curl and headers: they are freed after curl_easy_perform whatever its
// result, so callers never free or reuse them. The status is read before the handle goes.
OutgoingResponse perform(CURL* curl, curl_slist* headers,
                         std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  OutgoingResponse response;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // Keeps libcurl from using signals for its time-outs, which matters when calls run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Time-outs get their own exception type so callers can tell a slow provider from an unreachable
  // one; both kinds are std::runtime_error.
  if (code == CURLE_OPERATION_TIMEDOUT) throw OutgoingTimeout("provider did not answer in time");
  if (code != CURLE_OK) throw std::runtime_error(std::string{"provider unreachable: "} + curl_easy_strerror(code));
  return response;
}

// Opens the socket curl asks for only when the peer's address passes the caller's check.
curl_socket_t open_checked(void* check, curlsocktype, curl_sockaddr* address) {
  const auto& allow = *static_cast<const std::function<bool(const sockaddr&)>*>(check);
  if (!allow(address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

}  // namespace

OutgoingResponse post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start the HTTP client");
  std::string body;
  // Names and values are URL-encoded and joined with '&', so fields {a,1},{b,2} become a=1&b=2.
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += api::url_encode(name) + "=" + api::url_encode(value);
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  return perform(curl, headers);
}

OutgoingResponse get_with_bearer(const std::string& url, const std::string& bearer) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start the HTTP client");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer).c_str());
  return perform(curl, headers);
}

OutgoingResponse get_plain(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start the HTTP client");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  return perform(curl, curl_slist_append(nullptr, "Accept: application/json"));
}

OutgoingResponse post_json(const std::string& url, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::chrono::milliseconds timeout, const std::function<bool(const sockaddr&)>& allow_peer) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start the HTTP client");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (allow_peer) {
    // An empty proxy turns off any proxy, including one taken from the environment, so the
    // addresses checked are those of the real destination.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_checked);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &allow_peer);
  }
  // The size is set before COPYPOSTFIELDS so that curl copies exactly body.size() bytes rather
  // than stopping at a NUL.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
  // Only a header named exactly "accept", in any case, suppresses the default Accept.
  const bool accept_given = std::ranges::any_of(headers, [](const auto& header) {
    return header.first.size() == 6 && strncasecmp(header.first.c_str(), "accept", 6) == 0;
  });
  curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
  if (!accept_given) list = curl_slist_append(list, "Accept: application/json");
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  return perform(curl, list, timeout);
}

}  // namespace veridraft::auth
