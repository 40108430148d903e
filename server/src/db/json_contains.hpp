#pragma once

#include <boost/json/value.hpp>

namespace veridraft::db {

// JSON containment as PostgreSQL's jsonb @> defines it: objects contain objects whose keys they
// hold with contained values, arrays contain arrays whose every element some element contains,
// scalars equal scalars (numbers compared by value). Pure; thread-safe.
bool json_contains(const boost::json::value& whole, const boost::json::value& part);

}  // namespace veridraft::db
