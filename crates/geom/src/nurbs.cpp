#include "plinwark_geom/nurbs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace plinwark_geom::spline {

namespace {

using Homogeneous = Spline::Homogeneous;
using nurbs::LENGTH_DEPTH;

constexpr double PI = std::numbers::pi;

// Weight of control point i; a missing entry counts as 1.
double weight_of(const Spline& s, std::size_t i) { return i < s.weights.size() ? s.weights[i] : 1.0; }

// Knot i, or `fallback` when the list is too short.
double knot_or(std::span<const double> knots, std::size_t i, double fallback) {
    return i < knots.size() ? knots[i] : fallback;
}

// Domain ends U[p] and U[n], read as 0 and 1 past the end of the knots.
double domain_lo(const Spline& s) { return knot_or(s.knots, s.degree, 0.0); }
double domain_hi(const Spline& s) { return knot_or(s.knots, s.control.size(), 1.0); }

std::vector<Homogeneous> homogeneous(const Spline& s) {
    std::vector<Homogeneous> h;
    h.reserve(s.control.size());
    for (std::size_t i = 0; i < s.control.size(); ++i) {
        const double w = weight_of(s, i);
        h.emplace_back(s.control[i] * w, w);
    }
    return h;
}

// The Cartesian point of a homogeneous one.
Vec2 cartesian(const Homogeneous& h) { return std::fabs(h.second) > 1e-300 ? h.first / h.second : h.first; }

// a * fa + b * fb on all three components.
Homogeneous blend(const Homogeneous& a, double fa, const Homogeneous& b, double fb) {
    return {a.first * fa + b.first * fb, a.second * fa + b.second * fb};
}

// Number of knots within 1e-12 of t.
std::size_t multiplicity(std::span<const double> knots, double t) {
    return static_cast<std::size_t>(
        std::count_if(knots.begin(), knots.end(), [t](double k) { return std::fabs(k - t) <= 1e-12; }));
}

// Sum of the distances between consecutive points.
double polygon_length(std::span<const Vec2> pts) {
    double len = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) len += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    return len;
}

// A piece made by a cut: no fit data, not closed, default fit options.
Spline piece(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control, std::vector<double> weights) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    s.control = std::move(control);
    s.weights = std::move(weights);
    return s;
}

// Raises a Bezier piece by one degree on homogeneous points: from m points
// to m + 1 with R[i] = (i/m) Q[i-1] + (1 - i/m) Q[i].
std::vector<Homogeneous> raise_once(const std::vector<Homogeneous>& q) {
    const std::size_t m = q.size();
    std::vector<Homogeneous> r;
    r.reserve(m + 1);
    r.push_back(q.front());
    for (std::size_t i = 1; i < m; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(m);
        r.push_back(blend(q[i - 1], f, q[i], 1.0 - f));
    }
    r.push_back(q.back());
    return r;
}

}  // namespace

Vec2 Spline::derivative(double t) const {
    if (!is_valid()) return {};

    const std::size_t n = control.size();
    const std::size_t p = degree;
    const double lo = knots[p];
    const double hi = knots[n];
    t = std::isfinite(t) ? std::clamp(t, lo, hi) : lo;

    const std::size_t span = find_span(n, p, knots, t);
    const std::vector<double> nb = basis(span, p, knots, t);
    const std::vector<double> db = basis(span, p - 1, knots, t);

    auto knot = [&](std::size_t i) { return knot_or(knots, i, 0.0); };
    auto ratio = [](double num, double den) { return std::fabs(den) > 1e-300 ? num / den : 0.0; };

    Vec2 a{};
    Vec2 da{};
    double w_sum = 0.0;
    double dw_sum = 0.0;
    const double pd = static_cast<double>(p);
    for (std::size_t k = 0; k <= p; ++k) {
        if (span + k < p) continue;
        const std::size_t i = span + k - p;
        if (i >= n) continue;
        const double w = weight_of(*this, i);
        const double left = k >= 1 ? ratio(db[k - 1], knot(i + p) - knot(i)) : 0.0;
        const double right = k < p ? ratio(db[k], knot(i + p + 1) - knot(i + 1)) : 0.0;
        const double dn = pd * (left - right);
        a += control[i] * (w * nb[k]);
        da += control[i] * (w * dn);
        w_sum += w * nb[k];
        dw_sum += w * dn;
    }
    if (std::fabs(w_sum) < 1e-300) return {};
    const Vec2 d = (da - (a / w_sum) * dw_sum) / w_sum;
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return {};
    return d;
}

Vec2 Spline::unit_tangent(double t) const {
    const Vec2 d = derivative(t);
    const double len = d.len();
    if (len > 1e-9) return d / len;

    const double lo = domain_lo(*this);
    const double hi = domain_hi(*this);
    const double h = (hi - lo) * 1e-6;
    const double ahead = t + h;
    const double behind = t - h;
    const Vec2 q = eval(std::isnan(ahead) ? hi : std::min(ahead, hi));
    const Vec2 r = eval(std::isnan(behind) ? lo : std::max(behind, lo));
    const Vec2 diff = q - r;
    const double dl = diff.len();
    if (dl > 1e-9) return diff / dl;
    return {};
}

std::optional<Spline> Spline::insert_knot(double t) const {
    const std::size_t n = control.size();
    if (!is_valid() || n >= nurbs::MAX_INSERT_CONTROL || !std::isfinite(t)) return std::nullopt;

    const std::size_t p = degree;
    t = std::clamp(t, knots[p], knots[n]);
    std::size_t k = p;
    for (std::size_t j = p; j < n; ++j)
        if (t >= knots[j]) k = j;

    const std::vector<Homogeneous> q = homogeneous(*this);
    std::vector<Homogeneous> r;
    r.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        if (i <= k - p) {
            r.push_back(q[i]);
        } else if (i <= k) {
            const double den = knots[i + p] - knots[i];
            const double alpha = std::fabs(den) < 1e-300 ? 0.0 : (t - knots[i]) / den;
            r.push_back(blend(q[i], alpha, q[i - 1], 1.0 - alpha));
        } else {
            r.push_back(q[i - 1]);
        }
    }

    std::vector<double> u;
    u.reserve(knots.size() + 1);
    u.insert(u.end(), knots.begin(), knots.begin() + static_cast<std::ptrdiff_t>(k + 1));
    u.push_back(t);
    u.insert(u.end(), knots.begin() + static_cast<std::ptrdiff_t>(k + 1), knots.end());

    return from_homogeneous(p, std::move(u), r, !weights.empty());
}

Spline Spline::from_homogeneous(std::size_t degree, std::vector<double> knots, std::span<const Homogeneous> points,
                                bool rational) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    s.control.reserve(points.size());
    for (const Homogeneous& h : points) s.control.push_back(cartesian(h));
    if (rational) {
        s.weights.reserve(points.size());
        for (const Homogeneous& h : points) s.weights.push_back(h.second);
    }
    return s;
}

std::optional<std::pair<Spline, Spline>> Spline::split_raw(double t) const {
    Spline cur = *this;
    cur.fit.clear();
    const std::size_t p = cur.degree;
    if (cur.knots.empty()) return std::nullopt;

    // Raise the multiplicity of t to the degree; the cap bounds the work when
    // t cannot gain multiplicity (outside the domain).
    for (std::size_t inserted = 0;; ++inserted) {
        if (multiplicity(cur.knots, t) >= p) break;
        if (inserted == nurbs::MAX_SPLIT_INSERTIONS) break;
        std::optional<Spline> next = cur.insert_knot(t);
        if (!next) return std::nullopt;
        cur = std::move(*next);
    }
    if (multiplicity(cur.knots, t) != p) return std::nullopt;

    const auto first =
        std::find_if(cur.knots.begin(), cur.knots.end(), [t](double k) { return std::fabs(k - t) <= 1e-12; });
    if (first == cur.knots.end()) return std::nullopt;
    const auto l = static_cast<std::size_t>(first - cur.knots.begin());
    // A cut at the first knot would need a control point before the first.
    if (l == 0) return std::nullopt;
    if (cur.control.size() < l || cur.knots.size() < l + p) return std::nullopt;

    const bool rational = !cur.weights.empty();
    if (rational && cur.weights.size() < l) return std::nullopt;

    const auto at = [](auto& v, std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };

    std::vector<double> knots_a(cur.knots.begin(), at(cur.knots, l));
    knots_a.insert(knots_a.end(), p + 1, t);
    std::vector<Vec2> control_a(cur.control.begin(), at(cur.control, l));
    std::vector<double> weights_a;
    if (rational) weights_a.assign(cur.weights.begin(), at(cur.weights, l));

    std::vector<double> knots_b(p + 1, t);
    knots_b.insert(knots_b.end(), at(cur.knots, l + p), cur.knots.end());
    std::vector<Vec2> control_b(at(cur.control, l - 1), cur.control.end());
    std::vector<double> weights_b;
    if (rational) weights_b.assign(at(cur.weights, l - 1), cur.weights.end());

    return std::pair{piece(p, std::move(knots_a), std::move(control_a), std::move(weights_a)),
                     piece(p, std::move(knots_b), std::move(control_b), std::move(weights_b))};
}

std::optional<std::pair<Spline, Spline>> Spline::split_at(double t) const {
    if (!(domain_lo(*this) + 1e-12 < t && t < domain_hi(*this) - 1e-12)) return std::nullopt;
    auto pieces = split_raw(t);
    if (!pieces || !pieces->first.is_valid() || !pieces->second.is_valid()) return std::nullopt;
    return pieces;
}

std::optional<Spline> Spline::sub_between(double a, double b) const {
    const double lo = domain_lo(*this);
    const double hi = domain_hi(*this);
    Spline cur = *this;
    if (b < hi - 1e-12) {
        auto pieces = cur.split_at(b);
        if (!pieces) return std::nullopt;
        cur = std::move(pieces->first);
    }
    if (a > lo + 1e-12) {
        auto pieces = cur.split_at(a);
        if (!pieces) return std::nullopt;
        cur = std::move(pieces->second);
    }
    return cur;
}

std::optional<Spline> Spline::clamped() const {
    if (!is_valid()) return std::nullopt;
    Spline cur = *this;
    cur.fit.clear();
    cur.fit_opts = {};

    const std::size_t p = cur.degree;
    const double lo = cur.knots[p];
    const bool open_start = std::any_of(cur.knots.begin(), cur.knots.begin() + static_cast<std::ptrdiff_t>(p + 1),
                                        [lo](double k) { return std::fabs(k - lo) >= 1e-12; });
    if (open_start) {
        auto pieces = cur.split_raw(lo);
        if (!pieces) return std::nullopt;
        cur = std::move(pieces->second);
    }

    const std::size_t n = cur.control.size();
    if (n + p >= cur.knots.size()) return std::nullopt;
    const double hi = cur.knots[n];
    const bool open_end = std::any_of(cur.knots.begin() + static_cast<std::ptrdiff_t>(n),
                                      cur.knots.begin() + static_cast<std::ptrdiff_t>(n + p + 1),
                                      [hi](double k) { return std::fabs(k - hi) >= 1e-12; });
    if (open_end) {
        auto pieces = cur.split_raw(hi);
        if (!pieces) return std::nullopt;
        cur = std::move(pieces->first);
    }

    cur.closed = closed;
    if (!cur.is_valid()) return std::nullopt;
    return cur;
}

std::optional<Spline> Spline::elevated(std::size_t target) const {
    if (target < degree || target > nurbs::MAX_DEGREE) return std::nullopt;
    if (target == degree) return clamped();

    std::optional<Spline> s = clamped();
    if (!s) return std::nullopt;
    const std::size_t p = s->degree;
    const double lo = s->knots[p];
    const double hi = s->knots[s->control.size()];

    std::vector<double> interior;
    for (double k : s->knots) {
        if (!(k > lo + 1e-12 && k < hi - 1e-12)) continue;
        if (!interior.empty() && std::fabs(k - interior.back()) <= 1e-12) continue;
        interior.push_back(k);
    }
    const std::size_t pieces = interior.size() + 1;
    if (pieces * p >= nurbs::MAX_ELEVATION_WORK) return std::nullopt;

    // Decompose into Bezier pieces: every break value gets multiplicity p.
    for (double value : interior) {
        for (std::size_t inserted = 0; inserted < nurbs::MAX_ELEVATION_INSERTIONS && multiplicity(s->knots, value) < p;
             ++inserted) {
            std::optional<Spline> next = s->insert_knot(value);
            if (!next) return std::nullopt;
            s = std::move(next);
        }
    }

    const std::vector<Homogeneous> h = homogeneous(*s);
    if (h.size() != p * pieces + 1) return std::nullopt;

    std::vector<Homogeneous> out;
    out.reserve(target * pieces + 1);
    for (std::size_t k = 0; k < pieces; ++k) {
        std::vector<Homogeneous> bez(h.begin() + static_cast<std::ptrdiff_t>(k * p),
                                     h.begin() + static_cast<std::ptrdiff_t>(k * p + p + 1));
        while (bez.size() < target + 1) bez = raise_once(bez);
        out.insert(out.end(), bez.begin() + (k == 0 ? 0 : 1), bez.end());
    }

    std::vector<double> breaks;
    breaks.reserve(pieces + 1);
    breaks.push_back(lo);
    breaks.insert(breaks.end(), interior.begin(), interior.end());
    breaks.push_back(hi);

    Spline result = from_homogeneous(target, nurbs::bezier_knots(breaks, target), out, !weights.empty());
    result.closed = closed;
    if (!result.is_valid()) return std::nullopt;
    return result;
}

std::optional<Spline> Spline::joined(const Spline& other) const {
    const std::size_t d = std::max(degree, other.degree);
    const std::optional<Spline> a = elevated(d);
    if (!a) return std::nullopt;
    const std::optional<Spline> b = other.elevated(d);
    if (!b) return std::nullopt;
    if (a->control.empty() || b->control.empty()) return std::nullopt;

    const std::vector<Homogeneous> ha = homogeneous(*a);
    const std::vector<Homogeneous> hb = homogeneous(*b);
    const double wa = ha.back().second;
    const double wb = hb.front().second;
    const double s = std::fabs(wb) <= 1e-300 ? 1.0 : wa / wb;
    if (ha.size() + hb.size() > nurbs::MAX_JOIN_CONTROL) return std::nullopt;
    if (!(s > 0.0 && std::isfinite(s))) return std::nullopt;

    // Give the second curve a parameter range in proportion to its polygon
    // length, at the first curve's parameter speed.
    const double a_lo = a->knots[d];
    const double a_hi = a->knots[a->control.size()];
    const double b_lo = b->knots[d];
    const double b_hi = b->knots[b->control.size()];
    const double len_a = std::max(polygon_length(a->control), 1e-9);
    const double len_b = polygon_length(b->control);
    const double f = (a_hi - a_lo) / len_a * len_b;
    double scale = 1.0;
    if (f > 1e-12 && std::isfinite(f)) {
        const double b_span = b_hi - b_lo;
        scale = b_span > 1e-300 ? f / b_span : 1.0;
    }

    std::vector<double> knots(a->knots.begin(), a->knots.end() - 1);
    knots.reserve(knots.size() + b->knots.size() - d - 1);
    for (std::size_t i = d + 1; i < b->knots.size(); ++i) knots.push_back((b->knots[i] - b_lo) * scale + a_hi);

    std::vector<Homogeneous> pts = ha;
    pts.reserve(ha.size() + hb.size() - 1);
    const Vec2 joint = Vec2::mid(cartesian(ha.back()), cartesian(hb.front()));
    pts.back() = {joint * wa, wa};
    for (std::size_t i = 1; i < hb.size(); ++i) pts.emplace_back(hb[i].first * s, hb[i].second * s);

    Spline result = from_homogeneous(d, std::move(knots), pts, !weights.empty() || !other.weights.empty());
    if (!result.is_valid()) return std::nullopt;
    for (const Vec2& c : result.control)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
    return result;
}

std::optional<Spline> Spline::extended(bool at_end, double distance) const {
    if (!(distance > 0.0 && std::isfinite(distance)) || closed) return std::nullopt;
    const std::optional<Spline> c = clamped();
    if (!c) return std::nullopt;

    const double t = at_end ? c->knots[c->control.size()] : c->knots[c->degree];
    const Vec2 p = c->eval(t);
    Vec2 dir = c->unit_tangent(t);
    if (!at_end) dir = -dir;
    if (dir.x == 0.0 && dir.y == 0.0) return std::nullopt;

    const Vec2 q = p + dir * distance;
    if (at_end) return c->joined(from_line(c->degree, p, q));
    return from_line(c->degree, q, p).joined(*c);
}

Spline Spline::reversed() const {
    Spline r;
    r.degree = degree;
    if (!knots.empty()) {
        const std::size_t last = knots.size() - 1;
        const double sum = knots.front() + knots.back();
        r.knots.reserve(knots.size());
        for (std::size_t i = 0; i <= last; ++i) r.knots.push_back(sum - knots[last - i]);
    }
    r.control.assign(control.rbegin(), control.rend());
    r.weights.assign(weights.rbegin(), weights.rend());
    r.fit.assign(fit.rbegin(), fit.rend());
    r.closed = closed;
    r.fit_opts = fit_opts;
    r.fit_opts.start_tangent.reset();
    r.fit_opts.end_tangent.reset();
    if (fit_opts.end_tangent) r.fit_opts.start_tangent = -*fit_opts.end_tangent;
    if (fit_opts.start_tangent) r.fit_opts.end_tangent = -*fit_opts.start_tangent;
    return r;
}

Spline Spline::from_line(std::size_t degree, Vec2 start, Vec2 end) {
    const std::size_t p = degree == 0 ? 1 : std::min(degree, nurbs::MAX_DEGREE);
    Spline s;
    s.degree = p;
    s.control.reserve(p + 1);
    const Vec2 d = end - start;
    for (std::size_t i = 0; i <= p; ++i)
        s.control.push_back(start + d * (static_cast<double>(i) / static_cast<double>(p)));
    const double len = d.len();
    const double l = len > 1e-12 && std::isfinite(len) ? len : 1.0;
    s.knots.assign(p + 1, 0.0);
    s.knots.insert(s.knots.end(), p + 1, l);
    return s;
}

std::optional<Spline> Spline::from_conic_arc(Vec2 center, Vec2 u, Vec2 v, double start, double sweep) {
    // A full turn plus 1e-9.
    constexpr double MAX_SWEEP = 6.283185308179586;
    const double inputs[] = {center.x, center.y, u.x, u.y, v.x, v.y, start, sweep};
    for (double x : inputs)
        if (!std::isfinite(x)) return std::nullopt;
    if (std::fabs(sweep) > MAX_SWEEP || std::fabs(sweep) < 1e-12) return std::nullopt;
    if (std::fabs(u.x * v.y - u.y * v.x) < 1e-300) return std::nullopt;

    // At most a quarter turn per piece; the margin keeps a sweep a hair over
    // a quarter turn in one piece.
    const double quarters = std::ceil(std::fabs(sweep) / (PI / 2.0) - 1e-9);
    const std::size_t k = static_cast<std::size_t>(std::clamp(quarters, 1.0, 4.0));
    const double delta = sweep / static_cast<double>(k);
    const double half = delta / 2.0;
    const double c = std::cos(half);

    auto at = [&](double a) { return center + u * std::cos(a) + v * std::sin(a); };

    Spline s;
    s.degree = 2;
    s.control.push_back(at(start));
    s.weights.push_back(1.0);
    for (std::size_t i = 0; i < k; ++i) {
        const double a = start + static_cast<double>(i) * delta;
        s.control.push_back(center + (v * std::sin(a + half) + u * std::cos(a + half)) / c);
        s.weights.push_back(c);
        s.control.push_back(at(a + delta));
        s.weights.push_back(1.0);
    }

    const double l = std::max((u.len() + v.len()) * std::fabs(delta) * 0.5, 1e-9);
    std::vector<double> breaks;
    for (std::size_t i = 0; i <= k; ++i) breaks.push_back(static_cast<double>(i) * l);
    s.knots = nurbs::bezier_knots(breaks, 2);

    if (s.control.size() < 3 || s.knots.size() != 2 * k + 4) return std::nullopt;
    for (std::size_t i = 1; i < s.knots.size(); ++i)
        if (!(s.knots[i] >= s.knots[i - 1])) return std::nullopt;
    return s;
}

std::vector<std::pair<double, double>> Spline::length_intervals(std::span<const double> knots, double a, double b) {
    std::vector<double> values{a};
    auto keep = [&](double x) {
        if (std::fabs(x - values.back()) > 1e-15) values.push_back(x);
    };
    for (double k : knots)
        if (k > a && k < b) keep(k);
    keep(b);

    std::vector<std::pair<double, double>> out;
    out.reserve(4 * (values.size() - 1));
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double x = values[i - 1];
        const double y = values[i];
        for (int j = 0; j < 4; ++j) out.emplace_back(x + ((j * (y - x)) * 0.25), x + (((j + 1) * (y - x)) * 0.25));
    }
    return out;
}

double Spline::length_between(double a, double b) const {
    if (!is_valid() || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
    const double lo = knots[degree];
    const double hi = knots[control.size()];
    const double t0 = std::clamp(std::min(a, b), lo, hi);
    const double t1 = std::clamp(std::max(a, b), lo, hi);

    auto speed = [this](double t) { return derivative(t).len(); };
    double sum = 0.0;
    for (const auto& [x, y] : length_intervals(knots, t0, t1))
        sum += nurbs::adaptive_gauss(speed, LENGTH_DEPTH, x, y, nurbs::gauss(speed, x, y));
    return std::isfinite(sum) ? sum : 0.0;
}

double Spline::param_at_length(double t0, double length) const {
    const double lo = domain_lo(*this);
    const double hi = domain_hi(*this);
    if (!std::isfinite(t0)) t0 = lo;
    if (!is_valid()) return t0;

    t0 = std::clamp(t0, lo, hi);
    if (length == 0.0 || !std::isfinite(length)) return t0;

    const bool forward = length > 0.0;
    const double target = std::fabs(length);
    std::vector<std::pair<double, double>> intervals =
        forward ? length_intervals(knots, t0, hi) : length_intervals(knots, lo, t0);
    if (!forward) std::reverse(intervals.begin(), intervals.end());

    auto speed = [this](double t) { return derivative(t).len(); };
    auto measure = [&](double x, double y) {
        return nurbs::adaptive_gauss(speed, LENGTH_DEPTH, x, y, nurbs::gauss(speed, x, y));
    };

    double total = 0.0;
    for (const auto& [x, y] : intervals) {
        const double li = measure(x, y);
        if (li > 0.0 && total + li >= target) {
            const double rest = target - total;
            const double anchor = forward ? x : y;
            double lo_b = anchor;
            double hi_b = forward ? y : x;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo_b + hi_b) / 2.0;
                if (measure(std::min(anchor, mid), std::max(anchor, mid)) < rest)
                    lo_b = mid;
                else
                    hi_b = mid;
            }
            return (lo_b + hi_b) / 2.0;
        }
        total += li;
    }
    return forward ? hi : lo;
}

}  // namespace plinwark_geom::spline

namespace plinwark_geom::nurbs {

std::vector<double> bezier_knots(std::span<const double> breaks, std::size_t degree) {
    std::vector<double> knots;
    if (breaks.empty()) return knots;
    knots.reserve(degree * breaks.size() + 2);
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        const bool end = i == 0 || i + 1 == breaks.size();
        knots.insert(knots.end(), end ? degree + 1 : degree, breaks[i]);
    }
    return knots;
}

std::optional<double> param_at_length(const Ellipse& ellipse, double start, double length) {
    // The perimeter and the sweeps are integrated over parts of a 128th of a
    // turn.
    constexpr double STEP = 0.04908738521234052;
    constexpr double TAU = 2.0 * std::numbers::pi;
    const Vec2 m = ellipse.major;
    const double r = ellipse.ratio;
    auto speed = [m, r](double t) {
        const double s = std::sin(t);
        const double c = std::cos(t);
        return std::hypot(-s * m.x - r * c * m.y, -s * m.y + r * c * m.x);
    };

    double perimeter = 0.0;
    for (int i = 0; i < 128; ++i)
        perimeter += gauss(speed, static_cast<double>(i) * STEP, static_cast<double>(i + 1) * STEP);
    if (!std::isfinite(perimeter)) perimeter = 0.0;

    const double target = std::fabs(length);
    if (!std::isfinite(start) || !std::isfinite(target) || target >= perimeter || perimeter <= 1e-9)
        return std::nullopt;

    const bool forward = !(length < 0.0);
    auto sweep_length = [&](double g) {
        const double from = forward ? start : start - g;
        if (!(g > 0.0) || !std::isfinite(from)) return 0.0;
        const double parts = std::clamp(std::ceil(g / TAU * 128.0), 1.0, 512.0);
        const auto count = static_cast<int>(parts);
        double sum = 0.0;
        for (int j = 0; j < count; ++j) sum += gauss(speed, from + g * j / parts, from + g * (j + 1) / parts);
        return std::isfinite(sum) ? sum : 0.0;
    };

    double lo_g = 0.0;
    double hi_g = TAU;
    for (int i = 0; i < 80; ++i) {
        const double g = (lo_g + hi_g) / 2.0;
        if (target > sweep_length(g))
            lo_g = g;
        else
            hi_g = g;
    }
    const double swept = (lo_g + hi_g) / 2.0;
    return forward ? start + swept : start - swept;
}

}  // namespace plinwark_geom::nurbs
