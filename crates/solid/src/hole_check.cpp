#include "plinwark_solid/hole_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "plinwark_solid/grind_curve.hpp"
#include "text.hpp"

namespace plinwark_solid::hole_check {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::string label(std::size_t i) { return fmt::format("Hole {}", i + 1); }

double seg_distance(Point p, Point a, Point b) {
    const Point d = b - a;
    const double l2 = d.len_sq();
    double t = l2 > 0.0 ? (p - a).dot(d) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return (p - (a + d * t)).len();
}

bool in_triangle(Point p, Point a, Point b, Point c) {
    const double d1 = (b - a).cross(p - a);
    const double d2 = (c - b).cross(p - b);
    const double d3 = (a - c).cross(p - c);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

struct Bez {
    Point p[4];
};

std::pair<Bez, Bez> split(const Bez& b) {
    const Point p01 = (b.p[0] + b.p[1]) * 0.5, p12 = (b.p[1] + b.p[2]) * 0.5, p23 = (b.p[2] + b.p[3]) * 0.5;
    const Point a = (p01 + p12) * 0.5, c = (p12 + p23) * 0.5;
    const Point m = (a + c) * 0.5;
    return {Bez{{b.p[0], p01, a, m}}, Bez{{m, c, p23, b.p[3]}}};
}

void flatten_cubic(const Bez& b, int depth, std::vector<Point>& out) {
    const double d1 = seg_distance(b.p[1], b.p[0], b.p[3]);
    const double d2 = seg_distance(b.p[2], b.p[0], b.p[3]);
    if (depth <= 17 && (d1 > 0.005 || d2 > 0.005)) {
        const auto [l, r] = split(b);
        flatten_cubic(l, depth + 1, out);
        flatten_cubic(r, depth + 1, out);
        return;
    }
    out.push_back(b.p[0]);
}

double cubic_distance(const Bez& curve, Point p) {
    double best = std::min((p - curve.p[0]).len(), (p - curve.p[3]).len());
    double aside = INF;
    struct Item {
        Bez b;
        int depth;
    };
    std::vector<Item> stack{{curve, 0}};
    std::size_t made = 1;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const Point* q = item.b.p;
        double lower = 0.0;
        if (!(in_triangle(p, q[0], q[1], q[2]) || in_triangle(p, q[0], q[1], q[3]) ||
              in_triangle(p, q[0], q[2], q[3]) || in_triangle(p, q[1], q[2], q[3]))) {
            lower = INF;
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) lower = std::min(lower, seg_distance(p, q[i], q[j]));
        }
        double size = 0.0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) size = std::max(size, (q[i] - q[j]).len());
        if (!(lower < best) || item.depth > 39 || size < 1e-4 || made > 200'000) {
            aside = std::min(aside, lower);
            continue;
        }
        const auto [l, r] = split(item.b);
        best = std::min(best, (p - r.p[0]).len());
        stack.push_back({l, item.depth + 1});
        stack.push_back({r, item.depth + 1});
        made += 2;
    }
    return std::min(best, aside);
}

double span_distance(const ProfileSpan& s, Point p) {
    if (const auto* l = std::get_if<profile_span::Line>(&s)) return seg_distance(p, l->start, l->end);
    if (const auto* a = std::get_if<profile_span::Arc>(&s)) {
        return grind_curve::point_seg(
            p, grind_curve::Seg{grind_curve::ArcSeg{a->radius, a->start_angle, a->sweep, a->center}});
    }
    const auto& c = std::get<profile_span::Cubic>(s);
    return cubic_distance(Bez{{c.start, c.control1, c.control2, c.end}}, p);
}

std::string noun(bool blind, double d) { return (blind ? "the hole (" : "this part (") + mm(d) + " mm)"; }

Check first_pass(std::span<const KnifeHole> holes, double t) {
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const KnifeHole& h = holes[i];
        const std::string L = label(i);
        if (!is_coordinate(h.center_mm.x) || !is_coordinate(h.center_mm.y)) return refuse(COORDINATE_MESSAGE);
        if (!(std::isfinite(h.diameter_mm) && h.diameter_mm >= 0.1 && h.diameter_mm <= 1000.0)) {
            return refuse(L + ": the hole diameter must be between 0.1 and 1000 mm.");
        }
        const auto* blind = std::get_if<hole_depth::Blind>(&h.depth);
        if (blind != nullptr) {
            if (!(std::isfinite(blind->depth_mm) && blind->depth_mm > 0.0)) {
                return refuse(L + ": a blind hole needs a depth greater than 0.");
            }
            if (blind->depth_mm > t - 0.2) {
                return refuse(fmt::format(
                    "{}: a {} mm blind hole in a {} mm part leaves less than {} mm at the bottom. Make it through, "
                    "or shallower.",
                    L, mm(blind->depth_mm), mm(t), mm(0.2)));
            }
        }
        const double D = blind != nullptr ? blind->depth_mm : t;
        if (const auto* cb = std::get_if<hole_kind::Counterbore>(&h.kind)) {
            if (!(std::isfinite(cb->bore_diameter_mm) && cb->bore_diameter_mm > h.diameter_mm)) {
                return refuse(fmt::format("{}: the counterbore ({} mm) must be wider than the hole ({} mm).", L,
                                          mm(cb->bore_diameter_mm), mm(h.diameter_mm)));
            }
            if (!(std::isfinite(cb->bore_depth_mm) && cb->bore_depth_mm > 0.0)) {
                return refuse(L + ": the counterbore needs a depth greater than 0.");
            }
            if (!(cb->bore_depth_mm < D)) {
                return refuse(fmt::format("{}: the counterbore ({} mm) is deeper than {}. Make it shallower{}.", L,
                                          mm(cb->bore_depth_mm), noun(blind != nullptr, D),
                                          blind != nullptr ? " or the hole deeper" : ", or put it in a thicker part"));
            }
            if (blind == nullptr && t - cb->bore_depth_mm < 0.2) {
                return refuse(
                    fmt::format("{}: a {} mm counterbore in a {} mm part leaves under {} mm of material. "
                                "Make it shallower.",
                                L, mm(cb->bore_depth_mm), mm(t), mm(0.2)));
            }
            if (blind != nullptr && D - cb->bore_depth_mm < 0.1) {
                return refuse(L +
                              ": the counterbore leaves under 0.1 mm of hole below it. Make the hole deeper or the "
                              "counterbore shallower.");
            }
        } else if (const auto* cs = std::get_if<hole_kind::Countersink>(&h.kind)) {
            if (!(std::isfinite(cs->head_diameter_mm) && cs->head_diameter_mm > h.diameter_mm)) {
                return refuse(fmt::format("{}: the countersink head ({} mm) must be wider than the hole ({} mm).", L,
                                          mm(cs->head_diameter_mm), mm(h.diameter_mm)));
            }
            if (!(std::isfinite(cs->angle_degrees) && cs->angle_degrees >= 60.0 && cs->angle_degrees <= 120.0)) {
                return refuse(L +
                              ": the countersink angle must be between 60° and 120° (82°, 90° and 100° are the usual "
                              "ones).");
            }
            const double s = ((cs->head_diameter_mm - h.diameter_mm) / 2.0) /
                             std::tan(cs->angle_degrees / 2.0 * std::numbers::pi / 180.0);
            if (!(s < D - 0.1)) {
                return refuse(fmt::format(
                    "{}: a {}° countersink for a {} mm head is {} mm deep, which is too deep for {} ({} mm). Use a "
                    "smaller head or a thicker part.",
                    L, mm(cs->angle_degrees), mm(cs->head_diameter_mm), mm(s),
                    blind != nullptr ? "the hole" : "this part", mm(D)));
            }
            if (blind == nullptr && t - s < 0.2) {
                return refuse(fmt::format(
                    "{}: the countersink leaves under {} mm of straight hole. Use a smaller head.", L, mm(0.2)));
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (holes[j].feature_id == h.feature_id) return refuse("Two holes share the same ID.");
        }
    }
    return {};
}

}  // namespace

std::string mm(double length) { return text::trimmed(length, 2); }

Shape shape(const ProfileLoop& l) {
    if (const auto* c = std::get_if<loop::Circle>(&l)) return Shape{Shape::Circle{c->center, c->radius}};
    Shape::Outline out;
    if (const auto* poly = std::get_if<loop::Polygon>(&l)) {
        for (const grind_curve::Seg& s : grind_curve::polygon_segments(*poly)) {
            if (const auto* line = std::get_if<grind_curve::LineSeg>(&s)) {
                out.spans.emplace_back(profile_span::Line{line->start, line->end});
            } else {
                const auto& a = std::get<grind_curve::ArcSeg>(s);
                out.spans.emplace_back(profile_span::Arc{a.center, a.radius, a.start_angle, a.sweep});
            }
        }
    } else if (const auto* chain = std::get_if<loop::CubicChain>(&l)) {
        for (const CubicSpan& c : chain->curves)
            out.spans.emplace_back(profile_span::Cubic{c.start, c.control1, c.control2, c.end});
    } else {
        out.spans = std::get<loop::SpanChain>(l).spans;
    }
    for (const ProfileSpan& s : out.spans) {
        if (const auto* line = std::get_if<profile_span::Line>(&s)) {
            out.polyline.push_back(line->start);
        } else if (const auto* a = std::get_if<profile_span::Arc>(&s)) {
            const double step = 2.0 * std::max(std::acos(1.0 - std::min(0.005 / a->radius, 1.0)), 1e-4);
            double count = std::ceil(std::fabs(a->sweep) / step);
            if (!(count >= 5.0)) count = 4.0;
            if (count > 16384.0) count = 16384.0;
            const auto n = static_cast<int>(count);
            for (int i = 0; i < n; ++i) {
                const double ang = a->start_angle + i * a->sweep / n;
                out.polyline.push_back(a->center + Point{std::cos(ang), std::sin(ang)} * a->radius);
            }
        } else {
            const auto& c = std::get<profile_span::Cubic>(s);
            flatten_cubic(Bez{{c.start, c.control1, c.control2, c.end}}, 0, out.polyline);
        }
    }
    return Shape{std::move(out)};
}

std::pair<bool, double> locate(const Shape& sh, Point p) {
    if (const auto* c = std::get_if<Shape::Circle>(&sh.v)) {
        const double d = (p - c->center).len();
        return {d < c->radius, std::fabs(d - c->radius)};
    }
    const auto& o = std::get<Shape::Outline>(sh.v);
    bool inside = false;
    const std::size_t n = o.polyline.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = o.polyline[k];
        const Point b = o.polyline[(k + 1) % n];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    double dist = INF;
    for (const ProfileSpan& s : o.spans) dist = std::min(dist, span_distance(s, p));
    return {inside, dist};
}

Check check(const Profile& stock, std::span<const KnifeHole> holes, double t, double w) {
    if (!(std::isfinite(t) && t > 0.0)) return refuse("Holes need a part with a thickness above 0.");
    if (!(std::isfinite(w) && w >= 0.1 && w <= 100.0)) {
        return refuse(
            "The minimum wall must be between 0.1 and 100 mm. A hole can never touch an edge or another hole.");
    }
    if (holes.size() > 64) return refuse("A part can have at most 64 knife holes.");
    PLINWARK_SOLID_TRY(first_pass(holes, t));
    if (holes.empty()) return {};
    const Shape outline = shape(stock.outer);
    std::vector<Shape> cutouts;
    for (const ProfileLoop& h : stock.holes) cutouts.push_back(shape(h));
    const double lim = w - 1e-9;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const KnifeHole& h = holes[i];
        const std::string L = label(i);
        const double r = outer_radius(h);
        const auto [inside, dist] = locate(outline, h.center_mm);
        if (!inside) return refuse(L + " is outside the part outline. Move it onto the part.");
        const double g = dist - r;
        if (g < lim) {
            if (std::holds_alternative<hole_kind::Countersink>(h.kind) && g < 0.0) {
                return refuse(fmt::format(
                    "{}: the countersink head ({} mm) is bigger than the face available here ({} mm from the center "
                    "to the edge). Move the hole in or use a smaller head.",
                    L, mm(2.0 * r), mm(dist)));
            }
            return refuse(fmt::format("{} is {} mm from the edge. Leave at least {} mm so it won't crack.", L,
                                      mm(std::max(g, 0.0)), mm(w)));
        }
        for (const Shape& c : cutouts) {
            const auto [in_cut, d] = locate(c, h.center_mm);
            const double gap = in_cut ? 0.0 : d - r;
            if (gap < lim) {
                return refuse(
                    fmt::format("{} is {} mm from an existing hole in the part. Leave at least {} mm between "
                                "them.",
                                L, mm(std::max(gap, 0.0)), mm(w)));
            }
        }
        for (std::size_t j = i + 1; j < holes.size(); ++j) {
            const double gap = (h.center_mm - holes[j].center_mm).len() - r - outer_radius(holes[j]);
            if (gap < lim) {
                return refuse(fmt::format(
                    "Hole {} and hole {} are {} mm apart (edge to edge). Leave at least {} mm between holes.", i + 1,
                    j + 1, mm(std::max(gap, 0.0)), mm(w)));
            }
        }
    }
    return {};
}

Check validate_recipe(const KnifeHolesRecipe& r) {
    if (r.version >= 3) {
        return refuse(
            fmt::format("This part was saved by a newer Brenk (knife-holes recipe version {}). Update Brenk "
                        "to open it; nothing was changed.",
                        r.version));
    }
    const bool consistent = (r.version == 1 && !r.edge_break) || (r.version == 2 && r.edge_break);
    if (!consistent) {
        return refuse("The knife-holes recipe is inconsistent: version 1 has no edge break and version 2 needs one.");
    }
    double extra = 0.0;
    if (r.version == 2) {
        const RecipeEdgeBreak& b = *r.edge_break;
        if (!(std::isfinite(b.distance_mm) && b.distance_mm > 0.0 && r.stock_height_mm > 2.0 * b.distance_mm &&
              (b.top || b.bottom))) {
            return refuse(
                "The edge break must be a positive size under half the thickness, on the top, the bottom or "
                "both.");
        }
        extra = b.distance_mm;
    }
    PLINWARK_SOLID_TRY(validate_profile_feature(r.stock_profile));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm));
    PLINWARK_SOLID_TRY(size(r.stock_height_mm));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm + r.stock_height_mm));
    return check(r.stock_profile, r.holes, r.stock_height_mm, r.min_wall_mm + extra);
}

}  // namespace plinwark_solid::hole_check
