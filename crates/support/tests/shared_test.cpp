#include "plinwark_support/shared.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <concepts>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace plinwark_support {
namespace {

// Counts live instances and copies, to see when values are cloned and freed.
struct Tracked {
    // Atomic: the thread tests clone and free values on several threads.
    static inline std::atomic<int> live = 0;
    static inline std::atomic<int> copies = 0;

    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) {
        ++live;
        ++copies;
    }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --live; }

    int value;
};

class SharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::live = 0;
        Tracked::copies = 0;
    }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "a value leaked"; }
};

TEST_F(SharedTest, CopiesShareOneValueUntilTheLastOwnerGoes) {
    auto a = make_shared_value<Tracked>(7);
    EXPECT_TRUE(a.is_unique());
    EXPECT_EQ(a.use_count(), 1u);
    {
        Shared<Tracked> b = a;
        auto c = make_shared_value<Tracked>(0);
        c = b;  // the replaced value goes with its only owner
        EXPECT_FALSE(a.is_unique());
        EXPECT_EQ(a.use_count(), 3u);
        EXPECT_TRUE(ptr_eq(a, c));
        EXPECT_EQ(c->value, 7);
        EXPECT_EQ(Tracked::live, 1);
    }
    EXPECT_TRUE(a.is_unique());
    EXPECT_EQ(Tracked::copies, 0);

    Shared<Tracked> moved = std::move(a);
    EXPECT_TRUE(moved.is_unique());
    EXPECT_EQ(moved->value, 7);
    moved = make_shared_value<Tracked>(8);  // the old value goes with its only owner
    EXPECT_EQ(Tracked::live, 1);
    a = moved;  // a moved-from handle may be assigned again
    EXPECT_EQ(a.use_count(), 2u);
}

TEST_F(SharedTest, SelfAssignmentKeepsTheValue) {
    auto a = make_shared_value<Tracked>(3);
    auto& alias = a;
    a = alias;
    EXPECT_TRUE(a.is_unique());
    a = std::move(alias);
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(SharedTest, MakeMutWritesInPlaceOnlyWhenUnique) {
    auto a = make_shared_value<Tracked>(1);
    const Tracked* original = a.get();
    a.make_mut().value = 2;
    EXPECT_EQ(a.get(), original);
    EXPECT_EQ(Tracked::copies, 0);

    Shared<Tracked> snapshot = a;
    a.make_mut().value = 3;
    EXPECT_EQ(Tracked::copies, 1);
    EXPECT_FALSE(ptr_eq(a, snapshot));
    EXPECT_EQ(snapshot.get(), original);
    EXPECT_EQ(snapshot->value, 2);
    EXPECT_EQ(a->value, 3);
    EXPECT_TRUE(a.is_unique());
    EXPECT_TRUE(snapshot.is_unique());

    // Now unique again: no further copy.
    a.make_mut().value = 4;
    EXPECT_EQ(Tracked::copies, 1);
    EXPECT_EQ(Tracked::live, 2);
}

TEST(Shared, DefaultHoldsValueInitialisedValue) {
    Shared<int> n;
    EXPECT_EQ(*n, 0);
    Shared<std::string> s;
    EXPECT_TRUE(s->empty());
    EXPECT_TRUE(s.is_unique());
    static_assert(!std::is_default_constructible_v<Shared<Tracked>>);
}

TEST(Shared, EqualityComparesContents) {
    auto a = make_shared_value<std::string>("layer");
    auto b = make_shared_value<std::string>("layer");
    auto c = make_shared_value<std::string>("other");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(ptr_eq(a, b));
    EXPECT_TRUE(a != c);
    // Contents decide even for the same allocation: NaN is not equal to itself.
    auto nan = make_shared_value<double>(std::numeric_limits<double>::quiet_NaN());
    auto same = nan;
    EXPECT_FALSE(nan == same);
    static_assert(!std::equality_comparable<Shared<Tracked>>);
    static_assert(std::equality_comparable<Shared<std::string>>);
}

TEST(Shared, ConstAccessOnly) {
    static_assert(std::is_same_v<decltype(*std::declval<Shared<int>&>()), const int&>);
    static_assert(std::is_same_v<decltype(std::declval<Shared<int>&>().get()), const int*>);
    static_assert(std::is_same_v<decltype(std::declval<Shared<int>&>().make_mut()), int&>);
}

// A value may hold handles to values of its own type, as trees of shared
// topology do; this only needs to compile and free the whole tree.
struct Node {
    int id = 0;
    std::vector<Shared<Node>> children;
};

TEST(Shared, SupportsRecursiveValues) {
    auto leaf = make_shared_value<Node>(Node{1, {}});
    auto root = make_shared_value<Node>(Node{0, {leaf, leaf}});
    EXPECT_EQ(leaf.use_count(), 3u);
    root.make_mut().children.pop_back();
    EXPECT_EQ(leaf.use_count(), 2u);
    root = make_shared_value<Node>();
    EXPECT_TRUE(leaf.is_unique());
}

TEST_F(SharedTest, ConcurrentCopiesAndDropsKeepTheCountExact) {
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 2000;
    auto shared = make_shared_value<Tracked>(42);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            // Each thread owns its copy of the handle and copies and drops from it.
            threads.emplace_back([mine = shared] {
                std::vector<Shared<Tracked>> held;
                for (int i = 0; i < ROUNDS; ++i) {
                    held.push_back(mine);
                    if (i % 3 == 0) held.pop_back();
                    if (mine->value != 42) std::abort();
                }
                // Writers get their own copy; everyone else still sees 42.
                Shared<Tracked> writer = mine;
                writer.make_mut().value = 7;
            });
        }
        for (auto& thread : threads) thread.join();
    }
    EXPECT_TRUE(shared.is_unique());
    EXPECT_EQ(shared.use_count(), 1u);
    EXPECT_EQ(shared->value, 42);
    EXPECT_EQ(Tracked::copies, THREADS);
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(SharedTest, LastOwnerOnAnotherThreadFreesTheValue) {
    constexpr int THREADS = 8;
    std::vector<std::thread> threads;
    {
        auto shared = make_shared_value<Tracked>(5);
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([mine = shared] {
                for (int i = 0; i < 1000; ++i) {
                    Shared<Tracked> copy = mine;
                    if (copy->value != 5) std::abort();
                }
            });
        }
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(SharedTest, WeakReferenceUpgradesOnlyWhileTheValueLives) {
    WeakShared<Tracked> weak;
    EXPECT_FALSE(weak.upgrade().has_value());
    EXPECT_TRUE(weak.expired());
    {
        auto owner = make_shared_value<Tracked>(7);
        weak = WeakShared<Tracked>(owner);
        EXPECT_FALSE(weak.expired());
        EXPECT_TRUE(weak.refers_to(owner));
        auto up = weak.upgrade();
        ASSERT_TRUE(up.has_value());
        EXPECT_EQ((*up)->value, 7);
        EXPECT_TRUE(ptr_eq(*up, owner));
        EXPECT_EQ(owner.use_count(), 2u);
    }
    // The value is gone with its last owner although the weak reference stays.
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.upgrade().has_value());
}

TEST_F(SharedTest, WeakReferenceReservesTheIdentity) {
    auto first = make_shared_value<Tracked>(1);
    WeakShared<Tracked> weak(first);
    first = make_shared_value<Tracked>(2);
    // Later values never take the dead value's place, so none compares equal.
    std::vector<Shared<Tracked>> later;
    for (int i = 0; i < 64; ++i) later.push_back(make_shared_value<Tracked>(i));
    for (const auto& v : later) EXPECT_FALSE(weak.refers_to(v));
    EXPECT_FALSE(weak.refers_to(first));
    EXPECT_FALSE(WeakShared<Tracked>().refers_to(first));
}

TEST_F(SharedTest, MakeMutCopiesWhileWeakReferencesExist) {
    auto owner = make_shared_value<Tracked>(3);
    const Tracked* before = owner.get();
    {
        WeakShared<Tracked> weak(owner);
        WeakShared<Tracked> again = weak;
        EXPECT_FALSE(owner.is_unique());
        owner.make_mut().value = 4;
        EXPECT_NE(owner.get(), before);
        EXPECT_EQ(Tracked::copies, 1);
        // The weak references keep naming the old value, which is gone now.
        EXPECT_TRUE(weak.expired());
        EXPECT_FALSE(again.refers_to(owner));
    }
    EXPECT_TRUE(owner.is_unique());
    const Tracked* after = owner.get();
    owner.make_mut().value = 5;
    EXPECT_EQ(owner.get(), after);
    EXPECT_EQ(Tracked::copies, 1);
}

TEST_F(SharedTest, WeakUpgradesRaceWithTheLastOwner) {
    constexpr int ROUNDS = 200;
    for (int r = 0; r < ROUNDS; ++r) {
        auto owner = make_shared_value<Tracked>(9);
        WeakShared<Tracked> weak(owner);
        std::thread t([w = weak] {
            for (int i = 0; i < 100; ++i) {
                if (auto up = w.upgrade(); up && (*up)->value != 9) std::abort();
            }
        });
        owner = make_shared_value<Tracked>(1);
        t.join();
        EXPECT_FALSE(weak.upgrade().has_value());
    }
    EXPECT_EQ(Tracked::live, 0);
}

}  // namespace
}  // namespace plinwark_support
