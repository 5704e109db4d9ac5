// Move, copy, rotate, scale, mirror and erase as JSON operations, the
// modify command table, and the select-then-run actions.

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "cmd/modify/modify.hpp"
#include "modify_fixture.hpp"
#include "plinwark_engine/cmd/registry.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_transform_test {

namespace {

using namespace modify_fixture;
namespace modify = plinwark_engine::cmd::modify;

TEST_F(ModifyTest, TableListsSixteenRowsAndOnlyBreakAtPointIsJsonOnly) {
    const auto rows = modify::specs();
    ASSERT_EQ(rows.size(), 16u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.interactive == nullptr, row.name == "breakatpoint") << row.name;
        EXPECT_EQ(row.aliases.empty(), row.name == "breakatpoint") << row.name;
        ASSERT_EQ(row.menu.size(), 2u);
        EXPECT_EQ(row.menu[0], "Modify");
        EXPECT_EQ(row.menu[1], row.title);
        EXPECT_TRUE(row.modifies);
        EXPECT_FALSE(row.transparent);
        EXPECT_FALSE(row.shortcut.has_value());
        EXPECT_FALSE(row.unavailable(session).has_value()) << row.name;
    }
    Session none = Session::empty();
    for (const auto& row : rows) EXPECT_TRUE(row.unavailable(none).has_value()) << row.name;
}

TEST_F(ModifyTest, EveryTypedRowStartsItsMachine) {
    const std::pair<const char*, const char*> rows[] = {
        {"e", "erase"},   {"m", "move"},      {"co", "copy"},  {"ro", "rotate"}, {"sc", "scale"},
        {"mi", "mirror"}, {"s", "stretch"},   {"o", "offset"}, {"tr", "trim"},   {"ex", "extend"},
        {"f", "fillet"},  {"cha", "chamfer"}, {"br", "break"}, {"x", "explode"}, {"j", "join"},
    };
    for (const auto& [alias, name] : rows) {
        ASSERT_TRUE(session.cmdline(alias).has_value()) << alias;
        ASSERT_NE(session.running(), nullptr) << alias;
        EXPECT_EQ(session.running()->name, name);
        session.cancel();
    }
}

TEST_F(ModifyTest, MoveSkipsLockedLayersAndMissingHandles) {
    lock("Fixed");
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({0, 1}, {1, 1});
    const auto c = line({0, 2}, {1, 2}, "FIXED");
    const auto reply = run(
        "move", fmt::format(R"({{"handles": ["{}", "{}", "{}", "FFFF"], "delta": [5, 0]}})", hex(a), hex(b), hex(c)));
    EXPECT_EQ(reply, parse(R"({"moved": 2})"));
    expect_near(xy(as<pe::KindId::Line>(a)->a), {5, 0});
    expect_near(xy(as<pe::KindId::Line>(b)->b), {6, 1});
    expect_near(xy(as<pe::KindId::Line>(c)->a), {0, 2});
    // from/to form, and copies of an entity on a locked layer are allowed.
    EXPECT_EQ(run("move", fmt::format(R"({{"handle": "{}", "from": [1, 1], "to": [1, 3]}})", hex(a))),
              parse(R"({"moved": 1})"));
    expect_near(xy(as<pe::KindId::Line>(a)->a), {5, 2});
    EXPECT_EQ(run("copy", fmt::format(R"({{"handles": ["{}", "{}", "{}"], "delta": [0, 9]}})", hex(a), hex(b), hex(c)))
                  .find("handles")
                  ->as_array()
                  .size(),
              3u);
}

TEST_F(ModifyTest, CopyCountsPassesAndPlacesThemAlongTheDelta) {
    const auto a = line({0, 0}, {1, 0});
    const auto reply = run("copy", fmt::format(R"({{"handle": "{}", "delta": [10, 0], "count": 3}})", hex(a)));
    const auto& handles = reply.find("handles")->as_array();
    ASSERT_EQ(handles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        expect_near(xy(as<pe::KindId::Line>(handles[i])->a), {10.0 * static_cast<double>(i + 1), 0});
        // Consecutive handles from the seed, first pass first.
        EXPECT_EQ(*pd::Handle::parse_hex(handles[i].as_string()),
                  pd::Handle{pd::Handle::parse_hex(handles[0].as_string())->value + i});
    }
    struct Case {
        const char* count;
        std::size_t copies;
    };
    for (const Case& c : {Case{"0", 1}, Case{"2.5", 1}, Case{"-3", 1}, Case{"\"4\"", 1}, Case{"20000", 10000}}) {
        const auto r = run("copy", fmt::format(R"({{"handle": "{}", "delta": [0, 1], "count": {}}})", hex(a), c.count));
        EXPECT_EQ(r.find("handles")->as_array().size(), c.copies) << c.count;
    }
}

TEST_F(ModifyTest, CopyOfAPaperSpaceEntityStaysInItsLayout) {
    const auto h = add(pe::EntityKind{pe::Circle{{1, 1, 0}, 2}}, "0", pd::Space::paper("Layout1"));
    const auto r = run("copy", fmt::format(R"({{"handle": "{}", "delta": [1, 0]}})", hex(h)));
    const auto copy = *pd::Handle::parse_hex(r.find("handles")->as_array()[0].as_string());
    EXPECT_EQ(view().space_of(copy), pd::Space::paper("Layout1"));
}

TEST_F(ModifyTest, RotateScaleAndMirrorBuildTheirTransforms) {
    const auto p = add(pe::EntityKind{pe::Point{{2, 0, 0}, 0.0}});
    EXPECT_EQ(run("rotate", fmt::format(R"({{"handle": "{}", "base": [1, 0], "angle": 90}})", hex(p))),
              parse(fmt::format(R"({{"handles": ["{}"]}})", hex(p))));
    expect_near(xy(as<pe::KindId::Point>(p)->p), {1, 1});

    run("scale", fmt::format(R"({{"handle": "{}", "base": [0, 0], "factor": 0.5}})", hex(p)));
    expect_near(xy(as<pe::KindId::Point>(p)->p), {0.5, 0.5});

    // Mirror copies by default; "true" as text is no boolean.
    for (const char* erase : {"", R"(, "erase": "true")"}) {
        const auto r = run("mirror", fmt::format(R"({{"handle": "{}", "p1": [0, 0], "p2": [1, 0]{}}})", hex(p), erase));
        const auto& made = r.find("handles")->as_array();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NE(made[0].as_string(), hex(p));
        expect_near(xy(as<pe::KindId::Point>(made[0])->p), {0.5, -0.5});
    }
    run("mirror", fmt::format(R"({{"handle": "{}", "p1": [0, 0], "p2": [0, 1], "erase": true}})", hex(p)));
    expect_near(xy(as<pe::KindId::Point>(p)->p), {-0.5, 0.5});

    // A mirrored text keeps reading forwards.
    pe::Text text;
    text.insert = {1, 2, 0};
    text.height = 2;
    text.rotation = 0.3;
    const auto t = add(pe::EntityKind{text});
    const auto r = run("mirror", fmt::format(R"({{"handle": "{}", "p1": [0, 0], "p2": [1, 0]}})", hex(t)));
    const auto* copy = as<pe::KindId::Text>(r.find("handles")->as_array()[0]);
    expect_near(xy(copy->insert), {1, -2});
    EXPECT_DOUBLE_EQ(copy->rotation, 0.3);
}

TEST_F(ModifyTest, TransformRefusalsNameTheirParameter) {
    const auto a = line({0, 0}, {1, 0});
    struct Case {
        const char* name;
        std::string params;
        const char* message;
    };
    const std::string h = hex(a);
    const Case cases[] = {
        {"scale", fmt::format(R"({{"handle": "{}", "base": [0, 0], "factor": 0}})", h),
         "invalid parameters for `scale`: factor must be positive"},
        {"scale", fmt::format(R"({{"handle": "{}", "base": [0, 0], "factor": -1}})", h),
         "invalid parameters for `scale`: factor must be positive"},
        {"scale", fmt::format(R"({{"handle": "{}", "base": [0, 0]}})", h),
         "invalid parameters for `scale`: `factor` (number) is required"},
        {"rotate", fmt::format(R"({{"handle": "{}", "angle": 5}})", h),
         "invalid parameters for `rotate`: `base` ([x, y]) is required"},
        {"mirror", fmt::format(R"({{"handle": "{}", "p1": [2, 2], "p2": [2, 2]}})", h),
         "invalid parameters for `mirror`: mirror line points coincide"},
        {"move", fmt::format(R"({{"handle": "{}", "from": [0, 0]}})", h),
         "invalid parameters for `move`: `to` ([x, y]) is required"},
        {"copy", fmt::format(R"({{"handle": "{}"}})", h), "invalid parameters for `copy`: `from` ([x, y]) is required"},
        {"move", R"({"handles": 5, "delta": [1, 1]})", "`handles` must be an array of object handles, got 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.name, c.params), c.message) << c.name << " " << c.params;
}

TEST_F(ModifyTest, EraseCountsWhatItRemovedAndClearsTheSelection) {
    lock("keep");
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({0, 1}, {1, 1});
    const auto c = line({0, 2}, {1, 2}, "KEEP");
    session.set_selection({a, b, c});
    EXPECT_EQ(run("erase", fmt::format(R"({{"handles": ["{}", "{}", "ABCDEF", "{}"]}})", hex(a), hex(b), hex(c))),
              parse(R"({"erased": 2})"));
    EXPECT_EQ(get(a), nullptr);
    EXPECT_EQ(get(b), nullptr);
    EXPECT_NE(get(c), nullptr);
    EXPECT_TRUE(session.selection().empty());
    // Without handles the selection is the target.
    const auto d = line({0, 3}, {1, 3});
    session.set_selection({d});
    EXPECT_EQ(run("erase", "{}"), parse(R"({"erased": 1})"));
}

TEST_F(ModifyTest, SelectThenActions) {
    const auto a = line({0, 0}, {1, 0});
    const auto b = line({1, 0}, {1, 1});
    const auto c = line({1, 1}, {0, 1});
    modify::SelectThen join{modify::SelectThen::Action::Join, {a, b, c, a}, false};
    auto done = join.apply(session);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(session.history().back(), "3 objects joined into 1 polyline");

    // A failed join is echoed, not returned.
    modify::SelectThen alone{modify::SelectThen::Action::Join, {pd::Handle{0xFFFF}}, false};
    ASSERT_TRUE(alone.apply(session).has_value());
    EXPECT_EQ(session.history().back(), "Select at least two objects to join.");

    modify::SelectThen move{modify::SelectThen::Action::Move, {a}, false};
    EXPECT_EQ(move.apply(session), false);

    const auto p = add(pe::EntityKind{pe::Point{{2, 1, 0}, 0.0}});
    session.set_selection({p});
    modify::SelectThen scale{modify::SelectThen::Action::Scale, {p}, false};
    auto refused = scale.scale_by(session, {1, 1}, 1e-12);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "Requires a positive number.");
    EXPECT_DOUBLE_EQ(session.last_scale(), 1.0);
    ASSERT_TRUE(scale.scale_by(session, {1, 1}, 2).has_value());
    expect_near(xy(as<pe::KindId::Point>(p)->p), {3, 1});
    EXPECT_DOUBLE_EQ(session.last_scale(), 2.0);
    EXPECT_TRUE(session.selection().empty());
}

}  // namespace

}  // namespace modify_transform_test
