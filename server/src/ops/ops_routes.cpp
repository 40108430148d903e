#include "ops/ops_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <fstream>

#include "api/responses.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::ops {
namespace {

bool database_answers(db::Database& database) {
  try {
    database.transaction([](db::Connection& connection) { connection.exec_script("SELECT 1"); }, false);
    return true;
  } catch (const std::exception& error) {
    spdlog::warn("[ops] readiness: the database does not answer: {}", error.what());
    return false;
  }
}

bool storage_writable(const std::filesystem::path& folder) {
  const auto probe = folder / (".ready-" + crypto::random_uuid());
  std::error_code ignored;
  bool written = false;
  {
    std::ofstream file{probe, std::ios::binary};
    written = static_cast<bool>(file << "ok") && static_cast<bool>(file.flush());
  }
  std::filesystem::remove(probe, ignored);
  if (!written) spdlog::warn("[ops] readiness: the storage folder {} takes no file", folder.string());
  return written;
}

}  // namespace

http::Router::Handler metrics_route(std::shared_ptr<const Metrics> metrics, http::AddressBlocks allowed) {
  return [metrics = std::move(metrics), allowed = std::move(allowed)](http::Request&& request) -> http::Response {
    if (!allowed.contains(request[http::kPeerHeader]) || request.method() != http::Verb::get) {
      return http::json_error(request, http::Status::not_found, "404", "Not found");
    }
    return api::text_response(request, http::Status::ok, metrics->render(), "text/plain; version=0.0.4; charset=utf-8",
                              {{"Cache-Control", "no-store"}});
  };
}

http::Router::Handler readiness_route(db::Database& database, std::filesystem::path storage_dir) {
  return [&database, storage_dir = std::move(storage_dir)](http::Request&& request) -> http::Response {
    const bool db_ok = database_answers(database);
    const bool storage_ok = storage_writable(storage_dir);
    const boost::json::object body{{"status", db_ok && storage_ok ? "ready" : "unavailable"},
                                   {"database", db_ok ? "ok" : "failed"},
                                   {"storage", storage_ok ? "ok" : "failed"}};
    return api::text_response(request, db_ok && storage_ok ? http::Status::ok : http::Status::service_unavailable,
                              boost::json::serialize(body), "application/json; charset=utf-8",
                              {{"Cache-Control", "no-store"}});
  };
}

}  // namespace veridraft::ops
