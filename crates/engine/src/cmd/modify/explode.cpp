// Explode: compound objects replaced by the simpler objects they are drawn
// with.

#include <utility>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/entity/helix.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;

namespace {

// A straight piece as a line, an arc piece as its counter-clockwise arc.
EntityKind segment_kind(const Segment& s) {
    if (const auto* line = std::get_if<geom::curve::Line>(&s.piece)) return flat_line(line->start, line->end);
    const auto& arc = std::get<geom::ArcSegment>(s.piece).arc;
    return flat_arc(arc.center, arc.radius, arc.start_angle, arc.end_angle);
}

bool annotative_kind(pe::KindId id) {
    using K = pe::KindId;
    return id == K::Text || id == K::MText || id == K::Insert || id == K::Dimension || id == K::MLeader ||
           id == K::Hatch;
}

}  // namespace

std::optional<std::vector<pd::Entity>> explode_kind(const pd::Drawing& drawing, const pd::Entity& entity) {
    if (!entity.common.annoScales().empty() && annotative_kind(entity.kind.id())) {
        const pd::AnnoDraw shown = pd::anno_draw(drawing, entity);
        pd::Entity drawn =
            shown.kind == pd::AnnoDraw::Kind::Scaled ? pd::anno::anno_scaled(entity, shown.factor) : entity;
        drawn.common.set_annoScales({});
        return explode_kind(drawing, drawn);
    }

    std::vector<pd::Entity> out;
    auto piece = [&](EntityKind kind) { out.push_back(pd::Entity{Handle{}, entity.common, std::move(kind)}); };

    switch (entity.kind.id()) {
        case pe::KindId::LwPolyline:
            for (const Segment& s : pline_segments(*entity.kind.get_if<pe::KindId::LwPolyline>())) {
                piece(segment_kind(s));
            }
            return out;
        case pe::KindId::Polyline3d: {
            const auto& p = *entity.kind.get_if<pe::KindId::Polyline3d>();
            if (p.points.size() < 2) return out;
            for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
                piece(EntityKind{pe::Line{p.points[i], p.points[i + 1]}});
            if (p.closed) piece(EntityKind{pe::Line{p.points.back(), p.points.front()}});
            return out;
        }
        case pe::KindId::Helix:
            piece(EntityKind{pe::spline3(*entity.kind.get_if<pe::KindId::Helix>()).first});
            return out;
        case pe::KindId::MText:
            return pe::split_mtext(entity);
        case pe::KindId::Insert: {
            const auto& insert = *entity.kind.get_if<pe::KindId::Insert>();
            const auto* block = drawing.block(insert.block);
            if (block == nullptr) return std::nullopt;
            const geom::Mat3 m = pe::insert_transform(insert, Vec2{(*block)->base.x, (*block)->base.y});
            for (const auto& shared : (*block)->entities) {
                pd::Entity copy{Handle{}, shared->common, shared->kind};
                pe::transform(copy.kind, m);
                if (copy.common.layer.view() == "0") copy.common.layer = entity.common.layer;
                if (copy.common.color == plinwark_color::Color::by_block()) copy.common.color = entity.common.color;
                out.push_back(std::move(copy));
            }
            return out;
        }
        case pe::KindId::MLine:
            return cmd::draw2::mline::explode(entity.common, *entity.kind.get_if<pe::KindId::MLine>());
        case pe::KindId::Region:
            for (const Segment& s : pe::segments(*entity.kind.get_if<pe::KindId::Region>())) piece(segment_kind(s));
            return out;
        default:
            // Dimensions and tolerance frames are drawn by parts of
            // the program that do not hand their pieces out yet: they stay.
            return std::nullopt;
    }
}

std::expected<std::vector<Handle>, EngineError> explode(Session& session, std::span<const Handle> handles) {
    std::vector<Handle> out;
    for (const Handle h : handles) {
        if (curves::is_locked(session, h)) continue;
        const pd::Drawing* current = session.drawing();
        if (current == nullptr) return std::unexpected(EngineError::no_document());
        const pd::Entity* found = find_entity(*current, h);
        if (found == nullptr) continue;
        const pd::Entity source = *found;
        auto pieces = explode_kind(*current, source);
        if (!pieces) continue;
        if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
        const pd::Space space = edit_space(session);
        auto writable = session.doc_mut();
        if (!writable) return std::unexpected(writable.error());
        pd::Drawing& d = **writable;
        if (auto present = require_space(d, space); !present) return std::unexpected(present.error());
        d.remove_entity(h);
        const bool keep_xdata = source.kind.id() == pe::KindId::Insert;
        for (pd::Entity& p : *pieces) {
            if (!keep_xdata) p.common.set_xdata({});
            auto added = add_piece(d, space, std::move(p.common), std::move(p.kind));
            if (!added) return std::unexpected(added.error());
            out.push_back(*added);
        }
    }
    if (session.active_doc() == nullptr) return std::unexpected(EngineError::no_document());
    session.set_selection({});
    return out;
}

Ran run_explode(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto pieces = explode(session, *targets);
    if (!pieces) return std::unexpected(pieces.error());
    return reply_handles("handles", *pieces);
}

}  // namespace plinwark_engine::cmd::modify
