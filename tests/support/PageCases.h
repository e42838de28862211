#pragma once
// A small page and the exact text expected of it: the rows of the page-text tables.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tallistro::test {

struct PageCase {
    const char* name;
    std::string html;
    std::string text;
};

inline void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

// The row's name as the test's name, for INSTANTIATE_TEST_SUITE_P.
inline std::string PageCaseName(const ::testing::TestParamInfo<PageCase>& info) {
    return info.param.name;
}

}  // namespace tallistro::test
