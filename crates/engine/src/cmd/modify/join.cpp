// Join: open curves meeting end to end become one lightweight polyline.

#include <algorithm>
#include <cmath>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;

namespace {

// Two points meet within this distance.
constexpr double MEET = 1e-6;

bool meet(Vec2 a, Vec2 b) { return (a - b).len() <= MEET; }

Segment reversed(Segment s) {
    if (auto* line = std::get_if<geom::curve::Line>(&s.piece)) {
        std::swap(line->start, line->end);
    } else {
        auto& arc = std::get<geom::ArcSegment>(s.piece);
        arc.ccw = !arc.ccw;
    }
    return s;
}

// Splines and ellipses are joined by the curve joiner, which this program
// does not have yet: a set holding one is refused, any other set declined.
std::expected<std::optional<Handle>, EngineError> join_curves(const Session& session, std::span<const Handle> handles) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::optional<Handle>{};
    for (const Handle h : handles) {
        const pd::Entity* e = find_entity(*d, h);
        if (e == nullptr) continue;
        const pe::KindId id = e->kind.id();
        if (id == pe::KindId::Spline || id == pe::KindId::Ellipse) {
            return std::unexpected(EngineError::message("Join of splines and ellipses: not available yet"));
        }
    }
    return std::optional<Handle>{};
}

}  // namespace

std::expected<std::optional<Handle>, EngineError> join(Session& session, std::span<const Handle> handles) {
    if (auto curves = join_curves(session, handles); !curves || *curves) return curves;
    for (const Handle h : handles) {
        if (curves::is_locked(session, h))
            return std::unexpected(EngineError::message("An object is on a locked layer."));
    }
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());

    std::vector<Segment> pool;
    std::vector<Handle> owners;
    std::optional<pd::Common> common;
    for (const Handle h : handles) {
        const pd::Entity* e = find_entity(*d, h);
        if (e == nullptr) continue;
        if (!common) common = e->common;
        if (const auto* line = e->kind.get_if<pe::KindId::Line>()) {
            pool.push_back(Segment{geom::curve::Line{{line->a.x, line->a.y}, {line->b.x, line->b.y}}});
            owners.push_back(h);
        } else if (const auto* arc = e->kind.get_if<pe::KindId::Arc>()) {
            geom::ArcSegment piece{
                geom::Arc{{arc->center.x, arc->center.y}, arc->radius, norm(arc->start), norm(arc->end)}, true};
            pool.push_back(Segment{piece});
            owners.push_back(h);
        } else if (const auto* pline = e->kind.get_if<pe::KindId::LwPolyline>(); pline != nullptr && !pline->closed) {
            for (const Segment& s : pline_segments(*pline)) {
                pool.push_back(s);
                owners.push_back(h);
            }
        }
    }
    if (pool.size() < 2) return std::unexpected(EngineError::message("Select at least two objects to join."));

    std::vector<Segment> chain{pool.front()};
    std::vector<Handle> used{owners.front()};
    pool.erase(pool.begin());
    owners.erase(owners.begin());
    for (;;) {
        const Vec2 cs = chain.front().start();
        const Vec2 ce = chain.back().end();
        auto touches = [&](const Segment& p) {
            return meet(p.start(), ce) || meet(p.end(), ce) || meet(p.start(), cs) || meet(p.end(), cs);
        };
        const auto it = std::ranges::find_if(pool, touches);
        if (it == pool.end()) break;
        const auto at = it - pool.begin();
        const Segment piece = *it;
        if (std::ranges::find(used, owners[static_cast<std::size_t>(at)]) == used.end()) {
            used.push_back(owners[static_cast<std::size_t>(at)]);
        }
        pool.erase(it);
        owners.erase(owners.begin() + at);
        if (meet(piece.start(), ce)) {
            chain.push_back(piece);
        } else if (meet(piece.end(), ce)) {
            chain.push_back(reversed(piece));
        } else if (meet(piece.end(), cs)) {
            chain.insert(chain.begin(), piece);
        } else {
            chain.insert(chain.begin(), reversed(piece));
        }
    }
    if (chain.size() == 1) return std::unexpected(EngineError::message("Objects are not connected."));
    for (const Handle h : owners) {
        if (std::ranges::find(used, h) != used.end()) {
            return std::unexpected(
                EngineError::message("Only part of a polyline connects; join it whole or explode it first."));
        }
    }

    const bool closed = meet(chain.front().start(), chain.back().end());
    std::vector<PolyVertex> vertices;
    for (const Segment& s : chain) {
        PolyVertex v{s.start(), 0.0, 0.0, 0.0};
        if (const auto* arc = std::get_if<geom::ArcSegment>(&s.piece)) {
            const double sweep = sweep_of(arc->arc.start_angle, arc->arc.end_angle);
            v.bulge = arc->ccw ? std::tan(sweep / 4.0) : std::tan(-sweep / 4.0);
        }
        vertices.push_back(v);
    }
    if (!closed) vertices.push_back(PolyVertex{chain.back().end(), 0.0, 0.0, 0.0});

    const pd::Space space = edit_space(session);
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& doc = **writable;
    if (auto present = require_space(doc, space); !present) return std::unexpected(present.error());
    for (const Handle h : handles) {
        if (std::ranges::find(used, h) != used.end()) doc.remove_entity(h);
    }
    auto added = add_piece(doc, space, common.value_or(pd::Common{}), plain_pline(std::move(vertices), closed));
    if (!added) return std::unexpected(added.error());
    session.set_selection({});
    return std::optional<Handle>{*added};
}

Ran run_join(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto joined = join(session, *targets);
    if (!joined) return std::unexpected(joined.error());
    Json out = Json::object();
    out.set("handle", *joined ? Json((*joined)->hex()) : Json());
    return out;
}

}  // namespace plinwark_engine::cmd::modify
