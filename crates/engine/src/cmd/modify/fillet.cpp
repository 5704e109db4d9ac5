// Fillet and chamfer of two lines, and the chamfer of every corner of a
// polyline.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_geom/intersect.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;

namespace {

constexpr std::string_view CHAMFER_LINES_ONLY =
    "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
    "splines.";
constexpr std::string_view PARALLEL = "Lines are parallel.";
constexpr std::string_view ANGLE_MISFIT = "The chamfer angle does not fit this corner.";
constexpr std::string_view LOCKED = "The object is on a locked layer.";
// The largest corner-plus-angle sum a length-angle chamfer accepts.
constexpr double ANGLE_LIMIT = 3.141592652589793;

Vec2 fillet_xy(const geom::Vec3& p) { return {p.x, p.y}; }

EngineError message(std::string_view text) { return EngineError::message(std::string(text)); }

// The end kept of a line whose corner is x and pick p, with the unit
// direction from the corner towards it.
std::pair<Vec2, Vec2> kept_end(const pe::Line& line, Vec2 x, Vec2 p) {
    const Vec2 a = fillet_xy(line.a);
    const Vec2 b = fillet_xy(line.b);
    const Vec2 e = (b - x).dot(p - x) > (a - x).dot(p - x) ? b : a;
    const double len = (e - x).len();
    return {e, len <= 1e-9 ? Vec2{} : (e - x) / len};
}

// The second cut of a length-angle chamfer at a corner of angle theta.
std::optional<double> second_cut(double length, double alpha, double theta) {
    const double s = std::sin(alpha + theta);
    if (alpha + theta >= ANGLE_LIMIT || std::abs(s) < 1e-12) return std::nullopt;
    const double second = length * std::sin(alpha) / s;
    if (!std::isfinite(second) || second < 0.0) return std::nullopt;
    return second;
}

std::optional<Handle> parse_handle(const Json& params, std::string_view key) {
    return curves::handle_param(params, key);
}

// The pairs in which a polyline takes part, and the fillet of other
// curves, are handled by parts of the program that do not exist yet: the
// former refuse, pairs without a polyline are declined.
std::expected<bool, EngineError> polyline_pair(const Session& session, Handle h1, Handle h2) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* a = find_entity(*d, h1);
    const pd::Entity* b = find_entity(*d, h2);
    if (a == nullptr || b == nullptr) return std::unexpected(message("no such object"));
    if (a->kind.id() == pe::KindId::LwPolyline || b->kind.id() == pe::KindId::LwPolyline) {
        return std::unexpected(message("Fillet and chamfer of polyline segments: not available yet"));
    }
    return false;
}

}  // namespace

std::expected<std::pair<double, double>, EngineError> ChamferCut::distances(Vec2 u1, Vec2 u2) const {
    if (const auto* d = std::get_if<Distances>(&form)) return std::pair{d->first, d->second};
    const auto& la = std::get<LengthAngle>(form);
    const double theta = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0));
    auto second = second_cut(la.length, la.angle, theta);
    if (!second) return std::unexpected(message(ANGLE_MISFIT));
    return std::pair{la.length, *second};
}

std::expected<ChamferCut, EngineError> chamfer_cut(const Session& session) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const auto& h = d->header;
    const pd::header::HVal* mode = h.get("CHAMMODE");
    const std::optional<std::int64_t> m = mode != nullptr ? mode->as_i64() : std::nullopt;
    if (m == 1) return ChamferCut{ChamferCut::LengthAngle{h.f64("CHAMFERC", 0.0), h.f64("CHAMFERD", 0.0)}};
    return ChamferCut{ChamferCut::Distances{h.f64("CHAMFERA", 0.0), h.f64("CHAMFERB", 0.0)}};
}

bool trim_mode(const Session& session) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return true;
    const pd::header::HVal* v = d->header.get("TRIMMODE");
    return v == nullptr || v->if_int() == nullptr || *v->if_int() != 0;
}

std::expected<std::optional<Handle>, EngineError> fillet_corner(Session& session, Handle h1, Handle h2,
                                                                const std::optional<ChamferCut>& cut, bool trim,
                                                                Vec2 p1, Vec2 p2, double radius) {
    if (auto handled = polyline_pair(session, h1, h2); !handled) return std::unexpected(handled.error());
    const pd::Drawing* current = session.drawing();
    if (current == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* first = find_entity(*current, h1);
    const pd::Entity* second = find_entity(*current, h2);
    const std::optional<pd::Entity> before1 = first ? std::optional<pd::Entity>(*first) : std::nullopt;
    const std::optional<pd::Entity> before2 = second ? std::optional<pd::Entity>(*second) : std::nullopt;

    const pe::Line* l1 = before1 ? before1->kind.get_if<pe::KindId::Line>() : nullptr;
    const pe::Line* l2 = before2 ? before2->kind.get_if<pe::KindId::Line>() : nullptr;
    std::optional<std::pair<double, double>> cuts;
    if (cut) {
        if (l1 == nullptr || l2 == nullptr) return std::unexpected(message(CHAMFER_LINES_ONLY));
        auto x =
            geom::intersect::line_line_infinite(fillet_xy(l1->a), fillet_xy(l1->b), fillet_xy(l2->a), fillet_xy(l2->b));
        if (!x) return std::unexpected(message(PARALLEL));
        const Vec2 u1 = kept_end(*l1, x->point, p1).second;
        const Vec2 u2 = kept_end(*l2, x->point, p2).second;
        auto d = cut->distances(u1, u2);
        if (!d) return std::unexpected(d.error());
        cuts = *d;
    }
    if (curves::is_locked(session, h1) || curves::is_locked(session, h2)) return std::unexpected(message(LOCKED));
    if (!before1 || !before2) return std::unexpected(message("no such object"));
    if (l1 == nullptr || l2 == nullptr) {
        if (cut) return std::unexpected(message(CHAMFER_LINES_ONLY));
        return std::unexpected(message("Fillet of curves: not available yet"));
    }

    auto x =
        geom::intersect::line_line_infinite(fillet_xy(l1->a), fillet_xy(l1->b), fillet_xy(l2->a), fillet_xy(l2->b));
    if (!x) return std::unexpected(message(PARALLEL));
    const Vec2 corner = x->point;
    const auto [k1, u1] = kept_end(*l1, corner, p1);
    const auto [k2, u2] = kept_end(*l2, corner, p2);

    Vec2 n1 = corner;
    Vec2 n2 = corner;
    std::optional<EntityKind> made;
    if (cuts) {
        n1 = corner + u1 * cuts->first;
        n2 = corner + u2 * cuts->second;
        if ((n1 - n2).len() > 1e-12) made = flat_line(n1, n2);
    } else if (radius > 1e-12) {
        const double half = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0)) / 2.0;
        const double s = std::sin(half);
        if (std::abs(s) < 1e-12) return std::unexpected(message(PARALLEL));
        const double t = radius / std::tan(half);
        n1 = corner + u1 * t;
        n2 = corner + u2 * t;
        const Vec2 b = u1 + u2;
        const Vec2 c = b.len() <= 1e-9 ? corner : corner + b / b.len() * (radius / s);
        const double a1 = norm(std::atan2(n1.y - c.y, n1.x - c.x));
        const double a2 = norm(std::atan2(n2.y - c.y, n2.x - c.x));
        const double d = norm(a2 - a1);
        made = d > 1e-9 && d <= std::numbers::pi ? flat_arc(c, radius, a1, a2) : flat_arc(c, radius, a2, a1);
    }

    const pd::Space space = edit_space(session);
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    if (made) {
        if (auto present = require_space(d, space); !present) return std::unexpected(present.error());
    }
    if (auto done = replace_kind(d, h1, flat_line(k1, n1)); !done) return std::unexpected(EngineError(done.error()));
    if (auto done = replace_kind(d, h2, flat_line(k2, n2)); !done) return std::unexpected(EngineError(done.error()));
    std::optional<Handle> out;
    if (made) {
        auto added = add_piece(d, space, before1->common, std::move(*made));
        if (!added) return std::unexpected(added.error());
        out = *added;
    }
    if (!trim) {
        if (auto done = replace_kind(d, h1, before1->kind); !done) return std::unexpected(EngineError(done.error()));
        if (auto done = replace_kind(d, h2, before2->kind); !done) return std::unexpected(EngineError(done.error()));
    }
    return out;
}

std::expected<std::size_t, EngineError> chamfer_polyline(Session& session, Handle handle, const ChamferCut& cut) {
    const pd::Drawing* current = session.drawing();
    if (current == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* e = find_entity(*current, handle);
    if (e == nullptr) return std::unexpected(message("no such object"));
    if (layer_locked(*current, *e)) return std::unexpected(message(LOCKED));
    const auto* pline = e->kind.get_if<pe::KindId::LwPolyline>();
    if (pline == nullptr) return std::unexpected(message("Select a 2D polyline."));
    const std::size_t n = pline->vertices.size();
    if (n <= 2) return std::size_t{0};
    const auto& v = pline->vertices;
    const bool closed = pline->closed;

    auto unit = [](Vec2 d) { return d.len() <= 1e-9 ? Vec2{} : d / d.len(); };
    auto dirs = [&](std::size_t i) {
        const Vec2 p = v[i].p;
        const Vec2 a = v[(i + n - 1) % n].p;
        const Vec2 b = v[(i + 1) % n].p;
        return std::pair{unit(a - p), unit(b - p)};
    };
    std::vector<std::pair<double, double>> pairs(n, {0.0, 0.0});
    for (std::size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i == n - 1)) continue;
        const std::size_t prev = (i + n - 1) % n;
        if (std::abs(v[prev].bulge) > 1e-12 || std::abs(v[i].bulge) > 1e-12) continue;
        const auto [u_in, u_out] = dirs(i);
        if ((u_in.x == 0.0 && u_in.y == 0.0) || (u_out.x == 0.0 && u_out.y == 0.0)) continue;
        if (u_in.dot(u_out) < -0.999999999) continue;
        if (const auto* dist = std::get_if<ChamferCut::Distances>(&cut.form)) {
            pairs[i] = {dist->first, dist->second};
        } else {
            const auto& la = std::get<ChamferCut::LengthAngle>(cut.form);
            const double theta = std::acos(std::clamp(u_in.dot(u_out), -1.0, 1.0));
            if (auto second = second_cut(la.length, la.angle, theta)) pairs[i] = {la.length, *second};
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const double len = (v[j].p - v[i].p).len();
        if (pairs[i].second + pairs[j].first > len + 1e-9) {
            pairs[i] = {0.0, 0.0};
            pairs[j] = {0.0, 0.0};
        }
    }
    std::vector<PolyVertex> out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (pairs[i].first > 1e-12 || pairs[i].second > 1e-12) {
            const auto [u_in, u_out] = dirs(i);
            out.push_back(PolyVertex{v[i].p + u_in * pairs[i].first, 0.0, v[i].start_width, v[i].end_width});
            out.push_back(PolyVertex{v[i].p + u_out * pairs[i].second, 0.0, v[i].start_width, v[i].end_width});
            ++count;
        } else {
            out.push_back(v[i]);
        }
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    pe::LwPolyline rewritten = *pline;
    rewritten.vertices = std::move(out);
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    if (auto done = replace_kind(**writable, handle, EntityKind{std::move(rewritten)}); !done) {
        return std::unexpected(EngineError(done.error()));
    }
    return count;
}

Ran run_fillet(Session& session, const Json& params) {
    const pd::Drawing* d = session.drawing();
    if (bool_or(params, "polyline", false)) {
        auto h = parse_handle(params, "handle");
        if (!h) h = parse_handle(params, "h1");
        if (!h) return std::unexpected(bad("fillet", "`handle` (polyline) is required"));
        // Filleting every vertex of a polyline belongs to a part of the
        // program that does not exist yet.
        return std::unexpected(message("Fillet of polylines: not available yet"));
    }
    auto h1 = parse_handle(params, "h1");
    if (!h1) return std::unexpected(bad("fillet", "`h1` is required"));
    auto h2 = parse_handle(params, "h2");
    if (!h2) return std::unexpected(bad("fillet", "`h2` is required"));
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    double radius = d->header.f64("FILLETRAD", 0.0);
    if (const Json* r = params.is_object() ? params.find("radius") : nullptr;
        r != nullptr && r->is_number() && std::isfinite(r->as_double())) {
        radius = r->as_double();
    }
    const Vec2 p1 = point_param(params, "p1").value_or(Vec2{});
    const Vec2 p2 = point_param(params, "p2").value_or(Vec2{});
    const bool trim = bool_or(params, "trim", true);
    auto arc = fillet_corner(session, *h1, *h2, std::nullopt, trim, p1, p2, radius);
    if (!arc) return std::unexpected(arc.error());
    Json out = Json::object();
    out.set("arc", *arc ? Json((*arc)->hex()) : Json());
    return out;
}

Ran run_chamfer(Session& session, const Json& params) {
    const Json* length = params.is_object() ? params.find("length") : nullptr;
    const Json* angle = params.is_object() ? params.find("angle") : nullptr;
    std::optional<ChamferCut> cut;
    if ((length != nullptr && length->is_number()) || (angle != nullptr && angle->is_number())) {
        const bool ok = length != nullptr && length->is_number() && angle != nullptr && angle->is_number() &&
                        std::isfinite(length->as_double()) && length->as_double() >= 0.0 &&
                        std::isfinite(angle->as_double()) && angle->as_double() >= 0.0 && angle->as_double() < 180.0;
        if (!ok) {
            return std::unexpected(bad("chamfer", "`length` (>= 0) and `angle` (degrees, 0 to 180) go together"));
        }
        cut = ChamferCut{ChamferCut::LengthAngle{length->as_double(), angle->as_double() * std::numbers::pi / 180.0}};
    } else {
        const pd::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        const double first = f64_or(params, "d1", d->header.f64("CHAMFERA", 0.0));
        const double second = f64_or(params, "d2", first);
        cut = ChamferCut{ChamferCut::Distances{first, second}};
    }
    if (bool_or(params, "polyline", false)) {
        auto h = parse_handle(params, "handle");
        if (!h) h = parse_handle(params, "h1");
        if (!h) return std::unexpected(bad("chamfer", "`handle` (polyline) is required"));
        auto count = chamfer_polyline(session, *h, *cut);
        if (!count) return std::unexpected(count.error());
        Json out = Json::object();
        out.set("chamfered", Json(static_cast<std::uint64_t>(*count)));
        return out;
    }
    auto h1 = parse_handle(params, "h1");
    if (!h1) return std::unexpected(bad("chamfer", "`h1` is required"));
    auto h2 = parse_handle(params, "h2");
    if (!h2) return std::unexpected(bad("chamfer", "`h2` is required"));
    const Vec2 p1 = point_param(params, "p1").value_or(Vec2{});
    const Vec2 p2 = point_param(params, "p2").value_or(Vec2{});
    const bool trim = bool_or(params, "trim", true);
    auto line = fillet_corner(session, *h1, *h2, cut, trim, p1, p2, 0.0);
    if (!line) return std::unexpected(line.error());
    Json out = Json::object();
    out.set("line", *line ? Json((*line)->hex()) : Json());
    return out;
}

}  // namespace plinwark_engine::cmd::modify
