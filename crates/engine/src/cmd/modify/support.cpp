#include "cmd/modify/support.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

pd::Space edit_space(const Session& session) {
    const std::optional<std::string> layout = session.space();
    return layout ? pd::Space::paper(*layout) : pd::Space::model();
}

const pd::Entity* find_entity(const pd::Drawing& d, pd::Handle h) {
    if (const auto* e = d.model.get(h)) return e->get();
    for (const auto& layout : d.layouts) {
        if (const auto* e = layout.entities.get(h)) return e->get();
    }
    return nullptr;
}

bool layer_locked(const pd::Drawing& d, const pd::Entity& e) {
    const std::string_view name = e.common.layer.view();
    for (const auto& layer : d.layers) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(layer.name, name)) return layer.locked;
    }
    return false;
}

std::expected<void, pd::DocError> replace_kind(pd::Drawing& d, pd::Handle h, pd::entity::EntityKind kind) {
    const std::optional<pd::Space> where = d.space_of(h);
    pd::store::EntityStore* store = where ? d.space_mut(*where) : nullptr;
    const auto* held = store != nullptr ? store->get(h) : nullptr;
    if (held == nullptr) return std::unexpected(pd::DocError::no_such_entity(h));
    pd::Entity edited{(*held)->handle, (*held)->common, std::move(kind)};
    store->replace(std::move(edited));
    return {};
}

std::expected<void, EngineError> require_space(const pd::Drawing& d, const pd::Space& space) {
    if (d.space(space) == nullptr) {
        return std::unexpected(EngineError::message(fmt::format("no such space {}", space.debug())));
    }
    return {};
}

std::expected<pd::Handle, EngineError> add_piece(pd::Drawing& d, const pd::Space& space, pd::Common common,
                                                 pd::entity::EntityKind kind) {
    auto added = d.add(space, std::move(common), std::move(kind));
    if (!added) return std::unexpected(EngineError(added.error()));
    return *added;
}

json::Value hex_list(std::span<const pd::Handle> handles) {
    json::Value out = json::Value::array();
    for (const pd::Handle h : handles) out.push(json::Value(h.hex()));
    return out;
}

json::Value reply_handles(std::string_view key, std::span<const pd::Handle> handles) {
    json::Value out = json::Value::object();
    out.set(std::string(key), hex_list(handles));
    return out;
}

pd::entity::EntityKind flat_line(Vec2 a, Vec2 b) {
    return pd::entity::EntityKind{pd::entity::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}};
}

pd::entity::EntityKind flat_arc(Vec2 c, double r, double start, double end) {
    return pd::entity::EntityKind{pd::entity::Arc{{c.x, c.y, 0.0}, r, start, end}};
}

pd::entity::EntityKind plain_pline(std::vector<PolyVertex> vertices, bool closed) {
    pd::entity::LwPolyline p;
    p.vertices = std::move(vertices);
    p.closed = closed;
    return pd::entity::EntityKind{std::move(p)};
}

std::vector<plinwark_geom::Segment> pline_segments(const pd::entity::LwPolyline& p) {
    plinwark_geom::curve::Polyline poly{p.vertices, p.closed};
    return poly.segments();
}

double norm(double angle) { return plinwark_geom::curve::norm(angle); }

double sweep_of(double start, double end) {
    const double s = norm(end - start);
    return s <= 1e-9 ? plinwark_geom::curve::TAU : s;
}

}  // namespace plinwark_engine::cmd::modify
