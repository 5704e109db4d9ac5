// The fits behind Spline::fit_with: interpolating and least-squares fits of
// open curves, periodic fits of closed curves, and corner-aware fits that
// join one piece per stretch between doubled points.
//
// Every fit builds a dense system and solves it with spline::solve; the
// point counts are capped so that the systems stay bounded, and a fit that
// cannot produce a finite curve falls back to a simpler one.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/spline_fit.hpp"

namespace plinwark_geom::spline_fit {

using spline::Spline;

namespace {

// Cap on the bisection steps of the knot span search.
constexpr int MAX_SPAN_STEPS = 200;
// Two fit points this close count as the same point.
constexpr double SAME_POINT = 1e-12;

using Matrix = std::vector<std::vector<double>>;

double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

double polyline_length(std::span<const Vec2> points) {
    double len = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) len += dist(points[i - 1], points[i]);
    return len;
}

// The knot span holding t, searched between the spans lo and hi - 1. Knots
// past the end of the list read as 0 below a span and 1 above it; the
// search gives up after MAX_SPAN_STEPS steps and keeps the span it reached.
std::size_t fit_span(std::span<const double> knots, std::size_t lo, std::size_t hi, double t) {
    auto below = [&](std::size_t i) { return i < knots.size() ? knots[i] : 0.0; };
    auto above = [&](std::size_t i) { return i < knots.size() ? knots[i] : 1.0; };
    if (hi == 0) return 0;
    if (t >= above(hi)) return hi - 1;
    std::size_t mid = (lo + hi) / 2;
    for (int step = 0; step < MAX_SPAN_STEPS; ++step) {
        if (t < below(mid))
            hi = mid;
        else if (t >= above(mid + 1))
            lo = mid;
        else
            return mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

// Solves the same square system for the x and the y coordinates. None when
// either has no solution or a coordinate comes out infinite or NaN.
std::optional<std::vector<Vec2>> solve_points(Matrix a, std::span<const Vec2> rhs) {
    std::vector<double> bx(rhs.size());
    std::vector<double> by(rhs.size());
    for (std::size_t i = 0; i < rhs.size(); ++i) {
        bx[i] = rhs[i].x;
        by[i] = rhs[i].y;
    }
    auto x = spline::solve(a, std::move(bx));
    if (!x) return std::nullopt;
    auto y = spline::solve(std::move(a), std::move(by));
    if (!y) return std::nullopt;
    std::vector<Vec2> out(rhs.size());
    for (std::size_t i = 0; i < rhs.size(); ++i) {
        out[i] = {(*x)[i], (*y)[i]};
        if (!out[i].is_finite()) return std::nullopt;
    }
    return out;
}

// Normal equations of a least-squares fit, indexed by position among the
// free control points.
struct Normal {
    explicit Normal(std::size_t n) : matrix(n, std::vector<double>(n, 0.0)), rhs(n) {}

    // Adds one observation: the row of basis values over the control points
    // (as (index, value) pairs), the free position of each control point
    // (or npos when fixed), and the residual the free points must explain.
    void add(std::span<const std::pair<std::size_t, double>> row, std::span<const std::size_t> free_pos,
             Vec2 residual) {
        for (const auto& [f, rf] : row) {
            const std::size_t fi = free_pos[f];
            if (fi == NPOS || rf == 0.0) continue;
            rhs[fi] += residual * rf;
            for (const auto& [g, rg] : row) {
                const std::size_t gi = free_pos[g];
                if (gi != NPOS) matrix[fi][gi] += rf * rg;
            }
        }
    }

    static constexpr std::size_t NPOS = static_cast<std::size_t>(-1);
    Matrix matrix;
    std::vector<Vec2> rhs;
};

// The non-zero basis values of the cubic at t, as (control index, value)
// pairs, with control indices taken modulo `wrap` (when non-zero) and
// coinciding indices summed.
std::vector<std::pair<std::size_t, double>> cubic_row(std::span<const double> knots, std::size_t lo, std::size_t hi,
                                                      double t, std::size_t wrap) {
    const std::size_t s = fit_span(knots, lo, hi, t);
    const std::vector<double> nb = spline::basis(s, 3, knots, t);
    std::vector<std::pair<std::size_t, double>> row;
    row.reserve(4);
    for (std::size_t j = 0; j <= 3; ++j) {
        std::size_t idx = s - 3 + j;
        if (wrap != 0) idx %= wrap;
        auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == idx; });
        if (it != row.end())
            it->second += nb[j];
        else
            row.emplace_back(idx, nb[j]);
    }
    return row;
}

// Bisection over a control-point count in [lo, hi] for the smallest count
// whose trial passes; a passing trial moves the upper end down, a failing
// one the lower end up. None when no trial passes.
template <class Trial>
std::optional<Spline> bisect_count(std::size_t lo, std::size_t hi, Trial&& trial) {
    std::optional<Spline> best;
    while (lo <= hi) {
        const std::size_t c = (lo + hi) / 2;
        if (auto s = trial(c)) {
            best = std::move(s);
            hi = c - 1;
        } else {
            lo = c + 1;
        }
    }
    return best;
}

// The least-squares cubic with c control points through the ends of an
// open curve (and along its end derivatives, when given), or none when it
// has no finite solution or misses a point by more than the tolerance.
std::optional<Spline> open_lsq_trial(std::span<const Vec2> points, std::span<const double> t, std::size_t c,
                                     std::optional<Vec2> d0, std::optional<Vec2> d1, double tolerance) {
    const std::size_t n = points.size();
    std::vector<double> knots = lsq_knots(t, c, 3);

    std::vector<Vec2> ctrl(c);
    std::vector<bool> fixed(c, false);
    ctrl[0] = points.front();
    ctrl[c - 1] = points.back();
    fixed[0] = fixed[c - 1] = true;
    if (d0) {
        const double k = knots.size() > 4 ? knots[4] : 1.0;
        ctrl[1] = points.front() + *d0 * (k / 3.0);
        fixed[1] = true;
    }
    if (d1) {
        const double k = c - 1 < knots.size() ? knots[c - 1] : 0.0;
        ctrl[c - 2] = points.back() - *d1 * ((1.0 - k) / 3.0);
        fixed[c - 2] = true;
    }

    std::vector<std::size_t> free_pos(c, Normal::NPOS);
    std::vector<std::size_t> free_idx;
    for (std::size_t i = 0; i < c; ++i)
        if (!fixed[i]) {
            free_pos[i] = free_idx.size();
            free_idx.push_back(i);
        }

    Normal ne(free_idx.size());
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const auto row = cubic_row(knots, 3, c, t[i], 0);
        Vec2 known{};
        for (const auto& [k, rk] : row)
            if (fixed[k]) known += ctrl[k] * rk;
        ne.add(row, free_pos, points[i] - known);
    }
    auto sol = solve_points(std::move(ne.matrix), ne.rhs);
    if (!sol) return std::nullopt;
    for (std::size_t f = 0; f < free_idx.size(); ++f) ctrl[free_idx[f]] = (*sol)[f];

    Spline s;
    s.degree = 3;
    s.knots = std::move(knots);
    s.control = std::move(ctrl);
    s.fit.assign(points.begin(), points.end());

    double err = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double e = dist(s.eval(t[i]), points[i]);
        if (e > err) err = e;  // a NaN distance is ignored
    }
    if (!(err <= tolerance)) return std::nullopt;
    return s;
}

// The degenerate curve of fewer than two points: degree 1 over [0, 1] with
// the points (none or one) as control points.
Spline degenerate(std::span<const Vec2> points) {
    Spline s;
    s.degree = 1;
    s.knots = {0.0, 0.0, 1.0, 1.0};
    s.control.assign(points.begin(), points.end());
    s.fit.assign(points.begin(), points.end());
    return s;
}

// The fallback of an open fit: the fit points as control points.
Spline points_as_control(std::span<const Vec2> points) {
    const std::size_t n = points.size();
    Spline s = Spline::from_control({points.begin(), points.end()}, std::min<std::size_t>(n - 1, 3));
    s.fit.assign(points.begin(), points.end());
    return s;
}

// Interpolation of an open curve with optional end derivatives; none when
// the system has no finite solution.
std::optional<Spline> open_interpolation(std::span<const Vec2> points, std::span<const double> t,
                                         std::optional<Vec2> d0, std::optional<Vec2> d1) {
    const std::size_t n = points.size();
    InterpKnots ik = interp_knots(t, d0.has_value(), d1.has_value());
    const std::size_t p = ik.degree;
    const std::vector<double>& knots = ik.knots;
    const std::size_t m = knots.size() - p - 1;
    const double dp = static_cast<double>(p);

    Matrix a(m, std::vector<double>(m, 0.0));
    std::vector<Vec2> rhs(m);
    std::size_t row = 0;
    for (std::size_t i = 0; i < n; ++i, ++row) {
        const std::size_t s = fit_span(knots, p, m, t[i]);
        const std::vector<double> nb = spline::basis(s, p, knots, t[i]);
        for (std::size_t j = 0; j <= p; ++j) a[row][s - p + j] += nb[j];
        rhs[row] = points[i];
    }
    if (d0) {
        const double k = p + 1 < knots.size() ? knots[p + 1] : 1.0;
        const double d = k > 1e-12 ? k : 1e-12;
        a[row][0] -= dp / d;
        a[row][1] += dp / d;
        rhs[row++] = *d0;
    }
    if (d1) {
        const double k = 1.0 - knots[m - 1];
        const double d = k > 1e-12 ? k : 1e-12;
        a[row][m - 2] -= dp / d;
        a[row][m - 1] += dp / d;
        rhs[row++] = *d1;
    }

    auto ctrl = solve_points(std::move(a), rhs);
    if (!ctrl) return std::nullopt;
    Spline s;
    s.degree = p;
    s.knots = std::move(ik.knots);
    s.control = std::move(*ctrl);
    s.fit.assign(points.begin(), points.end());
    return s;
}

// The open fit of the first c points and the first point again, marked
// closed: what a closed curve falls back to.
Spline closed_as_open(std::span<const Vec2> points, std::size_t c, KnotParam kind) {
    std::vector<Vec2> ring(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(c));
    if (c > 0) ring.push_back(points.front());
    FitOptions plain;
    plain.knots = kind;
    Spline s = open_fit(ring, plain);
    s.fit.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(c));
    s.closed = true;
    return s;
}

// A periodic cubic from w distinct control points: the points followed by
// the first three again.
Spline periodic_cubic(std::vector<double> knots, std::vector<Vec2> ctrl, std::span<const Vec2> fit_points) {
    ctrl.reserve(ctrl.size() + 3);
    for (std::size_t i = 0; i < 3; ++i) ctrl.push_back(ctrl[i]);
    Spline s;
    s.degree = 3;
    s.knots = std::move(knots);
    s.control = std::move(ctrl);
    s.fit.assign(fit_points.begin(), fit_points.end());
    s.closed = true;
    return s;
}

// The least-squares periodic cubic with w distinct control points over the
// closed curve's points, or none when its base knots collapse, it has no
// finite solution or it misses a point by more than the tolerance.
std::optional<Spline> closed_lsq_trial(std::span<const Vec2> points, std::span<const double> t, std::size_t w,
                                       double tolerance) {
    const std::size_t c = points.size();
    std::vector<double> base(w + 1);
    for (std::size_t i = 0; i <= w; ++i) {
        const double b = static_cast<double>(i) * static_cast<double>(c) / static_cast<double>(w);
        const std::size_t k = std::min(static_cast<std::size_t>(std::floor(b)), c - 1);
        const double alpha = b - static_cast<double>(k);
        base[i] = (1.0 - alpha) * t[k] + alpha * t[k + 1];
        if (i > 0 && !(base[i] - base[i - 1] > 1e-12)) return std::nullopt;
    }
    std::vector<double> knots = periodic_knots(base, w, 3);

    const std::vector<std::size_t> free_pos = [&] {
        std::vector<std::size_t> v(w);
        for (std::size_t i = 0; i < w; ++i) v[i] = i;
        return v;
    }();
    Normal ne(w);
    for (std::size_t i = 0; i < c; ++i) ne.add(cubic_row(knots, 3, w + 3, t[i], w), free_pos, points[i]);
    auto sol = solve_points(std::move(ne.matrix), ne.rhs);
    if (!sol) return std::nullopt;

    Spline s = periodic_cubic(std::move(knots), std::move(*sol), points);
    for (std::size_t i = 0; i < c; ++i)
        if (!(dist(s.eval(t[i]), points[i]) <= tolerance)) return std::nullopt;
    return s;
}

// Raises a Bezier piece of degree d < 3 (exactly d + 1 control points) to a
// cubic; none when it is not such a piece.
std::optional<Spline> as_cubic(Spline s) {
    if (s.degree == 3) return s;
    if (s.degree > 3 || s.control.size() != s.degree + 1) return std::nullopt;
    const double lo = s.degree < s.knots.size() ? s.knots[s.degree] : 0.0;
    const double hi = s.control.size() < s.knots.size() ? s.knots[s.control.size()] : 1.0;
    std::vector<Vec2> p = std::move(s.control);
    for (std::size_t d = s.degree; d < 3; ++d) {
        std::vector<Vec2> q(d + 2);
        q[0] = p[0];
        for (std::size_t i = 1; i <= d; ++i) {
            const double a = static_cast<double>(i) / static_cast<double>(d + 1);
            q[i] = p[i - 1] * a + p[i] * (1.0 - a);
        }
        q[d + 1] = p[d];
        p = std::move(q);
    }
    s.degree = 3;
    s.control = std::move(p);
    s.knots = {lo, lo, lo, lo, hi, hi, hi, hi};
    return s;
}

}  // namespace

Kinks kinks(std::span<const Vec2> points, bool closed) {
    Kinks out;
    out.points.reserve(points.size());
    out.marks.reserve(points.size());
    for (const Vec2& p : points) {
        if (!out.points.empty() && dist(p, out.points.back()) <= SAME_POINT) {
            out.marks.back() = true;
            continue;
        }
        out.points.push_back(p);
        out.marks.push_back(false);
    }
    if (closed && out.points.size() >= 4 && dist(out.points.back(), out.points.front()) <= SAME_POINT) {
        const bool last_mark = out.marks.back();
        out.points.pop_back();
        out.marks.pop_back();
        if (last_mark) out.marks.front() = true;
    }
    return out;
}

Spline open_fit(std::span<const Vec2> points, const FitOptions& options) {
    const std::size_t n = points.size();
    if (n <= 1) return degenerate(points);

    const bool tangents = options.start_tangent || options.end_tangent;
    if (!tangents && n == 2) {
        Spline s = Spline::from_control({points[0], points[1]}, 1);
        s.fit.assign(points.begin(), points.end());
        return s;
    }

    const std::vector<double> t = params(points, options.knots, false);
    const double len = polyline_length(points);
    const double scale = len > 1e-12 ? len : 1e-12;
    std::optional<Vec2> d0;
    std::optional<Vec2> d1;
    if (options.start_tangent) d0 = *options.start_tangent * scale;
    if (options.end_tangent) d1 = *options.end_tangent * scale;

    if (options.tolerance > 0.0 && n >= MIN_TOLERANCE_POINTS && n <= MAX_TOLERANCE_POINTS) {
        auto best = bisect_count(
            4, n - 1, [&](std::size_t c) { return open_lsq_trial(points, t, c, d0, d1, options.tolerance); });
        if (best) return std::move(*best);
    }

    if (n > MAX_INTERP_POINTS) return points_as_control(points);
    if (auto s = open_interpolation(points, t, d0, d1)) return std::move(*s);
    return points_as_control(points);
}

Spline closed_fit(std::span<const Vec2> points, KnotParam kind, double tolerance) {
    const std::size_t n = points.size();
    std::size_t c = n;
    if (n >= 4 && dist(points.back(), points.front()) <= SAME_POINT) c = n - 1;
    if (c < 3 || c > MAX_INTERP_POINTS) return closed_as_open(points, c, kind);

    const std::span<const Vec2> ring = points.first(c);
    const std::vector<double> t = params(ring, kind, true);

    if (tolerance > 0.0 && c >= MIN_TOLERANCE_POINTS && c <= MAX_TOLERANCE_POINTS) {
        auto best = bisect_count(4, c - 1, [&](std::size_t w) { return closed_lsq_trial(ring, t, w, tolerance); });
        if (best) return std::move(*best);
    }

    std::vector<double> knots = periodic_knots(t, c, 3);
    Matrix a(c, std::vector<double>(c, 0.0));
    for (std::size_t i = 0; i < c; ++i)
        for (const auto& [k, v] : cubic_row(knots, 3, c + 3, t[i], c)) a[i][k] += v;
    auto ctrl = solve_points(std::move(a), ring);
    if (!ctrl) return closed_as_open(points, c, kind);
    return periodic_cubic(std::move(knots), std::move(*ctrl), ring);
}

std::optional<Spline> kinked_fit(std::span<const Vec2> points, bool closed, const FitOptions& options) {
    auto [kept, marks] = kinks(points, closed);
    if (kept.size() < 2) return std::nullopt;

    if (closed) {
        const auto first = std::find(marks.begin(), marks.end(), true);
        if (first == marks.end()) return std::nullopt;
        const auto shift = first - marks.begin();
        std::rotate(kept.begin(), kept.begin() + shift, kept.end());
        std::rotate(marks.begin(), marks.begin() + shift, marks.end());
        kept.push_back(kept.front());
        marks.push_back(true);
    } else {
        bool inner = false;
        for (std::size_t i = 1; i + 1 < marks.size(); ++i) inner = inner || marks[i];
        if (!inner) return std::nullopt;
    }

    // Fit each stretch between corners on its own; neighbours share the
    // corner point.
    struct Piece {
        Spline spline;
        double length;
    };
    std::vector<Piece> pieces;
    const std::size_t last = kept.size() - 1;
    for (std::size_t s = 0; s < last;) {
        std::size_t k = s + 1;
        while (k < last && !marks[k]) ++k;
        FitOptions piece_opts;
        piece_opts.knots = options.knots;
        piece_opts.tolerance = options.tolerance;
        if (!closed && s == 0) piece_opts.start_tangent = options.start_tangent;
        if (!closed && k == last) piece_opts.end_tangent = options.end_tangent;
        const std::span<const Vec2> stretch(kept.data() + s, k - s + 1);
        auto cubic = as_cubic(open_fit(stretch, piece_opts));
        if (!cubic) return std::nullopt;
        const double len = stretch.size() < 2 ? 1e-12 : std::max(polyline_length(stretch), 1e-12);
        pieces.push_back({std::move(*cubic), len});
        s = k;
    }

    double total = 0.0;
    for (const Piece& pc : pieces) total += pc.length;
    const double w = std::max(total, 1e-300);

    // Join: each piece's parameter range becomes its share of [0, 1], in
    // proportion to its length, so that every corner is a triple knot.
    std::vector<double> knots;
    std::vector<Vec2> ctrl;
    double offset = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Spline& sp = pieces[i].spline;
        const double share = pieces[i].length / w;
        const double start = sp.knots.size() > 3 ? sp.knots[3] : 0.0;
        const double end = sp.control.size() < sp.knots.size() ? sp.knots[sp.control.size()] : 1.0;
        const double range = std::max(end - start, 1e-300);
        const std::size_t from = i == 0 ? 0 : 4;
        const std::size_t to = i + 1 == pieces.size() ? sp.knots.size() : (sp.knots.empty() ? 0 : sp.knots.size() - 1);
        for (std::size_t k = from; k < to; ++k) knots.push_back(offset + (sp.knots[k] - start) * share / range);
        ctrl.insert(ctrl.end(), sp.control.begin() + (i == 0 || sp.control.empty() ? 0 : 1), sp.control.end());
        offset += share;
    }

    if (ctrl.size() < 4 || knots.size() != ctrl.size() + 4) return std::nullopt;
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1])) return std::nullopt;

    Spline out;
    out.degree = 3;
    out.knots = std::move(knots);
    out.control = std::move(ctrl);
    out.fit.assign(points.begin(), points.end());
    out.closed = closed;
    return out;
}

}  // namespace plinwark_geom::spline_fit
