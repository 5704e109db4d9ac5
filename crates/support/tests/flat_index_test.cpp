#include "plinwark_support/flat_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>

namespace plinwark_support {
namespace {

// The map holds exactly the reference entries: size, each lookup, one visit
// per entry, a power-of-two slot array at most 70% full.
testing::AssertionResult matches(const FlatIndex& m, const std::map<std::uint64_t, std::uint32_t>& ref) {
    if (m.size() != ref.size() || m.empty() != ref.empty())
        return testing::AssertionFailure() << "size " << m.size() << ", expected " << ref.size();
    for (const auto& [key, value] : ref) {
        if (m.value_of(key) != std::optional<std::uint32_t>(value)) return testing::AssertionFailure() << "key " << key;
        if (!m.contains(key) || m.find(key)->value != value) return testing::AssertionFailure() << "find " << key;
    }
    std::map<std::uint64_t, std::uint32_t> seen;
    for (const auto& [key, value] : m)
        if (!seen.emplace(key, value).second) return testing::AssertionFailure() << "key " << key << " visited twice";
    if (seen != ref) return testing::AssertionFailure() << "iteration differs";
    const std::size_t cap = m.capacity();
    const std::size_t in_slots = ref.size() - (ref.contains(0) ? 1 : 0);
    if ((cap & (cap - 1)) != 0 || in_slots * 10 > cap * 7)
        return testing::AssertionFailure() << in_slots << " entries in " << cap << " slots";
    return testing::AssertionSuccess();
}

TEST(FlatIndex, RandomInsertsAndErasesMatchAMap) {
    // Few distinct keys at a high load: long probe chains, wrapping around
    // the end of the array, with entries erased from their middle. Key 0 is
    // among them.
    struct Case {
        std::uint64_t keys;
        std::uint64_t spread;
    };
    const Case cases[] = {{300, 1}, {40, 1}, {200, 1ULL << 40}};
    for (const Case& c : cases) {
        std::mt19937_64 random(c.keys);
        FlatIndex m;
        std::map<std::uint64_t, std::uint32_t> ref;
        for (int step = 0; step < 20'000; ++step) {
            const std::uint64_t key = (random() % c.keys) * c.spread;
            const auto value = static_cast<std::uint32_t>(random());
            if (random() % 3 == 0) {
                EXPECT_EQ(m.erase(key), ref.erase(key)) << key;
            } else {
                EXPECT_EQ(m.insert_or_assign(key, value), !ref.contains(key)) << key;
                ref[key] = value;
            }
            ASSERT_TRUE(matches(m, ref)) << "step " << step << ", " << c.keys << " keys";
        }
    }
}

TEST(FlatIndex, GrowsThenEmptiesAndCompares) {
    FlatIndex grown;
    std::map<std::uint64_t, std::uint32_t> ref;
    EXPECT_EQ(grown.capacity(), 0U);
    EXPECT_EQ(grown.begin(), grown.end());
    EXPECT_FALSE(grown.contains(0));
    EXPECT_EQ(grown.erase(5), 0U);
    for (std::uint64_t key = 1; key <= 5000; ++key) {
        grown.insert_or_assign(key, static_cast<std::uint32_t>(key * 3));
        ref[key] = static_cast<std::uint32_t>(key * 3);
    }
    ASSERT_TRUE(matches(grown, ref));
    EXPECT_GE(grown.capacity(), 8192U);

    // Equal as sets: the same entries in a smaller array, inserted in another
    // order.
    for (std::uint64_t key = 11; key <= 5000; ++key) grown.erase(key);
    FlatIndex small;
    for (std::uint64_t key = 10; key >= 1; --key) small.insert_or_assign(key, static_cast<std::uint32_t>(key * 3));
    EXPECT_NE(small.capacity(), grown.capacity());
    EXPECT_EQ(small, grown);
    small.insert_or_assign(4, 0);
    EXPECT_NE(small, grown);
    small.insert_or_assign(4, 12);
    small.insert_or_assign(0, 1);
    EXPECT_NE(small, grown);
    grown.insert_or_assign(0, 1);
    EXPECT_EQ(small, grown);

    for (std::uint64_t key = 0; key <= 10; ++key) EXPECT_EQ(grown.erase(key), 1U) << key;
    EXPECT_TRUE(grown.empty());
    EXPECT_EQ(grown.begin(), grown.end());
    EXPECT_EQ(grown, FlatIndex{});
}

}  // namespace
}  // namespace plinwark_support
