#include "plinwark_solid/grind_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "plinwark_geom/curve.hpp"
#include "plinwark_solid/feature_rules.hpp"
#include "plinwark_solid/grind_curve.hpp"
#include "text.hpp"

namespace plinwark_solid::grind_check {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double CAP = 1'000'000.0;
constexpr std::string_view ROUND_HOLES = "Grinds can only be checked against round holes in the blade for now.";

bool straight_outline(const Profile& p) {
    const auto* poly = std::get_if<loop::Polygon>(&p.outer);
    return poly != nullptr && std::all_of(poly->bulges.begin(), poly->bulges.end(), [](double b) { return b == 0.0; });
}

int sides(const GrindSpec& g) { return g.kind == GrindKind::Chisel ? 1 : 2; }

Check convex_run(const GrindOutline& o, const GrindRun& r) {
    for (const RunEdge& e : r.edges) {
        for (Point p : o.points) {
            if ((p - e.start).dot(e.normal) < -1e-7) {
                return refuse(
                    "This edge has an inside corner: part of the blade sticks out past it. Pick the straight "
                    "outside edges, or grind the pieces separately.");
            }
        }
    }
    return {};
}

Check corner_ends(const GrindOutline& o, std::uint64_t f, std::uint64_t c, const GrindRun& r) {
    const std::size_t n = o.points.size();
    auto test = [](Point v, Point normal) -> Check {
        const double len = v.len();
        if (len < 0.001) return refuse("An outline edge next to the grind is too short.");
        if (std::fabs(normal.dot(v / len)) < 1e-6) {
            return refuse(
                "The grind must end at a corner: the next edge carries straight on from it. Include that "
                "edge in the grind, or end at a corner.");
        }
        return {};
    };
    PLINWARK_SOLID_TRY(test(o.points[(n + f - 1) % n] - o.points[f % n], r.edges.front().normal));
    return test(o.points[(f + c + 1) % n] - o.points[(f + c) % n], r.edges.back().normal);
}

struct EdgeAngle {
    double edge;
    double angle;
};

SolidResult<EdgeAngle> edge_and_angle(const GrindSpec& g, double t, double m) {
    const double h = g.height_mm;
    const double k = sides(g);
    double e = 0.0;
    if (const auto* a = std::get_if<grind_drive::Angle>(&g.drive)) {
        if (!(std::isfinite(a->degrees) && a->degrees > 0.0 && a->degrees <= 60.0)) {
            return refuse("The grind angle must be between 0 and 60° per side.");
        }
        e = t - std::tan(a->degrees * std::numbers::pi / 180.0) * h * k;
    } else {
        e = std::get<grind_drive::EdgeThickness>(g.drive).edge_mm;
        if (!std::isfinite(e)) return refuse("The edge thickness must be a number.");
    }
    if (e < m - 1e-9) {
        return refuse(fmt::format("That grind would leave the edge {} mm thick. Choose at least {} mm.",
                                  mm(std::max(e, 0.0)), mm(m)));
    }
    if (e >= t - 1e-9) {
        return refuse(
            fmt::format("The edge ({} mm) is as thick as the stock ({} mm), so there is nothing to grind. "
                        "Choose an edge thinner than {} mm.",
                        mm(e), mm(t), mm(t)));
    }
    const double angle = std::atan((t - e) / k / h) * 57.29577951308232;
    if (angle > 60.000000001) {
        return refuse(
            fmt::format("That grind is {}° per side, steeper than 60°. Make the grind taller or the edge "
                        "thicker.",
                        mm(angle)));
    }
    return EdgeAngle{e, angle};
}

// The kept part of edge A-B within one run edge's zone, as a contribution.
std::optional<double> zone_part(Point A, Point B, const RunEdge& r) {
    auto along = [&](Point p) { return (p - r.start).dot(r.direction); };
    auto inward = [&](Point p) { return (p - r.start).dot(r.normal); };
    const double aA = along(A), aB = along(B), iA = inward(A), iB = inward(B);
    const double L = r.length;
    double lo = 0.0, hi = 1.0;
    auto clip = [&](double v0, double v1, double from, double to) {
        const double t0 = (from - v0) / (v1 - v0);
        const double t1 = (to - v0) / (v1 - v0);
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
        return hi - lo > 1e-9;
    };
    const bool along_changes = std::fabs(aB - aA) >= 1e-9;
    if (std::fabs(iB - iA) >= 1e-9) {
        if (along_changes) {
            if (!clip(aA, aB, 0.0, L)) return std::nullopt;
        } else if (!(aA > 1e-9 && aA < L - 1e-9)) {
            return std::nullopt;
        }
        if (!clip(iA, iB, 0.0, 1e9)) return std::nullopt;
    } else {
        if (!(iA > 1e-9 && iA < 1e9)) return std::nullopt;
        if (!along_changes) {
            if (!(aA > 1e-9 && aA < L - 1e-9)) return std::nullopt;
        } else if (!clip(aA, aB, 0.0, L)) {
            return std::nullopt;
        }
    }
    const Point P0 = A + (B - A) * lo;
    const Point P1 = A + (B - A) * hi;
    return std::max(0.0, std::min(inward(P0), inward(P1)));
}

double zone_limit(const GrindOutline& o, const GrindRun& r, std::uint64_t f, std::uint64_t c) {
    const std::size_t n = o.points.size();
    double limit = INF;
    for (std::size_t j = 0; j < n; ++j) {
        if ((j + n - f % n) % n < c) continue;
        const std::size_t j1 = (j + 1) % n;
        if (j == r.start_vertex || j == r.end_vertex || j1 == r.start_vertex || j1 == r.end_vertex) continue;
        for (const RunEdge& e : r.edges) {
            if (auto part = zone_part(o.points[j], o.points[j1], e)) limit = std::min(limit, *part);
        }
    }
    return limit;
}

double circle_zone_gap(const RunEdge& e, double h, Point c, double radius) {
    const double d = (c - e.start).dot(e.normal);
    const double s = (c - e.start).dot(e.direction);
    const double nd = std::clamp(d, 0.0, h);
    const double ns = std::clamp(s, 0.0, e.length);
    return std::hypot(d - nd, s - ns) - radius;
}

Check hole_gap(double gap, double w) {
    if (gap < w - 1e-9) {
        if (gap <= 0.0) return refuse("The grind line crosses a hole in the blade. Move the grind line or the hole.");
        return refuse(fmt::format("The grind line is only {} mm from a hole in the blade. Leave at least {} mm.",
                                  mm(gap), mm(w)));
    }
    return {};
}

SolidResult<GrindFit> curved(const Profile& p, const GrindSpec& g, double t, double m, double w) {
    auto r = grind_curve::run(p, g.first_segment, g.segment_count, 0.03);
    if (!r) return std::unexpected(r.error());
    auto ea = edge_and_angle(g, t, m);
    if (!ea) return std::unexpected(ea.error());
    const double h = g.height_mm;
    if (h > r->clearance + 1e-9) {
        return refuse(
            fmt::format("The grind ({} mm tall) is taller than the blade is wide here, or taller than the "
                        "curve's radius, so it would also thin the spine. Use {} mm or less.",
                        mm(h), mm(r->clearance)));
    }
    for (const ProfileLoop& hole : p.holes) {
        const auto* c = std::get_if<loop::Circle>(&hole);
        if (c == nullptr) return refuse(ROUND_HOLES);
        double d = INF;
        for (const grind_curve::Seg& s : r->segments) d = std::min(d, grind_curve::point_seg(c->center, s));
        PLINWARK_SOLID_TRY(hole_gap(d - c->radius - h, w));
    }
    return GrindFit{ea->edge, ea->angle, std::min(r->clearance, CAP)};
}

}  // namespace

std::string mm(double v) {
    if (std::fabs(v) < 0.0005) return "0";
    return text::trimmed(v, 3);
}

SolidResult<GrindOutline> outline(const Profile& profile) {
    const auto* poly = std::get_if<loop::Polygon>(&profile.outer);
    if (poly == nullptr || poly->points.size() < 3 || !straight_outline(profile)) {
        return refuse(
            "Flat grinds need a straight-sided blade outline. Curved outlines can't take an exact flat grind "
            "yet: split the curve into straight pieces first.");
    }
    return GrindOutline{poly->points, plinwark_geom::curve::shoelace(poly->points) > 0.0};
}

SolidResult<GrindRun> run(const GrindOutline& o, std::uint64_t f, std::uint64_t c) {
    const std::size_t n = o.points.size();
    if (f >= n) return refuse(fmt::format("The outline has {} edges, so edge {} doesn't exist.", n, f + 1));
    if (c == 0 || c >= n) return refuse("Pick at least one edge, and not every edge of the outline.");
    GrindRun r;
    for (std::uint64_t i = 0; i < c; ++i) {
        const std::size_t j = (f + i) % n;
        const Point pj = o.points[j];
        const Point pk = o.points[(j + 1) % n];
        const Point start = o.counter_clockwise ? pj : pk;
        const Point to = o.counter_clockwise ? pk : pj;
        const double length = (to - start).len();
        if (!(std::isfinite(length) && length >= 0.001))
            return refuse("An edge in the grind run is too short to grind.");
        const Point dir = (to - start) / length;
        r.edges.push_back({start, dir, {-dir.y, dir.x}, length});
    }
    r.start_vertex = f % n;
    r.end_vertex = (f + c) % n;
    return r;
}

std::vector<Point> chain(const GrindOutline& o, std::uint64_t f, std::uint64_t c) {
    const std::size_t n = o.points.size();
    std::vector<Point> out;
    for (std::uint64_t k = 0; k <= c; ++k) {
        out.push_back(o.counter_clockwise ? o.points[(f + k) % n] : o.points[(f + c - k) % n]);
    }
    return out;
}

SolidResult<GrindFit> check(const Profile& p, const GrindSpec& g, double t, double m, double w) {
    if (!(std::isfinite(t) && t > 0.0)) return refuse("Grinds need a part with a thickness above 0.");
    if (!(std::isfinite(m) && m >= 0.099999999 && m < t)) {
        return refuse("The minimum edge thickness must be between 0.1 mm and the stock thickness.");
    }
    if (!(std::isfinite(w) && w >= 0.1 && w <= 100.0))
        return refuse("The minimum wall must be between 0.1 and 100 mm.");
    const double h = g.height_mm;
    if (!(std::isfinite(h) && h >= 0.5)) return refuse("The grind height must be at least 0.5 mm.");
    if (g.kind == GrindKind::Chisel && !g.side) {
        return refuse("A chisel grind is ground on one side. Choose the top or the bottom.");
    }
    if (g.kind != GrindKind::Chisel && g.side) {
        return refuse("Flat and scandi grinds are ground on both sides. Use a chisel grind for one side only.");
    }
    if (!text::valid_feature_id(g.feature_id)) return refuse("The grind needs a valid ID.");
    if (!straight_outline(p)) return curved(p, g, t, m, w);
    auto o = outline(p);
    if (!o) return std::unexpected(o.error());
    auto r = run(*o, g.first_segment, g.segment_count);
    if (!r) return std::unexpected(r.error());
    PLINWARK_SOLID_TRY(convex_run(*o, *r));
    PLINWARK_SOLID_TRY(corner_ends(*o, g.first_segment, g.segment_count, *r));
    auto ea = edge_and_angle(g, t, m);
    if (!ea) return std::unexpected(ea.error());
    const double limit = zone_limit(*o, *r, g.first_segment, g.segment_count);
    if (h > limit + 1e-9) {
        return refuse(
            fmt::format("The grind ({} mm tall) is taller than the blade is wide here, so it would also thin "
                        "the spine. Use {} mm or less.",
                        mm(h), mm(limit)));
    }
    for (const ProfileLoop& hole : p.holes) {
        const auto* c = std::get_if<loop::Circle>(&hole);
        if (c == nullptr) return refuse(ROUND_HOLES);
        for (const RunEdge& e : r->edges) PLINWARK_SOLID_TRY(hole_gap(circle_zone_gap(e, h, c->center, c->radius), w));
    }
    return GrindFit{ea->edge, ea->angle, std::min(limit, CAP)};
}

SolidResult<double> max_height(const Profile& p, std::uint64_t f, std::uint64_t c) {
    if (straight_outline(p)) {
        auto o = outline(p);
        if (!o) return std::unexpected(o.error());
        auto r = run(*o, f, c);
        if (!r) return std::unexpected(r.error());
        PLINWARK_SOLID_TRY(convex_run(*o, *r));
        return std::min(zone_limit(*o, *r, f, c), CAP);
    }
    auto r = grind_curve::run(p, f, c, 0.03);
    if (!r) return std::unexpected(r.error());
    return std::min(r->clearance, CAP);
}

SolidResult<std::optional<SwedgeWall>> swedge_wall(const Profile& profile, const GrindSpec& g, const Swedge& sw,
                                                   double z, double t, double e) {
    auto o = outline(profile);
    if (!o) return std::unexpected(o.error());
    const std::vector<Point> q = chain(*o, g.first_segment, g.segment_count);
    std::vector<Point> normals;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
        const Point d = q[i + 1] - q[i];
        normals.push_back(Point{-d.y, d.x} / d.len());
    }
    const double h = g.height_mm;
    const bool top_bevel = !(g.kind == GrindKind::Chisel && g.side == GrindSide::Bottom);
    const bool bottom_bevel = !(g.kind == GrindKind::Chisel && g.side == GrindSide::Top);
    double ET = 0, EB = 0, sT = 0, sB = 0;
    if (g.kind != GrindKind::Chisel) {
        ET = z + t / 2 + e / 2;
        EB = z + t / 2 - e / 2;
        sT = sB = (t - e) / (2 * h);
    } else if (top_bevel) {
        ET = z + e;
        sT = (t - e) / h;
    } else {
        EB = z + t - e;
        sB = (t - e) / h;
    }
    const Point S0 = sw.start_mm;
    const double Lambda = (sw.end_mm - S0).len();
    const Point a = (sw.end_mm - S0) / Lambda;
    const Point mu{-a.y, a.x};
    const double W = sw.width_mm;
    const double D = sw.depth_mm;
    const double r = D / W;
    const bool cuts_top = sw.face != SwedgeFace::Bottom;
    const bool cuts_bottom = sw.face != SwedgeFace::Top;
    auto along = [&](Point p) { return (p - S0).dot(a); };
    auto across = [&](Point p) { return (p - S0).dot(mu); };

    struct LineEq {
        Point n;
        double k;
    };
    std::vector<LineEq> lines{{a, a.dot(S0)}, {a, a.dot(S0) + Lambda}, {mu, mu.dot(S0)}, {mu, mu.dot(S0) + W}};
    const std::size_t np = o->points.size();
    for (std::size_t j = 0; j < np; ++j) {
        const Point p = o->points[j];
        const Point d = o->points[(j + 1) % np] - p;
        const Point n = Point{-d.y, d.x} / d.len();
        lines.push_back({n, n.dot(p)});
    }
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Point ni = normals[i];
        lines.push_back({ni, ni.dot(q[i]) + h});
        for (std::size_t j = i + 1; j < normals.size(); ++j) {
            lines.push_back({normals[j] - ni, normals[j].dot(q[j]) - ni.dot(q[i])});
        }
        if (cuts_top && top_bevel) {
            lines.push_back({mu * r - ni * sT, ET - sT * ni.dot(q[i]) - (z + t) + D + r * mu.dot(S0)});
        }
        if (cuts_bottom && bottom_bevel) {
            lines.push_back({ni * sB - mu * r, EB + sB * ni.dot(q[i]) - z - D - r * mu.dot(S0)});
        }
    }
    auto inside = [&](Point p) {
        bool in = false;
        for (std::size_t k = 0, j = np - 1; k < np; j = k++) {
            const Point pk = o->points[k], pj = o->points[j];
            if ((pk.y > p.y) != (pj.y > p.y) && p.x < (pj.x - pk.x) * (p.y - pk.y) / (pj.y - pk.y) + pk.x) in = !in;
        }
        if (in) return true;
        for (std::size_t k = 0; k < np; ++k) {
            if (grind_curve::point_seg(p, grind_curve::LineSeg{o->points[k], o->points[(k + 1) % np]}) <= 1e-7) {
                return true;
            }
        }
        return false;
    };
    std::optional<SwedgeWall> best;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const LineEq& l1 = lines[i];
            const LineEq& l2 = lines[j];
            const double cross = l1.n.cross(l2.n);
            if (std::fabs(cross) < 1e-12) continue;
            const Point P{(l1.k * l2.n.y - l2.k * l1.n.y) / cross, (l1.n.x * l2.k - l2.n.x * l1.k) / cross};
            if (!P.is_finite()) continue;
            const double al = along(P), ac = across(P);
            if (al < -1e-9 || al > Lambda + 1e-9 || ac < -1e-9 || ac > W + 1e-9 || !inside(P)) continue;
            double U = z + t;
            if (top_bevel)
                for (std::size_t k = 0; k < normals.size(); ++k) U = std::min(U, ET + sT * normals[k].dot(P - q[k]));
            double B = z;
            if (bottom_bevel)
                for (std::size_t k = 0; k < normals.size(); ++k) B = std::max(B, EB - sB * normals[k].dot(P - q[k]));
            const double top = cuts_top ? std::min(U, z + t - D + r * ac) : U;
            const double bottom = cuts_bottom ? std::max(B, z + D - r * ac) : B;
            const double wall = top - bottom;
            const double removed = (U - B) - wall;
            if (!(removed > 1e-9)) continue;
            if (!best || wall < best->wall_mm) best = SwedgeWall{P, wall, U - B};
        }
    }
    return best;
}

Check validate_recipe(const GrindRecipe& r) {
    if (r.version != 1) return refuse("Unsupported grind recipe version");
    PLINWARK_SOLID_TRY(validate_profile_feature(r.stock_profile));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm));
    PLINWARK_SOLID_TRY(size(r.stock_height_mm));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm + r.stock_height_mm));
    auto fit = check(r.stock_profile, r.grind, r.stock_height_mm, r.min_edge_mm, r.min_wall_mm);
    if (!fit) return std::unexpected(fit.error());
    if (!r.swedge) return {};
    if (!straight_outline(r.stock_profile)) {
        return refuse(
            "A swedge over a ground blade needs an all-straight outline for now, and this blade has a curved "
            "edge somewhere. Leave the swedge off, or use straight edges.");
    }
    PLINWARK_SOLID_TRY(validate_swedge(*r.swedge));
    GrindSpec built = r.grind;
    built.height_mm = std::min(built.height_mm, fit->max_height_mm - 0.03);
    auto wall = swedge_wall(r.stock_profile, built, *r.swedge, r.stock_z_mm, r.stock_height_mm, fit->edge_mm);
    if (!wall) return std::unexpected(wall.error());
    if (*wall && (*wall)->wall_mm < 0.499999999) {
        const SwedgeWall& w = **wall;
        return refuse(
            fmt::format("This swedge would leave {} mm of steel at ({}, {}), where the ground blade is {} mm "
                        "thick. Leave at least {} mm: make it shallower, or move it away from the thin edge.",
                        mm(std::max(w.wall_mm, 0.0)), mm(w.point.x), mm(w.point.y), mm(w.ground_mm), mm(0.5)));
    }
    return {};
}

}  // namespace plinwark_solid::grind_check
