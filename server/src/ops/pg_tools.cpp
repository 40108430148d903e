#include "ops/pg_tools.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

extern char** environ;

namespace veridraft::ops {
namespace {

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string{text.substr(i + 1, 2)}, nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

PgTarget split_pg_password(const std::string& url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {url, {}};
  const auto authority = scheme_end + 3;
  const auto at = url.find('@', authority);
  const auto slash = url.find('/', authority);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return {url, {}};
  const auto colon = url.find(':', authority);
  if (colon == std::string::npos || colon > at) return {url, {}};
  return {url.substr(0, colon) + url.substr(at),
          percent_decode(std::string_view{url}.substr(colon + 1, at - colon - 1))};
}

void run_pg_tool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& password) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view{*entry}.starts_with("PGPASSWORD=")) continue;
    environment.emplace_back(*entry);
  }
  if (!password.empty()) environment.push_back("PGPASSWORD=" + password);

  std::vector<char*> argv;
  std::string program = tool;
  argv.push_back(program.data());
  std::vector<std::string> owned = arguments;
  for (auto& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  if (const int error = ::posix_spawnp(&child, tool.c_str(), nullptr, nullptr, argv.data(), envp.data()); error != 0) {
    throw std::runtime_error(tool + " could not be started (is the PostgreSQL client installed?)");
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(tool + " could not be waited for");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(tool + " failed (exit status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "); see its output above");
  }
}

}  // namespace veridraft::ops
