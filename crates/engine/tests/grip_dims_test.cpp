// Grip dimensions: which dimensions a hot grip has, the settings filter, and
// the point that typed values give the grip.

#include "plinwark_engine/grip_dims.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace grip_dims_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace gd = plinwark_engine::grip_dims;
using gd::GripDim;
using plinwark_engine::Accept;
using plinwark_engine::EngineError;
using plinwark_engine::Input;
using plinwark_engine::Interactive;
using plinwark_engine::Prompt;
using plinwark_engine::Session;
using plinwark_engine::Step;
using plinwark_geom::Vec2;
constexpr double PI = std::numbers::pi;

std::vector<std::uint8_t> kinds(const std::vector<GripDim>& dims) {
    std::vector<std::uint8_t> out;
    for (const auto& d : dims) out.push_back(d.kind);
    return out;
}

pe::EntityKind pline(std::vector<Vec2> pts, bool closed, std::vector<double> bulges = {}) {
    pe::LwPolyline p;
    for (std::size_t i = 0; i < pts.size(); ++i)
        p.vertices.push_back({pts[i], i < bulges.size() ? bulges[i] : 0.0, 0, 0});
    p.closed = closed;
    return pe::EntityKind{p};
}

TEST(GripDims, PerKindBeforeFiltering) {
    const pe::EntityKind line{pe::Line{{0, 0, 0}, {10, 0, 0}}};
    EXPECT_TRUE(gd::of_grip(line, 1).empty());
    const auto end = gd::of_grip(line, 2);
    EXPECT_EQ(kinds(end), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(end[0].reference, (Vec2{0, 0}));
    EXPECT_EQ(end[0].value, 10.0);
    EXPECT_EQ(gd::of_grip(line, 0)[2].value, PI);

    const pe::EntityKind circle{pe::Circle{{0, 0, 0}, 2}};
    EXPECT_TRUE(gd::of_grip(circle, 0).empty());
    EXPECT_EQ(kinds(gd::of_grip(circle, 1)), (std::vector<std::uint8_t>{4, 1}));

    const auto open = pline({{0, 0}, {10, 0}, {10, 10}}, false);
    const auto first = gd::of_grip(open, 0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].reference, (Vec2{10, 0}));
    EXPECT_EQ(kinds(gd::of_grip(open, 2)), (std::vector<std::uint8_t>{0, 0, 1, 1, 2, 3}));
    EXPECT_TRUE(gd::of_grip(open, 1).empty());
    const auto arcs = pline({{0, 0}, {10, 0}, {10, 10}}, false, {0.5, 0.5});
    EXPECT_TRUE(gd::of_grip(arcs, 2).empty());
}

TEST(GripDims, SettingsFilter) {
    const auto dims = gd::of_grip(pe::EntityKind{pe::Line{{0, 0, 0}, {10, 0, 0}}}, 2);
    plinwark_engine::Settings s;
    s.dyndivis = 0;
    EXPECT_EQ(kinds(gd::filtered(dims, s)), (std::vector<std::uint8_t>{0}));
    s.dyndivis = 1;
    EXPECT_EQ(kinds(gd::filtered(dims, s)), (std::vector<std::uint8_t>{0, 1}));
    s.dyndivis = 2;
    s.dyndigrip = 4;
    EXPECT_EQ(kinds(gd::filtered(dims, s)), (std::vector<std::uint8_t>{2}));
}

TEST(GripDims, Resolve) {
    const std::vector<GripDim> dims{{{0, 0}, 10, gd::RESULTING_LENGTH},
                                    {{0, 0}, 10, gd::LENGTH_CHANGE},
                                    {{0, 0}, 0, gd::ABSOLUTE_ANGLE},
                                    {{0, 0}, 0, gd::ANGLE_CHANGE},
                                    {{6, 0}, 5, gd::RESULTING_LENGTH}};
    const Vec2 cursor{3, 4};
    using T = std::vector<gd::Typed>;
    auto near = [](Vec2 a, Vec2 b) { return (a - b).len() < 1e-9; };
    EXPECT_EQ(gd::resolve(dims, T{}, cursor), cursor);
    EXPECT_EQ(gd::resolve(dims, T{{0, 0.0}}, cursor), cursor);
    EXPECT_TRUE(near(gd::resolve(dims, T{{0, 10}}, cursor), {6, 8}));
    EXPECT_TRUE(near(gd::resolve(dims, T{{1, -5}}, cursor), {3, 4}));
    EXPECT_TRUE(near(gd::resolve(dims, T{{2, PI / 2}}, cursor), {0, 4}));
    // A ray pointing away from the cursor: its origin.
    EXPECT_TRUE(near(gd::resolve(dims, T{{2, PI}}, cursor), {0, 0}));
    // A length and an angle from the same reference.
    EXPECT_TRUE(near(gd::resolve(dims, T{{0, 5}, {2, PI / 2}}, cursor), {0, 5}));
    // Two circles: the crossing nearer the cursor.
    EXPECT_TRUE(near(gd::resolve(dims, T{{0, 5}, {4, 5}}, cursor), {3, 4}));
    // Concentric circles fall back to the first.
    EXPECT_TRUE(near(gd::resolve(dims, T{{0, 5}, {1, 0}}, cursor), {3, 4}));
}

// A grip-editing machine stand-in whose prompt carries a hot grip.
pd::Handle g_handle;
std::size_t g_grip = 0;

class HotGripM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "HOTGRIP"; }
    [[nodiscard]] Prompt prompt(Session&) const override {
        Accept accept;
        accept.point = true;
        Prompt p = Prompt::make("Specify stretch point", accept);
        p.base = Vec2{10, 0};
        p.hot_grip = plinwark_engine::HotGrip{g_handle, g_grip};
        return p;
    }
    std::expected<Step, EngineError> input(Session&, Input input) override {
        return input.is<Input::Cancel>() ? Step::Cancel : Step::Continue;
    }
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_hot_grip(const Session&) {
    return std::make_unique<HotGripM>();
}

TEST(GripDims, ThroughTheSessionPrompt) {
    Session s = plinwark_engine::testing::session_with_drawing();
    std::vector<plinwark_engine::cmd::CommandSpec> specs(1);
    specs[0].name = "hotgrip";
    specs[0].interactive = &make_hot_grip;
    plinwark_engine::testing::ScopedCommands scoped(s, specs);
    g_handle = plinwark_engine::testing::add_line(s, {0, 0}, {10, 0});
    g_grip = 2;
    EXPECT_TRUE(gd::grip_dims(s).empty());
    ASSERT_TRUE(s.start("hotgrip"));
    ASSERT_TRUE(s.current_prompt()->hot_grip);
    EXPECT_EQ(s.current_prompt()->grip_base(), (Vec2{10, 0}));
    s.settings_mut().dyndivis = 2;
    EXPECT_EQ(gd::grip_dims(s).size(), 4u);
    s.settings_mut().dyndivis = 0;
    EXPECT_EQ(kinds(gd::grip_dims(s)), (std::vector<std::uint8_t>{0}));
    s.settings_mut().dynmode = false;
    EXPECT_TRUE(gd::grip_dims(s).empty());
    s.settings_mut().dynmode = true;
    g_grip = 9;
    EXPECT_TRUE(gd::grip_dims(s).empty());
}

}  // namespace

}  // namespace grip_dims_test
