#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/name_index.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace name_index_test {

namespace {

using plinwark_doc::name_index;
using plinwark_doc::NameIndex;

TEST(NameIndex, FirstOfNamesEqualIgnoringAsciiCaseWins) {
    struct Case {
        std::vector<std::string> names;
        NameIndex index;
    };
    const Case cases[] = {
        {{"WALL", "Wall", "wall"}, {{"wall", 0}}},
        {{"A", "b", "a"}, {{"a", 0}, {"b", 1}}},
        {{}, {}},
        {{"Door", "Window", "Roof"}, {{"door", 0}, {"window", 1}, {"roof", 2}}},
        // Only ASCII letters are lowered: Ä and ä stay apart.
        {{"\xc3\x84RGER", "\xc3\xa4rger"}, {{"\xc3\x84rger", 0}, {"\xc3\xa4rger", 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name_index(c.names), c.index);
        std::vector<std::string_view> views(c.names.begin(), c.names.end());
        EXPECT_EQ(name_index(views), c.index);
    }
}

}  // namespace

}  // namespace name_index_test
