#pragma once

#include <boost/json/value.hpp>

#include <string_view>

#include "db/value.hpp"
#include "schema/catalog.hpp"

namespace veridraft::rest {

// Turns a filter operand (text) into a parameter of the column's type. Throws ApiError 400
// (22P02, or 22007 for times) when the text is not of that type.
db::Param param_from_text(const schema::Column& column, std::string_view text);
// Turns a JSON body value into a parameter of the column's type (null → NULL). Throws ApiError.
db::Param param_from_json(const schema::Column& column, const boost::json::value& value);
// The same for a bare type (procedure arguments).
db::Param param_from_json(schema::ColumnType type, std::string_view name, const boost::json::value& value);

}  // namespace veridraft::rest
