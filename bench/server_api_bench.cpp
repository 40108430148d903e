// Server API figures: reading one sheet's 2,000 live markups over REST at 16 connections next to
// the same query in-process (the limit), one autosave of 500 changed markups (the change-set
// procedure beside the revive, upsert and server-diff select it replaced), and password sign-in. Starts
// build/server/veridraft-server on SQLite, and on PostgreSQL when VERIDRAFT_BENCH_POSTGRES holds a database URL.
// Figures are printed, not asserted.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/caller.hpp"
#include "db/database.hpp"
#include "rest/row_json.hpp"
#include "rest/sql_parts.hpp"
#include "schema/catalog.hpp"

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using Clock = std::chrono::steady_clock;

// Number of markups seeded into the sheet and the row count every read must return; with a
// 900-character label in each row, a full read body holds at least 2000 × 900 = 1,800,000 bytes,
// which the REST read check relies on.
constexpr int kMarkups = 2000;
// Threads per throughput run, each with its own keep-alive connection; also the pool size of the
// in-process database, so both read paths run at the same concurrency.
constexpr int kConnections = 16;
// Threads stop starting requests once this passes, but a request begun just before still finishes,
// so the rate divides by the measured elapsed time instead of this value.
constexpr auto kReadDuration = std::chrono::seconds(4);
// Each round yields one sample for each autosave path; with 40 samples p99 picks index min(39,
// floor(0.99 × 40) = 39), which is the slowest run.
constexpr int kAutosaveRuns = 40;
// With 15 samples the p50 is index floor(0.5 × 15) = 7, the eighth fastest sign-in.
constexpr int kSignIns = 15;

// Owns the spawned server and its temporary folder; the destructor runs on any exit from run(),
// exceptions included, stops the process with SIGTERM and reaps it with waitpid. pid stays 0 until
// the spawn succeeds, so a failed start signals nothing.
struct RunningServer {
  pid_t pid = 0;
  std::string host;
  std::string port;
  std::filesystem::path data;
  ~RunningServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    // Errors while deleting the folder are swallowed, since a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }
};

// build/bench/bench_server_api → build/server/veridraft-server
std::filesystem::path server_binary() {
  // The path comes from the benchmark's own executable, not the working directory, so it holds
  // wherever the benchmark is started from; /proc/self/exe exists only on Linux.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return exe.parent_path().parent_path() / "server" / "veridraft-server";
}

// Starts the server and waits for its address line.
void start_server(RunningServer& server, const std::filesystem::path& binary, const std::string& database) {
  // Joining the process id with a steady-clock tick count gives the SQLite and PostgreSQL runs of
  // one process, and parallel benchmark processes, separate folders.
  server.data = std::filesystem::temp_directory_path() / ("vd-bench-" + std::to_string(getpid()) + "-" +
                                                          std::to_string(Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(server.data);
  // The server's standard output goes here; the address line is read back from this file.
  const auto log = server.data / "server.log";
  // Sessions straight from sign-up; the whole sheet in one read (the client reads it in pages of
  // the default 1,000 rows), so the figure stays comparable.
  std::vector<std::string> args{binary.string(),      "--listen", "127.0.0.1:0",        "--data",
                                server.data.string(), "--client", server.data.string(), "--mailer-autoconfirm",
                                "--rows-max",         "2000",     "--rows-default",     "2000"};
  // An empty string leaves the server on its default database; for that case the in-process read
  // opens sqlite: plus veridraft.db inside this data folder, so both paths read the same file.
  if (!database.empty()) {
    args.push_back("--database");
    args.push_back(database);
  }
  // posix_spawn wants a null-terminated array of mutable char pointers; they point into args,
  // which stays alive across the spawn.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // fd 1 is opened on the log (created or truncated, mode 0600) and fd 2 on /dev/null, so server
  // messages never mix with the printed figures.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&server.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + binary.string());
  }
  posix_spawn_file_actions_destroy(&actions);
  // Listening on port 0 lets the system pick a free port, so the real one must be read from the
  // log: up to 200 polls 50 ms apart, about 10 s, each reopening the file and scanning from its
  // start because it grows while the server starts.
  for (int i = 0; i < 200; ++i) {
    std::ifstream in{log};
    std::string line;
    while (std::getline(in, line)) {
      const std::string marker = "Veridraft is running at http://";
      if (const auto at = line.find(marker); at != std::string::npos) {
        const auto address = line.substr(at + marker.size());
        server.host = address.substr(0, address.rfind(':'));
        server.port = address.substr(address.rfind(':') + 1);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Even on this timeout the RunningServer destructor still stops the process and removes the
  // folder.
  throw std::runtime_error("the server did not start");
}

// One keep-alive connection.
class Client {
 public:
  // Each client has its own io_context, so clients on different threads share no state; the
  // connection is made once here and reused by every call.
  Client(const std::string& host, const std::string& port) : stream_(io_) {
    asio::ip::tcp::resolver resolver{io_};
    stream_.connect(resolver.resolve(host, port));
  }
  // Sends one HTTP/1.1 request and blocks until the whole response is read, returning status code
  // and body; the given headers are set after the defaults and may replace them, and
  // prepare_payload sets Content-Length so the server can find the body's end on the kept-alive
  // connection.
  std::pair<unsigned, std::string> call(http::verb verb, const std::string& target, const std::string& body,
                                        const std::vector<std::pair<std::string, std::string>>& headers) {
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    request.prepare_payload();
    http::write(stream_, request);
    http::response<http::string_body> response;
    http::read(stream_, buffer_, response);
    return {response.result_int(), std::move(response.body())};
  }

 private:
  asio::io_context io_;
  beast::tcp_stream stream_;
  // Kept across calls because http::read may take in bytes past one response, and those belong to
  // the next one.
  beast::flat_buffer buffer_;
};

struct Fixture {
  std::string key, token, user_id, project, sheet;
};

// The ann_ids "m0", "m1", … are the same every call, so later upserts hit the seeded rows through
// (sheet_id, ann_id); round changes only the seconds of updatedAt, 10 + round % 40, so round 3
// gives 13 and round 45 gives 15.
json::array markup_rows(const Fixture& fixture, int count, int round) {
  json::array rows;
  const std::string filler(900, 'x');
  for (int i = 0; i < count; ++i) {
    const std::string id = "m" + std::to_string(i);
    rows.push_back(json::object{
        {"sheet_id", fixture.sheet},
        {"project_id", fixture.project},
        {"ann_id", id},
        {"kind", "rect"},
        {"payload",
         json::object{{"id", id},
                      {"type", "rect"},
                      {"pageIndex", 0},
                      {"label", filler},
                      {"updatedAt", "2026-01-01T00:00:" + std::to_string(10 + round % 40) + ".000Z"},
                      {"geometry", json::object{{"type", "rect"},
                                                {"points", json::array{json::object{{"x", i}, {"y", i + 1}},
                                                                       json::object{{"x", i + 2}, {"y", i + 3}}}}}}}},
        {"page_index", 0},
        {"layer", "기본"},
        {"review_status", "none"},
        {"deleted_at", nullptr}});
  }
  return rows;
}

Fixture prepare(RunningServer& server) {
  Fixture fixture;
  std::ifstream keys{server.data / "keys.json"};
  std::stringstream text;
  text << keys.rdbuf();
  fixture.key = std::string{json::parse(text.str()).at("publishable_key").as_string()};
  Client client{server.host, server.port};
  // Return=representation makes inserts answer with the created rows as an array, which is why the
  // project and sheet ids are read from element 0.
  const auto api = [&](const std::string& token) {
    return std::vector<std::pair<std::string, std::string>>{
        {"apikey", fixture.key}, {"Authorization", "Bearer " + token}, {"Prefer", "return=representation"}};
  };
  // The answer carries a session straight away because the server runs with --mailer-autoconfirm.
  const auto signup =
      client.call(http::verb::post, "/auth/v1/signup", R"({"email":"bench@example.com","password":"bench password"})",
                  {{"apikey", fixture.key}});
  const auto session = json::parse(signup.second);
  fixture.token = std::string{session.at("access_token").as_string()};
  fixture.user_id = std::string{session.at("user").at("id").as_string()};
  const auto project =
      json::parse(client.call(http::verb::post, "/rest/v1/projects", R"({"name":"bench"})", api(fixture.token)).second);
  fixture.project = std::string{project.at(0).at("id").as_string()};
  const auto sheet = json::parse(
      client
          .call(http::verb::post, "/rest/v1/sheets",
                json::serialize(json::object{{"project_id", fixture.project}, {"name", "S"}}), api(fixture.token))
          .second);
  fixture.sheet = std::string{sheet.at(0).at("id").as_string()};
  auto headers = api(fixture.token);
  // The last header is Prefer; replacing it turns the seeding insert into an upsert that returns
  // no body, and success is then 201.
  headers.back().second = "resolution=merge-duplicates,return=minimal";
  const auto seeded = client.call(http::verb::post, "/rest/v1/markups?on_conflict=sheet_id,ann_id",
                                  json::serialize(markup_rows(fixture, kMarkups, 0)), headers);
  if (seeded.first != 201) throw std::runtime_error("seeding failed: " + seeded.second.substr(0, 200));
  return fixture;
}

// Sorts its own copy and picks index floor(p × n), clamped to the last: n = 40 and p = 0.5 give
// index 20.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// work is called once inside each thread to build that thread's job, for example its own
// connection, and the job then repeats until the deadline; an exception in any thread makes the
// result 0 instead of a partial rate.
template <class Work>
double requests_per_second(Work work) {
  std::atomic<long> done{0};
  std::atomic<bool> failed{false};
  const auto until = Clock::now() + kReadDuration;
  const auto started = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kConnections; ++i) {
    // Captures done, failed, until and work by reference, which holds because every thread is
    // joined before the function returns.
    threads.emplace_back([&] {
      try {
        auto job = work();
        while (Clock::now() < until) {
          job();
          ++done;
        }
      } catch (const std::exception& error) {
        failed = true;
        std::cerr << "  failed: " << error.what() << "\n";
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // For example, 3,200 completed jobs over 4.05 s measured give about 790 requests per second.
  return failed ? 0 : static_cast<double>(done) / seconds;
}

// One full pass against one database: start and seed the server, compare read rates, time the
// autosave paths, then sign-ins; the server stops when this returns.
void run(const std::string& label, const std::filesystem::path& binary, const std::string& database) {
  RunningServer server;
  start_server(server, binary, database);
  const Fixture fixture = prepare(server);
  std::printf("== %s\n", label.c_str());

  const std::string target =
      "/rest/v1/markups?select=*&sheet_id=eq." + fixture.sheet + "&deleted_at=is.null&order=created_at.asc";
  const double rest_rps = requests_per_second([&] {
    auto client = std::make_shared<Client>(server.host, server.port);
    // The returned job keeps its client alive through the captured shared_ptr, since it outlives
    // the call that built it.
    return [client, &fixture, target] {
      const auto answer = client->call(http::verb::get, target, "",
                                       {{"apikey", fixture.key}, {"Authorization", "Bearer " + fixture.token}});
      // A body shorter than 2000 × 900 bytes cannot hold every label, so it counts as a failed
      // read.
      if (answer.first != 200 || answer.second.size() < kMarkups * 900) throw std::runtime_error("bad read");
    };
  });

  // The same query through the database layer, serialised to JSON, without HTTP.
  const std::string url = database.empty() ? "sqlite:" + (server.data / "veridraft.db").string() : database;
  // A separate pool of kConnections connections to the database the server is using, opened next
  // to the running server.
  veridraft::db::Database direct{url, kConnections};
  const auto* table = veridraft::schema::find_table("markups");
  // The signed-up user with the authenticated role, so the query goes through the table's select
  // rules for that user.
  veridraft::api::Caller caller{veridraft::api::Role::authenticated, fixture.user_id, "bench@example.com", ""};
  const double direct_rps = requests_per_second([&] {
    // The parameters and SQL are rebuilt on every call, so query building is inside the timing;
    // params.add returns the placeholder written into the SQL, and params.params() hands the
    // collected values to exec.
    return [&] {
      veridraft::rest::SqlParams params;
      const auto items = veridraft::rest::parse_select(*table, "*");
      const std::string sql =
          "SELECT " + veridraft::rest::select_list_sql(*table, items, caller, params) +
          " FROM markups WHERE markups.sheet_id = " + params.add(veridraft::db::Param::of(fixture.sheet)) +
          " AND markups.deleted_at IS NULL AND " + veridraft::rest::rule_sql(table->rules.select, caller, params) +
          " ORDER BY markups.created_at ASC NULLS LAST";
      const auto result =
          direct.transaction([&](veridraft::db::Connection& c) { return c.exec(sql, params.params()); }, false);
      // The rows are encoded to JSON so the in-process figure includes the same encoding step a
      // REST answer needs.
      const auto body = veridraft::rest::rows_to_json_array(result, veridraft::rest::select_types(items));
      if (result.rows.size() != kMarkups || body.empty()) throw std::runtime_error("bad direct read");
    };
  });
  // The ratio is REST over in-process, and 0 when the in-process run failed: 400 against 900
  // requests per second gives 0.44, under the 0.5 goal.
  std::printf("read %d markups, %d connections: REST %.1f req/s, in-process %.1f req/s, ratio %.2f (goal >= 0.5)\n",
              kMarkups, kConnections, rest_rps, direct_rps, direct_rps > 0 ? rest_rps / direct_rps : 0.0);

  // One autosave of 500 changed markups: the change set in one procedure call, beside the three
  // requests it replaced (revive, upsert, server-diff select).
  Client client{server.host, server.port};
  const std::vector<std::pair<std::string, std::string>> auth{{"apikey", fixture.key},
                                                              {"Authorization", "Bearer " + fixture.token}};
  // "m0" to "m499" are the first 500 seeded markups, the rows both autosave paths rewrite.
  json::array ids;
  for (int i = 0; i < 500; ++i) ids.push_back(json::value("m" + std::to_string(i)));
  std::vector<double> whole_ms, change_set_ms;
  // The three-request path uses round 2 × round and the change set 2 × round + 1, so consecutive
  // saves always carry different updatedAt seconds: round 1 gives 12 then 13, round 20 gives 10
  // then 11.
  for (int round = 1; round <= kAutosaveRuns; ++round) {
    auto started = Clock::now();
    // Only the upsert's status is checked; the revive and diff-select answers are not.
    client.call(http::verb::post, "/rest/v1/rpc/revive_markups",
                json::serialize(json::object{{"p_sheet", fixture.sheet}, {"p_ann_ids", ids}}), auth);
    auto headers = auth;
    headers.emplace_back("Prefer", "resolution=merge-duplicates,return=representation");
    const auto upsert = client.call(http::verb::post, "/rest/v1/markups?on_conflict=sheet_id,ann_id&select=id",
                                    json::serialize(markup_rows(fixture, 500, 2 * round)), headers);
    if (upsert.first != 201) throw std::runtime_error("autosave failed: " + upsert.second.substr(0, 200));
    client.call(http::verb::get,
                "/rest/v1/markups?select=id,ann_id&sheet_id=eq." + fixture.sheet + "&author=eq." + fixture.user_id +
                    "&deleted_at=is.null",
                "", auth);
    // Covers all three requests, from before the revive to after the select.
    whole_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());

    json::array changed = markup_rows(fixture, 500, 2 * round + 1);
    for (auto& row : changed) {
      // The change set carries the sheet in p_sheet, so these three keys are removed from each
      // row.
      for (const char* key : {"sheet_id", "project_id", "deleted_at"}) row.as_object().erase(key);
    }
    // Reset so the change-set sample times only the save_markups call.
    started = Clock::now();
    const auto saved = client.call(
        http::verb::post, "/rest/v1/rpc/save_markups",
        json::serialize(json::object{{"p_sheet", fixture.sheet}, {"p_rows", changed}, {"p_removed", json::array{}}}),
        auth);
    if (saved.first != 200) throw std::runtime_error("change-set save failed: " + saved.second.substr(0, 200));
    change_set_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  std::printf(
      "autosave of 500 markups: change set p50 %.1f ms, p99 %.1f ms (goal p99 < 100 ms); "
      "revive + upsert + diff select p50 %.1f ms, p99 %.1f ms (replaced)\n",
      percentile(change_set_ms, 0.5), percentile(change_set_ms, 0.99), percentile(whole_ms, 0.5),
      percentile(whole_ms, 0.99));

  // Reuses the autosave connection; each sample is one password grant.
  std::vector<double> sign_in_ms;
  for (int i = 0; i < kSignIns; ++i) {
    const auto started = Clock::now();
    const auto answer =
        client.call(http::verb::post, "/auth/v1/token?grant_type=password",
                    R"({"email":"bench@example.com","password":"bench password"})", {{"apikey", fixture.key}});
    if (answer.first != 200) throw std::runtime_error("sign-in failed");
    sign_in_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  std::printf("password sign-in (Argon2id, libsodium interactive limits): p50 %.1f ms\n", percentile(sign_in_ms, 0.5));
}

}  // namespace

// SQLite always runs, PostgreSQL only when the variable is set and non-empty; an exception from
// either run prints its message and exits with 1, after any figures already printed.
int main() {
  try {
    const auto binary = server_binary();
    run("SQLite", binary, "");
    if (const char* postgres = std::getenv("VERIDRAFT_BENCH_POSTGRES"); postgres && *postgres) {
      run("PostgreSQL", binary, postgres);
    } else {
      std::printf("== PostgreSQL: skipped (set VERIDRAFT_BENCH_POSTGRES)\n");
    }
  } catch (const std::exception& error) {
    std::cerr << "bench_server_api: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
