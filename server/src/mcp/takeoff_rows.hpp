#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

// A sheet's take-off computed by the engine on the server, from its markup rows (as read_markups
// answers them) and the sheet's stored calibrations ({"<fileId>:<page>": {pdfPointsPerMm, …}}).
namespace veridraft::mcp {

// {rows: [{id, page_index, kind, label, subject, measure_kind, quantity, unit, uncalibrated,
// unit_price, amount, layer}…], totals: {area_m2, length_m, count, amount}}. Areas in ㎡. Rows of
// markups that carry no quantity are left out. Pure; never throws for odd payloads.
boost::json::object takeoff_of(const boost::json::array& markups, const boost::json::value& calibration);

}  // namespace veridraft::mcp
