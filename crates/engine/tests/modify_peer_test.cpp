// Modify geometry against the reference DXF library, ezdxf.
//
// Explode: the corpus polylines and block references that ezdxf broke into
// lines and arcs (peer/explode_lwpolyline_peer.py wrote
// data/explode_lwpolyline_peer.json). Lines must match end for end; arcs by
// centre, radius and their two end points (as a pair: a mirrored arc runs
// the other way round). Offset: straight polylines offset by ezdxf
// (peer/offset_peer.py wrote data/offset_peer.json).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "cmd/modify/modify.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_peer_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace modify = plinwark_engine::cmd::modify;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

constexpr double TOL = 1e-9;

json::Value fixture() {
    std::ifstream in("data/explode_lwpolyline_peer.json");
    std::stringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    EXPECT_TRUE(v.has_value());
    return v ? *v : json::Value();
}

double num(const json::Value& v, std::size_t i) { return v.as_array()[i].as_double(); }

bool near(Vec2 a, Vec2 b, double scale) { return (a - b).len() <= TOL * (1.0 + scale); }

// Compares our pieces with the reference's, in order.
void expect_pieces(const std::vector<pd::Entity>& ours, const json::Value& theirs, const std::string& what) {
    ASSERT_EQ(ours.size(), theirs.as_array().size()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const json::Value& want = theirs.as_array()[i];
        if (const json::Value* l = want.find("line")) {
            const auto* line = ours[i].kind.get_if<pe::KindId::Line>();
            ASSERT_NE(line, nullptr) << what << " piece " << i;
            const Vec2 a{num(*l, 0), num(*l, 1)};
            const Vec2 b{num(*l, 2), num(*l, 3)};
            const double scale = std::max(a.len(), b.len());
            EXPECT_TRUE(near({line->a.x, line->a.y}, a, scale)) << what << " piece " << i;
            EXPECT_TRUE(near({line->b.x, line->b.y}, b, scale)) << what << " piece " << i;
            continue;
        }
        const json::Value& a = *want.find("arc");
        const auto* arc = ours[i].kind.get_if<pe::KindId::Arc>();
        ASSERT_NE(arc, nullptr) << what << " piece " << i;
        const Vec2 c{num(a, 0), num(a, 1)};
        const double r = num(a, 2);
        const double scale = c.len() + r;
        EXPECT_TRUE(near({arc->center.x, arc->center.y}, c, scale)) << what << " piece " << i;
        EXPECT_NEAR(arc->radius, r, TOL * (1.0 + scale)) << what << " piece " << i;
        const Vec2 cc{arc->center.x, arc->center.y};
        const Vec2 s = cc + Vec2{std::cos(arc->start), std::sin(arc->start)} * arc->radius;
        const Vec2 e = cc + Vec2{std::cos(arc->end), std::sin(arc->end)} * arc->radius;
        const Vec2 ws{num(a, 3), num(a, 4)};
        const Vec2 we{num(a, 5), num(a, 6)};
        const bool same = near(s, ws, scale) && near(e, we, scale);
        const bool swapped = near(s, we, scale) && near(e, ws, scale);
        EXPECT_TRUE(same || swapped) << what << " piece " << i;
    }
}

TEST(ExplodePeer, CorpusPolylinesBreakAsTheReferenceReaderBreaksThem) {
    const json::Value data = fixture();
    const pd::Drawing d = pd::Drawing::bare();
    const auto& polylines = data.find("polylines")->as_array();
    ASSERT_FALSE(polylines.empty());
    for (std::size_t k = 0; k < polylines.size(); ++k) {
        const json::Value& p = polylines[k];
        pe::LwPolyline pline;
        for (const json::Value& v : p.find("vertices")->as_array()) {
            pline.vertices.push_back(PolyVertex{{num(v, 0), num(v, 1)}, num(v, 2), 0.0, 0.0});
        }
        pline.closed = p.find("closed")->as_bool();
        const pd::Entity e{pd::Handle{0x100}, pd::Common{}, pe::EntityKind{pline}};
        const auto pieces = modify::explode_kind(d, e);
        ASSERT_TRUE(pieces.has_value());
        expect_pieces(*pieces, *p.find("pieces"), p.find("file")->as_string() + " #" + std::to_string(k));
    }
}

TEST(ExplodePeer, BlockReferencesBreakAsTheReferenceReaderBreaksThem) {
    const json::Value data = fixture();
    pd::Drawing d = pd::Drawing::bare();
    auto block = plinwark_support::make_shared_value<pd::tables::Block>();
    {
        pd::tables::Block& b = block.make_mut();
        b.name = "B";
        b.base = {1, 2, 0};
        b.entities.push(pd::Entity{pd::Handle{0x900}, pd::Common{}, pe::EntityKind{pe::Line{{1, 2, 0}, {4, 3, 0}}}});
        b.entities.push(pd::Entity{
            pd::Handle{0x901}, pd::Common{},
            pe::EntityKind{pe::Arc{{2, 2, 0}, 1.5, 10 * std::numbers::pi / 180, 120 * std::numbers::pi / 180}}});
    }
    d.blocks.emplace("B", block);
    for (const json::Value& ref : data.find("inserts")->as_array()) {
        pe::Insert insert;
        insert.block = "B";
        insert.insert = {num(*ref.find("insert"), 0), num(*ref.find("insert"), 1), 0};
        insert.scale = {num(*ref.find("scale"), 0), num(*ref.find("scale"), 1), 1};
        insert.rotation = ref.find("rotation")->as_double() * std::numbers::pi / 180;
        const pd::Entity e{pd::Handle{0x100}, pd::Common{}, pe::EntityKind{insert}};
        const auto pieces = modify::explode_kind(d, e);
        ASSERT_TRUE(pieces.has_value());
        expect_pieces(*pieces, *ref.find("pieces"), "insert at " + json::print(*ref.find("insert")));
    }
}

}  // namespace

namespace {

// Offsets of straight polylines against ezdxf's offset_vertices_2d
// (peer/offset_peer.py wrote data/offset_peer.json): the side point lies
// just left (positive distance) or right of the first segment's middle.
TEST(OffsetPeer, StraightPolylinesOffsetAsTheReferenceLibraryOffsetsThem) {
    std::ifstream in("data/offset_peer.json");
    std::stringstream text;
    text << in.rdbuf();
    auto data = json::parse(text.str());
    ASSERT_TRUE(data.has_value());
    ASSERT_FALSE(data->as_array().empty());
    std::size_t k = 0;
    for (const json::Value& c : data->as_array()) {
        pe::LwPolyline pline;
        for (const json::Value& v : c.find("vertices")->as_array()) {
            pline.vertices.push_back(PolyVertex{{num(v, 0), num(v, 1)}, 0.0, 0.0, 0.0});
        }
        pline.closed = c.find("closed")->as_bool();
        const double offset = c.find("offset")->as_double();
        const Vec2 a = pline.vertices[0].p;
        const Vec2 b = pline.vertices[1].p;
        const Vec2 left = Vec2{-(b - a).y, (b - a).x} * 1e-4;
        const Vec2 side = Vec2::mid(a, b) + (offset > 0 ? left : -left);
        const auto moved = modify::offset_kind(pe::EntityKind{pline}, std::abs(offset), side);
        ASSERT_TRUE(moved.has_value()) << k;
        const auto& got = moved->get_if<pe::KindId::LwPolyline>()->vertices;
        const auto& want = c.find("result")->as_array();
        ASSERT_EQ(got.size(), want.size()) << k;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Vec2 w{num(want[i], 0), num(want[i], 1)};
            EXPECT_TRUE(near(got[i].p, w, w.len())) << "case " << k << " vertex " << i;
        }
        ++k;
    }
}

}  // namespace

}  // namespace modify_peer_test
