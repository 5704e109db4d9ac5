#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/select.hpp"
#include "plinwark_engine/spatial.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace spatial_test {

namespace {

namespace pd = plinwark_doc;
namespace sp = plinwark_engine::spatial;
namespace sel = plinwark_engine::select;
using pd::entity::KindId;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

constexpr double INF = std::numeric_limits<double>::infinity();

pd::Handle add(pd::Drawing& d, pd::EntityKind kind, std::string layer = "0") {
    pd::Common c;
    c.layer = std::move(layer);
    return d.add(pd::Space::model(), c, std::move(kind)).value();
}

pd::EntityKind line(double ax, double ay, double bx, double by) {
    return pd::EntityKind{pd::entity::Line{{ax, ay, 0}, {bx, by, 0}}};
}

// A drawing of n short lines on a 100-wide grid, one unit apart, line i
// from (i % 100, i / 100) one half to the right.
pd::Drawing grid(std::size_t n) {
    pd::Drawing d;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i % 100);
        const double y = static_cast<double>(i / 100);
        add(d, line(x, y, x + 0.5, y));
    }
    return d;
}

std::vector<std::uint32_t> serials(const sp::IndexRef& ix) {
    std::vector<std::uint32_t> out;
    for (const auto& [base, c] : ix->chunks()) out.push_back(c->serial);
    return out;
}

TEST(SpatialIndex, SmallSpacesAreScanned) {
    sp::clear_cache();
    pd::Drawing d = grid(255);
    EXPECT_FALSE(sp::index(d, pd::Space::model()).has_value());
    add(d, line(0, 0, 1, 1));
    const auto ix = sp::index(d, pd::Space::model());
    ASSERT_TRUE(ix.has_value());
    EXPECT_EQ((*ix)->store().len(), 256u);
    // Unchanged: the very same index from the cache.
    EXPECT_EQ(sp::index(d, pd::Space::model())->get(), ix->get());
    EXPECT_FALSE(sp::index(d, pd::Space::paper("Nowhere")).has_value());
}

TEST(SpatialIndex, AnEditRenewsOnlyItsChunk) {
    sp::clear_cache();
    pd::Drawing d = grid(5000);
    const auto first = sp::index_store(d, d.model);
    ASSERT_GE(first->chunks().size(), 3u);
    const pd::Handle h = (*d.model.begin())->handle;
    d.model.modify(h, [](pd::Entity& e) { e.kind = line(-5, -5, -4, -4); });
    const auto second = sp::index_store(d, d.model);
    ASSERT_NE(first.get(), second.get());
    EXPECT_FALSE(second->bulk_loaded());
    const auto a = serials(first);
    const auto b = serials(second);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a[0], b[0]);
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    // The edited line is found where it now is, and not where it was.
    const auto near_new = second->query({{-5, -5}, {-4.5, -4.5}}, false);
    ASSERT_TRUE(near_new.has_value());
    EXPECT_EQ(*near_new, std::vector<std::uint32_t>{0});
    const auto near_old = second->query({{0.1, -0.1}, {0.2, 0.1}}, false);
    ASSERT_TRUE(near_old.has_value());
    EXPECT_TRUE(near_old->empty());
}

TEST(SpatialIndex, AChangedContextBulkLoads) {
    struct Case {
        const char* what;
        void (*change)(pd::Drawing&);
    };
    const Case cases[] = {
        {"DIMSCALE", [](pd::Drawing& d) { d.header.set("DIMSCALE", pd::header::HVal::real(2.0)); }},
        {"ANNOALLVISIBLE", [](pd::Drawing& d) { d.header.set("ANNOALLVISIBLE", pd::header::HVal::integer(0)); }},
        {"layer off", [](pd::Drawing& d) { d.layers.front().on = false; }},
        {"layer frozen", [](pd::Drawing& d) { d.layers.front().frozen = true; }},
        {"dimension style", [](pd::Drawing& d) { d.dim_styles.front().scale = 3.0; }},
        {"block redefined",
         [](pd::Drawing& d) {
             pd::tables::Block b;
             b.name = "B";
             d.blocks["B"] = plinwark_support::make_shared_value<pd::tables::Block>(b);
         }},
    };
    for (const Case& c : cases) {
        sp::clear_cache();
        pd::Drawing d = grid(3000);
        if (d.dim_styles.empty()) d.dim_styles.emplace_back();
        pd::tables::Block b;
        b.name = "B";
        d.blocks["B"] = plinwark_support::make_shared_value<pd::tables::Block>(b);
        const auto first = sp::index_store(d, d.model);
        EXPECT_TRUE(first->same_context(d)) << c.what;
        c.change(d);
        EXPECT_FALSE(first->same_context(d)) << c.what;
        const auto second = sp::index_store(d, d.model);
        EXPECT_NE(first.get(), second.get()) << c.what;
        EXPECT_TRUE(second->bulk_loaded()) << c.what;
        const auto a = serials(first);
        const auto b2 = serials(second);
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i], b2[i]) << c.what;
    }
}

TEST(SpatialIndex, TheCacheKeepsFourAndEvictsTheLeastUsed) {
    sp::clear_cache();
    std::vector<pd::Drawing> ds;
    for (int i = 0; i < 5; ++i) {
        ds.push_back(grid(300));
        add(ds.back(), line(i, i, i + 1, i));
    }
    std::vector<sp::IndexRef> ix;
    for (int i = 0; i < 4; ++i) ix.push_back(sp::index_store(ds[i], ds[i].model));
    EXPECT_EQ(sp::cache_size(), 4u);
    // A hit makes the first the most recently used; the fifth then evicts
    // the second.
    EXPECT_EQ(sp::index_store(ds[0], ds[0].model).get(), ix[0].get());
    (void)sp::index_store(ds[4], ds[4].model);
    EXPECT_EQ(sp::cache_size(), 4u);
    EXPECT_EQ(sp::index_store(ds[0], ds[0].model).get(), ix[0].get());
    EXPECT_NE(sp::index_store(ds[1], ds[1].model).get(), ix[1].get());
}

TEST(SpatialIndex, QueryEdges) {
    sp::clear_cache();
    pd::Drawing d = grid(300);
    add(d, pd::EntityKind::make<KindId::Ray>(pd::entity::RayLine{{0, 0, 0}, {1, 0, 0}}));
    add(d, pd::EntityKind::make<KindId::XLine>(pd::entity::RayLine{{0, 0, 0}, {0, 1, 0}}));
    const auto ix = sp::index_store(d, d.model);
    ASSERT_EQ(ix->unbounded(), (std::vector<std::uint32_t>{300, 301}));

    // Touching counts; a query just beyond the margin finds nothing.
    EXPECT_EQ(ix->query({{0.5, 0}, {0.7, 0.2}}, false), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(ix->query({{0.5 + 1e-6, 0}, {0.7, 0.2}}, false), std::vector<std::uint32_t>{});
    // Inverted: only the unbounded ones, when asked for.
    EXPECT_EQ(ix->query({{1, 1}, {0, 0}}, true), (std::vector<std::uint32_t>{300, 301}));
    EXPECT_EQ(ix->query({{1, 1}, {0, 0}}, false), std::vector<std::uint32_t>{});
    const double nan = std::nan("");
    EXPECT_EQ(ix->query({{nan, 0}, {1, 1}}, false), std::vector<std::uint32_t>{});
    // Unbounded entities are listed once, ascending, whatever the rectangle.
    const auto all = ix->query({{-1e300, -1}, {1e300, 1e300}}, true);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 302u);
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end()));
    // Infinite: the index cannot answer, candidates scan the space.
    EXPECT_FALSE(ix->query({{-INF, 0}, {1, 1}}, false).has_value());
    const auto scanned = sel::candidates(d, pd::Space::model(), ix, {{-INF, 0}, {1, 1}}, false, true);
    ASSERT_TRUE(scanned.has_value());
    ASSERT_EQ(scanned->size(), 302u);
    EXPECT_FALSE(scanned->front().bounds.has_value());
    EXPECT_EQ(scanned->front().entity->kind.id(), KindId::XLine);
    EXPECT_FALSE(sel::candidates(d, pd::Space::paper("Nowhere"), nullptr, {{0, 0}, {1, 1}}, false, false));
}

TEST(SpatialIndex, IndexAndScanGiveTheSameCandidates) {
    sp::clear_cache();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    pd::Drawing d;
    for (int i = 0; i < 3000; ++i) {
        const double x = u(rng), y = u(rng);
        switch (i % 3) {
            case 0:
                add(d, line(x, y, x + u(rng) / 20, y + u(rng) / 20));
                break;
            case 1:
                add(d, pd::EntityKind{pd::entity::Circle{{x, y, 0}, 1 + u(rng) / 100}});
                break;
            default:
                add(d, pd::EntityKind{pd::entity::Point{{x, y, 0}}});
                break;
        }
    }
    const auto ix = sp::index_store(d, d.model);
    for (int q = 0; q < 50; ++q) {
        const double x = u(rng), y = u(rng);
        const Bounds2 r{{x, y}, {x + u(rng) / 10, y + u(rng) / 10}};
        const auto got = sel::candidates(d, pd::Space::model(), ix, r, false, false);
        ASSERT_TRUE(got.has_value());
        std::vector<const pd::Entity*> from_index;
        for (const auto& c : *got) from_index.push_back(c.entity);
        std::vector<const pd::Entity*> from_scan;
        const auto scan = sel::candidates(d, pd::Space::model(), nullptr, r, false, false);
        for (const auto& c : *scan) {
            const Bounds2 b = pd::extents::entity_bounds(d, *c.entity, 0);
            if (!b.is_empty() && b.min.x <= r.max.x && r.min.x <= b.max.x && b.min.y <= r.max.y && r.min.y <= b.max.y)
                from_scan.push_back(c.entity);
        }
        EXPECT_EQ(from_index, from_scan) << q;
        const auto rev = sel::candidates(d, pd::Space::model(), ix, r, false, true);
        std::vector<const pd::Entity*> back;
        for (const auto& c : *rev) back.push_back(c.entity);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, from_index);
    }
}

}  // namespace

}  // namespace spatial_test
