#include "brevane_meshing/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

// The file's own helpers and tests, apart from the other test files built with it.
namespace parallel_test {

namespace {

namespace par = brevane_meshing::parallel;

TEST(Parallel, ResultsKeepInputOrderWhateverTheThreads) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{0}}) {
        std::optional<par::ThreadLimit> limit;
        if (threads == 1) limit.emplace(1);
        const auto squares = par::indexed_map(1000, [](std::size_t i) { return i * i; });
        ASSERT_EQ(squares.size(), 1000u);
        for (std::size_t i = 0; i < squares.size(); ++i) EXPECT_EQ(squares[i], i * i);
        std::atomic<std::size_t> sum{0};
        par::for_each_index(100, [&](std::size_t i) { sum += i; });
        EXPECT_EQ(sum.load(), 4950u);
        if (threads == 1) {
            EXPECT_EQ(par::max_threads(), 1u);
        }
    }
    EXPECT_TRUE(par::indexed_map(0, [](std::size_t i) { return i; }).empty());
}

TEST(Parallel, FlatMapKeepsTheFirstPairOfAKey) {
    // Item i gives (i % 3, "i"): keys 0, 1, 2 first seen from items 0, 1, 2.
    const auto keyed = par::flat_map_into_hash_map<int, std::string>(9, [](std::size_t i) {
        return std::vector<std::pair<int, std::string>>{{static_cast<int>(i % 3), std::to_string(i)},
                                                        {static_cast<int>(10 + i), "x"}};
    });
    EXPECT_EQ(keyed.map.size(), 12u);
    EXPECT_EQ(keyed.map.at(0), "0");
    EXPECT_EQ(keyed.map.at(2), "2");
    const std::vector<int> first{0, 10, 1, 11, 2, 12, 13};
    EXPECT_EQ(std::vector<int>(keyed.order.begin(), keyed.order.begin() + 7), first);
}

}  // namespace

}  // namespace parallel_test
