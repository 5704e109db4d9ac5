// Associative dimensions: candidates and their ranks, binding, evaluation,
// recomputation, and the hook that runs after every command.

#include "plinwark_engine/assoc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace assoc_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace assoc = plinwark_engine::assoc;
namespace json = plinwark_support::json;
using pd::Handle;
using plinwark_engine::Session;
using plinwark_geom::Vec2;
using SnapKind = pe::AssocSnap::Kind;

Handle add(pd::Drawing& d, pe::EntityKind kind, std::string_view layer = "0") {
    pd::Common c;
    c.layer = layer;
    return *d.add(pd::Space::model(), c, std::move(kind));
}
pe::EntityKind line(Vec2 a, Vec2 b) { return pe::EntityKind{pe::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}}; }

pe::Dimension linear_dim(Vec2 p13, Vec2 p14, Vec2 defpt, Vec2 text) {
    pe::Dimension dim;
    dim.kind = pe::DimKind::linear(0.0);
    dim.p13 = {p13.x, p13.y, 0};
    dim.p14 = {p14.x, p14.y, 0};
    dim.defpt = {defpt.x, defpt.y, 0};
    dim.textMid = {text.x, text.y, 0};
    dim.block = "*D1";
    return dim;
}

TEST(AssocBinding, EndpointsBeatMidpointsWhateverTheDistance) {
    pd::Drawing d = pd::Drawing::bare();
    const Handle a = add(d, line({0, 0}, {10, 0}));
    const Handle b = add(d, line({5, 0}, {5, 7}));
    auto hit = assoc::find_snap(d, std::nullopt, {5, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first, b);
    EXPECT_EQ(hit->second, pe::AssocSnap::plain(SnapKind::Start));
    hit = assoc::find_snap(d, std::nullopt, {5.000001, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first, b);
    EXPECT_EQ(assoc::find_snap(d, std::nullopt, {0, 0})->first, a);
    EXPECT_FALSE(assoc::find_snap(d, std::nullopt, {3, 3}));
    EXPECT_FALSE(assoc::find_snap(d, std::string_view("Nowhere"), {0, 0}));

    const assoc::SnapIndex index(d, std::nullopt);
    for (Vec2 p : {Vec2{5, 0}, Vec2{0, 0}, Vec2{10, 0}, Vec2{5, 3.5}, Vec2{3, 3}, Vec2{5, 7}})
        EXPECT_EQ(index.find(p), assoc::find_snap(d, std::nullopt, p)) << p.x << "," << p.y;
}

TEST(AssocBinding, CandidatesOfArcsAndPolylines) {
    const auto arc = assoc::candidates(pe::EntityKind{pe::Arc{{0, 0, 0}, 2.0, 1.0, 1.0}});
    ASSERT_EQ(arc.size(), 4u);
    EXPECT_EQ(arc[3].first.kind, SnapKind::Mid);
    EXPECT_NEAR(arc[3].second.x, 2 * std::cos(1.0 + std::numbers::pi), 1e-12);

    pe::LwPolyline p;
    for (int i = 0; i < 10'001; ++i) p.vertices.push_back({{double(i), 0}, 0, 0, 0});
    pd::Drawing d = pd::Drawing::bare();
    const Handle h = add(d, pe::EntityKind{p});
    EXPECT_EQ(assoc::candidates((*d.entity(h))->kind).size(), 10'000u);
    EXPECT_EQ(assoc::snap_point(d, {"p13", h, pe::AssocSnap::vertex(10'000)}), (Vec2{10'000, 0}));
}

TEST(AssocBinding, DiameterAndRadiusBindToTheCircle) {
    pd::Drawing d = pd::Drawing::bare();
    const Handle c = add(d, pe::EntityKind{pe::Circle{{1, 1, 0}, 2.0}});
    pe::Dimension dia;
    dia.kind = pe::DimKind::plain(pe::DimKind::Kind::Diameter);
    dia.defpt = {3, 1, 0};
    dia.p15 = {-1, 1, 0};
    const auto bound = assoc::reassociate(d, std::nullopt, dia);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].handle, c);
    EXPECT_NEAR(bound[1].snap.angle - bound[0].snap.angle, std::numbers::pi, 1e-12);
}

TEST(AssocRecompute, OnlyTheBoundPointFollowsAndTheRestByCommonDisplacement) {
    pd::Drawing before = pd::Drawing::bare();
    const Handle l = add(before, line({0, 0}, {10, 0}));
    pe::Dimension dim = linear_dim({0, 0}, {10, 0}, {5, -2}, {5, -2.5});
    dim.p15 = {1, 1, 0};
    dim.assoc = {{"p13", l, pe::AssocSnap::plain(SnapKind::Start)}};
    pd::Drawing now = before;
    now.model.modify(l, [](pd::Entity& e) { e.kind = line({3, 4}, {13, 4}); });
    const pe::Dimension out = assoc::recompute(dim, nullptr, before, now);
    EXPECT_EQ(out.p13, (pe::Vec3{3, 4, 0}));
    EXPECT_EQ(out.p14, (pe::Vec3{10, 0, 0}));
    EXPECT_EQ(out.defpt, (pe::Vec3{8, 2, 0}));
    EXPECT_EQ(out.p15, (pe::Vec3{4, 5, 0}));
    EXPECT_EQ(out.textMid, (pe::Vec3{8, 1.5, 0}));
    EXPECT_FALSE(out.block);

    // A point the user moved off its line is let go at the line's next change.
    pe::Dimension off = dim;
    off.p13 = {0, 1, 0};
    const pe::Dimension freed = assoc::recompute(off, nullptr, before, now);
    EXPECT_TRUE(freed.assoc.empty());
    EXPECT_EQ(freed.p13, (pe::Vec3{0, 1, 0}));
}

TEST(AssocUpdate, CommonPropertiesDoNotTrigger) {
    pd::Drawing d = pd::Drawing::bare();
    const Handle l = add(d, line({0, 0}, {10, 0}));
    pe::Dimension dim = linear_dim({0, 0}, {10, 0}, {5, -2}, {5, -2.5});
    dim.assoc = assoc::reassociate(d, std::nullopt, dim);
    ASSERT_EQ(dim.assoc.size(), 2u);
    add(d, pe::EntityKind{dim});
    auto shared = plinwark_support::make_shared_value<pd::Drawing>(d);
    const pd::Drawing before = d;
    shared.make_mut().ensure_layer("Other");
    shared.make_mut().model.modify(l, [](pd::Entity& e) { e.common.layer = "Other"; });
    EXPECT_EQ(assoc::update(shared, before), 0u);
}

// Through the session: a line drawn by JSON and a dimension bound to its
// ends.
class AssocSession : public ::testing::Test {
protected:
    void SetUp() override {
        session.new_drawing(true);
        run("line", R"({"points": [[0,0],[10,0]]})");
        for (const auto& e : session.drawing()->model) line_ = e->handle;
        pd::Drawing& d = **session.doc_mut();
        pe::Dimension dim = linear_dim({0, 0}, {10, 0}, {5, -2}, {5, -2.5});
        dim.assoc = assoc::reassociate(d, std::nullopt, dim);
        ASSERT_EQ(dim.assoc.size(), 2u);
        dim_ = add(d, pe::EntityKind{dim});
    }
    json::Value run(std::string_view name, std::string_view params) {
        auto p = json::parse(params);
        EXPECT_TRUE(p.has_value());
        auto r = session.execute(name, *p);
        EXPECT_TRUE(r.has_value()) << name << ": " << (r ? "" : r.error().message());
        return r ? *r : json::Value();
    }
    const pe::Dimension& dim() const {
        return *(*session.drawing()->entity(dim_))->kind.get_if<pe::KindId::Dimension>();
    }

    Session session = Session::empty();
    Handle line_;
    Handle dim_;
};

TEST_F(AssocSession, MovingTheLineCarriesTheDimensionInOneStep) {
    const std::size_t steps = session.active_doc()->undo.size();
    run("move", fmt::format(R"({{"handles": ["{}"], "delta": [5, 0]}})", line_.hex()));
    EXPECT_EQ(dim().p13, (pe::Vec3{5, 0, 0}));
    EXPECT_EQ(dim().p14, (pe::Vec3{15, 0, 0}));
    EXPECT_EQ(dim().defpt, (pe::Vec3{10, -2, 0}));
    EXPECT_EQ(dim().textMid, (pe::Vec3{10, -2.5, 0}));
    EXPECT_FALSE(dim().block);
    EXPECT_EQ(dim().assoc.size(), 2u);
    EXPECT_EQ(session.active_doc()->undo.size(), steps + 1);
    run("u", "{}");
    EXPECT_EQ(dim().p13, (pe::Vec3{0, 0, 0}));
    EXPECT_EQ(dim().block, std::optional<std::string>("*D1"));
}

TEST_F(AssocSession, StretchingOneEndMovesOnlyThatPoint) {
    run("stretch", R"({"window": [[9,-1],[11,1]], "delta": [2, 0]})");
    EXPECT_EQ(dim().p13, (pe::Vec3{0, 0, 0}));
    EXPECT_EQ(dim().p14, (pe::Vec3{12, 0, 0}));
    EXPECT_EQ(dim().defpt, (pe::Vec3{5, -2, 0}));
    EXPECT_EQ(dim().textMid, (pe::Vec3{5, -2.5, 0}));
}

TEST_F(AssocSession, ErasingTheLineDropsTheAssociation) {
    run("erase", fmt::format(R"({{"handles": ["{}"]}})", line_.hex()));
    EXPECT_TRUE(dim().assoc.empty());
    EXPECT_EQ(dim().p14, (pe::Vec3{10, 0, 0}));
    EXPECT_FALSE(dim().block);
}

}  // namespace

}  // namespace assoc_test
