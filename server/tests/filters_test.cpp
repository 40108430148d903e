/*
 * Tests the REST filter parser. parse_condition reads the operator, negation and operand of one
 * column's text. split_list cuts comma lists while honouring quotes and parentheses. parse_group
 * builds nested and/or trees and charges each level and condition to a FilterBudget.
 */
#include <gtest/gtest.h>

#include "api/api_error.hpp"
#include "rest/filters.hpp"

using veridraft::rest::Filter;
using veridraft::rest::parse_condition;
using veridraft::rest::parse_group;
using veridraft::rest::split_list;

TEST(FilterParsing, ReadsOperatorsNegationAndOperands) {
  struct Case {
    const char* text;
    const char* op;
    bool negated;
    const char* value;
  };
  // The operator ends at the first dot after an optional not., so everything after it, dots
  // included, is the operand.
  const Case cases[] = {
      {"eq.Alpha", "eq", false, "Alpha"},         {"not.eq.a.b", "eq", true, "a.b"},
      {"like.*a%", "like", false, "*a%"},         {"is.null", "is", false, "null"},
      {"cs.{\"a\":1}", "cs", false, "{\"a\":1}"}, {"gte.2026-01-01", "gte", false, "2026-01-01"},
  };
  for (const auto& c : cases) {
    const Filter filter = parse_condition("col", c.text);
    EXPECT_EQ(filter.op, c.op) << c.text;
    EXPECT_EQ(filter.negated, c.negated) << c.text;
    EXPECT_EQ(filter.value, c.value) << c.text;
  }
}

TEST(FilterParsing, SplitsListsHonouringQuotesAndParentheses) {
  // Quotes are stripped and escaped quotes unwrapped, while a parenthesised part stays whole even
  // when it holds commas.
  EXPECT_EQ(split_list(R"(a,"b,c","d \"e\"",f(g,h))"), (std::vector<std::string>{"a", "b,c", R"(d "e")", "f(g,h)"}));
  const Filter in = parse_condition("name", R"(in.("x,y",z,"semi;colon"))");
  EXPECT_EQ(in.values, (std::vector<std::string>{"x,y", "z", "semi;colon"}));
}

TEST(FilterParsing, ReadsNestedGroups) {
  veridraft::rest::FilterBudget budget;
  // With true the outer group is an any group. Its four leaf conditions are charged against a
  // default budget of 200 conditions.
  const Filter group = parse_group("(a.eq.1,not.and(b.gt.2,c.is.null),d.not.in.(3,4))", true, false, budget);
  EXPECT_EQ(budget.conditions_left, 200u - 4u);
  ASSERT_EQ(group.kind, Filter::Kind::any);
  ASSERT_EQ(group.children.size(), 3u);
  EXPECT_EQ(group.children[1].kind, Filter::Kind::all);
  EXPECT_TRUE(group.children[1].negated);
  EXPECT_EQ(group.children[1].children[0].column, "b");
  EXPECT_TRUE(group.children[2].negated);
  EXPECT_EQ(group.children[2].values, (std::vector<std::string>{"3", "4"}));
}

TEST(FilterParsing, RefusesMalformedInput) {
  // An unknown operator, a missing operand, an unclosed in-list and an in-list without parentheses
  // each throw ApiError.
  for (const char* text : {"zz.1", "eq", "in.(1,2", "in.1,2"}) {
    EXPECT_THROW(parse_condition("col", text), veridraft::api::ApiError) << text;
  }
  // An unclosed group, an unclosed quote, a group without outer parentheses and a member without
  // column.op each throw.
  for (const char* text : {"(a.eq.1", "(a.eq.\"1)", "a.eq.1", "(nodot)"}) {
    veridraft::rest::FilterBudget budget;
    EXPECT_THROW(parse_group(text, true, false, budget), veridraft::api::ApiError) << text;
  }
}

// What one request's filters may cost: nesting and conditions are counted before the work is done.
TEST(FilterParsing, RefusesFiltersOverTheirBudget) {
  const auto nested = [](int depth) {
    std::string text = "a.eq.1";
    // Each pass adds one or( level, and the outer parentheses add one more, so nested(7) is 8
    // levels.
    for (int i = 0; i < depth; ++i) text = "or(" + text + ")";
    return "(" + text + ")";
  };
  const auto flat = [](int count) {
    std::string text = "(";
    // flat(n) puts n conditions at one level, so only the condition count is tested.
    for (int i = 0; i < count; ++i) text += (i ? ",a.eq." : "a.eq.") + std::to_string(i);
    return text + ")";
  };
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {nested(7), true},       // 8 levels with the outer group: the limit
      {nested(8), false},      // one more
      {nested(20000), false},  // the quadratic case: refused at the ninth level, not after parsing it all
      {flat(200), true},      {flat(201), false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh budget, so what one case spends cannot affect the next.
    veridraft::rest::FilterBudget budget{.max_depth = 8, .conditions_left = 200};
    if (c.accepted) {
      EXPECT_NO_THROW(parse_group(c.text, true, false, budget)) << c.text.substr(0, 40);
    } else {
      EXPECT_THROW(parse_group(c.text, true, false, budget), veridraft::api::ApiError) << c.text.substr(0, 40);
    }
  }
}
