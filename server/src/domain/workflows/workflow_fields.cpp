#include "domain/workflows/workflow_fields.hpp"

#include "api/api_error.hpp"
#include "domain/workflows/workflow_records.hpp"

namespace veridraft::domain {
namespace {

constexpr std::size_t kMaxTitle = 500;
constexpr std::size_t kMaxText = 20000;

[[noreturn]] void refuse(const std::string& message) {
  throw api::ApiError(http::Status::bad_request, "22023", message);
}

}  // namespace

void check_priority(std::string_view priority) {
  if (priority != "low" && priority != "normal" && priority != "high" && priority != "urgent") {
    refuse("알 수 없는 우선순위입니다: " + std::string{priority});
  }
}

void check_due_date(std::string_view date) {
  if (!is_iso_date(date)) refuse("기한은 yyyy-mm-dd 형식이어야 합니다.");
}

void check_title(std::string_view title) {
  if (title.find_first_not_of(" \t\r\n") == std::string_view::npos) refuse("제목을 입력하세요.");
  if (title.size() > kMaxTitle) refuse("제목이 너무 깁니다.");
}

void check_record_update(const boost::json::object& body, std::string_view title_column) {
  for (const auto& entry : body) {
    const auto& value = entry.value();
    if (entry.key() == title_column) {
      check_title(value.is_string() ? std::string_view{value.as_string()} : std::string_view{});
    } else if (entry.key() == "priority") {
      check_priority(value.is_string() ? std::string_view{value.as_string()} : std::string_view{"?"});
    } else if (entry.key() == "due_date" && !value.is_null()) {
      check_due_date(value.is_string() ? std::string_view{value.as_string()} : std::string_view{});
    } else if (value.is_string() && value.as_string().size() > kMaxText) {
      refuse("입력한 내용이 너무 깁니다.");
    }
  }
}

}  // namespace veridraft::domain
