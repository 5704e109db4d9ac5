#include "plinwark_engine/grip_dims.hpp"

#include <cmath>
#include <optional>

#include "plinwark_doc/entity/grips.hpp"
#include "plinwark_engine/assoc.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::grip_dims {

namespace pe = plinwark_doc::entity;
using pe::KindId;

namespace {

double angle_of(Vec2 from, Vec2 to) { return assoc::normalise(std::atan2(to.y - from.y, to.x - from.x)); }

// A constraint on the grip's point: a circle or a ray.
struct Constraint {
    bool ray = false;
    Vec2 origin;
    double radius = 0.0;
    Vec2 dir;
};

std::optional<Constraint> constraint_of(const GripDim& d, double v) {
    switch (d.kind) {
        case LENGTH_CHANGE:
            v += d.value;
            [[fallthrough]];
        case RESULTING_LENGTH:
        case RADIUS:
            if (!std::isfinite(v) || !(v > 1e-12)) return std::nullopt;
            return Constraint{false, d.reference, v, {}};
        case ANGLE_CHANGE:
            v += d.value;
            [[fallthrough]];
        case ABSOLUTE_ANGLE:
            if (!std::isfinite(v)) return std::nullopt;
            return Constraint{true, d.reference, 0.0, {std::cos(v), std::sin(v)}};
        default:
            return std::nullopt;
    }
}

Vec2 alone(const Constraint& c, Vec2 cursor) {
    if (c.ray) {
        const double t = std::max(0.0, (cursor - c.origin).dot(c.dir));
        return c.origin + c.dir * t;
    }
    const Vec2 rel = cursor - c.origin;
    const double len = rel.len();
    if (len <= 1e-12) return c.origin + Vec2{c.radius, 0.0};
    return c.origin + rel * (c.radius / len);
}

void ray_circle(const Constraint& ray, const Constraint& circle, std::vector<Vec2>& out) {
    const Vec2 f = ray.origin - circle.origin;
    const double b = f.dot(ray.dir);
    const double c = f.len_sq() - circle.radius * circle.radius;
    const double disc = b * b - c;
    if (disc < 0.0) return;
    const double root = std::sqrt(disc);
    for (double t : {-b - root, -b + root})
        if (t >= -1e-9) out.push_back(ray.origin + ray.dir * t);
}

}  // namespace

std::vector<GripDim> of_grip(const pe::EntityKind& kind, std::size_t grip) {
    const std::vector<Vec2> points = pe::grips(kind);
    if (grip >= points.size()) return {};
    const Vec2 g = points[grip];
    std::vector<Vec2> refs;
    switch (kind.id()) {
        case KindId::Line: {
            const auto* l = kind.get_if<KindId::Line>();
            if (grip == 0) refs.push_back({l->b.x, l->b.y});
            if (grip == 2) refs.push_back({l->a.x, l->a.y});
            break;
        }
        case KindId::Circle: {
            if (grip == 0) return {};
            const auto* c = kind.get_if<KindId::Circle>();
            const Vec2 center{c->center.x, c->center.y};
            const double r = (center - g).len();
            return {GripDim{center, r, RADIUS}, GripDim{center, r, LENGTH_CHANGE}};
        }
        case KindId::LwPolyline: {
            if (grip % 2 != 0) return {};
            const auto& pl = *kind.get_if<KindId::LwPolyline>();
            const auto& v = pl.vertices;
            const std::size_t n = v.size();
            const std::size_t k = grip / 2;
            if (k >= n) return {};
            const bool wraps = pl.closed && n > 2;
            std::optional<std::size_t> prev;
            std::optional<std::size_t> next;
            if (k > 0) {
                prev = k - 1;
            } else if (wraps) {
                prev = n - 1;
            }
            if (k + 1 < n) {
                next = k + 1;
            } else if (wraps) {
                next = 0;
            }
            if (prev && std::abs(v[*prev].bulge) < 1e-12) refs.push_back(v[*prev].p);
            if (next && std::abs(v[k].bulge) < 1e-12) refs.push_back(v[*next].p);
            break;
        }
        default:
            return {};
    }
    std::erase_if(refs, [&](Vec2 r) { return !r.is_finite() || (r - g).len() <= 1e-12; });
    std::vector<GripDim> out;
    for (Vec2 r : refs) out.push_back({r, (r - g).len(), RESULTING_LENGTH});
    for (Vec2 r : refs) out.push_back({r, (r - g).len(), LENGTH_CHANGE});
    if (!refs.empty()) {
        const double a = angle_of(refs.front(), g);
        out.push_back({refs.front(), a, ABSOLUTE_ANGLE});
        out.push_back({refs.front(), a, ANGLE_CHANGE});
    }
    return out;
}

std::vector<GripDim> filtered(std::vector<GripDim> dims, const Settings& settings) {
    if (settings.dyndivis == 0) {
        dims.resize(std::min<std::size_t>(dims.size(), 1));
    } else if (settings.dyndivis == 1) {
        dims.resize(std::min<std::size_t>(dims.size(), 2));
    } else {
        std::erase_if(dims, [&](const GripDim& d) { return (settings.dyndigrip & (1u << d.kind)) == 0; });
    }
    return dims;
}

std::vector<GripDim> grip_dims(Session& session) {
    if (!session.settings().dynmode) return {};
    const std::optional<Prompt> prompt = session.current_prompt();
    if (!prompt || !prompt->hot_grip) return {};
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return {};
    const auto* e = d->entity(prompt->hot_grip->handle);
    if (e == nullptr) return {};
    return filtered(of_grip((*e)->kind, prompt->hot_grip->grip), session.settings());
}

Vec2 resolve(std::span<const GripDim> dims, std::span<const Typed> typed, Vec2 cursor) {
    std::vector<Constraint> cs;
    for (const auto& [index, value] : typed) {
        if (cs.size() == 2) break;
        if (index >= dims.size()) continue;
        if (auto c = constraint_of(dims[index], value)) cs.push_back(*c);
    }
    if (cs.empty()) return cursor;
    if (cs.size() == 1) return alone(cs[0], cursor);

    std::vector<Vec2> cands;
    const Constraint& a = cs[0];
    const Constraint& b = cs[1];
    if (a.ray && b.ray) {
        const double cross = a.dir.cross(b.dir);
        if (std::abs(cross) >= 1e-12) {
            const Vec2 w = b.origin - a.origin;
            const double t = w.cross(b.dir) / cross;
            const double u = w.cross(a.dir) / cross;
            if (t >= -1e-9 && u >= -1e-9) cands.push_back(a.origin + a.dir * t);
        }
    } else if (!a.ray && !b.ray) {
        const Vec2 delta = b.origin - a.origin;
        const double dist = delta.len();
        if (dist >= 1e-12 && dist <= a.radius + b.radius + 1e-9 && dist >= std::abs(a.radius - b.radius) - 1e-9) {
            const double along = (dist * dist + a.radius * a.radius - b.radius * b.radius) / (2.0 * dist);
            const double h = std::sqrt(std::max(a.radius * a.radius - along * along, 0.0));
            const Vec2 u = delta / dist;
            const Vec2 base = a.origin + u * along;
            const Vec2 normal{-u.y, u.x};
            cands.push_back(base + normal * h);
            cands.push_back(base - normal * h);
        }
    } else {
        ray_circle(a.ray ? a : b, a.ray ? b : a, cands);
    }
    std::optional<Vec2> best;
    for (Vec2 c : cands) {
        if (!c.is_finite()) continue;
        if (!best || (c - cursor).len() < (*best - cursor).len()) best = c;
    }
    return best ? *best : alone(a, cursor);
}

}  // namespace plinwark_engine::grip_dims
