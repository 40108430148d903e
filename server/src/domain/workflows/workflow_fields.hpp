#pragma once

#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "rpc/registry.hpp"

// Checks of the fields members write directly on items and RFIs (REST updates and procedure
// arguments alike). Each throws api::ApiError 400 with the message the user reads.
namespace veridraft::domain {

void check_priority(std::string_view priority);
// A due date: "yyyy-mm-dd".
void check_due_date(std::string_view date);
// A title or subject: not blank, at most 500 bytes.
void check_title(std::string_view title);
// The fields of a direct update that are present in the body: title (or subject), priority,
// due_date, and the texts' lengths.
void check_record_update(const boost::json::object& body, std::string_view title_column);

// A submittal type: shopDrawing, productData, sample, closeout or other.
void check_submittal_type(std::string_view type);

// Text without leading and trailing white space; the optional form turns a blank text into none.
std::string trimmed(const std::string& text);
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text);

// A pin coordinate argument as the real number to store ("0" when null); refuses a value that is
// not finite.
std::string pin_coordinate(const rpc::Call& call, std::string_view name);

}  // namespace veridraft::domain
