#include "plinwark_solid/native/edge_break.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "../text.hpp"

namespace plinwark_solid::native::edge_break {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double MIN_GAP = 0.002;

double sign(double v) {
    if (v > 0.0) return 1.0;
    if (v < 0.0) return -1.0;
    return v == 0.0 ? 0.0 : v;
}

Point on(const Arc& a, double angle) { return a.center + Point{std::cos(angle), std::sin(angle)} * a.radius; }
double angle_of(Point p, Point c) { return std::atan2(p.y - c.y, p.x - c.x); }

// x brought into [-pi, pi).
double wrap(double x) {
    double r = std::fmod(x + PI, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    return r - PI;
}

// x brought into [0, 2 pi).
double wrap_positive(double x) {
    double r = std::fmod(x, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    return r;
}

Point tangent_start(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) {
        const Point d = l->end - l->start;
        return d / d.len();
    }
    const auto& a = std::get<Arc>(s);
    return Point{-std::sin(a.start_angle), std::cos(a.start_angle)} * sign(a.sweep);
}

Point tangent_end(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) {
        const Point d = l->end - l->start;
        return d / d.len();
    }
    const auto& a = std::get<Arc>(s);
    const double t = a.start_angle + a.sweep;
    return Point{-std::sin(t), std::cos(t)} * sign(a.sweep);
}

double length_of(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) return (l->end - l->start).len();
    const auto& a = std::get<Arc>(s);
    return a.radius * std::fabs(a.sweep);
}

Seg reversed(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) return Line{l->end, l->start};
    const auto& a = std::get<Arc>(s);
    return Arc{a.radius, a.start_angle + a.sweep, -a.sweep, a.center};
}

// Scientific notation with `decimals` decimals and an unpadded exponent
// (2.35e-3).
std::string sci(double v, int decimals) {
    std::string s = fmt::format("{:.{}e}", v, decimals);
    const auto e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e);
    int exp = std::stoi(s.substr(e + 1));
    return fmt::format("{}e{}", mant, exp);
}

// The shortest scientific text of a value (1e-3).
std::string sci_shortest(double v) {
    for (int d = 0; d < 17; ++d) {
        std::string s = sci(v, d);
        if (std::stod(s) == v) return s;
    }
    return sci(v, 16);
}

using text::shortest;

std::string disappear(double k, const std::string& name, std::size_t index, double length) {
    return fmt::format(
        "A {} mm break is too large for the {}: its edge {} ({:.3f} mm long) would disappear. Use a "
        "smaller break.",
        shortest(k), name, index + 1, length);
}

// --- loop conversion ---

SolidResult<Loop> convert(const ProfileLoop& l) {
    Loop out;
    if (const auto* poly = std::get_if<loop::Polygon>(&l)) {
        const std::size_t n = poly->points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point p0 = poly->points[i];
            const Point p1 = poly->points[(i + 1) % n];
            const double b = i < poly->bulges.size() ? poly->bulges[i] : 0.0;
            if (b == 0.0) {
                out.emplace_back(Line{p0, p1});
                continue;
            }
            const Point d = p1 - p0;
            const Point m = (p0 + p1) * 0.5 + Point{d.y, -d.x} * (b / 2.0);
            // Circumcentre of p0, m, p1.
            const double det = 2.0 * (p0.x * (m.y - p1.y) + m.x * (p1.y - p0.y) + p1.x * (p0.y - m.y));
            if (!(std::fabs(det) >= 1e-12)) return refuse("Degenerate profile arc");
            const double s0 = p0.len_sq(), sm = m.len_sq(), s1 = p1.len_sq();
            const Point c{(s0 * (m.y - p1.y) + sm * (p1.y - p0.y) + s1 * (p0.y - m.y)) / det,
                          (s0 * (p1.x - m.x) + sm * (p0.x - p1.x) + s1 * (m.x - p0.x)) / det};
            const double radius = (p0 - c).len();
            const double start = angle_of(p0, c);
            double sweep = wrap_positive(angle_of(p1, c) - start);
            if ((std::fabs(b) > 1.0) != (sweep > PI)) sweep -= TWO_PI;
            const bool left = (m - p0).cross(p1 - m) > 0.0;
            if (sweep > 0.0 && !left)
                sweep -= TWO_PI;
            else if (!(sweep > 0.0) && left)
                sweep += TWO_PI;
            out.emplace_back(Arc{radius, start, sweep, c});
        }
        return out;
    }
    if (const auto* c = std::get_if<loop::Circle>(&l)) {
        for (int k = 0; k < 4; ++k) out.emplace_back(Arc{c->radius, k * PI / 2.0, PI / 2.0, c->center});
        return out;
    }
    auto straight = [](Point p0, Point p1, Point p2, Point p3) {
        const Point e = p3 - p0;
        const double len = e.len();
        if (!(len >= 1e-9)) return false;
        for (Point q : {p1, p2}) {
            const Point m = q - p0;
            const double along = m.dot(e) / len;
            if (!(along >= -1e-6 && along <= len + 1e-6)) return false;
            if (!(std::fabs(m.cross(e)) / len <= 1e-6)) return false;
        }
        return true;
    };
    if (const auto* chain = std::get_if<loop::CubicChain>(&l)) {
        for (const CubicSpan& c : chain->curves) {
            if (!straight(c.start, c.control1, c.control2, c.end)) {
                return refuse("Edge breaks do not support curved (cubic) outlines yet");
            }
            out.emplace_back(Line{c.start, c.end});
        }
        return out;
    }
    for (const ProfileSpan& s : std::get<loop::SpanChain>(l).spans) {
        if (const auto* line = std::get_if<profile_span::Line>(&s)) {
            out.emplace_back(Line{line->start, line->end});
        } else if (const auto* a = std::get_if<profile_span::Arc>(&s)) {
            out.emplace_back(Arc{a->radius, a->start_angle, a->sweep, a->center});
        } else {
            const auto& c = std::get<profile_span::Cubic>(s);
            if (!straight(c.start, c.control1, c.control2, c.end)) {
                return refuse("Edge breaks do not support curved (cubic) spans yet");
            }
            out.emplace_back(Line{c.start, c.end});
        }
    }
    return out;
}

Loop split_arcs(const Loop& l) {
    Loop out;
    for (const Seg& s : l) {
        const auto* a = std::get_if<Arc>(&s);
        if (a == nullptr || !(std::fabs(a->sweep) > PI / 2.0 + 1e-9)) {
            out.push_back(s);
            continue;
        }
        const int n = static_cast<int>(std::ceil(std::fabs(a->sweep) / (PI / 2.0) - 1e-9));
        const double part = a->sweep / n;
        for (int k = 0; k < n; ++k) out.emplace_back(Arc{a->radius, a->start_angle + k * part, part, a->center});
    }
    return out;
}

double signed_area(const Loop& l) {
    double area = 0.0;
    for (const Seg& s : l) {
        const Point a = start_of(s);
        const Point b = end_of(s);
        area += (a.x * b.y - a.y * b.x) / 2.0;
        if (const auto* arc = std::get_if<Arc>(&s)) {
            area += (arc->sweep - std::sin(arc->sweep)) * arc->radius * arc->radius / 2.0;
        }
    }
    return area;
}

Loop reverse_loop(const Loop& l) {
    Loop out;
    out.reserve(l.size());
    for (auto it = l.rbegin(); it != l.rend(); ++it) out.push_back(reversed(*it));
    return out;
}

// --- near-tangent joints ---

struct Joint {
    double dot;
    double angle;
};

Joint joint_of(const Seg& a, const Seg& b) {
    const Point ta = tangent_end(a);
    const Point tb = tangent_start(b);
    const double cross = ta.cross(tb);
    const double dot = ta.dot(tb);
    return {dot, std::fabs(std::atan2(cross, dot))};
}

bool near_tangent(const Joint& j) { return j.dot > 0.0 && j.angle > 1e-9 && j.angle <= 2e-4; }

// Arc a with its end moved to the angle of point t.
void end_arc_at(Arc& a, Point t) { a.sweep += wrap(angle_of(t, a.center) - (a.start_angle + a.sweep)); }

// Arc a with its start moved to the angle of point t, its end kept.
void start_arc_at(Arc& a, Point t) {
    const double start = angle_of(t, a.center);
    a.sweep -= wrap(start - a.start_angle);
    a.start_angle = start;
}

// The touching point on circle (c, r) of the tangent from e, nearer to p.
std::optional<Point> touch(Point c, double r, Point e, Point p) {
    const Point d = e - c;
    const double dist = d.len();
    if (r * (1.0 + 1e-12) >= dist) return std::nullopt;
    const double base = std::atan2(d.y, d.x);
    const double off = std::acos(r / dist);
    const Point plus = c + Point{std::cos(base + off), std::sin(base + off)} * r;
    const Point minus = c + Point{std::cos(base - off), std::sin(base - off)} * r;
    return (minus - p).len() < (plus - p).len() ? minus : plus;
}

struct FixRecord {
    std::size_t joint;
    double angle;
    double moved;
};

// One pass over the loop; returns the fixes made.
void tangent_pass(Loop& l, std::vector<FixRecord>& fixes) {
    const std::size_t n = l.size();
    std::vector<bool> marked(n, false);
    // First sweep: lines between two arcs with both joints near-tangent.
    for (std::size_t i = 0; i < n && n >= 3; ++i) {
        const std::size_t h = (i + n - 1) % n;
        const std::size_t j = (i + 1) % n;
        auto* line = std::get_if<Line>(&l[i]);
        auto* ah = std::get_if<Arc>(&l[h]);
        auto* aj = std::get_if<Arc>(&l[j]);
        if (line == nullptr || ah == nullptr || aj == nullptr) continue;
        const Joint jh = joint_of(l[h], l[i]);
        const Joint ji = joint_of(l[i], l[j]);
        if (!near_tangent(jh) || !near_tangent(ji)) continue;
        const Point dc = aj->center - ah->center;
        const double d = dc.len();
        if (d < 1e-12) continue;
        const Point u = dc / d;
        const Point uperp{-u.y, u.x};
        std::optional<std::pair<Point, Point>> best;
        double best_sum = INF;
        for (double s2 : {1.0, -1.0}) {
            if (s2 > 0.0 && !(std::fabs(ah->radius - aj->radius) <= d)) continue;
            if (s2 < 0.0 && !(ah->radius + aj->radius <= d)) continue;
            const double cosv = (s2 * aj->radius - ah->radius) / d;
            const double sinv = std::sqrt(std::max(0.0, 1.0 - cosv * cosv));
            for (double side : {1.0, -1.0}) {
                const Point nrm = u * cosv + uperp * (side * sinv);
                const Point th = ah->center - nrm * ah->radius;
                const Point tj = aj->center - nrm * (s2 * aj->radius);
                const double sum = (th - line->start).len() + (tj - line->end).len();
                if (sum < best_sum) {
                    best_sum = sum;
                    best = std::pair{th, tj};
                }
            }
        }
        if (!best) continue;
        const Point old_start = line->start;
        const Point old_end = line->end;
        end_arc_at(*ah, best->first);
        start_arc_at(*aj, best->second);
        *line = Line{best->first, best->second};
        fixes.push_back({h, jh.angle, (best->first - old_start).len()});
        fixes.push_back({i, ji.angle, (best->second - old_end).len()});
        marked[h] = true;
        marked[i] = true;
    }
    // Second sweep: the remaining near-tangent joints one by one.
    for (std::size_t i = 0; i < n; ++i) {
        if (marked[i]) continue;
        const std::size_t j = (i + 1) % n;
        const Joint jt = joint_of(l[i], l[j]);
        if (!near_tangent(jt)) continue;
        auto* ai = std::get_if<Arc>(&l[i]);
        auto* aj = std::get_if<Arc>(&l[j]);
        const Point p = end_of(l[i]);
        if (ai != nullptr && aj != nullptr) {
            const Point q = end_of(l[j]);
            const Point d = q - p;
            Point u = ai->center - p;
            u = u / u.len();
            const Point nrm = d.dot(u) > 0.0 ? u : -u;
            const double dn = d.dot(nrm);
            if (std::fabs(dn) <= 1e-12) continue;
            const Point old_mid = on(*aj, aj->start_angle + aj->sweep / 2.0);
            const double radius = d.len_sq() / (2.0 * dn);
            Arc refit{radius, 0.0, aj->sweep, p + nrm * radius};
            refit.start_angle = angle_of(p, refit.center);
            refit.sweep = aj->sweep + wrap(angle_of(q, refit.center) - (refit.start_angle + aj->sweep));
            *aj = refit;
            fixes.push_back({i, jt.angle, (on(*aj, aj->start_angle + aj->sweep / 2.0) - old_mid).len()});
        } else if (ai != nullptr) {
            auto& line = std::get<Line>(l[j]);
            const auto t = touch(ai->center, ai->radius, line.end, p);
            if (!t) continue;
            end_arc_at(*ai, *t);
            line.start = *t;
            fixes.push_back({i, jt.angle, (p - *t).len()});
        } else if (aj != nullptr) {
            auto& line = std::get<Line>(l[i]);
            const auto t = touch(aj->center, aj->radius, line.start, p);
            if (!t) continue;
            line.end = *t;
            start_arc_at(*aj, *t);
            fixes.push_back({i, jt.angle, (*t - p).len()});
        }
    }
}

double worst_joint(const Loop& l) {
    double worst = 0.0;
    const std::size_t n = l.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Seg& a = l[i];
        const Seg& b = l[(i + 1) % n];
        if (!std::holds_alternative<Arc>(a) && !std::holds_alternative<Arc>(b)) continue;
        const Joint j = joint_of(a, b);
        if (near_tangent(j)) worst = std::max(worst, j.angle);
    }
    return worst;
}

double loop_change(const Loop& fixed, const Loop& before) {
    double change = 0.0;
    for (Point p : fine_poly(fixed).points) change = std::max(change, distance_to_loop(p, before));
    for (Point p : fine_poly(before).points) change = std::max(change, distance_to_loop(p, fixed));
    return change;
}

// --- polygon edge distances ---

struct Edge {
    Point a;
    Point b;
    std::size_t seg;
    double min_x, max_x, min_y, max_y;
};

std::vector<Edge> edges_of(const Poly& poly) {
    std::vector<Edge> out;
    const std::size_t n = poly.points.size();
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = poly.points[k];
        const Point b = poly.points[(k + 1) % n];
        out.push_back(
            {a, b, poly.seg_index[k], std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    return out;
}

double point_edge(Point p, Point a, Point b) {
    const Point d = b - a;
    const double l2 = d.len_sq();
    if (l2 <= 1e-18) return (p - a).len();
    const double t = std::clamp((p - a).dot(d) / l2, 0.0, 1.0);
    return (p - (a + d * t)).len();
}

double edge_distance(const Edge& e, const Edge& f) {
    const Point a = e.b - e.a;
    const Point b = f.b - f.a;
    const double cross = a.cross(b);
    if (std::fabs(cross) >= std::max(a.len() * b.len(), 1e-300) * 1e-14) {
        const Point w = f.a - e.a;
        const double s = w.cross(b) / cross;
        const double t = w.cross(a) / cross;
        if (s >= -1e-9 && s <= 1.0 + 1e-9 && t >= -1e-9 && t <= 1.0 + 1e-9) return 0.0;
    }
    const Point ea = e.a, eb = e.b, fa = f.a, fb = f.b;
    const bool e_point = a.len_sq() <= 1e-18;
    const bool f_point = b.len_sq() <= 1e-18;
    double d = point_edge(ea, fa, f_point ? fa : fb);
    if (!e_point) d = std::min(d, point_edge(eb, fa, f_point ? fa : fb));
    d = std::min(d, point_edge(fa, ea, e_point ? ea : eb));
    if (!f_point) d = std::min(d, point_edge(fb, ea, e_point ? ea : eb));
    return d;
}

bool boxes_apart(const Edge& e, const Edge& f, double gap) {
    return f.min_x - e.max_x > gap || e.min_x - f.max_x > gap || f.min_y - e.max_y > gap || e.min_y - f.max_y > gap;
}

// Whether any accepted pair of edges (one from each list, or two of one
// list when `b` is empty) lies closer than MIN_GAP. The edges are swept by
// their left side, so only pairs whose x ranges come within the gap are
// measured.
template <class Accept>
bool any_close(const std::vector<Edge>& a, const std::vector<Edge>* b, Accept accept) {
    struct Item {
        const Edge* e;
        int list;
    };
    std::vector<Item> items;
    items.reserve(a.size() + (b != nullptr ? b->size() : 0));
    for (const Edge& e : a) items.push_back({&e, 0});
    if (b != nullptr)
        for (const Edge& e : *b) items.push_back({&e, 1});
    std::sort(items.begin(), items.end(), [](const Item& p, const Item& q) { return p.e->min_x < q.e->min_x; });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Edge& e = *items[i].e;
        for (std::size_t k = i + 1; k < items.size(); ++k) {
            const Edge& f = *items[k].e;
            if (f.min_x - e.max_x > MIN_GAP) break;
            if (b != nullptr && items[i].list == items[k].list) continue;
            if (boxes_apart(e, f, MIN_GAP)) continue;
            if (!accept(e, f)) continue;
            if (edge_distance(e, f) < MIN_GAP) return true;
        }
    }
    return false;
}

}  // namespace

Point start_of(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) return l->start;
    const auto& a = std::get<Arc>(s);
    return on(a, a.start_angle);
}

Point end_of(const Seg& s) {
    if (const auto* l = std::get_if<Line>(&s)) return l->end;
    const auto& a = std::get<Arc>(s);
    return on(a, a.start_angle + a.sweep);
}

std::string mm3(double v) {
    std::string s = fmt::format("{:.3f}", v);
    if (s == "-0.000") s = "0.000";
    return s;
}

Poly fine_poly(const Loop& l) {
    Poly p;
    p.seg_count = l.size();
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (const auto* line = std::get_if<Line>(&l[i])) {
            p.points.push_back(line->start);
            p.seg_index.push_back(i);
            continue;
        }
        const auto& a = std::get<Arc>(l[i]);
        const double step = std::max(2.0 * std::acos(1.0 - std::min(2e-5 / a.radius, 1.0)), 1e-4);
        double count = std::ceil(std::fabs(a.sweep) / step);
        if (!(count >= 5.0)) count = 4.0;
        const auto n = static_cast<std::size_t>(count);
        for (std::size_t k = 0; k < n; ++k) {
            p.points.push_back(on(a, a.start_angle + a.sweep * static_cast<double>(k) / static_cast<double>(n)));
            p.seg_index.push_back(i);
        }
    }
    return p;
}

double distance_to_loop(Point p, const Loop& l) {
    double best = INF;
    for (const Seg& s : l) {
        double d;
        if (const auto* line = std::get_if<Line>(&s)) {
            d = point_edge(p, line->start, line->end);
        } else {
            const auto& a = std::get<Arc>(s);
            const double from = std::signbit(a.sweep) ? -(angle_of(p, a.center) - a.start_angle)
                                                      : angle_of(p, a.center) - a.start_angle;
            if (wrap_positive(from) <= std::fabs(a.sweep)) {
                d = std::fabs((p - a.center).len() - a.radius);
            } else {
                d = std::min((p - start_of(s)).len(), (p - end_of(s)).len());
            }
        }
        if (!std::isnan(d)) best = std::min(best, d);
    }
    return best;
}

bool point_in_poly(std::span<const Point> pts, Point p) {
    const std::size_t n = pts.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point pi = pts[i];
        const Point pj = pts[j];
        if ((p.y < pi.y) != (p.y < pj.y) && p.x < (p.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x) {
            inside = !inside;
        }
    }
    return inside;
}

std::vector<Point> intersections(const Seg& a, const Seg& b) {
    const auto* la = std::get_if<Line>(&a);
    const auto* lb = std::get_if<Line>(&b);
    if (la != nullptr && lb != nullptr) {
        const Point da = la->end - la->start;
        const Point db = lb->end - lb->start;
        const double c = da.cross(db);
        if (std::fabs(c) < 1e-12) return {};
        const double t = (lb->start - la->start).cross(db) / c;
        return {la->start + da * t};
    }
    if (la == nullptr && lb == nullptr) {
        const auto& c1 = std::get<Arc>(a);
        const auto& c2 = std::get<Arc>(b);
        const Point dc = c2.center - c1.center;
        const double d = dc.len();
        if (d < 1e-12 || d > c1.radius + c2.radius || d < std::fabs(c1.radius - c2.radius)) return {};
        const double along = (d * d + c1.radius * c1.radius - c2.radius * c2.radius) / (2.0 * d);
        const double h = std::sqrt(std::max(c1.radius * c1.radius - along * along, 0.0));
        const Point u = dc / d;
        const Point base = c1.center + u * along;
        return {base + Point{u.y, -u.x} * h, base + Point{-u.y, u.x} * h};
    }
    const Line& line = la != nullptr ? *la : *lb;
    const Arc& arc = la != nullptr ? std::get<Arc>(b) : std::get<Arc>(a);
    const Point v = (line.end - line.start) / (line.end - line.start).len();
    const Point f = line.start - arc.center;
    const double bb = v.dot(f);
    const double disc = bb * bb + arc.radius * arc.radius - f.len_sq();
    if (disc < 0.0) return {};
    const double root = std::sqrt(disc);
    return {line.start + v * (-bb - root), line.start + v * (-bb + root)};
}

bool smooth_joint(const Seg& a, const Seg& b) {
    const Point ta = tangent_end(a);
    const Point tb = tangent_start(b);
    return std::fabs(ta.cross(tb)) < 1e-6 && ta.dot(tb) > 0.0;
}

Check check_face(std::span<const Loop> loops, std::span<const std::string> names, std::string_view face) {
    std::vector<Poly> polys;
    std::vector<std::vector<Edge>> edges;
    for (const Loop& l : loops) {
        polys.push_back(fine_poly(l));
        edges.push_back(edges_of(polys.back()));
    }
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const std::size_t m = polys[k].seg_count;
        auto apart = [m](const Edge& e, const Edge& f) {
            const std::size_t a = e.seg, b = f.seg;
            return std::min((m + b - a) % m, (m + a - b) % m) >= 2;
        };
        if (any_close(edges[k], nullptr, apart)) {
            return refuse(
                fmt::format("On the {} face the {} would fold onto itself or leave a sliver narrower than {} "
                            "mm. Use a smaller break.",
                            face, names[k], shortest(MIN_GAP)));
        }
    }
    for (std::size_t a = 0; a < loops.size(); ++a) {
        for (std::size_t b = a + 1; b < loops.size(); ++b) {
            if (any_close(edges[a], &edges[b], [](const Edge&, const Edge&) { return true; })) {
                return refuse(
                    fmt::format("On the {} face the {} and the {} would touch or leave less than {} mm "
                                "between them. Use a smaller break or move them apart.",
                                face, names[a], names[b], shortest(MIN_GAP)));
            }
        }
    }
    if (loops.size() > 1) {
        for (std::size_t h = 1; h < loops.size(); ++h) {
            if (polys[h].points.empty()) continue;
            const Point first = polys[h].points.front();
            if (!point_in_poly(polys[0].points, first)) {
                return refuse(
                    fmt::format("On the {} face the {} would end up outside the {}. Use a smaller break or "
                                "move it away from the edge.",
                                face, names[h], names[0]));
            }
            for (std::size_t o = 1; o < loops.size(); ++o) {
                if (o == h) continue;
                if (point_in_poly(polys[o].points, first)) {
                    return refuse(
                        fmt::format("On the {} face the {} would end up inside the {}. Use a smaller break or "
                                    "move them apart.",
                                    face, names[h], names[o]));
                }
            }
        }
    }
    return {};
}

namespace {

SolidResult<Loop> inset_loop(const Loop& l, const std::string& name, const std::optional<FaceBreak>& fb) {
    if (!fb) return l;
    const double K = fb->size_mm;
    const std::size_t n = l.size();
    Loop off;
    off.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto* line = std::get_if<Line>(&l[i])) {
            const Point d = line->end - line->start;
            const Point nrm = Point{-d.y, d.x} / d.len();
            off.emplace_back(Line{line->start + nrm * K, line->end + nrm * K});
        } else {
            Arc a = std::get<Arc>(l[i]);
            a.radius = a.radius - K * sign(a.sweep);
            if (!(a.radius > 1e-9) || a.radius < 0.002) return refuse(disappear(K, name, i, length_of(l[i])));
            off.emplace_back(a);
        }
    }
    std::vector<Point> corners(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Point p = end_of(l[i]);
        const bool has_arc = std::holds_alternative<Arc>(l[i]) || std::holds_alternative<Arc>(l[j]);
        if (smooth_joint(l[i], l[j])) {
            const Point t = tangent_end(l[i]);
            corners[i] = p + Point{-t.y, t.x} * K;
            continue;
        }
        if (has_arc) {
            const Point ta = tangent_end(l[i]);
            const Point tb = tangent_start(l[j]);
            const double cross = ta.cross(tb);
            const double w = std::atan2(cross, ta.dot(tb));
            if (std::fabs(w) < 0.01) {
                return refuse(
                    fmt::format("The {} has a corner at ({}, {}) that is too close to tangent ({} rad) to "
                                "mitre exactly and too sharp to treat as smooth. Edit the outline so the "
                                "joint is tangent, or leave this loop unbroken.",
                                name, mm3(p.x), mm3(p.y), sci(std::fabs(w), 3)));
            }
            if (cross < 0.0) {
                return refuse(
                    fmt::format("The {} has an inside (reflex) corner at ({}, {}) next to an arc. Edge "
                                "breaks do not support that yet: round that corner in the sketch, or leave "
                                "this loop unbroken.",
                                name, mm3(p.x), mm3(p.y)));
            }
        }
        const auto pts = intersections(off[i], off[j]);
        if (pts.empty()) return refuse(disappear(K, name, i, length_of(l[i])));
        Point best = pts.front();
        for (std::size_t k = 1; k < pts.size(); ++k)
            if ((pts[k] - p).len() < (best - p).len()) best = pts[k];
        corners[i] = best;
    }
    Loop out;
    out.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = corners[(k + n - 1) % n];
        const Point b = corners[k];
        const Point old_chord = end_of(l[k]) - start_of(l[k]);
        const double old_len = length_of(l[k]);
        if (!((b - a).dot(old_chord) > 0.0)) return refuse(disappear(K, name, k, old_len));
        if ((b - a).len() < MIN_GAP) {
            return refuse(
                fmt::format("A {} mm break is too large for the {}: the offset of its edge {} ({:.3f} mm "
                            "long) would be narrower than {} mm. Use a smaller break.",
                            shortest(K), name, k + 1, old_len, shortest(MIN_GAP)));
        }
        if (std::holds_alternative<Line>(off[k])) {
            out.emplace_back(Line{a, b});
            continue;
        }
        const Arc& oa = std::get<Arc>(off[k]);
        const double sa = angle_of(a, oa.center);
        double sweep = wrap_positive(angle_of(b, oa.center) - sa);
        if (!(oa.sweep > 0.0)) sweep -= TWO_PI;
        if (sweep == 0.0 || (sweep > 0.0) != (oa.sweep > 0.0) || std::fabs(sweep) > std::fabs(oa.sweep) + PI ||
            std::fabs(sweep) * oa.radius < MIN_GAP) {
            return refuse(disappear(K, name, k, old_len));
        }
        out.emplace_back(Arc{oa.radius, sa, sweep, oa.center});
    }
    for (Point p : fine_poly(out).points) {
        if (distance_to_loop(p, l) < K - 1e-6) {
            return refuse(
                fmt::format("A {} mm break is too large for the {}: a section narrower than {} mm would pass "
                            "through itself. Use a smaller break.",
                            shortest(K), name, shortest(2.0 * K)));
        }
    }
    return out;
}

bool full_circle(const Loop& l, double& radius) {
    if (l.empty()) return false;
    const auto* first = std::get_if<Arc>(&l.front());
    if (first == nullptr) return false;
    double total = 0.0;
    for (const Seg& s : l) {
        const auto* a = std::get_if<Arc>(&s);
        if (a == nullptr || (a->center - first->center).len() > 1e-9 || std::fabs(a->radius - first->radius) > 1e-9) {
            return false;
        }
        total += std::fabs(a->sweep);
    }
    radius = first->radius;
    return std::fabs(total - TWO_PI) <= 1e-9;
}

}  // namespace

SolidResult<Plan> plan(const Profile& profile, std::span<const LoopBreak> settings, double z0, double t) {
    if (!is_coordinate(z0)) return refuse(COORDINATE_MESSAGE);
    if (!std::isfinite(t) || std::fabs(t) < 0.001 || std::fabs(t) > 1'000'000.0) return refuse(SIZE_MESSAGE);
    if (t <= 0.0) return refuse("Edge breaks need a positive plate thickness");
    PLINWARK_SOLID_TRY(validate_profile_feature(profile));
    if (settings.size() != profile.holes.size() + 1) {
        return refuse("Give one edge break setting per loop: the outline, then each hole");
    }
    Plan out;
    out.thickness = t;
    const std::size_t count = profile.holes.size() + 1;
    for (std::size_t k = 0; k < count; ++k) {
        out.names.push_back(k == 0 ? std::string("outline") : fmt::format("cut-out {}", k));
        auto converted = convert(k == 0 ? profile.outer : profile.holes[k - 1]);
        if (!converted) return std::unexpected(converted.error());
        Loop l = split_arcs(*converted);
        if ((k == 0) != (signed_area(l) > 0.0)) l = reverse_loop(l);
        const Loop before = l;
        std::vector<FixRecord> fixes;
        for (int pass = 0; pass < 200; ++pass) {
            tangent_pass(l, fixes);
            if (worst_joint(l) <= 1e-7) break;
        }
        if (!fixes.empty()) {
            std::vector<TangentFix> merged;
            for (const FixRecord& f : fixes) {
                auto it =
                    std::find_if(merged.begin(), merged.end(), [&](const TangentFix& m) { return m.joint == f.joint; });
                if (it != merged.end())
                    it->moved_mm += f.moved;
                else
                    merged.push_back({k, f.joint, f.angle, f.moved});
            }
            out.tangent_fixes.insert(out.tangent_fixes.end(), merged.begin(), merged.end());
            const double change = loop_change(l, before);
            out.max_fix_mm = std::max(out.max_fix_mm, change);
            if (change > 0.001) {
                return refuse(
                    fmt::format("Making the near-tangent joints of the {} exactly tangent would change the "
                                "outline by {} mm (more than {} mm). Fix the outline so those joints are "
                                "tangent, or leave this loop unbroken.",
                                out.names.back(), sci(change, 2), sci_shortest(0.001)));
            }
        }
        out.loops.push_back(std::move(l));
    }
    PLINWARK_SOLID_TRY(check_face(out.loops, out.names, "original"));
    bool any_top = false;
    bool any_bottom = false;
    for (std::size_t k = 0; k < count; ++k) {
        const LoopBreak& s = settings[k];
        const std::string& name = out.names[k];
        for (const std::optional<FaceBreak>* fb : {&s.top, &s.bottom}) {
            if (!*fb) continue;
            const double size = (*fb)->size_mm;
            if (!std::isfinite(size) || size < 0.001) return refuse("An edge break must be at least 0.001 mm");
            if (size > t - 0.002) {
                return refuse(fmt::format("A {} mm break is too large for a {} mm plate. Use less than {} mm.",
                                          shortest(size), shortest(t), shortest(t - 0.002)));
            }
            double radius = 0.0;
            if (k == 0 && full_circle(out.loops[0], radius) && size > radius - 0.002) {
                return refuse(
                    fmt::format("A {} mm break is larger than the radius of the {} ({} mm). Use a smaller "
                                "break.",
                                shortest(size), name, shortest(radius)));
            }
            if ((*fb)->style == BreakStyle::Round) {
                const Loop& l = out.loops[k];
                for (std::size_t i = 0; i < l.size(); ++i) {
                    if (!smooth_joint(l[i], l[(i + 1) % l.size()])) {
                        return refuse(
                            fmt::format("Rounding the {} is not supported yet because it has sharp corners. "
                                        "Chamfer it instead, or round a smooth loop such as a hole.",
                                        name));
                    }
                }
            }
        }
        if (s.top && s.bottom && s.top->size_mm + s.bottom->size_mm > t - 0.002) {
            return refuse(
                fmt::format("The plate is too thin for {} mm and {} mm breaks on both faces ({} mm thick, at "
                            "least {} mm must stay between them). Use smaller breaks.",
                            shortest(s.top->size_mm), shortest(s.bottom->size_mm), shortest(t), shortest(0.002)));
        }
        auto top = inset_loop(out.loops[k], name, s.top);
        if (!top) return std::unexpected(top.error());
        auto bottom = inset_loop(out.loops[k], name, s.bottom);
        if (!bottom) return std::unexpected(bottom.error());
        out.top.push_back(std::move(*top));
        out.bottom.push_back(std::move(*bottom));
        if (s.top) {
            any_top = true;
            out.top_depth = std::max(out.top_depth, s.top->size_mm);
        }
        if (s.bottom) {
            any_bottom = true;
            out.bottom_depth = std::max(out.bottom_depth, s.bottom->size_mm);
        }
    }
    if (any_top) PLINWARK_SOLID_TRY(check_face(out.top, out.names, "top"));
    if (any_bottom) PLINWARK_SOLID_TRY(check_face(out.bottom, out.names, "bottom"));
    return out;
}

Check plan_clearance(const Plan& p, std::span<const KnifeHole> holes, double min_wall) {
    if (holes.empty()) return {};
    for (int face = 0; face < 2; ++face) {
        const bool top = face == 0;
        const std::vector<Loop>& loops = top ? p.top : p.bottom;
        std::vector<Poly> polys;
        for (const Loop& l : loops) polys.push_back(fine_poly(l));
        for (std::size_t n = 0; n < holes.size(); ++n) {
            const KnifeHole& h = holes[n];
            const auto* blind = std::get_if<hole_depth::Blind>(&h.depth);
            const double depth = blind != nullptr ? blind->depth_mm : p.thickness;
            const bool enters_here = top ? h.from == HoleFace::Top : h.from == HoleFace::Bottom;
            const double B = enters_here ? 0.0 : std::max(p.thickness - (top ? p.top_depth : p.bottom_depth), 0.0);
            if (depth < B) continue;
            double radius = h.diameter_mm / 2.0;
            if (const auto* cb = std::get_if<hole_kind::Counterbore>(&h.kind)) {
                if (cb->bore_depth_mm >= B) radius = std::max(radius, cb->bore_diameter_mm / 2.0);
            } else if (const auto* cs = std::get_if<hole_kind::Countersink>(&h.kind)) {
                const double half = std::tan(cs->angle_degrees * std::numbers::pi / 180.0 / 2.0);
                if ((cs->head_diameter_mm - h.diameter_mm) / 2.0 / half > B) {
                    const double candidate = cs->head_diameter_mm / 2.0 - B * half;
                    if (!std::isnan(candidate)) radius = std::max(radius, candidate);
                }
            }
            for (std::size_t i = 0; i < loops.size(); ++i) {
                const bool inside = point_in_poly(polys[i].points, h.center_mm);
                const double wall = distance_to_loop(h.center_mm, loops[i]) - radius;
                const bool material_side = i == 0 ? inside : !inside;
                if (material_side && wall >= min_wall - 1e-9) continue;
                std::string wall_text;
                if (material_side && min_wall - 0.005 < wall) {
                    wall_text = fmt::format("just under {} mm of wall", shortest(min_wall));
                } else if (material_side && wall > 0.0) {
                    wall_text = fmt::format("{:.2f} mm of wall", wall);
                } else {
                    wall_text = "no wall";
                }
                return refuse(
                    fmt::format("Hole {} would leave {} to the broken edge of the {} near the {} face; at "
                                "least {} mm is needed. Make the edge break smaller or move the hole.",
                                n + 1, wall_text, p.names[i], top ? "top" : "bottom", shortest(min_wall)));
            }
        }
    }
    return {};
}

}  // namespace plinwark_solid::native::edge_break
