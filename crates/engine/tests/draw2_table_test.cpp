// The further drawing commands' records and the small functions their run
// functions share.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/registry.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace draw2_table_test {

namespace {

using namespace draw2_fixture;
namespace cmd = plinwark_engine::cmd;
namespace draw2 = plinwark_engine::cmd::draw2;

TEST(DrawTwoTable, RecordsInTableOrderWithCommonFields) {
    const std::vector<std::string_view> want{
        "arc.sce",
        "arc.sca",
        "arc.scl",
        "arc.sea",
        "arc.sed",
        "arc.ser",
        "arc.cse",
        "arc.csa",
        "arc.csl",
        "arc.continue",
        "circle.cd",
        "circle.2p",
        "circle.3p",
        "circle.ttr",
        "circle.ttt",
        "ellipse.axis",
        "ellipse.arc",
        "divide",
        "measure",
        "revcloud",
        "revcloud.polygonal",
        "revcloud.freehand",
        "wipeout",
        "3dpoly",
        "helix",
        "spline.cv",
        "centermark",
        "centerline",
    };
    const std::vector<cmd::CommandSpec> all = draw2::specs();
    ASSERT_GE(all.size(), want.size());
    // The module's own records come first; the multiline records follow.
    const std::vector<cmd::CommandSpec> specs(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(want.size()));
    std::vector<std::string_view> names;
    for (const cmd::CommandSpec& s : specs) {
        names.push_back(s.name);
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.shortcut.has_value());
        EXPECT_EQ(s.available, &cmd::has_doc);
        EXPECT_TRUE(s.modifies);
        EXPECT_FALSE(s.transparent);
        EXPECT_NE(s.interactive, nullptr);
        EXPECT_NE(s.run, nullptr);
        EXPECT_FALSE(s.params.empty());
    }
    EXPECT_EQ(names, want);
    EXPECT_EQ(specs[9].title, "Continue");
    EXPECT_EQ(specs[16].menu, (std::vector<std::string_view>{"Draw", "Ellipse", "Arc"}));
    const auto helix = std::ranges::find(specs, std::string_view("helix"), &cmd::CommandSpec::name);
    ASSERT_NE(helix, specs.end());
    EXPECT_EQ(helix->params,
              "{center, baseRadius, topRadius?, height?, turns?, ccw?, startAngle? (degrees)} \u2192 {handle}");
}

TEST(DrawTwoTable, MultilineRecordsCloseTheList) {
    const std::vector<cmd::CommandSpec> specs = draw2::specs();
    ASSERT_EQ(specs.size(), 31U);
    struct Case {
        std::string_view name, title;
        std::vector<std::string_view> menu, aliases;
        bool machine;
    };
    const Case cases[] = {
        {"mline", "Multiline", {"Draw", "Multiline"}, {"ml"}, true},
        {"mlstyle", "Multiline Style...", {"Format", "Multiline Style..."}, {}, false},
        {"mledit", "Multiline...", {"Modify", "Object", "Multiline..."}, {"-mledit"}, true},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const cmd::CommandSpec& s = specs[28 + i];
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.menu, c.menu);
        EXPECT_EQ(s.aliases, c.aliases);
        EXPECT_EQ(s.interactive != nullptr, c.machine);
        EXPECT_EQ(s.available, &cmd::has_doc);
        EXPECT_TRUE(s.modifies);
        EXPECT_FALSE(s.transparent);
        EXPECT_FALSE(s.shortcut.has_value());
        EXPECT_NE(s.run, nullptr);
    }
    EXPECT_EQ(specs[28].params, "{points, scale?, justification?: top|zero|bottom, style?, closed?} \u2192 {handle}");
    EXPECT_EQ(specs[30].params,
              "{tool: cc|oc|mc|ct|ot|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | {tool: cs|ca|wa, "
              "handle, p1, p2} (handles of multilines; points pick segments and sides)");
}

TEST(DrawTwoTable, AliasesResolveAndFactoriesStartTheirMachines) {
    const cmd::Registry registry;
    EXPECT_EQ(registry.resolve_alias("3p"), "3dpoly");
    EXPECT_EQ(registry.resolve_alias("REC"), "rectang");
    EXPECT_EQ(registry.resolve_alias("rectangle"), "rectang");
    EXPECT_EQ(registry.resolve_alias("xl"), "xline");
    EXPECT_EQ(registry.resolve_alias("div"), "divide");
    EXPECT_EQ(registry.resolve_alias("me"), "measure");
    EXPECT_EQ(registry.resolve_alias("ml"), "mline");
    EXPECT_EQ(registry.resolve_alias("-mledit"), "mledit");

    pe::Session s = drawing_session();
    struct Case {
        std::string_view command, machine;
    };
    const Case cases[] = {
        {"arc.sce", "ARC"},
        {"circle.cd", "CIRCLE"},
        {"circle.ttt", "CIRCLE"},
        {"arc.continue", "ARC"},
        {"ellipse.arc", "ELLIPSE"},
        {"3dpoly", "3DPOLY"},
        {"helix", "HELIX"},
        {"spline.cv", "SPLINE"},
        {"rectang", "RECTANG"},
        {"xline", "XLINE"},
        {"divide", "DIVIDE"},
        {"measure", "MEASURE"},
        {"revcloud.freehand", "REVCLOUD"},
        {"wipeout", "WIPEOUT"},
        {"centermark", "centermark"},
        {"centerline", "centerline"},
        {"mline", "mline"},
        {"mledit", "MLEDIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const cmd::CommandSpec* spec = registry.find_command(c.command);
        ASSERT_NE(spec, nullptr);
        auto m = spec->interactive(s);
        ASSERT_TRUE(m);
        EXPECT_EQ((*m)->name(), c.machine);
    }
}

TEST(DrawTwoShared, AddedOtherAndDirection) {
    EXPECT_EQ(json::print(draw2::added(pd::Handle{255})), R"({"handle":"FF"})");
    EXPECT_EQ(json::print(draw2::added(pd::Handle{673})), R"({"handle":"2A1"})");
    EXPECT_EQ(draw2::other("Value must be positive.").message(), "Value must be positive.");

    constexpr double PI = std::numbers::pi;
    struct Case {
        std::string_view params;
        std::optional<double> want;
    };
    const Case cases[] = {
        {R"({"direction":90})", PI / 2},
        {R"({"direction":-90})", -PI / 2},
        {R"({"direction":[0,-2]})", 3 * PI / 2},
        {R"({"direction":{"x":-1,"y":0}})", PI},
        {R"({"direction":[1e-13,0]})", std::nullopt},
        {R"({"direction":"90"})", std::nullopt},
        {R"({"direction":true})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([90])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const std::optional<double> got = draw2::direction_param(parse(c.params));
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-15);
        }
    }
}

}  // namespace

}  // namespace draw2_table_test
