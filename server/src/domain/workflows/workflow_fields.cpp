/*
 * Validates fields that members write on workflow records and normalises a few argument forms. On
 * the first bad field it throws a 400 ApiError with code "22023" and a message shown to the user.
 * Also trims optional text and turns pin coordinates into stored real numbers.
 */
#include "domain/workflows/workflow_fields.hpp"

#include <cmath>

#include "api/api_error.hpp"
#include "domain/workflows/workflow_records.hpp"

namespace veridraft::domain {
namespace {

constexpr std::size_t kMaxTitle = 500;
// Cap for any other string field of a direct update, counted in bytes of the JSON string.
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
  // Blank means only spaces, tabs, CR and LF, so an empty title is refused here too. The cap is in
  // bytes, so Korean text reaches it at about 166 characters.
  if (title.find_first_not_of(" \t\r\n") == std::string_view::npos) refuse("제목을 입력하세요.");
  if (title.size() > kMaxTitle) refuse("제목이 너무 깁니다.");
}

void check_submittal_type(std::string_view type) {
  for (const std::string_view known : {"shopDrawing", "productData", "sample", "closeout", "other"}) {
    if (type == known) return;
  }
  refuse("알 수 없는 제출물 종류입니다: " + std::string{type});
}

// Checks only keys present in the body. A non-string title becomes empty and is refused as blank.
// A non-string type or priority becomes "?", which no list accepts. A null due_date passes so the
// date can be cleared, while other non-strings are refused as not a date.
void check_record_update(const boost::json::object& body, std::string_view title_column) {
  for (const auto& entry : body) {
    const auto& value = entry.value();
    if (entry.key() == title_column) {
      check_title(value.is_string() ? std::string_view{value.as_string()} : std::string_view{});
    } else if (entry.key() == "submittal_type") {
      check_submittal_type(value.is_string() ? std::string_view{value.as_string()} : std::string_view{"?"});
    } else if (entry.key() == "priority") {
      check_priority(value.is_string() ? std::string_view{value.as_string()} : std::string_view{"?"});
    } else if (entry.key() == "due_date" && !value.is_null()) {
      check_due_date(value.is_string() ? std::string_view{value.as_string()} : std::string_view{});
    } else if (value.is_string() && value.as_string().size() > kMaxText) {
      refuse("입력한 내용이 너무 깁니다.");
    }
  }
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Example: "  ab c \n" has first 2 and last 5, so substr(2, 4) gives "ab c". All-blank text
  // gives an empty string.
  return first == std::string::npos ? std::string{} : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A null input stays null, and text that trims to empty also becomes null.
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = trimmed(*text);
  return value.empty() ? std::nullopt : std::optional<std::string>{std::move(value)};
}

std::string pin_coordinate(const rpc::Call& call, std::string_view name) {
  if (call.is_null(name)) return "0";
  const auto& value = call.json(name);
  const double number = value.is_double()  ? value.as_double()
                        : value.is_int64() ? static_cast<double>(value.as_int64())
                                           : 0.0;
  if (!std::isfinite(number)) rpc::Call::refuse("핀 위치가 올바르지 않습니다.");
  return db::Param::real(number).text;
}

}  // namespace veridraft::domain
