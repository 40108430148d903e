#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veridraft::ops {

// The server's figures for an operator's scraper, in the Prometheus text format: requests by
// route and status with latency histograms, and gauges read when scraped (realtime sockets,
// database pool, mail outbox). Thread-safe.
class Metrics {
 public:
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                   0.1,   0.25,   0.5,   1.0,  2.5,   10.0};

  // One answered request. `route` is the prefix that served it (few values, so the series stay
  // bounded), never the path with its ids and tokens.
  void record_request(std::string_view route, unsigned status, std::chrono::microseconds elapsed);
  // One database transaction of a request.
  void record_statement(std::chrono::microseconds elapsed);

  // A figure read at every scrape; register all before serving.
  void add_gauge(std::string name, std::string help, std::function<double()> read);
  // A running total kept elsewhere (it only grows), read when scraped.
  void add_counter(std::string name, std::string help, std::function<double()> read);

  // Everything in the text exposition format (version 0.0.4).
  std::string render() const;

 private:
  struct Histogram {
    std::array<std::uint64_t, kBuckets.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
    void observe(double seconds);
  };
  struct Gauge {
    std::string name, help;
    std::function<double()> read;
    std::string_view type = "gauge";
  };

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, unsigned>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  Histogram statements_;
  std::vector<Gauge> gauges_;
};

// A label value with the characters the format reserves escaped.
std::string escape_label(std::string_view value);

}  // namespace veridraft::ops
