// Wipeouts: from points, from polylines, the frame mode, and the typed
// command.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace wipeout_test {

namespace {

using namespace draw2_fixture;
using plinwark_geom::PolyVertex;

pd::Handle add_pline(pe::Session& s, std::vector<PolyVertex> vertices, bool closed) {
    ent::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    auto h = s.add_entity(ent::EntityKind{std::move(pl)});
    EXPECT_TRUE(h);
    return h ? *h : pd::Handle{};
}

const std::vector<PolyVertex> SQUARE = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};

const ent::Wipeout* wipeout_of(const pd::Entity* e) {
    return e == nullptr ? nullptr : e->kind.get_if<ent::KindId::Wipeout>();
}

std::int64_t frame_mode(const pe::Session& s) {
    const auto* v = s.drawing()->header.get("WIPEOUTFRAME");
    return v == nullptr || v->if_int() == nullptr ? -1 : *v->if_int();
}

TEST(WipeoutJson, FrameModes) {
    struct Case {
        std::string_view text;
        std::int64_t want;
    };
    const Case cases[] = {{" Display ", 2}, {"OFF", 0}, {"on", 1}, {"1", 1}, {"d", 2}, {"display but not plot", 2},
                          {"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pe::Session s = drawing_session();
        json::Value params = json::Value::object();
        params.set("frames", json::Value(std::string(c.text)));
        auto r = s.execute("wipeout", params);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->find("WIPEOUTFRAME")->as_double(), static_cast<double>(c.want));
        EXPECT_EQ(r->as_object().size(), 1U);
        EXPECT_EQ(frame_mode(s), c.want);
    }
}

TEST(WipeoutJson, FromPointsAndPolylines) {
    pe::Session s = drawing_session();
    auto r = s.execute("wipeout", parse(R"({"points":[[0,0],[3,0],[3,2]]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(wipeout_of(result_entity(s, *r))->boundary, (std::vector<Vec2>{{0, 0}, {3, 0}, {3, 2}}));
    // A handle that is no handle falls through to the points.
    r = s.execute("wipeout", parse(R"({"handle":"xyz","points":[[0,0],[3,0],[3,2],[3,2]]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(wipeout_of(result_entity(s, *r))->boundary.size(), 4U);

    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase);
        pe::Session t = drawing_session();
        const pd::Handle pl = add_pline(t, SQUARE, true);
        json::Value params = parse(with_handle(R"({"handle":"{H}"})", pl));
        if (erase) params.set("erase", json::Value(true));
        auto made = t.execute("wipeout", params);
        ASSERT_TRUE(made) << made.error().message();
        EXPECT_EQ(wipeout_of(result_entity(t, *made))->boundary, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
        EXPECT_EQ(t.drawing()->model.get(pl) == nullptr, erase);
    }
}

TEST(WipeoutJson, Refusals) {
    struct Case {
        std::string_view params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({"frames":"yes"})", "<Frames mode must be ON, OFF or Display.>"},
        {R"({})", "wipeout: `points` (3 or more) or `handle` is required"},
        {R"({"frames":2})", "wipeout: `points` (3 or more) or `handle` is required"},
        {R"({"points":[[0,0],"x",[1,1]]})", "wipeout: `points` (3 or more) or `handle` is required"},
        {R"({"points":[[0,0],[1,1],[2,2]]})", "wipeout: need 3+ points enclosing an area"},
        {R"({"points":[[0,0],[1,1]]})", "wipeout: need 3+ points enclosing an area"},
        {R"({"handle":"{B}"})", "<Polylines with arc segments cannot be used for wipeouts.>"},
        {R"({"handle":"{O}"})", "<The polyline must be closed with at least three vertices.>"},
        {R"({"handle":"{T}"})", "<The polyline must be closed with at least three vertices.>"},
        {R"({"handle":"{C}"})", "<Select a closed polyline.>"},
        {R"({"handle":"FFFFF","erase":true})", "<no such object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        std::vector<PolyVertex> bulged = SQUARE;
        bulged[2].bulge = 0.3;
        const std::pair<std::string, pd::Handle> objects[] = {
            {"{B}", add_pline(s, bulged, true)},
            {"{O}", add_pline(s, SQUARE, false)},
            {"{T}", add_pline(s, {{{0, 0}}, {{4, 0}}}, true)},
            {"{C}", *pd::Handle::parse_hex(
                        s.execute("circle", parse(R"({"center":[0,0],"radius":1})"))->find("handle")->as_string())},
        };
        std::string params(c.params);
        for (const auto& [key, h] : objects) {
            if (const auto at = params.find(key); at != std::string::npos) params.replace(at, 3, h.hex());
        }
        const std::size_t before = count(s);
        auto r = s.execute("wipeout", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(count(s), before);
    }
}

TEST(WipeoutTyped, PointsPolylineAndFrames) {
    pe::Session s = drawing_session();
    type(s, {"wipeout"});
    EXPECT_EQ(s.prompt_text(), "WIPEOUT Specify first point or [Frames/Polyline] <Polyline>:");
    type(s, {"0,0", "5,0", ""});
    EXPECT_EQ(last_said(s), "A wipeout needs three or more points enclosing an area.");
    EXPECT_EQ(s.prompt_text(), "WIPEOUT Specify next point or [Undo]:");
    type(s, {"5,5", ""});
    EXPECT_EQ(s.running(), nullptr);
    ASSERT_EQ(count(s), 1U);
    EXPECT_EQ(wipeout_of(last_entity(s))->boundary.size(), 3U);

    const pd::Handle pl = add_pline(s, SQUARE, true);
    type(s, {"wipeout", ""});
    EXPECT_EQ(message(s), "Select a closed polyline");
    type(s, {"2,0"});
    EXPECT_EQ(message(s), "Erase polyline?");
    type(s, {"y"});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(s.drawing()->model.get(pl), nullptr);
    ASSERT_TRUE(s.undo());
    EXPECT_NE(s.drawing()->model.get(pl), nullptr);

    struct Case {
        std::string_view answer;
        std::int64_t want;
    };
    for (const Case& c : {Case{"", 1}, Case{"d", 2}, Case{"OFF", 0}, Case{"Display but not plot", 2}}) {
        SCOPED_TRACE(c.answer);
        type(s, {"wipeout", "f"});
        EXPECT_EQ(message(s), "Enter mode");
        type(s, {c.answer});
        EXPECT_EQ(s.running(), nullptr);
        EXPECT_EQ(frame_mode(s), c.want);
    }
}

}  // namespace

}  // namespace wipeout_test
