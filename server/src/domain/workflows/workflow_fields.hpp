#pragma once

#include <boost/json/object.hpp>

#include <string_view>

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

}  // namespace veridraft::domain
