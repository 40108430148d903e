#include "ops/metrics.hpp"

#include <spdlog/fmt/fmt.h>

namespace veridraft::ops {

std::string escape_label(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

void Metrics::Histogram::observe(double seconds) {
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      ++buckets[i];
      break;
    }
  }
  ++count;
  sum += seconds;
}

void Metrics::record_request(std::string_view route, unsigned status, std::chrono::microseconds elapsed) {
  const double seconds = static_cast<double>(elapsed.count()) / 1e6;
  const std::lock_guard lock{mutex_};
  ++requests_[{std::string{route}, status}];
  latency_[std::string{route}].observe(seconds);
}

void Metrics::record_statement(std::chrono::microseconds elapsed) {
  const std::lock_guard lock{mutex_};
  statements_.observe(static_cast<double>(elapsed.count()) / 1e6);
}

void Metrics::add_gauge(std::string name, std::string help, std::function<double()> read) {
  const std::lock_guard lock{mutex_};
  gauges_.push_back({std::move(name), std::move(help), std::move(read)});
}

void Metrics::add_counter(std::string name, std::string help, std::function<double()> read) {
  const std::lock_guard lock{mutex_};
  gauges_.push_back({std::move(name), std::move(help), std::move(read), "counter"});
}

namespace {

// Buckets are stored per range; the format wants them cumulative, ending with +Inf = count.
void render_histogram(std::string& out, std::string_view name, std::string_view labels, const auto& histogram) {
  const std::string sep = labels.empty() ? "" : ",";
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < Metrics::kBuckets.size(); ++i) {
    running += histogram.buckets[i];
    out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, Metrics::kBuckets[i], running);
  }
  out += fmt::format("{}_bucket{{{}{}le=\"+Inf\"}} {}\n", name, labels, sep, histogram.count);
  const std::string braces = labels.empty() ? "" : fmt::format("{{{}}}", labels);
  out += fmt::format("{}_sum{} {}\n{}_count{} {}\n", name, braces, histogram.sum, name, braces, histogram.count);
}

}  // namespace

std::string Metrics::render() const {
  std::vector<Gauge> gauges;
  std::string out;
  {
    const std::lock_guard lock{mutex_};
    out += "# HELP veridraft_http_requests_total Requests answered, by route and status.\n";
    out += "# TYPE veridraft_http_requests_total counter\n";
    for (const auto& [key, count] : requests_) {
      out += fmt::format("veridraft_http_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", escape_label(key.first),
                         key.second, count);
    }
    out += "# HELP veridraft_http_request_seconds Time from the first byte of a request to the last of its answer.\n";
    out += "# TYPE veridraft_http_request_seconds histogram\n";
    for (const auto& [route, histogram] : latency_) {
      render_histogram(out, "veridraft_http_request_seconds", fmt::format("route=\"{}\"", escape_label(route)),
                       histogram);
    }
    out +=
        "# HELP veridraft_db_transaction_seconds Database transactions, from asking for a connection to commit or "
        "rollback.\n";
    out += "# TYPE veridraft_db_transaction_seconds histogram\n";
    render_histogram(out, "veridraft_db_transaction_seconds", "", statements_);
    gauges = gauges_;
  }
  // Gauges read other parts' state: outside the lock, so none of them can wait on this one.
  for (const auto& gauge : gauges) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n{} {}\n", gauge.name, gauge.help, gauge.name, gauge.type,
                       gauge.name, gauge.read());
  }
  return out;
}

}  // namespace veridraft::ops
