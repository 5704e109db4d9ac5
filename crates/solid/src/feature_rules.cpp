#include "plinwark_solid/feature_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plinwark_geom/curve.hpp"
#include "plinwark_solid/stack.hpp"
#include "text.hpp"

namespace plinwark_solid {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double RATIO = 1'000'000.0;

// An angle brought into [0, 2 pi); not finite gives 0, 2 pi gives 0.
double reduce(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    if (r >= TWO_PI) r = 0.0;
    return r;
}

// The four coordinate tests of one check point of a swept loop.
Check swept_point(Point p, const Point3& v) {
    PLINWARK_SOLID_TRY(coordinate(p.x));
    PLINWARK_SOLID_TRY(coordinate(p.x + v[0]));
    PLINWARK_SOLID_TRY(coordinate(p.y));
    return coordinate(p.y + v[1]);
}

Check swept_bounds(const plinwark_geom::Bounds2& b, const Point3& v) {
    PLINWARK_SOLID_TRY(swept_point(b.min, v));
    return swept_point(b.max, v);
}

Check swept_loop(const ProfileLoop& l, const Point3& v) {
    if (const auto* poly = std::get_if<loop::Polygon>(&l)) {
        const std::size_t n = poly->points.size();
        for (std::size_t i = 0; i < n; ++i) {
            PLINWARK_SOLID_TRY(swept_point(poly->points[i], v));
            const double bulge = i < poly->bulges.size() ? poly->bulges[i] : 0.0;
            if (bulge == 0.0) continue;
            const auto arc = plinwark_geom::curve::bulge_to_arc(poly->points[i], poly->points[(i + 1) % n], bulge);
            if (!arc) return refuse("Invalid profile arc");
            PLINWARK_SOLID_TRY(swept_bounds(arc->arc.bounds(), v));
        }
        return {};
    }
    if (const auto* c = std::get_if<loop::Circle>(&l)) {
        PLINWARK_SOLID_TRY(swept_point(c->center - Point{c->radius, c->radius}, v));
        return swept_point(c->center + Point{c->radius, c->radius}, v);
    }
    if (const auto* chain = std::get_if<loop::CubicChain>(&l)) {
        for (const CubicSpan& c : chain->curves)
            for (Point p : {c.start, c.control1, c.control2, c.end}) PLINWARK_SOLID_TRY(swept_point(p, v));
        return {};
    }
    for (const ProfileSpan& s : std::get<loop::SpanChain>(l).spans) {
        if (const auto* line = std::get_if<profile_span::Line>(&s)) {
            PLINWARK_SOLID_TRY(swept_point(line->start, v));
            PLINWARK_SOLID_TRY(swept_point(line->end, v));
        } else if (const auto* c = std::get_if<profile_span::Cubic>(&s)) {
            for (Point p : {c->start, c->control1, c->control2, c->end}) PLINWARK_SOLID_TRY(swept_point(p, v));
        } else {
            const auto& a = std::get<profile_span::Arc>(s);
            if (std::fabs(a.sweep) == 6.283185307179586) {
                PLINWARK_SOLID_TRY(swept_point(a.center - Point{a.radius, a.radius}, v));
                PLINWARK_SOLID_TRY(swept_point(a.center + Point{a.radius, a.radius}, v));
                continue;
            }
            double from = a.start_angle;
            double to = a.start_angle + a.sweep;
            if (!(a.sweep > 0.0)) std::swap(from, to);
            const plinwark_geom::curve::Arc arc{a.center, std::fabs(a.radius), reduce(from), reduce(to)};
            PLINWARK_SOLID_TRY(swept_bounds(arc.bounds(), v));
        }
    }
    return {};
}

}  // namespace

Check validate_stock_feature(const Profile& profile, std::span<const Pocket> pockets, double z_mm, double height_mm) {
    PLINWARK_SOLID_TRY(coordinate(z_mm));
    PLINWARK_SOLID_TRY(size(height_mm));
    PLINWARK_SOLID_TRY(coordinate(z_mm + height_mm));
    if (pockets.size() > 32) return refuse("Stock supports at most 32 pockets");
    if (profile.holes.size() + pockets.size() > 128) {
        return refuse("Through-holes and pockets must total at most 128 inner boundaries");
    }
    for (const Pocket& p : pockets) {
        PLINWARK_SOLID_TRY(size(p.depth_mm));
        PLINWARK_SOLID_TRY(size(height_mm - p.depth_mm));
    }
    std::vector<const ProfileLoop*> loops;
    loops.reserve(1 + profile.holes.size() + pockets.size());
    loops.push_back(&profile.outer);
    for (const ProfileLoop& h : profile.holes) loops.push_back(&h);
    for (const Pocket& p : pockets) loops.push_back(&p.boundary);
    return validate_profile_loops_with_limit(loops, PROFILE_EDGE_LIMIT);
}

Check validate_straight_sweep(const Profile& profile, const Point3& v, double z_mm) {
    PLINWARK_SOLID_TRY(validate_profile_feature(profile));
    PLINWARK_SOLID_TRY(coordinate(z_mm));
    for (double c : v) PLINWARK_SOLID_TRY(coordinate(c));
    PLINWARK_SOLID_TRY(size(std::fabs(v[2])));
    PLINWARK_SOLID_TRY(coordinate(z_mm + v[2]));
    PLINWARK_SOLID_TRY(swept_loop(profile.outer, v));
    for (const ProfileLoop& h : profile.holes) PLINWARK_SOLID_TRY(swept_loop(h, v));
    if (std::max(std::fabs(v[0]), std::fabs(v[1])) / std::fabs(v[2]) > RATIO) {
        return refuse("The sweep is too far sideways for its height");
    }
    return {};
}

Check validate_rect_loft(const RectLoft& l) {
    for (double c : l.origin_mm) PLINWARK_SOLID_TRY(coordinate(c));
    for (double c : l.top_offset_mm) PLINWARK_SOLID_TRY(coordinate(c));
    const double sizes[] = {l.base_width_mm, l.base_depth_mm, l.top_width_mm, l.top_depth_mm, l.height_mm};
    for (double s : sizes) PLINWARK_SOLID_TRY(size(s));
    if (*std::max_element(std::begin(sizes), std::end(sizes)) / *std::min_element(std::begin(sizes), std::end(sizes)) >
        RATIO) {
        return refuse("Rectangular loft aspect ratio exceeds 1,000,000");
    }
    const double ox = l.origin_mm[0];
    const double oy = l.origin_mm[1];
    const double oz = l.origin_mm[2];
    const double bw = l.base_width_mm;
    const double bd = l.base_depth_mm;
    const double h = l.height_mm;
    const double x0 = ox + (bw - l.top_width_mm) / 2.0 + l.top_offset_mm[0];
    const double x1 = x0 + l.top_width_mm;
    const double y0 = oy + (bd - l.top_depth_mm) / 2.0 + l.top_offset_mm[1];
    const double y1 = y0 + l.top_depth_mm;
    for (double d : {std::fabs(x0 - ox), std::fabs(x1 - (ox + bw)), std::fabs(y0 - oy), std::fabs(y1 - (oy + bd))}) {
        if (d / h > RATIO) return refuse("Rectangular loft top is too far sideways for its height");
    }
    for (double c : {ox + bw, oy + bd, oz + h, x0, y0, x1, y1}) PLINWARK_SOLID_TRY(coordinate(c));
    return {};
}

SolidResult<Point> polygon_loft_anchor(std::span<const Point> points) {
    if (points.empty()) return refuse("Sketch loft profile is empty");
    // A NaN running minimum or maximum gives way to the next value.
    auto lo = [](double run, double v) { return std::isnan(run) || v < run ? v : run; };
    auto hi = [](double run, double v) { return std::isnan(run) || v > run ? v : run; };
    double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
    for (Point p : points.subspan(1)) {
        min_x = lo(min_x, p.x);
        max_x = hi(max_x, p.x);
        min_y = lo(min_y, p.y);
        max_y = hi(max_y, p.y);
    }
    return Point{(min_x + max_x) / 2.0, (min_y + max_y) / 2.0};
}

Check validate_polygon_loft(const Profile& profile, const Pair& offset, double z_mm, double height_mm,
                            double top_scale) {
    PLINWARK_SOLID_TRY(validate_profile_feature(profile));
    if (!profile.holes.empty()) return refuse("Sketch loft does not support holes yet");
    const auto* poly = std::get_if<loop::Polygon>(&profile.outer);
    if (poly == nullptr) return refuse("Sketch loft needs a closed straight-edged polygon");
    const std::size_t n = poly->points.size();
    if (n < 3 || n > 64 || std::any_of(poly->bulges.begin(), poly->bulges.end(), [](double b) { return b != 0.0; })) {
        return refuse("Sketch loft needs 3–64 straight edges without arcs");
    }
    PLINWARK_SOLID_TRY(coordinate(z_mm));
    PLINWARK_SOLID_TRY(size(height_mm));
    PLINWARK_SOLID_TRY(coordinate(z_mm + height_mm));
    PLINWARK_SOLID_TRY(coordinate(offset[0]));
    PLINWARK_SOLID_TRY(coordinate(offset[1]));
    if (!(std::isfinite(top_scale) && top_scale >= 0.0001 && top_scale <= 10000.0)) {
        return refuse("Sketch loft top scale must be between 0.0001 and 10000");
    }
    const auto anchor = polygon_loft_anchor(poly->points);
    if (!anchor) return std::unexpected(anchor.error());
    const Point a = *anchor;
    double largest = height_mm;
    double smallest = height_mm;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = poly->points[i];
        const Point q = poly->points[(i + 1) % n];
        const double e = (q - p).len();
        PLINWARK_SOLID_TRY(size(e));
        PLINWARK_SOLID_TRY(size(e * top_scale));
        const Point t = (p - a) * top_scale + a + Point{offset[0], offset[1]};
        PLINWARK_SOLID_TRY(coordinate(t.x));
        if (std::fabs(t.x - p.x) / height_mm > RATIO)
            return refuse("Sketch loft top is too far sideways for its height");
        PLINWARK_SOLID_TRY(coordinate(t.y));
        if (std::fabs(t.y - p.y) / height_mm > RATIO)
            return refuse("Sketch loft top is too far sideways for its height");
        const double side = std::sqrt((t.x - p.x) * (t.x - p.x) + (t.y - p.y) * (t.y - p.y) + height_mm * height_mm);
        largest = std::max({largest, e, e * top_scale, side});
        smallest = std::min({smallest, e, e * top_scale});
    }
    if (largest / smallest > RATIO) return refuse("Sketch loft aspect ratio exceeds 1,000,000");
    return {};
}

Check validate_swedge(const Swedge& s) {
    if (!stack::canonical_uuid(s.feature_id)) {
        return refuse("Swedge feature_id must be a nonzero canonical lowercase UUID");
    }
    for (double c : {s.start_mm.x, s.start_mm.y, s.end_mm.x, s.end_mm.y}) PLINWARK_SOLID_TRY(coordinate(c));
    constexpr std::string_view RANGE = "Swedge requires length 0.1–600 mm, width 0.1–100 mm and depth <=30 mm";
    const double length = (s.end_mm - s.start_mm).len();
    if (!(std::isfinite(length) && length >= 0.1 && length <= 600.0)) return refuse(RANGE);
    if (!(std::isfinite(s.width_mm) && s.width_mm >= 0.1 && s.width_mm <= 100.0)) return refuse(RANGE);
    if (!(s.depth_mm > 0.0 && s.depth_mm <= 30.0)) return refuse(RANGE);
    return {};
}

Check check_swedge_wall(const Swedge& s, double thickness) {
    const bool both = s.face == SwedgeFace::Both;
    constexpr double FACTORS[] = {1.0, 2.0};
    const double k = FACTORS[both ? 1 : 0];
    const double wall = thickness - s.depth_mm * k;
    if (!(wall < 0.499999999)) return {};
    const double largest = (thickness - 0.5) / k;
    return refuse("A " + text::trimmed(s.depth_mm, 3) + " mm deep swedge in a " + text::trimmed(thickness, 3) +
                  " mm blade leaves " + text::trimmed(std::max(wall, 0.0), 3) + " mm of steel" +
                  (both ? " between the two faces" : "") + ". Leave at least " + text::trimmed(0.5, 3) +
                  " mm: use a depth of " + text::trimmed(std::max(largest, 0.0), 3) + " mm or less.");
}

}  // namespace plinwark_solid
