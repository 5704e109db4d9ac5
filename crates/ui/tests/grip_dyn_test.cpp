// Grip dynamic input without a window: the typed values kept per field, Tab
// and Enter, the shown values, and the painting through a recording painter.

#include "plinwark_ui/grip_dyn.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "plinwark_engine/environment.hpp"
#include "plinwark_ui/cad_app.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace grip_dyn_test {

namespace {

using namespace plinwark_ui;
namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace pen = plinwark_engine;
using plinwark_geom::Vec2;
constexpr double PI = std::numbers::pi;

// The grip-editing machine stand-in: its prompt carries the hot grip and
// the grip's base point, and it keeps the points it is given.
pd::Handle g_handle;
Vec2 g_base{10, 0};
std::vector<Vec2> g_points;

class HotGripM final : public pen::Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "GRIP"; }
    [[nodiscard]] pen::Prompt prompt(pen::Session&) const override {
        pen::Accept accept;
        accept.point = true;
        pen::Prompt p = pen::Prompt::make("Specify stretch point", accept);
        p.base = g_base;
        p.hot_grip = pen::HotGrip{g_handle, 2};
        return p;
    }
    std::expected<pen::Step, pen::EngineError> input(pen::Session&, pen::Input input) override {
        if (const auto* p = input.get<pen::Input::Point>()) g_points.push_back({p->x, p->y});
        return input.is<pen::Input::Cancel>() ? pen::Step::Cancel : pen::Step::Continue;
    }
};

std::expected<std::unique_ptr<pen::Interactive>, pen::EngineError> make_hot_grip(const pen::Session&) {
    return std::make_unique<HotGripM>();
}

struct App {
    CadApp app{pen::Session::empty(std::make_shared<pen::Environment>()), Host{}};
    App() {
        std::vector<pen::cmd::CommandSpec> specs(1);
        specs[0].name = "grip";
        specs[0].interactive = &make_hot_grip;
        app.session.environment().commands().set_command_specs(std::move(specs));
        app.session.new_drawing(false);
        g_handle = *(*app.session.doc_mut())
                        ->add(pd::Space::model(), pd::Common{}, pe::EntityKind{pe::Line{{0, 0, 0}, {10, 0, 0}}});
        g_base = {10, 0};
        g_points.clear();
        // Resulting length, length change and absolute angle.
        app.session.settings_mut().dyndivis = 2;
        app.session.settings_mut().dyndigrip = 7;
        EXPECT_TRUE(app.session.start("grip"));
    }
};

// Paints into a list of readable records; text is 6 points wide per byte
// and 13 high.
struct Recorder final : grip_dyn::Painter {
    std::vector<std::string> ops;
    std::vector<std::pair<std::string, grip_dyn::Rgba>> texts;
    std::vector<std::pair<std::size_t, grip_dyn::Rgba>> paths;
    void line(grip_dyn::Point, grip_dyn::Point, grip_dyn::Rgba, float) override { ops.emplace_back("line"); }
    void path(std::span<const grip_dyn::Point> p, grip_dyn::Rgba c, float) override {
        ops.emplace_back("path");
        paths.emplace_back(p.size(), c);
    }
    void rect_filled(grip_dyn::Point, grip_dyn::Point, float, grip_dyn::Rgba) override { ops.emplace_back("fill"); }
    void rect_outline(grip_dyn::Point, grip_dyn::Point, float, grip_dyn::Rgba, float) override {
        ops.emplace_back("outline");
    }
    void text(grip_dyn::Point, std::string_view t, float, grip_dyn::Rgba c) override {
        ops.emplace_back("text");
        texts.emplace_back(std::string(t), c);
    }
    [[nodiscard]] grip_dyn::Point text_size(std::string_view t, float) const override {
        return {6.0F * static_cast<float>(t.size()), 13.0F};
    }
};

TEST(GripDyn, NothingWithDynamicInputOff) {
    App a;
    EXPECT_EQ(grip_dyn::dims(a.app).size(), 3u);
    EXPECT_TRUE(a.app.grip_dyn.active);
    a.app.session.settings_mut().dynmode = false;
    EXPECT_TRUE(grip_dyn::dims(a.app).empty());
    EXPECT_FALSE(a.app.grip_dyn.active);
    EXPECT_FALSE(grip_dyn::tab(a.app));
}

TEST(GripDyn, TabKeepsValuesAndCyclesTheFields) {
    App a;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(grip_dyn::tab(a.app));
    EXPECT_EQ(a.app.grip_dyn.field, 0u);
    EXPECT_TRUE(a.app.grip_dyn.typed.empty());

    a.app.command_line.buffer = "abc";
    EXPECT_TRUE(grip_dyn::tab(a.app));
    EXPECT_EQ(a.app.command_line.buffer, "abc");
    EXPECT_TRUE(a.app.grip_dyn.typed.empty());
    EXPECT_FALSE(grip_dyn::submit(a.app));

    a.app.command_line.buffer = "25";
    a.app.grip_dyn.field = 0;
    EXPECT_TRUE(grip_dyn::tab(a.app));
    EXPECT_TRUE(a.app.command_line.buffer.empty());
    EXPECT_EQ(a.app.grip_dyn.field, 1u);
    a.app.command_line.buffer = "30";
    a.app.grip_dyn.field = 0;
    EXPECT_TRUE(grip_dyn::tab(a.app));
    ASSERT_EQ(a.app.grip_dyn.typed.size(), 1u);
    EXPECT_EQ(a.app.grip_dyn.typed[0].second, "30");

    // A different grip base point drops what was kept.
    g_base = {11, 0};
    (void)grip_dyn::dims(a.app);
    EXPECT_TRUE(a.app.grip_dyn.typed.empty());
}

TEST(GripDyn, EnterPlacesTheGrip) {
    App a;
    EXPECT_FALSE(grip_dyn::submit(a.app));  // nothing typed
    a.app.canvas.cursor = Vec2{0, 30};
    a.app.command_line.buffer = "25";
    ASSERT_TRUE(grip_dyn::tab(a.app));
    const auto pinned = grip_dyn::constrain(a.app, {0, 30});
    ASSERT_TRUE(pinned);
    EXPECT_NEAR(pinned->y, 25, 1e-9);
    ASSERT_TRUE(grip_dyn::submit(a.app));
    ASSERT_EQ(g_points.size(), 1u);
    EXPECT_NEAR(g_points[0].x, 0, 1e-9);
    EXPECT_NEAR(g_points[0].y, 25, 1e-9);
    EXPECT_FALSE(a.app.grip_dyn.active);
    EXPECT_TRUE(a.app.grip_dyn.typed.empty());
}

TEST(GripDyn, ShownValues) {
    App a;
    EXPECT_EQ(grip_dyn::degrees(359.96 * PI / 180), "360\u00B0");
    EXPECT_EQ(grip_dyn::degrees(12.5 * PI / 180), "12.5\u00B0");
    const grip_dyn::GripDim change{{0, 0}, 0.0, pen::grip_dims::ANGLE_CHANGE};
    const Vec2 at190{std::cos(190 * PI / 180), std::sin(190 * PI / 180)};
    EXPECT_EQ(grip_dyn::shown(a.app, change, at190), "-170\u00B0");
    const grip_dyn::GripDim length{{0, 0}, 10.0, pen::grip_dims::LENGTH_CHANGE};
    EXPECT_EQ(grip_dyn::shown(a.app, length, {12.5, 0}), "2.5000");
}

TEST(GripDyn, PaintingShowsFieldsCaretAndPadlock) {
    App a;
    a.app.canvas.xf = canvas::Xf{canvas::Rect{0, 0, 800, 600}, {0, 0}, 10.0};
    a.app.canvas.cursor = Vec2{20, 0};
    a.app.command_line.buffer = "25";
    ASSERT_TRUE(grip_dyn::tab(a.app));
    Recorder r;
    grip_dyn::draw(a.app, r);
    const auto t = grip_dyn::tokens(false);
    ASSERT_EQ(r.texts.size(), 3u);
    EXPECT_EQ(r.texts[0], (std::pair<std::string, grip_dyn::Rgba>{"25", t.text}));
    EXPECT_EQ(r.texts[1].second, t.text_muted);
    EXPECT_EQ(r.texts[2].first, "0\u00B0");
    // The angle arc (25 points) and one padlock shackle (4 points).
    ASSERT_EQ(r.paths.size(), 2u);
    EXPECT_EQ(r.paths[0].first, 4u);
    EXPECT_EQ(r.paths[0].second, t.accent);
    EXPECT_EQ(r.paths[1].first, 25u);
    // Three boxes filled, one padlock body.
    EXPECT_EQ(std::ranges::count(r.ops, "fill"), 4);
}

}  // namespace

}  // namespace grip_dyn_test
