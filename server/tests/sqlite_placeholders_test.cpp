/*
 * Checks how the SQLite connection binds numbered $N placeholders. One value may be used several
 * times and in any order, and a statement with thousands of placeholders must still give each
 * number its own value.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "db/sqlite_connection.hpp"

namespace veridraft::db {
namespace {

// An in-memory database lives only as long as its connection, so each test starts empty.
std::unique_ptr<Connection> memory_database() { return open_sqlite(":memory:", {}); }

TEST(SqlitePlaceholders, BindsRepeatedAndOutOfOrderNumbers) {
  const auto connection = memory_database();
  const auto result = connection->exec("SELECT $2 || $1 || $2, $3", {Param::of("a"), Param::of("b")});
  EXPECT_EQ(result.rows.at(0).at(0), std::optional<std::string>{"bab"});
  EXPECT_FALSE(result.rows.at(0).at(1).has_value());  // a number without a value stays NULL
}

TEST(SqlitePlaceholders, KeepsOrderInALargeMultiRowInsert) {
  const auto connection = memory_database();
  connection->exec_script("CREATE TABLE t (a TEXT, b TEXT)");
  std::string sql = "INSERT INTO t (a, b) VALUES ";
  Params params;
  for (int row = 0; row < 3000; ++row) {
    params.push_back(Param::of("a" + std::to_string(row)));
    params.push_back(Param::of("b" + std::to_string(row)));
    // Row r uses $(2r+1) and $(2r+2), so row 2999 uses $5999 and $6000. The statement holds 6000
    // placeholders, and the final lookup checks that none of them shifted.
    sql += (row ? ", ($" : "($") + std::to_string(2 * row + 1) + ", $" + std::to_string(2 * row + 2) + ")";
  }
  connection->exec(sql, params);
  const auto last = connection->exec("SELECT a, b FROM t WHERE a = $1", {Param::of("a2999")});
  ASSERT_EQ(last.rows.size(), 1u);
  EXPECT_EQ(last.rows[0][1], std::optional<std::string>{"b2999"});
}

}  // namespace
}  // namespace veridraft::db
