#pragma once

#include <filesystem>
#include <memory>

#include "db/database.hpp"
#include "http/client_address.hpp"
#include "http/router.hpp"
#include "ops/metrics.hpp"

namespace veridraft::ops {

inline constexpr const char* kMetricsPath = "/metrics";
inline constexpr const char* kReadinessPath = "/health/ready";

// The metrics page, answered only to the configured addresses; to everyone else the page does not
// exist (404), so that it reveals nothing about the server.
http::Router::Handler metrics_route(std::shared_ptr<const Metrics> metrics, http::AddressBlocks allowed);

// 200 when the database answers and the storage folder takes a file, else 503 naming what failed
// (a load balancer takes the instance out until it recovers).
http::Router::Handler readiness_route(db::Database& database, std::filesystem::path storage_dir);

}  // namespace veridraft::ops
