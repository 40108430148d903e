// veridraft-server: serves the web client and (as it grows) the backend protocol the client speaks.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/settings.hpp"
#include "http/content_security_policy.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "http/static_files.hpp"
#include "releases/release_files.hpp"
#include "veridraft/version.hpp"

namespace {

std::filesystem::path default_client_dir(const char* argv0) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = std::filesystem::absolute(argv0, error);
  // build/server/veridraft-server → build/client
  return exe.parent_path().parent_path() / "client";
}

}  // namespace

int main(int argc, char** argv) {
  int exit_code = 0;
  auto settings = veridraft::app::parse_settings(argc, argv, exit_code);
  if (!settings) return exit_code;

  std::error_code error;
  std::filesystem::create_directories(settings->data_dir, error);
  if (error) {
    std::cerr << "cannot create the data folder " << settings->data_dir << ": " << error.message() << "\n";
    return 1;
  }
  if (settings->client_dir.empty()) settings->client_dir = default_client_dir(argv[0]);
  if (!std::filesystem::is_regular_file(settings->client_dir / "index.html", error)) {
    spdlog::warn("[app] no built web client in {} (run make build)", settings->client_dir.string());
  }

  try {
    boost::asio::io_context io;
    veridraft::http::Router router;
    veridraft::http::Server server{io, router, {.max_body_bytes = settings->max_body_bytes}};
    const auto endpoint = server.listen(settings->listen_host, settings->listen_port);

    const std::string address = "http://" + (endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                                         : endpoint.address().to_string()) +
                                ":" + std::to_string(endpoint.port());
    if (settings->public_url.empty()) settings->public_url = address;

    std::vector<std::string> connect_origins{settings->public_url,
                                             veridraft::http::websocket_origin(settings->public_url)};
    for (const auto& origin : settings->allowed_origins) connect_origins.push_back(origin);
    router.add(veridraft::releases::kReleasesPrefix,
               veridraft::releases::ReleaseFiles{settings->data_dir / "releases"});
    router.set_fallback(veridraft::http::StaticFiles{
        settings->client_dir, veridraft::http::content_security_policy(connect_origins)});

    boost::asio::signal_set signals{io, SIGINT, SIGTERM};
    signals.async_wait([&](const boost::system::error_code&, int) {
      spdlog::info("[app] stopping");
      server.stop();
      io.stop();
    });

    spdlog::info("[app] veridraft-server {} data={}", veridraft::engine_version(), settings->data_dir.string());
    // Scripts and tests wait for this line.
    std::printf("Veridraft is running at %s\n", address.c_str());
    std::fflush(stdout);
    io.run();
  } catch (const std::exception& failure) {
    std::cerr << "veridraft-server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
