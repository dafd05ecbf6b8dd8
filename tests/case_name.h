// The names of a parameterised table's cases, taken from each case's `name` member: in the
// test's own name (INSTANTIATE_TEST_SUITE_P's name generator CaseName<Case>) and wherever
// gtest prints the parameter (PrintTo), so a failing case says which it is rather than
// showing its bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// In the unnamed namespace, which is the one the test files keep their case types in: gtest
// finds PrintTo beside the type it prints.
namespace {

template <typename Case>
concept NamedCase = requires(const Case& c) {
  std::string(c.name);
};

template <NamedCase Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace
