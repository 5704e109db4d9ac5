#pragma once
// Helpers for the modify command tests: a session with one drawing, entities
// added straight into a space with chosen properties, JSON operations run
// through the session and their replies or refusals, and lookups of the
// results.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

namespace modify_fixture {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_engine::Session;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

class ModifyTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_drawing(true); }

    pd::Drawing& doc() { return **session.doc_mut(); }
    const pd::Drawing& view() const { return *session.drawing(); }

    pd::Handle add(pe::EntityKind kind, std::string_view layer = "0", const pd::Space& space = pd::Space::model()) {
        pd::Common common;
        common.layer = layer;
        auto h = doc().add(space, common, std::move(kind));
        EXPECT_TRUE(h.has_value());
        return *h;
    }
    pd::Handle line(Vec2 a, Vec2 b, std::string_view layer = "0") {
        return add(pe::EntityKind{pe::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}}, layer);
    }
    pd::Handle circle(Vec2 c, double r) { return add(pe::EntityKind{pe::Circle{{c.x, c.y, 0.0}, r}}); }
    pd::Handle arc(Vec2 c, double r, double s, double e) {
        return add(pe::EntityKind{pe::Arc{{c.x, c.y, 0.0}, r, s, e}});
    }
    pd::Handle pline(std::vector<Vec2> points, bool closed, std::vector<double> bulges = {}) {
        pe::LwPolyline p;
        for (std::size_t i = 0; i < points.size(); ++i) {
            p.vertices.push_back(PolyVertex{points[i], i < bulges.size() ? bulges[i] : 0.0, 0.0, 0.0});
        }
        p.closed = closed;
        return add(pe::EntityKind{std::move(p)});
    }
    void lock(std::string_view layer) {
        doc().ensure_layer(layer);
        doc().layer_mut(layer)->locked = true;
    }

    // Long parameter texts are cut short in failure messages.
    static std::string_view shown(std::string_view text) { return text.substr(0, 160); }
    static json::Value parse(std::string_view text) {
        auto v = json::parse(text);
        EXPECT_TRUE(v.has_value()) << shown(text);
        return v ? *v : json::Value();
    }
    // The reply of a JSON operation that must succeed.
    json::Value run(std::string_view name, std::string_view params) {
        auto r = session.execute(name, parse(params));
        EXPECT_TRUE(r.has_value()) << name << " " << shown(params) << ": " << (r ? "" : r.error().message());
        return r ? *r : json::Value();
    }
    // The display text of a JSON operation that must fail; the drawing must
    // stay as it was.
    std::string refusal(std::string_view name, std::string_view params) {
        const auto before = session.active_doc()->drawing;
        auto r = session.execute(name, parse(params));
        EXPECT_FALSE(r.has_value()) << name << " " << shown(params);
        EXPECT_TRUE(*session.drawing() == *before) << name << " " << shown(params) << " changed the drawing";
        return r ? std::string() : r.error().message();
    }

    const pd::Entity* get(pd::Handle h) const {
        if (const auto* e = view().model.get(h)) return e->get();
        for (const auto& layout : view().layouts) {
            if (const auto* e = layout.entities.get(h)) return e->get();
        }
        return nullptr;
    }
    const pd::Entity* get(const json::Value& hex) const { return get(*pd::Handle::parse_hex(hex.as_string())); }
    template <pe::KindId K>
    const auto* as(const json::Value& hex) const {
        const pd::Entity* e = get(hex);
        return e == nullptr ? nullptr : e->kind.template get_if<K>();
    }
    template <pe::KindId K>
    const auto* as(pd::Handle h) const {
        const pd::Entity* e = get(h);
        return e == nullptr ? nullptr : e->kind.template get_if<K>();
    }
    std::uint64_t count() const { return view().model.len(); }

    static std::string hex(pd::Handle h) { return h.hex(); }

    Session session = Session::empty();
};

inline void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

inline Vec2 xy(const plinwark_geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace modify_fixture
