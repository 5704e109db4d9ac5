#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace settings_test {

namespace pe = plinwark_engine;
namespace json = plinwark_support::json;

namespace {

double number(const json::Value& v) { return v.as_double(); }

}  // namespace

TEST(Settings, JsonOfANewSessionHoldsEveryDefault) {
    json::Value v = pe::Settings{}.to_json();
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.as_object().size(), 53U);

    EXPECT_EQ(v.find("osmode")->as_uint(), 4133U);
    EXPECT_EQ(number(*v.find("polarang")), 1.5707963267948966);
    EXPECT_EQ(v.find("isoplane")->as_string(), "left");
    const json::Value* snap = v.find("snapunit");
    ASSERT_TRUE(snap != nullptr && snap->is_object());
    EXPECT_EQ(number(*snap->find("x")), 0.5);
    EXPECT_EQ(number(*snap->find("y")), 0.5);
    EXPECT_EQ(snap->as_object().size(), 2U);
    EXPECT_TRUE(v.find("polaraddang")->is_array());
    EXPECT_TRUE(v.find("polaraddang")->as_array().empty());
    EXPECT_EQ(v.find("windowareacolor")->as_uint(), 150U);
    EXPECT_EQ(v.find("maxarray")->as_uint(), 100000U);
    EXPECT_EQ(v.find("viewLayerSnapshot")->as_bool(), true);
    EXPECT_EQ(v.find("selectionCycling")->as_bool(), false);
    EXPECT_EQ(v.find("polarFlags")->as_uint(), 0U);
    EXPECT_EQ(number(*v.find("pickbox")), 3.0);
    EXPECT_TRUE(v.find("pickbox")->type() == json::Value::Type::Float);
    EXPECT_EQ(v.find("dyndivis")->as_uint(), 1U);
}

TEST(Settings, NonFiniteRealsAreWrittenAsNull) {
    pe::Settings s;
    s.polaraddang = {0.25, std::numeric_limits<double>::quiet_NaN(), 1.0};
    s.polardist = std::numeric_limits<double>::infinity();
    s.isoplane = pe::IsoPlane::Right;
    json::Value v = s.to_json();
    const auto& list = v.find("polaraddang")->as_array();
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(number(list[0]), 0.25);
    EXPECT_TRUE(list[1].is_null());
    EXPECT_EQ(number(list[2]), 1.0);
    EXPECT_TRUE(v.find("polardist")->is_null());
    EXPECT_EQ(v.find("isoplane")->as_string(), "right");
}

TEST(DraftingSettings, WithoutADrawingTheStoredSpacingIsKept) {
    auto s = pe::Session::empty();
    s.settings_mut().snapunit = {2.0, 3.0};
    s.settings_mut().gridunit = {0.0, 7.0};
    pe::Settings d = s.drafting_settings();
    EXPECT_EQ(d.snapunit, (plinwark_geom::Vec2{2.0, 3.0}));
    EXPECT_EQ(d.gridunit, (plinwark_geom::Vec2{0.0, 7.0}));
    EXPECT_EQ(d, s.settings());
}

TEST(DraftingSettings, TheDrawingsSpacingWinsAndBadValuesFallBackToAHalf) {
    using plinwark_doc::header::HVal;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<HVal> snap;
        std::optional<HVal> grid;
        plinwark_geom::Vec2 want_snap;
        plinwark_geom::Vec2 want_grid;
    };
    const Case cases[] = {
        // Missing: 0.5 even though the session stores another spacing.
        {std::nullopt, std::nullopt, {0.5, 0.5}, {0.5, 0.5}},
        // Zero refuses the snap spacing but is a valid grid spacing.
        {HVal::point({0.0, 1.0, 0.0}), HVal::point({0.0, 1.0, 0.0}), {0.5, 0.5}, {0.0, 1.0}},
        {HVal::point({2.0, 3.0, 9.0}), HVal::point({4.0, 5.0, 0.0}), {2.0, 3.0}, {4.0, 5.0}},
        {HVal::point({-1.0, 1.0, 0.0}), HVal::point({-1.0, 1.0, 0.0}), {0.5, 0.5}, {0.5, 0.5}},
        {HVal::point({nan, 1.0, 0.0}), HVal::point({1.0, nan, 0.0}), {0.5, 0.5}, {0.5, 0.5}},
        // Not a point.
        {HVal::real(2.0), HVal::str("1,1"), {0.5, 0.5}, {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        auto s = pe::Session::empty();
        s.settings_mut().snapunit = {9.0, 9.0};
        s.settings_mut().gridunit = {9.0, 9.0};
        s.settings_mut().osmode = 7;
        s.new_drawing(true);
        auto d = s.doc_mut();
        ASSERT_TRUE(d.has_value());
        (*d)->header.vars.erase("SNAPUNIT");
        (*d)->header.vars.erase("GRIDUNIT");
        if (c.snap) (*d)->header.set("SNAPUNIT", *c.snap);
        if (c.grid) (*d)->header.set("GRIDUNIT", *c.grid);
        pe::Settings got = s.drafting_settings();
        EXPECT_EQ(got.snapunit, c.want_snap);
        EXPECT_EQ(got.gridunit, c.want_grid);
        EXPECT_EQ(got.osmode, 7U);
        // The stored record itself is not changed.
        EXPECT_EQ(s.settings().snapunit, (plinwark_geom::Vec2{9.0, 9.0}));
    }
}

}  // namespace settings_test
