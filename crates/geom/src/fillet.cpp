#include "plinwark_geom/fillet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace plinwark_geom::fillet {

namespace {

// Coarse crossings held per side choice before the scan of a pair of sample
// runs is cut short.
constexpr std::size_t MAX_COARSE_CANDIDATES = 512;
// Newton steps spent on one coarse crossing.
constexpr int MAX_NEWTON_STEPS = 40;
// Sample pieces per chunk of a sample run; only chunks whose boxes overlap
// are compared piece by piece.
constexpr std::size_t CHUNK_PIECES = 16;
// Sample steps along an offset curve.
constexpr std::size_t LINE_STEPS = 1;
constexpr std::size_t CONIC_STEPS = 720;
constexpr std::size_t SPLINE_STEPS_PER_CONTROL = 16;
constexpr std::size_t SPLINE_MIN_STEPS = 256;
constexpr std::size_t SPLINE_MAX_STEPS = 2048;
// Slack on the piece parameters of a coarse crossing.
constexpr double PIECE_SLACK = 1e-9;
constexpr double PIECE_MAX = 1.000000001;

double distance(Vec2 a, Vec2 b) { return (a - b).len(); }

// The derivative of the curve point with respect to the parameter.
Vec2 derivative(const TanCurve& c, double t) {
    return std::visit(
        [t](const auto& shape) -> Vec2 {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<T, Line>) {
                return shape.end - shape.start;
            } else if constexpr (std::is_same_v<T, Circle>) {
                return {-shape.radius * std::sin(t), shape.radius * std::cos(t)};
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                return shape.major * -std::sin(t) + shape.minor() * std::cos(t);
            } else {
                return shape.derivative(t);
            }
        },
        c.shape);
}

// The box the curve occupies for the search region: a line's two points, a
// circle's centre plus and minus its radius, the whole ellipse, a spline's
// control points.
Bounds2 curve_box(const TanCurve& c) {
    return std::visit(
        [](const auto& shape) -> Bounds2 {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<T, Line>) {
                return Bounds2::from_points({shape.start, shape.end});
            } else if constexpr (std::is_same_v<T, Circle>) {
                const Vec2 r{shape.radius, shape.radius};
                return Bounds2::from_points({shape.center - r, shape.center + r});
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                Ellipse whole = shape;
                whole.start_param = 0.0;
                whole.end_param = curve::TAU;
                return whole.bounds();
            } else {
                return Bounds2::from_points(shape.control);
            }
        },
        c.shape);
}

std::size_t sample_steps(const TanCurve& c) {
    if (std::holds_alternative<Line>(c.shape)) return LINE_STEPS;
    if (const Spline* s = std::get_if<Spline>(&c.shape)) {
        const std::size_t count = s->control.size();
        if (count >= SPLINE_MAX_STEPS / SPLINE_STEPS_PER_CONTROL) return SPLINE_MAX_STEPS;
        return std::max(count * SPLINE_STEPS_PER_CONTROL, SPLINE_MIN_STEPS);
    }
    return CONIC_STEPS;
}

double hold(double t, const ParamRange& r) {
    if (!r.clamp) return t;
    return std::min(std::max(t, r.lo), r.hi);
}

// A sample run cut into chunks of CHUNK_PIECES pieces, each with the box of
// its samples grown by 1e-9.
struct Chunk {
    std::size_t first = 0;  // index of the first piece
    std::size_t end = 0;    // one past the last piece
    Bounds2 box;
};

std::vector<Chunk> chunks_of(const SampleRun& run) {
    std::vector<Chunk> out;
    const std::size_t pieces = run.size() - 1;
    out.reserve(pieces / CHUNK_PIECES + 1);
    for (std::size_t first = 0; first < pieces; first += CHUNK_PIECES) {
        const std::size_t end = std::min(first + CHUNK_PIECES, pieces);
        Bounds2 box;
        for (std::size_t i = first; i <= end; ++i) {
            const Vec2 p = run[i].p;
            box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
            box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
        }
        box.min -= Vec2{1e-9, 1e-9};
        box.max += Vec2{1e-9, 1e-9};
        out.push_back({first, end, box});
    }
    return out;
}

bool overlap(const Bounds2& a, const Bounds2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

struct Candidate {
    double t1 = 0.0;
    double t2 = 0.0;
};

// Appends the crossings of the pieces of two sample runs, chunk by chunk.
// Once a crossing is added while MAX_COARSE_CANDIDATES are already held, the
// scan of this pair of runs stops.
void coarse_crossings(const SampleRun& ra, const std::vector<Chunk>& ca, const SampleRun& rb,
                      const std::vector<Chunk>& cb, std::vector<Candidate>& out) {
    for (const Chunk& ka : ca) {
        for (const Chunk& kb : cb) {
            if (!overlap(ka.box, kb.box)) continue;
            for (std::size_t i = ka.first; i < ka.end; ++i) {
                const Vec2 a0 = ra[i].p;
                const Vec2 e = ra[i + 1].p - a0;
                for (std::size_t j = kb.first; j < kb.end; ++j) {
                    const Vec2 b0 = rb[j].p;
                    const Vec2 f = rb[j + 1].p - b0;
                    const double det = e.cross(f);
                    if (!(std::fabs(det) > 1e-300)) continue;
                    const Vec2 ab = b0 - a0;
                    const double h = ab.cross(f) / det;
                    const double g = ab.cross(e) / det;
                    if (!(h >= -PIECE_SLACK && h <= PIECE_MAX && g >= -PIECE_SLACK && g <= PIECE_MAX)) continue;
                    const double hc = std::clamp(h, 0.0, 1.0);
                    const double gc = std::clamp(g, 0.0, 1.0);
                    const bool full = out.size() >= MAX_COARSE_CANDIDATES;
                    out.push_back({ra[i].t + hc * (ra[i + 1].t - ra[i].t), rb[j].t + gc * (rb[j + 1].t - rb[j].t)});
                    if (full) return;
                }
            }
        }
    }
}

// The Newton search on one side choice: F(t1, t2) = offset1(t1) - offset2(t2)
// driven to zero with a Jacobian from central differences.
struct Search {
    const TanCurve& c1;
    const TanCurve& c2;
    ParamRange r1;
    ParamRange r2;
    double d1 = 0.0;
    double d2 = 0.0;
    double h1 = 0.0;
    double h2 = 0.0;
    double converged = 0.0;

    // The difference quotient of the offset curve about t, none when the
    // interval collapses or a point is missing.
    static std::optional<Vec2> slope(const TanCurve& c, const ParamRange& r, double t, double h, double d) {
        const double up = hold(t + h, r);
        const double down = hold(t - h, r);
        const double span = up - down;
        if (!(span > 0.0)) return std::nullopt;
        const auto p = c.offset(up, d);
        const auto q = c.offset(down, d);
        if (!p || !q) return std::nullopt;
        return (*p - *q) / span;
    }

    // Refines the candidate in place; false when it is to be dropped.
    bool refine(Candidate& c) const {
        for (int step = 0; step < MAX_NEWTON_STEPS; ++step) {
            const auto o1 = c1.offset(c.t1, d1);
            const auto o2 = c2.offset(c.t2, d2);
            if (!o1 || !o2) return false;
            const Vec2 f = *o1 - *o2;
            if (f.len() <= converged) return true;

            const auto j1 = slope(c1, r1, c.t1, h1, d1);
            if (!j1) return false;
            const auto j2 = slope(c2, r2, c.t2, h2, d2);
            if (!j2) return false;

            const double det = j1->y * j2->x - j1->x * j2->y;
            if (!(std::fabs(det) > 1e-300)) return true;
            // Solves J1*d1 - J2*d2 = -F.
            const double step1 = (j2->y * f.x - j2->x * f.y) / det;
            const double step2 = (j1->y * f.x - j1->x * f.y) / det;
            if (!std::isfinite(step1) || !std::isfinite(step2)) return false;
            c.t1 = hold(c.t1 + step1, r1);
            c.t2 = hold(c.t2 + step2, r2);
        }
        return true;
    }
};

}  // namespace

Vec2 TanCurve::point(double t) const {
    return std::visit(
        [t](const auto& s) -> Vec2 {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Line>) {
                return s.start + (s.end - s.start) * t;
            } else if constexpr (std::is_same_v<T, Circle>) {
                return s.center + Vec2{std::cos(t), std::sin(t)} * s.radius;
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                return s.point_at(t);
            } else {
                return s.eval(t);
            }
        },
        shape);
}

std::optional<Vec2> TanCurve::offset(double t, double d) const {
    const Vec2 q = point(t);
    if (d == 0.0) {
        if (!q.is_finite()) return std::nullopt;
        return q;
    }
    const Vec2 v = derivative(*this, t);
    const double len = v.len();
    if (!(len > 1e-9)) return std::nullopt;
    const Vec2 n = Vec2{-v.y, v.x} / len;
    if (n.x == 0.0 && n.y == 0.0) return std::nullopt;
    const Vec2 out = q + n * d;
    if (!out.is_finite()) return std::nullopt;
    return out;
}

std::optional<ParamRange> TanCurve::range(const Bounds2& box) const {
    return std::visit(
        [&box](const auto& s) -> std::optional<ParamRange> {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Line>) {
                const Vec2 e = s.end - s.start;
                const double ee = e.len_sq();
                if (!(ee > 1e-300) || !std::isfinite(ee)) return std::nullopt;
                const std::array<Vec2, 4> corners{box.min, Vec2{box.max.x, box.min.y}, box.max,
                                                  Vec2{box.min.x, box.max.y}};
                double lo = (corners[0] - s.start).dot(e) / ee;
                double hi = lo;
                for (const Vec2 c : corners) {
                    const double t = (c - s.start).dot(e) / ee;
                    lo = std::min(lo, t);
                    hi = std::max(hi, t);
                }
                if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return std::nullopt;
                return ParamRange{lo, hi, false};
            } else if constexpr (std::is_same_v<T, Circle>) {
                if (!(s.radius > 1e-300) || !std::isfinite(s.radius)) return std::nullopt;
                return ParamRange{0.0, curve::TAU, false};
            } else if constexpr (std::is_same_v<T, Ellipse>) {
                if (!(s.major.len() > 1e-300) || !std::isfinite(s.ratio) || !(s.ratio > 0.0)) return std::nullopt;
                return ParamRange{0.0, curve::TAU, false};
            } else {
                if (!s.is_valid()) return std::nullopt;
                const double lo = s.knots[s.degree];
                const double hi = s.knots[s.control.size()];
                if (!std::isfinite(lo) || !(lo < hi)) return std::nullopt;
                return ParamRange{lo, hi, true};
            }
        },
        shape);
}

std::vector<SampleRun> sample(const TanCurve& curve, double lo, double hi, double d) {
    const std::size_t steps = sample_steps(curve);
    const double n = static_cast<double>(steps);
    std::vector<SampleRun> runs;
    SampleRun current;
    const auto close_run = [&] {
        if (current.size() >= 2) runs.push_back(std::move(current));
        current.clear();
    };
    for (std::size_t i = 0; i <= steps; ++i) {
        const double t = (static_cast<double>(i) * (hi - lo)) / n + lo;
        if (const auto p = curve.offset(t, d)) {
            current.push_back({t, *p});
        } else {
            close_run();
        }
    }
    close_run();
    return runs;
}

std::vector<TanCircle> tangent_circles(const TanCurve& c1, const TanCurve& c2, std::span<const Vec2> hints,
                                       double radius) {
    if (!std::isfinite(radius) || radius < 0.0) return {};

    // The region: the picked points and both curves.
    const Bounds2 region = Bounds2::from_points(hints).united(curve_box(c1)).united(curve_box(c2));
    if (region.is_empty()) return {};
    const double width = region.max.x - region.min.x;
    const double height = region.max.y - region.min.y;
    if (!std::isfinite(width) || !std::isfinite(height)) return {};

    const double scale = std::max({radius, width, height});
    const double grow = std::max(scale, 1e-9) * 0.25 + 2.0 * radius;
    const Bounds2 search{region.min - Vec2{grow, grow}, region.max + Vec2{grow, grow}};
    const auto r1 = c1.range(search);
    const auto r2 = c2.range(search);
    if (!r1 || !r2) return {};

    const double accept = std::max(scale, 1.0) * 1e-9;
    const double duplicate = 1000.0 * accept;
    Search search_base{c1,
                       c2,
                       *r1,
                       *r2,
                       0.0,
                       0.0,
                       std::max((r1->hi - r1->lo) * 1e-7, 1e-12),
                       std::max((r2->hi - r2->lo) * 1e-7, 1e-12),
                       1e-6 * accept};

    constexpr std::array<std::pair<double, double>, 4> SIDES{{{1.0, 1.0}, {1.0, -1.0}, {-1.0, 1.0}, {-1.0, -1.0}}};
    const std::span<const std::pair<double, double>> sides =
        radius > 0.0 ? std::span<const std::pair<double, double>>(SIDES)
                     : std::span<const std::pair<double, double>>(SIDES.data(), 1);

    std::vector<TanCircle> out;
    for (const auto& [s1, s2] : sides) {
        Search sr = search_base;
        sr.d1 = radius > 0.0 ? s1 * radius : 0.0;
        sr.d2 = radius > 0.0 ? s2 * radius : 0.0;

        const std::vector<SampleRun> runs_a = sample(c1, r1->lo, r1->hi, sr.d1);
        const std::vector<SampleRun> runs_b = sample(c2, r2->lo, r2->hi, sr.d2);
        std::vector<std::vector<Chunk>> chunks_b;
        chunks_b.reserve(runs_b.size());
        for (const SampleRun& rb : runs_b) chunks_b.push_back(chunks_of(rb));

        std::vector<Candidate> candidates;
        for (const SampleRun& ra : runs_a) {
            const std::vector<Chunk> chunks_a = chunks_of(ra);
            for (std::size_t k = 0; k < runs_b.size(); ++k)
                coarse_crossings(ra, chunks_a, runs_b[k], chunks_b[k], candidates);
        }

        for (Candidate c : candidates) {
            if (!sr.refine(c)) continue;
            if (!std::isfinite(c.t1) || !std::isfinite(c.t2)) continue;
            const auto o1 = c1.offset(c.t1, sr.d1);
            const auto o2 = c2.offset(c.t2, sr.d2);
            if (!o1 || !o2 || !(distance(*o1, *o2) <= accept)) continue;

            const TanCircle sol{c1.point(c.t1), c2.point(c.t2), *o1, c.t1, c.t2};
            const bool seen = std::any_of(out.begin(), out.end(), [&](const TanCircle& o) {
                return distance(o.center, sol.center) <= duplicate && distance(o.p1, sol.p1) <= duplicate &&
                       distance(o.p2, sol.p2) <= duplicate;
            });
            if (seen) continue;
            out.push_back(sol);
            if (out.size() >= MAX_TAN_CIRCLES) return out;
        }
    }
    return out;
}

}  // namespace plinwark_geom::fillet
