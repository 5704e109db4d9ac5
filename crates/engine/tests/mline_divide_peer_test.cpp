// Multilines and markers against the reference DXF library, ezdxf
// (peer/mline_divide_peer.py wrote data/mline_divide_peer.json).
//
// Multilines: the element lines of an exploded multiline must match the
// lines ezdxf's virtual_entities() makes of the same multiline, in order,
// end for end, with the element colours. The caps and fill differ in form,
// not in place:
//  - ezdxf draws a square cap as two lines from the outer elements to the
//    vertex path, each in its element's colour; ours is one line from outer
//    element to outer element with the multiline's own properties;
//  - ezdxf draws a round cap as two arcs meeting on the vertex path; ours is
//    one arc over both;
//  - ezdxf adds the fill as a hatch; the fill is not exploded here.
//
// Markers: DIVIDE and MEASURE on straight open polylines through the
// session against ConstructionPolyline.divide and divide_by_length, whose
// lists hold the start point (and for divide the end point) as well; ezdxf
// divides into n points where DIVIDE divides into n parts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mline_divide_peer_test {

namespace {

using namespace draw2_fixture;
namespace mline = plinwark_engine::cmd::draw2::mline;

constexpr double TOL = 1e-9;

json::Value fixture() {
    std::ifstream in("data/mline_divide_peer.json");
    std::stringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    EXPECT_TRUE(v.has_value());
    return v ? *v : json::Value::object();
}

Vec2 vec(const json::Value& pair) { return {pair.as_array()[0].as_double(), pair.as_array()[1].as_double()}; }

bool near(Vec2 a, Vec2 b) { return (a - b).len() <= TOL; }

ent::MLine mline_of_case(const json::Value& c) {
    ent::MLineStyle style;
    style.name = c.find("name")->as_string();
    style.elements.clear();
    for (const json::Value& e : c.find("elements")->as_array()) {
        const auto colour = static_cast<std::int64_t>(e.as_array()[1].as_double());
        style.elements.push_back({e.as_array()[0].as_double(), plinwark_color::color_from_number(colour), "ByLayer"});
    }
    style.startCaps.line = c.find("startSquare")->as_bool();
    style.endCaps.outerArc = c.find("endRound")->as_bool();
    if (c.find("fill")->as_bool()) style.fill = ent::Color::by_layer();
    std::vector<Vec2> points;
    for (const json::Value& p : c.find("points")->as_array()) points.push_back(vec(p));
    const auto just = static_cast<ent::MLineJust>(static_cast<int>(c.find("justification")->as_double()));
    return ent::MLine::make(style, points, c.find("closed")->as_bool(), just, c.find("scale")->as_double());
}

TEST(MlinePeer, ExplodedElementLinesMatchEzdxf) {
    const json::Value data = fixture();
    const json::Value* cases = data.find("mlines");
    ASSERT_NE(cases, nullptr);
    ASSERT_FALSE(cases->as_array().empty());
    for (const json::Value& c : cases->as_array()) {
        SCOPED_TRACE(c.find("name")->as_string());
        const ent::MLine ml = mline_of_case(c);
        const std::vector<pd::Entity> pieces = mline::explode(pd::Common{}, ml);
        const auto& lines = c.find("lines")->as_array();
        ASSERT_GE(pieces.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& want = lines[i].find("line")->as_array();
            const auto* got = pieces[i].kind.get_if<ent::KindId::Line>();
            ASSERT_NE(got, nullptr);
            EXPECT_TRUE(near({got->a.x, got->a.y}, {want[0].as_double(), want[1].as_double()}));
            EXPECT_TRUE(near({got->b.x, got->b.y}, {want[2].as_double(), want[3].as_double()}));
            const auto colour = static_cast<std::int64_t>(lines[i].find("color")->as_double());
            EXPECT_EQ(pieces[i].common.color, plinwark_color::color_from_number(colour));
        }

        // What follows the element lines: the caps, in their own form.
        std::vector<Vec2> half_line_starts;
        std::vector<const json::Value*> half_arcs;
        for (const json::Value& extra : c.find("extras")->as_array()) {
            if (const json::Value* l = extra.find("line")) {
                half_line_starts.push_back({l->as_array()[0].as_double(), l->as_array()[1].as_double()});
            } else if (const json::Value* a = extra.find("arc")) {
                half_arcs.push_back(a);
            } else {
                EXPECT_EQ(extra.find("other")->as_string(), "HATCH");
            }
        }
        const std::size_t caps = pieces.size() - lines.size();
        EXPECT_EQ(caps, (half_line_starts.empty() ? 0U : 1U) + (half_arcs.empty() ? 0U : 1U));
        for (std::size_t i = lines.size(); i < pieces.size(); ++i) {
            if (const auto* l = pieces[i].kind.get_if<ent::KindId::Line>()) {
                ASSERT_EQ(half_line_starts.size(), 2U);
                const Vec2 a{l->a.x, l->a.y};
                const Vec2 b{l->b.x, l->b.y};
                EXPECT_TRUE((near(a, half_line_starts[0]) && near(b, half_line_starts[1])) ||
                            (near(a, half_line_starts[1]) && near(b, half_line_starts[0])));
                EXPECT_EQ(pieces[i].common, pd::Common{});
            } else {
                const auto* arc = pieces[i].kind.get_if<ent::KindId::Arc>();
                ASSERT_NE(arc, nullptr);
                ASSERT_EQ(half_arcs.size(), 2U);
                const auto& first = half_arcs[0]->as_array();
                const auto& last = half_arcs[1]->as_array();
                EXPECT_NEAR(arc->center.x, first[0].as_double(), TOL);
                EXPECT_NEAR(arc->center.y, first[1].as_double(), TOL);
                EXPECT_NEAR(arc->radius, first[2].as_double(), TOL);
                // The two halves together sweep what the one arc sweeps.
                const double deg = 180.0 / std::numbers::pi;
                EXPECT_NEAR(std::remainder(arc->start * deg - first[3].as_double(), 360.0), 0.0, 1e-7);
                EXPECT_NEAR(std::remainder(arc->end * deg - last[4].as_double(), 360.0), 0.0, 1e-7);
            }
        }
    }
}

pd::Handle add_polyline(pe::Session& s, const json::Value& vertices) {
    ent::LwPolyline pl;
    for (const json::Value& v : vertices.as_array()) pl.vertices.push_back(plinwark_geom::PolyVertex{vec(v), 0, 0, 0});
    auto h = s.add_entity(ent::EntityKind{std::move(pl)});
    EXPECT_TRUE(h);
    return h ? *h : pd::Handle{};
}

std::vector<Vec2> placed(const pe::Session& s, const json::Value& result) {
    std::vector<Vec2> out;
    for (const json::Value& hex : result.find("handles")->as_array()) {
        const auto* e = s.drawing()->model.get(*pd::Handle::parse_hex(hex.as_string()));
        const auto* p = e == nullptr ? nullptr : (*e)->kind.get_if<ent::KindId::Point>();
        if (p != nullptr) out.push_back({p->p.x, p->p.y});
    }
    return out;
}

TEST(MarkersPeer, DivideAndMeasureMatchEzdxf) {
    const json::Value data = fixture();
    const json::Value* cases = data.find("markers");
    ASSERT_NE(cases, nullptr);
    for (const json::Value& c : cases->as_array()) {
        const json::Value& vertices = *c.find("vertices");
        const Vec2 end = vec(vertices.as_array().back());
        for (const bool measure : {false, true}) {
            for (const auto& [key, points] : c.find(measure ? "measure" : "divide")->as_object()) {
                SCOPED_TRACE(json::print(vertices) + (measure ? " measure " : " divide ") + key);
                std::vector<Vec2> want;
                for (const json::Value& p : points.as_array()) want.push_back(vec(p));
                // Markers lie between the ends: the start is never one, nor
                // is an end that a whole number of lengths reaches.
                want.erase(want.begin());
                if (!want.empty() && near(want.back(), end)) want.pop_back();

                pe::Session s = drawing_session();
                const pd::Handle h = add_polyline(s, vertices);
                json::Value params = json::Value::object();
                params.set("handle", json::Value(h.hex()));
                if (measure) {
                    params.set("length", json::Value(std::stod(key)));
                } else {
                    // ezdxf's n points make n - 1 parts.
                    params.set("segments", json::Value(static_cast<std::uint64_t>(std::stoul(key) - 1)));
                }
                auto r = s.execute(measure ? "measure" : "divide", params);
                ASSERT_TRUE(r) << r.error().message();
                const std::vector<Vec2> got = placed(s, *r);
                ASSERT_EQ(got.size(), want.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    EXPECT_TRUE(near(got[i], want[i])) << i << ": " << got[i].x << "," << got[i].y;
                }
            }
        }
    }
}

}  // namespace

}  // namespace mline_divide_peer_test
