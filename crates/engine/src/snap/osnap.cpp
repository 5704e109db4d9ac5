// Choosing the object snap: intersections, perpendicular and tangent points,
// the scored choice, deferred picks, the nearest point, and the search
// through paper-space viewports.

#include "plinwark_engine/snap/osnap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_geom/intersect.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap {

namespace {

namespace ent = plinwark_doc::entity;
namespace pm = pointmod;
namespace gi = plinwark_geom::intersect;
using plinwark_geom::ArcSegment;
using plinwark_geom::Segment;
using GArc = plinwark_geom::Arc;
using GCircle = plinwark_geom::Circle;
using GLine = plinwark_geom::Line;

constexpr double INF = std::numeric_limits<double>::infinity();

bool inside(const std::optional<Bounds2>& clip, Vec2 p) {
    return !clip || (p.x >= clip->min.x && p.x <= clip->max.x && p.y >= clip->min.y && p.y <= clip->max.y);
}

bool preferred(std::uint32_t kind) { return kind == pm::ENDPOINT || kind == pm::INTERSECTION; }

double score(std::uint32_t kind, double d, double r) { return preferred(kind) ? d - 0.15 * r : d; }

// The point of a circle nearest to p; centre + (r, 0) at the centre.
Vec2 circle_point(Vec2 centre, double r, Vec2 p) {
    const Vec2 w = p - centre;
    if (w.len() < 1e-9) return centre + Vec2{r, 0};
    return centre + w / w.len() * r;
}

Vec2 project(Vec2 a, Vec2 b, Vec2 p, bool clamp) {
    const Vec2 d = b - a;
    const double l2 = d.len_sq();
    double t = l2 <= 1e-18 ? 0.0 : (p - a).dot(d) / l2;
    if (clamp) t = std::clamp(t, 0.0, 1.0);
    return a + d * t;
}

// An arc whose ends (almost) coincide stands for its whole circle.
Segment whole_if_closed(const Segment& s) {
    if (const auto* a = std::get_if<ArcSegment>(&s.piece)) {
        if (std::abs(a->arc.end_angle - a->arc.start_angle) < 1e-15) {
            ArcSegment full = *a;
            full.arc.start_angle = 0;
            full.arc.end_angle = 2 * std::numbers::pi;
            return Segment{full};
        }
    }
    return s;
}

bool simple_curve(const Prim& p) {
    return std::holds_alternative<ent::prim::Seg>(p) || std::holds_alternative<ent::prim::Circle>(p) ||
           std::holds_alternative<ent::prim::Infinite>(p);
}

void add_intersections(const std::vector<Prim>& prims, std::uint32_t mode, Vec2 c, double r,
                       std::vector<SnapCandidate>& out) {
    const bool apparent = (mode & pm::APPARENT_INTERSECTION) != 0;
    const std::size_t n = std::min(prims.size(), MAX_INTERSECTION_PRIMS);
    const double grow = 1e-9 * std::max({1.0, std::abs(c.x), std::abs(c.y), r});
    std::optional<Bounds2> probe;
    const Bounds2 pb{{c.x - r - grow, c.y - r - grow}, {c.x + r + grow, c.y + r + grow}};
    if (pb.min.is_finite() && pb.max.is_finite() && pb.min.x <= pb.max.x && pb.min.y <= pb.max.y) probe = pb;
    std::vector<std::vector<Segment>> segs(n);
    for (std::size_t i = 0; i < n; ++i) {
        segs[i] = prim_segments(prims[i]);
        const bool reduce = apparent ? !simple_curve(prims[i]) : probe.has_value();
        if (reduce) {
            std::erase_if(segs[i], [&](const Segment& s) { return !segment_may_intersect_probe(s, probe); });
        }
    }
    const std::uint32_t kind = (mode & pm::INTERSECTION) != 0 ? pm::INTERSECTION : pm::APPARENT_INTERSECTION;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool both_simple = apparent && simple_curve(prims[i]) && simple_curve(prims[j]);
            for (const Segment& a0 : segs[i]) {
                const Segment a = whole_if_closed(a0);
                for (const Segment& b0 : segs[j]) {
                    const Segment b = whole_if_closed(b0);
                    for (Vec2 p : gi::intersect_segments_ext(a, b, false)) {
                        if ((p - c).len() <= r) out.push_back({kind, p});
                    }
                    if (both_simple) {
                        for (Vec2 p : gi::intersect_segments_ext(a, b, true)) {
                            if (p.is_finite() && (p - c).len() <= r) out.push_back({pm::APPARENT_INTERSECTION, p});
                        }
                    }
                }
            }
        }
    }
}

void add_from_last(const std::vector<Prim>& prims, std::uint32_t mode, Vec2 q, std::vector<SnapCandidate>& out) {
    const bool perp = (mode & pm::PERPENDICULAR) != 0;
    const bool tan = (mode & pm::TANGENT) != 0;
    for (const Prim& p : prims) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, ent::prim::Seg>) {
                    if (const auto* l = std::get_if<GLine>(&v.piece)) {
                        if (perp) out.push_back({pm::PERPENDICULAR, project(l->start, l->end, q, false)});
                        return;
                    }
                    const auto& a = std::get<ArcSegment>(v.piece);
                    if (perp) out.push_back({pm::PERPENDICULAR, circle_point(a.arc.center, std::abs(a.arc.radius), q)});
                    if (tan) {
                        for (Vec2 t : gi::tangent_points(GCircle{a.arc.center, std::abs(a.arc.radius)}, q))
                            out.push_back({pm::TANGENT, t});
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Circle>) {
                    if (perp) out.push_back({pm::PERPENDICULAR, circle_point(v.center, v.radius, q)});
                    if (tan) {
                        for (Vec2 t : gi::tangent_points(v, q)) out.push_back({pm::TANGENT, t});
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Ellipse>) {
                    if (perp) {
                        for (Vec2 t : curves::ellipse_perpendiculars(v, q)) out.push_back({pm::PERPENDICULAR, t});
                    }
                    if (tan) {
                        for (Vec2 t : curves::ellipse_tangents(v, q)) out.push_back({pm::TANGENT, t});
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Spline>) {
                    if (perp) {
                        for (Vec2 t : curves::spline_perpendiculars(v, q)) out.push_back({pm::PERPENDICULAR, t});
                    }
                    if (tan) {
                        for (Vec2 t : curves::spline_tangents(v, q)) out.push_back({pm::TANGENT, t});
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Infinite>) {
                    if (perp) out.push_back({pm::PERPENDICULAR, v.base + v.dir * (q - v.base).dot(v.dir)});
                }
            },
            p);
    }
}

struct DeferredHit {
    Vec2 point;
    DeferredSnap snap;
};

// The deferred pick a primitive offers at the cursor, if any.
bool deferred_of(const Prim& p, std::uint32_t mode, Vec2 c, DeferredHit& out) {
    const bool tan = (mode & pm::TANGENT) != 0;
    const bool perp = (mode & pm::PERPENDICULAR) != 0;
    const std::uint32_t circle_kind = tan ? TANGENT : PERPENDICULAR;
    auto circle = [&](Vec2 centre, double radius) {
        const Vec2 pt = circle_point(centre, std::abs(radius), c);
        out.point = pt;
        out.snap = DeferredCircle{radius, centre, pt, circle_kind};
        return true;
    };
    auto line = [&](Vec2 a, Vec2 b, bool clamp) {
        if (!perp) return false;
        const Vec2 pt = project(a, b, c, clamp);
        out.point = pt;
        out.snap = DeferredLine{a, b, pt, PERPENDICULAR};
        return true;
    };
    if (const auto* s = std::get_if<ent::prim::Seg>(&p)) {
        if (const auto* l = std::get_if<GLine>(&s->piece)) return line(l->start, l->end, true);
        const auto& a = std::get<ArcSegment>(s->piece);
        return circle(a.arc.center, a.arc.radius);
    }
    if (const auto* ci = std::get_if<ent::prim::Circle>(&p)) return circle(ci->center, ci->radius);
    if (const auto* inf = std::get_if<ent::prim::Infinite>(&p)) return line(inf->base, inf->base + inf->dir, false);
    return false;
}

}  // namespace

std::string snap_display_name(std::uint32_t kind) {
    const std::string_view n = pm::snap_name(kind);
    return n == "None" ? std::string("Snap") : std::string(n);
}

bool segment_may_intersect_probe(const Segment& s, const std::optional<Bounds2>& probe) {
    if (!probe) return true;
    const Bounds2 b = s.bounds();
    if (!b.min.is_finite() || !b.max.is_finite() || !(b.min.x <= b.max.x && b.min.y <= b.max.y)) return false;
    const double g = 1e-9 * std::max({1.0, std::abs(b.min.x), std::abs(b.min.y), std::abs(b.max.x), std::abs(b.max.y),
                                      b.max.x - b.min.x, b.max.y - b.min.y});
    return b.min.x - g <= probe->max.x && probe->min.x <= b.max.x + g && b.min.y - g <= probe->max.y &&
           probe->min.y <= b.max.y + g;
}

std::optional<std::pair<std::optional<Snap>, std::vector<Prim>>> osnap_in_with_prims(
    const Drawing& drawing, const Space& space, const spatial::IndexRef& index, std::uint32_t mode,
    std::optional<Vec2> last, Vec2 c, double r, bool allow_deferred, const std::vector<std::string>& excluded,
    const std::optional<Bounds2>& clip) {
    auto gathered = gather_in(drawing, space, index, mode, excluded, c, r);
    if (!gathered) return std::nullopt;
    std::vector<SnapCandidate> cands = std::move(gathered->candidates);
    std::vector<Prim> prims = std::move(gathered->prims);
    if ((mode & (pm::INTERSECTION | pm::APPARENT_INTERSECTION)) != 0) add_intersections(prims, mode, c, r, cands);
    if (last && last->is_finite()) add_from_last(prims, mode, *last, cands);

    const SnapCandidate* best = nullptr;
    double best_score = INF;
    for (const SnapCandidate& s : cands) {
        if (!s.point.is_finite() || !inside(clip, s.point)) continue;
        const double d = (s.point - c).len();
        if (!(d <= r)) continue;
        const double sc = score(s.kind, d, r);
        if (best == nullptr || sc < best_score) {
            best = &s;
            best_score = sc;
        }
    }
    if (best != nullptr) {
        return std::pair{std::optional<Snap>(
                             Snap{std::nullopt, std::nullopt, snap_display_name(best->kind), best->point, best->kind}),
                         std::move(prims)};
    }

    if (allow_deferred && !last && !prims.empty() && (mode & (pm::TANGENT | pm::PERPENDICULAR)) != 0) {
        DeferredHit chosen{};
        bool have = false;
        double pick_d = INF;
        for (const Prim& p : prims) {
            DeferredHit h;
            if (!deferred_of(p, mode, c, h) || !h.point.is_finite() || !inside(clip, h.point)) continue;
            const double d = (h.point - c).len();
            if (!(d <= r) || !(d < pick_d)) continue;
            chosen = h;
            have = true;
            pick_d = d;
        }
        if (have) {
            const DeferredHit* pick = &chosen;
            const bool tangent = (mode & pm::TANGENT) != 0 && std::holds_alternative<DeferredCircle>(pick->snap) &&
                                 std::get<DeferredCircle>(pick->snap).kind == TANGENT;
            Snap s{std::nullopt, pick->snap, tangent ? "Deferred Tangent" : "Deferred Perpendicular", pick->point,
                   tangent ? TANGENT : PERPENDICULAR};
            return std::pair{std::optional<Snap>(std::move(s)), std::move(prims)};
        }
    }

    if ((mode & pm::NEAREST) != 0 && !prims.empty()) {
        std::optional<Vec2> near;
        double near_d = INF;
        auto consider = [&](Vec2 p) {
            if (!p.is_finite() || !inside(clip, p)) return;
            const double d = (p - c).len();
            if (d <= r && d < near_d) {
                near = p;
                near_d = d;
            }
        };
        for (const Prim& p : prims) {
            for (const Segment& s0 : prim_segments(p)) {
                const Segment s = whole_if_closed(s0);
                if (const auto* a = std::get_if<ArcSegment>(&s.piece)) {
                    consider(a->arc.closest(c));
                } else {
                    const auto& l = std::get<GLine>(s.piece);
                    consider(project(l.start, l.end, c, true));
                }
            }
            if (const auto* ci = std::get_if<ent::prim::Circle>(&p)) consider(circle_point(ci->center, ci->radius, c));
        }
        if (near) {
            return std::pair{std::optional<Snap>(Snap{std::nullopt, std::nullopt, "Nearest", *near, pm::NEAREST}),
                             std::move(prims)};
        }
    }
    return std::pair{std::optional<Snap>(), std::move(prims)};
}

std::pair<std::optional<Snap>, std::vector<Prim>> osnap_with_neighborhood(const Drawing& drawing, const Space& space,
                                                                          const spatial::IndexRef& index,
                                                                          std::uint32_t mode, std::optional<Vec2> last,
                                                                          Vec2 cursor, double aperture,
                                                                          bool allow_deferred) {
    if (!cursor.is_finite() || mode == 0 || (mode & SNAPS_OFF) != 0 || !std::isfinite(aperture) || !(aperture > 0))
        return {};
    std::optional<Snap> best;
    std::vector<Prim> prims;
    if (auto first = osnap_in_with_prims(drawing, space, index, mode, last, cursor, aperture, allow_deferred, {},
                                         std::nullopt)) {
        best = std::move(first->first);
        prims = std::move(first->second);
    }
    const auto views = viewport::near(drawing, space, cursor, aperture);
    if (views.empty()) return {std::move(best), std::move(prims)};
    const auto model_index = spatial::index_for(drawing, drawing.model);
    auto paper_score = [&](const Snap& s) { return score(s.kind, (s.point - cursor).len(), aperture); };
    for (const auto& v : views) {
        const Vec2 mc = v.to_model(cursor);
        const double ma = aperture / v.scale;
        std::optional<Vec2> ml;
        if (last) ml = v.to_model(*last);
        if (!mc.is_finite() || !std::isfinite(ma) || !(ma > 0) || (ml && !ml->is_finite())) continue;
        auto found = osnap_in_with_prims(drawing, Space::model(), model_index ? *model_index : nullptr, mode, ml, mc,
                                         ma, allow_deferred, v.frozen_layers, Bounds2{v.model_min, v.model_max});
        if (!found || !found->first) continue;
        auto hit = v.hit(*found->first);
        if (!hit) continue;
        if (!best || paper_score(*best) > paper_score(*hit)) best = std::move(hit);
    }
    return {std::move(best), std::move(prims)};
}

std::optional<Snap> osnap(const Drawing& drawing, const Space& space, std::uint32_t mode, std::optional<Vec2> last,
                          bool allow_deferred, Vec2 cursor, double aperture) {
    if (mode == 0 || (mode & SNAPS_OFF) != 0) return std::nullopt;
    spatial::IndexRef index;
    if (const auto* store = drawing.space(space)) {
        if (auto ix = spatial::index_for(drawing, *store)) index = *ix;
    }
    return osnap_with_neighborhood(drawing, space, index, mode, last, cursor, aperture, allow_deferred).first;
}

namespace viewport {

std::optional<Projection> Projection::make(const plinwark_doc::entity::Viewport& vp, Handle handle) {
    const Vec2 c{vp.center.x, vp.center.y};
    if (!c.is_finite() || vp.id == 1 || !vp.viewCenter.is_finite()) return std::nullopt;
    if (!std::isfinite(vp.width) || !(vp.width > 0) || !std::isfinite(vp.height) || !(vp.height > 0) ||
        !std::isfinite(vp.viewHeight) || !(vp.viewHeight > 0))
        return std::nullopt;
    const double scale = vp.height / vp.viewHeight;
    if (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(1 / scale) || !(1 / scale > 0)) return std::nullopt;
    const Vec2 half{vp.width / 2, vp.height / 2};
    Projection p;
    p.handle = handle;
    p.center = c;
    p.view_center = vp.viewCenter;
    p.scale = scale;
    const Vec2 m0 = vp.viewCenter - half / scale;
    const Vec2 m1 = vp.viewCenter + half / scale;
    const Vec2 p0 = c - half;
    const Vec2 p1 = c + half;
    p.model_min = {std::min(m0.x, m1.x), std::min(m0.y, m1.y)};
    p.model_max = {std::max(m0.x, m1.x), std::max(m0.y, m1.y)};
    p.paper_min = {std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
    p.paper_max = {std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    if (!p.model_min.is_finite() || !p.model_max.is_finite() || !p.paper_min.is_finite() || !p.paper_max.is_finite())
        return std::nullopt;
    p.frozen_layers = vp.frozenLayers;
    return p;
}

std::optional<Snap> Projection::hit(const Snap& model) const {
    const Vec2 g = to_paper(model.point);
    if (!g.is_finite() || g.x < paper_min.x || g.x > paper_max.x || g.y < paper_min.y || g.y > paper_max.y)
        return std::nullopt;
    Snap out = model;
    out.via = ViaViewport{model.point, handle, scale};
    out.point = g;
    if (model.deferred) {
        if (const auto* l = std::get_if<DeferredLine>(&*model.deferred)) {
            const Vec2 a = to_paper(l->start);
            const Vec2 b = to_paper(l->end);
            if (!a.is_finite() || !b.is_finite()) return std::nullopt;
            out.deferred = DeferredLine{a, b, g, l->kind};
        } else {
            const auto& ci = std::get<DeferredCircle>(*model.deferred);
            const Vec2 o = to_paper(ci.centre);
            const double rr = ci.radius * scale;
            if (!o.is_finite() || !std::isfinite(rr) || !(rr > 0)) return std::nullopt;
            out.deferred = DeferredCircle{rr, o, g, ci.kind};
        }
    }
    return out;
}

std::vector<Projection> near(const Drawing& drawing, const Space& space, Vec2 p, double radius) {
    std::vector<Projection> out;
    if (space.kind != Space::Kind::Paper) return out;
    const auto* store = drawing.space(space);
    if (store == nullptr) return out;
    Bounds2 q{{p.x - radius, p.y - radius}, {p.x + radius, p.y + radius}};
    if (std::isnan(p.x) || std::isnan(p.y)) q = {p, p};
    std::size_t seen = 0;
    for (const auto& e : *store) {
        const auto* vp = e->kind.get_if<ent::KindId::Viewport>();
        if (vp == nullptr) continue;
        if (seen++ >= 256) break;
        if (!e->common.visible) continue;
        const std::string_view layer = e->common.layer.view();
        const auto l = std::find_if(drawing.layers.begin(), drawing.layers.end(), [&](const auto& x) {
            return plinwark_support::unicode::eq_ignore_ascii_case(x.name, layer);
        });
        if (l != drawing.layers.end() && l->frozen) continue;
        auto proj = Projection::make(*vp, e->handle);
        if (!proj) continue;
        if (proj->paper_min.x <= q.max.x && q.min.x <= proj->paper_max.x && proj->paper_min.y <= q.max.y &&
            q.min.y <= proj->paper_max.y)
            out.push_back(std::move(*proj));
    }
    return out;
}

}  // namespace viewport

}  // namespace plinwark_engine::snap
