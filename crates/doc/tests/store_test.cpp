#include "plinwark_doc/store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "plinwark_doc/store_json.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace store_test {

namespace {

namespace json = plinwark_support::json;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::store::Chunk;
using plinwark_doc::store::EntityStore;
using plinwark_doc::store::Shard;
using plinwark_doc::store::shard_of;
using plinwark_geom::Vec3;
using plinwark_support::Shared;

Entity line(std::uint64_t handle, double x = 0.0) {
    return Entity{Handle{handle}, Common{}, EntityKind{Line{Vec3{x, 0.0, 0.0}, Vec3{x + 1.0, 1.0, 0.0}}}};
}

// A store holding the handles first, first + 1, ... pushed in that order.
EntityStore pushed(std::uint64_t first, std::uint64_t count) {
    EntityStore s;
    for (std::uint64_t h = first; h < first + count; ++h) s.push(line(h));
    return s;
}

std::vector<std::uint64_t> handles(const EntityStore& s) {
    std::vector<std::uint64_t> out;
    for (const Shared<Entity>& e : s) out.push_back(e->handle.value);
    return out;
}

std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t count) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t h = first; h < first + count; ++h) out.push_back(h);
    return out;
}

std::vector<std::size_t> chunk_sizes(const EntityStore& s) {
    std::vector<std::size_t> out;
    for (const Shared<Chunk>& c : s.chunks()) out.push_back(c->entities.size());
    return out;
}

std::vector<std::uint32_t> chunk_ids(const EntityStore& s) {
    std::vector<std::uint32_t> out;
    for (const Shared<Chunk>& c : s.chunks()) out.push_back(c->id);
    return out;
}

// Checks the store's invariants: every entity once, in one chunk, indexed
// under that chunk's id in the shard of its handle; the count matches; no
// empty or oversized chunk; ids unique and below the next id.
void expect_consistent(const EntityStore& s) {
    std::set<std::uint64_t> seen;
    std::set<std::uint32_t> ids;
    std::uint64_t total = 0;
    for (const Shared<Chunk>& c : s.chunks()) {
        EXPECT_FALSE(c->entities.empty());
        EXPECT_LE(c->entities.size(), plinwark_doc::store::CHUNK_MAX);
        EXPECT_TRUE(ids.insert(c->id).second) << "chunk id " << c->id << " twice";
        EXPECT_LT(c->id, s.next_chunk());
        for (const Shared<Entity>& e : c->entities) {
            const std::uint64_t h = e->handle.value;
            EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " twice";
            EXPECT_EQ(s.chunk_id(e->handle), std::optional<std::uint32_t>(c->id)) << "handle " << h;
            ++total;
        }
    }
    EXPECT_EQ(total, s.len());
    std::uint64_t indexed = 0;
    for (std::size_t k = 0; k < s.shards().size(); ++k) {
        for (const auto& [h, id] : *s.shards()[k]) {
            EXPECT_EQ(shard_of(h), k);
            EXPECT_TRUE(seen.contains(h)) << "index holds absent handle " << h;
        }
        indexed += s.shards()[k]->size();
    }
    EXPECT_EQ(indexed, s.len());
}

// A deep copy of everything a store shows, to prove later that nothing it
// shares was written.
struct Snapshot {
    std::vector<Entity> entities;
    std::vector<std::pair<std::uint32_t, std::size_t>> chunks;
    std::vector<Shard> shards;
    std::uint64_t len = 0;
    std::uint32_t next_chunk = 0;

    explicit Snapshot(const EntityStore& s) : len(s.len()), next_chunk(s.next_chunk()) {
        for (const Shared<Entity>& e : s) entities.push_back(*e);
        for (const Shared<Chunk>& c : s.chunks()) chunks.emplace_back(c->id, c->entities.size());
        for (const Shared<Shard>& sh : s.shards()) shards.push_back(*sh);
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// ------------------------------------------------------------------ shape

TEST(Store, ShardOfHandle) {
    struct Case {
        std::uint64_t handle;
        std::size_t shard;
    };
    const Case cases[] = {{1, 39}, {256, 13}, {257, 53}, {0, 0}};
    EntityStore s;
    for (const Case& c : cases) {
        EXPECT_EQ(shard_of(c.handle), c.shard) << "handle " << c.handle;
        if (c.handle != 0) s.push(line(c.handle));
    }
    // The index files each handle in its own shard.
    EXPECT_TRUE(s.shards()[39]->contains(1));
    EXPECT_TRUE(s.shards()[13]->contains(256));
    EXPECT_TRUE(s.shards()[53]->contains(257));
    // The product wraps: the top handle lands in range.
    EXPECT_LT(shard_of(UINT64_MAX), 64U);
}

TEST(Store, NewStoreIsEmpty) {
    const EntityStore s;
    EXPECT_TRUE(s.chunks().empty());
    EXPECT_EQ(s.shards().size(), 64U);
    for (const Shared<Shard>& sh : s.shards()) EXPECT_TRUE(sh->empty());
    EXPECT_EQ(s.len(), 0U);
    EXPECT_EQ(s.next_chunk(), 0U);
    EXPECT_EQ(s.begin(), s.end());
    EXPECT_EQ(json::to_text(s), "[]");
    EXPECT_EQ(s, EntityStore{});
}

TEST(Store, PushFillsChunksOf1024) {
    EntityStore s = pushed(1, 1024);
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024}));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0}));
    s.push(line(1025));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1}));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(s.chunk_id(Handle{1024}), std::optional<std::uint32_t>(0));
    EXPECT_EQ(s.chunk_id(Handle{1025}), std::optional<std::uint32_t>(1));
    EXPECT_EQ(s.len(), 1025U);
    EXPECT_EQ(handles(s), range(1, 1025));
    ASSERT_NE(s.get(Handle{700}), nullptr);
    EXPECT_EQ((*s.get(Handle{700}))->handle, Handle{700});
    expect_consistent(s);
}

TEST(Store, PushFrontOntoFullChunkAddsChunkBeforeIt) {
    EntityStore s = pushed(1, 1024);
    s.push_front(line(5000));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1, 1024}));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(handles(s).front(), 5000U);
    // The front chunk fills before another is started.
    s.push_front(line(5001));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2, 1024}));
    EXPECT_EQ(handles(s)[0], 5001U);
    expect_consistent(s);
}

TEST(Store, PushOfStoredHandleReplacesInPlace) {
    EntityStore s = pushed(1, 3);
    s.push(line(2, 7.0));
    s.push_front(line(3, 8.0));
    EXPECT_EQ(s.len(), 3U);
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(**s.get(Handle{2}), line(2, 7.0));
    EXPECT_EQ(**s.get(Handle{3}), line(3, 8.0));

    EXPECT_TRUE(s.replace(line(1, 9.0)));
    EXPECT_EQ(**s.get(Handle{1}), line(1, 9.0));
    EXPECT_FALSE(s.replace(line(4)));
    EXPECT_EQ(s.len(), 3U);
    EXPECT_EQ(s.get(Handle{4}), nullptr);
    expect_consistent(s);
}

// An entity pushed in its shared handle is held as it is, appended or in
// the place of the stored entity with its handle.
TEST(Store, PushSharedKeepsTheAllocation) {
    EntityStore s = pushed(1, 3);
    const Shared<Entity> fresh = plinwark_support::make_shared_value<Entity>(line(4, 5.0));
    const Shared<Entity> again = plinwark_support::make_shared_value<Entity>(line(2, 6.0));
    s.push_shared(fresh);
    s.push_shared(again);
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    ASSERT_NE(s.get(Handle{4}), nullptr);
    EXPECT_EQ(s.get(Handle{4})->get(), fresh.get());
    EXPECT_EQ(s.get(Handle{2})->get(), again.get());
    EXPECT_EQ(**s.get(Handle{2}), line(2, 6.0));
    expect_consistent(s);
}

TEST(Store, RemovingLastEntityOfChunkDropsChunkAndIdsStayFresh) {
    EntityStore s = pushed(1, 1025);
    const std::optional<Shared<Entity>> taken = s.remove(Handle{1025});
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(**taken, line(1025));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(s.chunk_id(Handle{1025}), std::nullopt);
    s.remove(Handle{1});
    EXPECT_EQ(handles(s), range(2, 1023));
    // Chunk 0 has room for one again; the chunk after it takes id 2, not 1.
    s.push(line(2000));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0}));
    s.push(line(2001));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(s.len(), 1025U);
    expect_consistent(s);
}

TEST(Store, SendToBackAndBringToFront) {
    EntityStore s = pushed(1, 4);
    EXPECT_TRUE(s.send_to_back(Handle{3}));
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{3, 1, 2, 4}));
    EXPECT_TRUE(s.bring_to_front(Handle{1}));
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{3, 2, 4, 1}));
    EXPECT_EQ(s.len(), 4U);
    expect_consistent(s);
}

TEST(Store, OperationsOnAbsentHandleChangeNothing) {
    const EntityStore before = pushed(1, 1500);
    EntityStore s = before;
    const Handle absent{77777};
    bool ran = false;
    EXPECT_EQ(s.remove(absent), std::nullopt);
    EXPECT_FALSE(s.send_to_back(absent));
    EXPECT_FALSE(s.bring_to_front(absent));
    EXPECT_FALSE(s.move_next_to(absent, Handle{5}, true));
    EXPECT_FALSE(s.move_next_to(Handle{5}, absent, false));
    EXPECT_FALSE(s.move_next_to(Handle{5}, Handle{5}, true));
    EXPECT_FALSE(s.modify(absent, [&](Entity&) { ran = true; }));
    EXPECT_EQ(s.modify(absent,
                       [&](Entity&) {
                           ran = true;
                           return 1;
                       }),
              std::nullopt);
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.get(absent), nullptr);
    // Not even a private copy of a chunk or shard was made.
    ASSERT_EQ(s.chunks().size(), before.chunks().size());
    for (std::size_t k = 0; k < s.chunks().size(); ++k) EXPECT_TRUE(ptr_eq(s.chunks()[k], before.chunks()[k]));
    for (std::size_t k = 0; k < 64; ++k) EXPECT_TRUE(ptr_eq(s.shards()[k], before.shards()[k]));
    EXPECT_EQ(handles(s), range(1, 1500));
}

// ------------------------------------------------------------------ moving

TEST(Store, MoveNextTo) {
    struct Case {
        std::uint64_t handle;
        std::uint64_t target;
        bool after;
        bool result;
        std::vector<std::uint64_t> order;
    };
    // A = 1, B = 2, C = 3.
    const Case cases[] = {
        {1, 3, true, true, {2, 3, 1}},   // A above C
        {3, 1, false, true, {3, 1, 2}},  // C below A
        {1, 3, false, true, {2, 1, 3}},  // A below C
        {3, 1, true, true, {1, 3, 2}},   // C above A
        {2, 2, true, false, {1, 2, 3}},  // next to itself
        {1, 9, true, false, {1, 2, 3}},  // target absent: A stays
        {9, 1, true, false, {1, 2, 3}},  // moved handle absent
    };
    for (const Case& c : cases) {
        EntityStore s = pushed(1, 3);
        EXPECT_EQ(s.move_next_to(Handle{c.handle}, Handle{c.target}, c.after), c.result)
            << c.handle << " next to " << c.target;
        EXPECT_EQ(handles(s), c.order) << c.handle << " next to " << c.target;
        EXPECT_EQ(s.len(), 3U);
        expect_consistent(s);
    }
}

TEST(Store, MoveAcrossChunksDropsEmptiedChunk) {
    EntityStore s = pushed(1, 1025);
    ASSERT_TRUE(s.move_next_to(Handle{1025}, Handle{1}, false));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1025}));
    EXPECT_EQ(handles(s).front(), 1025U);
    expect_consistent(s);
}

TEST(Store, ChunkGrowingTo2049BySplits) {
    // Chunks 0: 1..1024, 1: 1025..2048, 2: 2049.
    EntityStore s = pushed(1, 2049);
    // Pull chunk 1 into chunk 0 one entity at a time, keeping the order; the
    // emptied chunk 1 goes away and chunk 0 holds 2048, still one chunk.
    for (std::uint64_t h = 1025; h <= 2048; ++h) ASSERT_TRUE(s.move_next_to(Handle{h}, Handle{h - 1}, true));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2048, 1}));
    // One more makes 2049: split into 1024 and 1025, the new half taking the
    // next id.
    ASSERT_TRUE(s.move_next_to(Handle{2049}, Handle{2048}, true));
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1025}));
    EXPECT_EQ(handles(s), range(1, 2049));
    for (std::uint64_t h = 1; h <= 2049; ++h)
        ASSERT_EQ(s.chunk_id(Handle{h}), std::optional<std::uint32_t>(h <= 1024 ? 0 : 3)) << h;
    expect_consistent(s);
}

// ------------------------------------------------------------------ equality

TEST(Store, EqualityFollowsOrderNotChunking) {
    const EntityStore a = pushed(1, 1500);
    // Built from the front: chunks of 476 and 1024 instead of 1024 and 476.
    EntityStore b;
    for (std::uint64_t h = 1500; h >= 1; --h) b.push_front(line(h));
    ASSERT_NE(chunk_sizes(a), chunk_sizes(b));
    EXPECT_EQ(a, b);

    EntityStore swapped = b;
    swapped.move_next_to(Handle{2}, Handle{1}, false);
    EXPECT_NE(a, swapped);

    EntityStore edited = b;
    edited.modify(Handle{800}, [](Entity& e) { e.common.layer = "Walls"; });
    EXPECT_NE(a, edited);

    EntityStore shorter = b;
    shorter.remove(Handle{1500});
    EXPECT_NE(a, shorter);
}

// ------------------------------------------------------------------ sharing

TEST(Store, CopySharesEverythingAndEditCopiesOneChunkAndOneEntity) {
    // Chunks of 1024, 1024 and 952.
    const EntityStore source = pushed(1, 3000);
    EntityStore copy = source;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(ptr_eq(copy.chunks()[k], source.chunks()[k]));
    for (std::size_t k = 0; k < 64; ++k) EXPECT_TRUE(ptr_eq(copy.shards()[k], source.shards()[k]));

    const std::optional<std::string> old_layer = copy.modify(Handle{1500}, [](Entity& e) {
        std::string was = e.common.layer;
        e.common.layer = "Edited";
        return was;
    });
    EXPECT_EQ(old_layer, std::optional<std::string>("0"));

    EXPECT_EQ((*source.get(Handle{1500}))->common.layer, "0");
    EXPECT_EQ((*copy.get(Handle{1500}))->common.layer, "Edited");
    EXPECT_TRUE(ptr_eq(copy.chunks()[0], source.chunks()[0]));
    EXPECT_FALSE(ptr_eq(copy.chunks()[1], source.chunks()[1]));
    EXPECT_TRUE(ptr_eq(copy.chunks()[2], source.chunks()[2]));
    // The edit never copies the index.
    for (std::size_t k = 0; k < 64; ++k) EXPECT_TRUE(ptr_eq(copy.shards()[k], source.shards()[k]));
    // Inside the copied chunk only the edited entity is new.
    const auto& mine = copy.chunks()[1]->entities;
    const auto& theirs = source.chunks()[1]->entities;
    ASSERT_EQ(mine.size(), theirs.size());
    for (std::size_t k = 0; k < mine.size(); ++k)
        EXPECT_EQ(ptr_eq(mine[k], theirs[k]), mine[k]->handle.value != 1500) << k;
    EXPECT_EQ(chunk_ids(copy), chunk_ids(source));
    EXPECT_EQ(handles(copy), handles(source));

    // A second edit finds both private already and copies nothing.
    const Chunk* chunk_before = copy.chunks()[1].get();
    const Entity* entity_before = copy.get(Handle{1500})->get();
    EXPECT_TRUE(copy.modify(Handle{1500}, [](Entity& e) { e.common.linetype = "Dashed"; }));
    EXPECT_EQ(copy.chunks()[1].get(), chunk_before);
    EXPECT_EQ(copy.get(Handle{1500})->get(), entity_before);
    EXPECT_EQ((*source.get(Handle{1500}))->common.linetype, "ByLayer");
}

TEST(Store, EditOfUnsharedEntityWritesInPlace) {
    EntityStore s = pushed(1, 10);
    const Chunk* chunk = s.chunks()[0].get();
    const Entity* entity = s.get(Handle{4})->get();
    EXPECT_TRUE(s.modify(Handle{4}, [](Entity& e) { e.kind = EntityKind{Line{Vec3{5, 5, 0}, Vec3{6, 6, 0}}}; }));
    EXPECT_EQ(s.chunks()[0].get(), chunk);
    EXPECT_EQ(s.get(Handle{4})->get(), entity);
    EXPECT_EQ(entity->kind, (EntityKind{Line{Vec3{5, 5, 0}, Vec3{6, 6, 0}}}));
    EXPECT_EQ(handles(s), range(1, 10));
}

// Every write on a copy leaves the store it was copied from exactly as it
// was: nothing the two share is written.
TEST(Store, WritesOnCopyNeverReachSharedParts) {
    struct Case {
        const char* name;
        std::function<void(EntityStore&)> op;
    };
    const Case cases[] = {
        {"push new", [](EntityStore& s) { s.push(line(9000)); }},
        {"push stored", [](EntityStore& s) { s.push(line(5, 3.0)); }},
        {"push_front new", [](EntityStore& s) { s.push_front(line(9000)); }},
        {"push_front stored", [](EntityStore& s) { s.push_front(line(2100, 3.0)); }},
        {"replace", [](EntityStore& s) { s.replace(line(1500, 3.0)); }},
        {"remove", [](EntityStore& s) { s.remove(Handle{1500}); }},
        {"remove whole chunk",
         [](EntityStore& s) {
             for (std::uint64_t h = 2049; h <= 2500; ++h) s.remove(Handle{h});
         }},
        {"send_to_back", [](EntityStore& s) { s.send_to_back(Handle{1500}); }},
        {"bring_to_front", [](EntityStore& s) { s.bring_to_front(Handle{3}); }},
        {"move_next_to", [](EntityStore& s) { s.move_next_to(Handle{2400}, Handle{10}, true); }},
        {"move until split",
         [](EntityStore& s) {
             for (std::uint64_t h = 1025; h <= 2049; ++h) s.move_next_to(Handle{h}, Handle{h - 1}, true);
         }},
        {"modify", [](EntityStore& s) { s.modify(Handle{1500}, [](Entity& e) { e.common.visible = false; }); }},
        {"sort_by_key",
         [](EntityStore& s) { s.sort_by_key([](const Entity& e) { return UINT64_MAX - e.handle.value; }); }},
    };
    // Chunks of 1024, 1024 and 452.
    const EntityStore source = pushed(1, 2500);
    const Snapshot before(source);
    for (const Case& c : cases) {
        EntityStore copy = source;
        c.op(copy);
        EXPECT_TRUE(Snapshot(source) == before) << c.name;
        EXPECT_NE(Snapshot(copy), before) << c.name;
        expect_consistent(copy);
    }
    expect_consistent(source);
}

// ------------------------------------------------------------------ edits

TEST(Store, ModifyKeepsPlaceAndPassesResultBack) {
    EntityStore s = pushed(1, 5);
    EXPECT_EQ(s.modify(Handle{3}, [](Entity& e) { return e.handle.value * 2; }), std::optional<std::uint64_t>(6));
    // An edit may overwrite the whole entity with an edited copy.
    Entity replacement = line(3, 42.0);
    EXPECT_TRUE(s.modify(Handle{3}, [r = std::move(replacement)](Entity& e) mutable { e = std::move(r); }));
    EXPECT_EQ(**s.get(Handle{3}), line(3, 42.0));
    EXPECT_EQ(handles(s), range(1, 5));
    EXPECT_EQ(s.chunk_id(Handle{3}), std::optional<std::uint32_t>(0));
}

TEST(Store, AnEditCannotChangeTheHandle) {
    // The handle is the index key: an edit that writes it is undone, so the
    // entity stays reachable under its handle and nothing answers the new one.
    EntityStore s = pushed(1, 3);
    EXPECT_TRUE(s.modify(Handle{2}, [](Entity& e) { e = line(99, 7.0); }));
    ASSERT_NE(s.get(Handle{2}), nullptr);
    EXPECT_EQ(**s.get(Handle{2}), line(2, 7.0));
    EXPECT_EQ(s.get(Handle{99}), nullptr);
    EXPECT_EQ(handles(s), range(1, 3));
}

// ------------------------------------------------------------------ sorting

TEST(Store, SortByKey) {
    EntityStore s = pushed(1, 5);
    s.send_to_back(Handle{5});  // order 5 1 2 3 4
    const Snapshot unsorted(s);

    s.sort_by_key([](const Entity&) { return 7; });
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{5, 1, 2, 3, 4}));

    // Equal keys keep their draw order: odd handles (key 1) after even ones.
    s.sort_by_key([](const Entity& e) { return e.handle.value % 2; });
    EXPECT_EQ(handles(s), (std::vector<std::uint64_t>{2, 4, 5, 1, 3}));

    s.sort_by_key([](const Entity& e) { return e.handle.value; });
    EXPECT_EQ(handles(s), range(1, 5));
    // The store is rebuilt: ids start again at 0.
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(s.next_chunk(), 1U);
    expect_consistent(s);

    // A single entity never has its key computed.
    EntityStore one = pushed(1, 1);
    int calls = 0;
    one.sort_by_key([&](const Entity&) { return ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(handles(one), (std::vector<std::uint64_t>{1}));
}

TEST(Store, SortRechunksWithoutCopyingEntities) {
    EntityStore s = pushed(1, 1025);
    s.remove(Handle{3});
    s.push(line(3));  // next_chunk is now 2
    std::vector<const Entity*> before;
    for (const Shared<Entity>& e : s) before.push_back(e.get());

    int calls = 0;
    s.sort_by_key([&](const Entity& e) {
        ++calls;
        return UINT64_MAX - e.handle.value;  // descending handles
    });
    EXPECT_EQ(calls, 1025);
    EXPECT_EQ(chunk_ids(s), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1}));
    EXPECT_EQ(s.len(), 1025U);
    for (std::uint64_t h = 1; h <= 1025; ++h) {
        const Shared<Entity>* e = s.get(Handle{h});
        ASSERT_NE(e, nullptr) << h;
        EXPECT_EQ((*e)->handle.value, h);
    }
    std::vector<const Entity*> after;
    for (const Shared<Entity>& e : s) after.push_back(e.get());
    EXPECT_EQ(std::set<const Entity*>(after.begin(), after.end()),
              std::set<const Entity*>(before.begin(), before.end()));
    EXPECT_EQ(handles(s).front(), 1025U);
    expect_consistent(s);
}

// Chunks are inserted at the front and in the middle (a split), and dropped at
// the front and in the middle, shifting the position of every later chunk;
// each handle must still be found where the order says, in the changed store
// and in the copy it shares its chunks with.
TEST(Store, ManyChunksReorderedThenLookedUp) {
    EntityStore s = pushed(1, 5000);  // chunks of 1024 x 4 and 904
    const EntityStore original = s;
    std::vector<std::uint64_t> model = range(1, 5000);
    const auto check = [&](const char* step) {
        ASSERT_EQ(handles(s), model) << step;
        for (const std::uint64_t h : model) {
            const Shared<Entity>* e = s.get(Handle{h});
            ASSERT_NE(e, nullptr) << step << ": handle " << h;
            ASSERT_EQ((*e)->handle.value, h) << step;
        }
        expect_consistent(s);
    };
    const auto move_next_to = [&](std::uint64_t h, std::uint64_t target, bool after) {
        ASSERT_TRUE(s.move_next_to(Handle{h}, Handle{target}, after)) << h << " next to " << target;
        model.erase(std::find(model.begin(), model.end(), h));
        const auto at = std::find(model.begin(), model.end(), target);
        model.insert(after ? at + 1 : at, h);
    };

    // Three chunks added at the front: 52, 1024 and 1024 entities.
    for (std::uint64_t h = 6000; h < 8100; ++h) {
        s.push_front(line(h));
        model.insert(model.begin(), h);
    }
    ASSERT_EQ(s.chunks().size(), 8U);
    check("push_front");

    // The first 1100 in order (8099 down to 7000) go after 2500 one by one:
    // the two front chunks empty and go away, and the chunk of 2500 grows
    // past 2048 and splits.
    std::uint64_t previous = 2500;
    for (std::uint64_t h = 8099; h >= 7000; --h) {
        move_next_to(h, previous, true);
        previous = h;
    }
    check("moves and split");

    // A whole chunk from the middle goes away.
    for (std::uint64_t h = 3073; h <= 4096; ++h) {
        ASSERT_TRUE(s.remove(Handle{h}).has_value());
        model.erase(std::find(model.begin(), model.end(), h));
    }
    check("remove middle chunk");

    for (std::uint64_t h = 1; h <= 4000; h += 37) {
        if (h >= 3073 && h <= 4096) continue;
        const bool back = h % 2 == 0;
        ASSERT_TRUE(back ? s.send_to_back(Handle{h}) : s.bring_to_front(Handle{h}));
        model.erase(std::find(model.begin(), model.end(), h));
        if (back)
            model.insert(model.begin(), h);
        else
            model.push_back(h);
    }
    check("send_to_back and bring_to_front");

    // The copy the changes started from never saw them.
    EXPECT_EQ(handles(original), range(1, 5000));
    for (std::uint64_t h = 1; h <= 5000; ++h) {
        const Shared<Entity>* e = original.get(Handle{h});
        ASSERT_NE(e, nullptr) << h;
        ASSERT_EQ((*e)->handle.value, h);
    }
    EXPECT_EQ(original.get(Handle{7000}), nullptr);
}

// ------------------------------------------------------------------ JSON

std::string array_of(const std::vector<Entity>& entities) {
    std::string out = "[";
    for (std::size_t k = 0; k < entities.size(); ++k) {
        if (k > 0) out += ',';
        out += json::to_text(entities[k]);
    }
    return out + "]";
}

TEST(StoreJson, WritesEntitiesInDrawOrderAndReadsThemBack) {
    EntityStore s = pushed(1, 3);
    s.send_to_back(Handle{3});
    s.modify(Handle{1}, [](Entity& e) { e.common.layer = "Walls"; });
    std::vector<Entity> in_order;
    for (const Shared<Entity>& e : s) in_order.push_back(*e);
    const std::string text = json::to_text(s);
    EXPECT_EQ(text, array_of(in_order));

    const auto back = json::from_text<EntityStore>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, s);
    EXPECT_EQ(handles(*back), (std::vector<std::uint64_t>{3, 1, 2}));
    expect_consistent(*back);

    const auto tree = json::from_value<EntityStore>(json::to_value(s));
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    EXPECT_EQ(*tree, s);
}

TEST(StoreJson, RefusesZeroAndRepeatedHandles) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string bad(plinwark_doc::store::BAD_ENTITY_HANDLE);
    const Case cases[] = {
        {"zero handle", array_of({line(1), line(0)}), bad},
        {"repeated handle", array_of({line(1), line(2), line(1, 5.0)}), bad},
        {"not an array", "{}", "invalid type: map, expected " + std::string(plinwark_doc::store::ENTITIES_EXPECTED)},
    };
    for (const Case& c : cases) {
        const auto text_read = json::from_text<EntityStore>(c.text);
        ASSERT_FALSE(text_read.has_value()) << c.name;
        EXPECT_EQ(text_read.error().text(), c.message) << c.name;
        const auto parsed = json::parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        const auto tree_read = json::from_value<EntityStore>(*parsed);
        ASSERT_FALSE(tree_read.has_value()) << c.name;
        EXPECT_EQ(tree_read.error().text(), c.message) << c.name;
    }
}

TEST(StoreJson, RefusalKeepsNothingOfThePartlyReadStore) {
    EntityStore target = pushed(100, 2);
    const EntityStore before = target;
    const std::string text = array_of({line(1), line(2), line(1)});
    json::TextReader r(text);
    EXPECT_FALSE(json::Codec<EntityStore>::read(r, target));
    EXPECT_EQ(r.error().text(), plinwark_doc::store::BAD_ENTITY_HANDLE);
    EXPECT_EQ(target, before);
    EXPECT_EQ(handles(target), (std::vector<std::uint64_t>{100, 101}));
}

TEST(StoreJson, AtMost200000Entities) {
    std::string text = "[";
    for (std::uint64_t h = 1; h <= 200'000; ++h) {
        if (h > 1) text += ',';
        text += json::to_text(line(h));
    }
    const auto full = json::from_text<EntityStore>(text + "]");
    ASSERT_TRUE(full.has_value()) << full.error().message();
    EXPECT_EQ(full->len(), 200'000U);

    text += ',' + json::to_text(line(200'001)) + ']';
    const auto over = json::from_text<EntityStore>(text);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().text(), plinwark_doc::store::TOO_MANY_ENTITIES);
}

}  // namespace

}  // namespace store_test
