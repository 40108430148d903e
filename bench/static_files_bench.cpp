// Serving the client's entry page and a hashed asset from the static file handler, in-process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "http/static_files.hpp"

namespace {

namespace fs = std::filesystem;
using veridraft::http::Request;
using veridraft::http::StaticFiles;
using veridraft::http::Verb;

fs::path make_client_folder() {
  const fs::path root = fs::temp_directory_path() / "vd-bench-static";
  fs::create_directories(root / "assets");
  std::ofstream{root / "index.html"} << std::string(2'000, 'x');
  std::ofstream{root / "assets" / "index-abc123.js"} << std::string(500'000, 'y');
  return root;
}

void serve(benchmark::State& state, const char* path) {
  // Static, so the folder is written once per process and shared by all three benchmarks.
  static const fs::path root = make_client_folder();
  const StaticFiles files{root, "default-src 'self'"};
  for (auto _ : state) {
    auto response = files(Request{Verb::get, path, 11});
    benchmark::DoNotOptimize(response.status());
  }
}

void BM_EntryPage(benchmark::State& state) { serve(state, "/"); }
void BM_HashedAsset(benchmark::State& state) { serve(state, "/assets/index-abc123.js"); }
// No file exists at this path, so this times the handler's answer for a client route rather than a
// file on disk.
void BM_ClientRouteFallback(benchmark::State& state) { serve(state, "/projects/1/sheets/2"); }

}  // namespace

BENCHMARK(BM_EntryPage);
BENCHMARK(BM_HashedAsset);
BENCHMARK(BM_ClientRouteFallback);
