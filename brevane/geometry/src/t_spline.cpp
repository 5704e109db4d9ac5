#include "brevane_geometry/t_spline.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "brevane_core/newton.hpp"
#include "brevane_core/tolerance.hpp"
#include "brevane_traits/algo/surface.hpp"

namespace brevane_geometry::t_spline {

using Kind = Error::Kind;
using State = Slot::State;

void Tmesh::set_edge_interval(std::size_t i, TmeshDirection d, double w) {
    auto& s = points_[i].slot(d);
    if (s.state == State::Edge) s.interval = w;
    invalidate();
}

errors::Result<void> Tmesh::connect(std::size_t a, std::size_t b, TmeshDirection d, double w) {
    if (a == b) return errors::err(Kind::TmeshExistingControlPoint);
    if (a >= points_.size() || b >= points_.size()) return errors::err(Kind::TmeshControlPointNotFound);
    Slot& sa = points_[a].slot(d);
    Slot& sb = points_[b].slot(opposite(d));
    if (sa.state != State::None || sb.state != State::None) return errors::err(Kind::TmeshExistingConnection);
    sa = Slot::point(b, w);
    sb = Slot::point(a, w);
    auto uv = points_[a].knot_coordinates;
    switch (d) {
        case TmeshDirection::Up:
            uv.second += w;
            break;
        case TmeshDirection::Right:
            uv.first += w;
            break;
        case TmeshDirection::Down:
            uv.second -= w;
            break;
        case TmeshDirection::Left:
            uv.first -= w;
            break;
    }
    points_[b].knot_coordinates = uv;
    invalidate();
    return {};
}

errors::Result<void> Tmesh::remove_connection(std::size_t a, TmeshDirection d) {
    if (a >= points_.size()) return errors::err(Kind::TmeshControlPointNotFound);
    Slot& s = points_[a].slot(d);
    if (s.state == State::None) return errors::err(Kind::TmeshConnectionNotFound);
    if (s.state == State::Point) {
        if (s.neighbour >= points_.size() || s.neighbour == a) return errors::err(Kind::TmeshControlPointNotFound);
        points_[s.neighbour].slot(opposite(d)) = Slot::none();
    }
    s = Slot::none();
    invalidate();
    return {};
}

errors::Result<std::pair<std::size_t, double>> Tmesh::navigate_until_con(std::size_t a, TmeshDirection d,
                                                                         TmeshDirection c) const {
    auto step = [&](std::size_t from) -> errors::Result<std::pair<std::size_t, double>> {
        const Slot& s = points_[from].slot(d);
        if (s.state == State::None) return errors::err(Kind::TmeshConnectionNotFound);
        if (s.state == State::Edge || s.neighbour >= points_.size())
            return errors::err(Kind::TmeshControlPointNotFound);
        return std::pair{s.neighbour, s.interval};
    };
    auto first = step(a);
    if (!first) return first;
    auto [current, distance] = *first;
    // A well-formed mesh ends every walk; the bound guards a cyclic one.
    for (std::size_t guard = 0; guard <= points_.size(); ++guard) {
        if (points_[current].slot(c).state == State::Point) return std::pair{current, distance};
        auto next = step(current);
        if (!next) return next;
        distance += next->second;
        current = next->first;
    }
    return errors::err(Kind::TmeshMalformedMesh);
}

errors::Result<std::array<double, 2>> Tmesh::cast_ray(std::size_t p, TmeshDirection d) const {
    const TmeshDirection cw = clockwise(d), ccw = anticlockwise(d);
    std::vector<double> list;
    std::size_t c = p;
    bool edge_met = false;
    std::size_t guard = 0;
    const std::size_t limit = 8 * (points_.size() + 2);
    while (list.size() < 2) {
        if (++guard > limit) return errors::err(Kind::TmeshMalformedMesh);
        const Slot s = points_[c].slot(d);
        list.push_back(0.0);
        const std::size_t k = list.size() - 1;
        if (s.state == State::Point) {
            list[k] += s.interval;
            c = s.neighbour;
            continue;
        }
        if (s.state == State::Edge) {
            if (!edge_met) list[k] += s.interval;
            edge_met = true;
            continue;
        }
        auto a = navigate_until_con(c, ccw, d);
        if (!a) return std::unexpected(a.error());
        double da = a->second;
        auto b = navigate_until_con(a->first, d, cw);
        if (!b) return std::unexpected(b.error());
        list[k] += b->second;
        c = b->first;
        bool check_c = true;
        while (true) {
            if (++guard > limit) return errors::err(Kind::TmeshMalformedMesh);
            if (check_c && (points_[c].slot(d).state == State::Edge || list.size() >= 2)) break;
            auto e = navigate_until_con(c, cw, d);
            if (!e) return std::unexpected(e.error());
            const double diff = da - e->second;
            if (std::abs(diff) <= 1e-6) break;
            if (diff > 0) {
                c = e->first;
                da = diff;
                check_c = false;
                continue;
            }
            if (points_[c].slot(d).state == State::None) {
                auto f = navigate_until_con(c, ccw, d);
                if (!f) return std::unexpected(f.error());
                c = f->first;
                da += f->second;
            }
            auto g = navigate_until_con(c, d, cw);
            if (!g) return std::unexpected(g.error());
            list.push_back(g->second);
            c = g->first;
            check_c = true;
        }
    }
    return std::array<double, 2>{list[0], list[1]};
}

errors::Result<std::vector<KnotPair>> Tmesh::generate_knot_vectors() const {
    std::vector<KnotPair> out;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const auto [u, v] = points_[i].knot_coordinates;
        std::array<std::array<double, 2>, 4> rays;
        for (auto d : DIRECTIONS) {
            auto r = cast_ray(i, d);
            if (!r) return std::unexpected(r.error());
            rays[static_cast<std::size_t>(d)] = *r;
        }
        auto local = [](double x, std::array<double, 2> plus, std::array<double, 2> minus) {
            const double p1 = x + plus[0], m1 = x - minus[0];
            return std::vector<double>{m1 - minus[1], m1, x, p1, p1 + plus[1]};
        };
        auto ku = nurbs::KnotVector::from_values(local(u, rays[1], rays[3]));
        auto kv = nurbs::KnotVector::from_values(local(v, rays[0], rays[2]));
        if (!ku || !kv) return errors::err(Kind::TmeshMalformedMesh);
        out.emplace_back(std::move(*ku), std::move(*kv));
    }
    return out;
}

brevane_core::Result<std::shared_ptr<const std::vector<KnotPair>>> Tmesh::knot_vectors() const {
    {
        std::shared_lock lock(cache_mutex_);
        if (cache_) return cache_;
    }
    auto k = generate_knot_vectors();
    if (!k) return brevane_core::fault(fmt::format("T-mesh evaluation failed: {}", k.error().message()));
    auto shared = std::make_shared<const std::vector<KnotPair>>(std::move(*k));
    std::unique_lock lock(cache_mutex_);
    cache_ = shared;
    return shared;
}

double basis_function(const std::vector<double>& t, double x) {
    const double t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4];
    if (x < t0 || x >= t4) return 0.0;
    if (x < t1) return std::pow(x - t0, 3) / ((t1 - t0) * (t2 - t0) * (t3 - t0));
    if (x < t2)
        return ((t4 - x) * (x - t1) * (x - t1) / ((t4 - t1) * (t3 - t1)) +
                (t2 - x) * (x - t0) * (x - t0) / ((t2 - t0) * (t3 - t0)) +
                (t3 - x) * (x - t0) * (x - t1) / ((t3 - t0) * (t3 - t1))) *
               (1.0 / (t2 - t1));
    if (x < t3)
        return ((x - t2) * (t4 - x) * (t4 - x) / ((t4 - t2) * (t4 - t1)) +
                (t3 - x) * (t3 - x) * (x - t0) / ((t3 - t0) * (t3 - t1)) +
                (t3 - x) * (x - t1) * (t4 - x) / ((t3 - t1) * (t4 - t1))) *
               (1.0 / (t3 - t2));
    return std::pow(t4 - x, 3) / ((t4 - t2) * (t4 - t1) * (t4 - t3));
}

namespace {
// Exact first (k = 1) and second (k = 2) derivatives of the pieces.
double piece_der(const std::vector<double>& t, std::size_t k, double x) {
    const double t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4];
    if (x < t0 || x >= t4) return 0.0;
    if (x < t1) {
        const double den = (t1 - t0) * (t2 - t0) * (t3 - t0);
        return k == 1 ? 3 * (x - t0) * (x - t0) / den : 6 * (x - t0) / den;
    }
    if (x < t2) {
        const double a = 1.0 / ((t4 - t1) * (t3 - t1)), b = 1.0 / ((t2 - t0) * (t3 - t0)),
                     c = 1.0 / ((t3 - t0) * (t3 - t1));
        double r;
        if (k == 1) {
            // d/dx of (t4 − x)(x − t1)², (t2 − x)(x − t0)², (t3 − x)(x − t0)(x − t1)
            r = a * (-(x - t1) * (x - t1) + 2 * (t4 - x) * (x - t1)) +
                b * (-(x - t0) * (x - t0) + 2 * (t2 - x) * (x - t0)) +
                c * (-(x - t0) * (x - t1) + (t3 - x) * ((x - t1) + (x - t0)));
        } else {
            r = a * (-4 * (x - t1) + 2 * (t4 - x)) + b * (-4 * (x - t0) + 2 * (t2 - x)) +
                c * (-2 * ((x - t1) + (x - t0)) + 2 * (t3 - x));
        }
        return r * (1.0 / (t2 - t1));
    }
    if (x < t3) {
        const double a = 1.0 / ((t4 - t2) * (t4 - t1)), b = 1.0 / ((t3 - t0) * (t3 - t1)),
                     c = 1.0 / ((t3 - t1) * (t4 - t1));
        double r;
        if (k == 1) {
            // d/dx of (x − t2)(t4 − x)², (t3 − x)²(x − t0), (t3 − x)(x − t1)(t4 − x)
            r = a * ((t4 - x) * (t4 - x) - 2 * (x - t2) * (t4 - x)) +
                b * (-2 * (t3 - x) * (x - t0) + (t3 - x) * (t3 - x)) +
                c * (-(x - t1) * (t4 - x) + (t3 - x) * ((t4 - x) - (x - t1)));
        } else {
            r = a * (-4 * (t4 - x) + 2 * (x - t2)) + b * (2 * (x - t0) - 4 * (t3 - x)) +
                c * (-2 * ((t4 - x) - (x - t1)) - 2 * (t3 - x));
        }
        return r * (1.0 / (t3 - t2));
    }
    const double den = (t4 - t1) * (t4 - t2) * (t4 - t3);
    return k == 1 ? -3 * (t4 - x) * (t4 - x) / den : 6 * (t4 - x) / den;
}
}  // namespace

double basis_function_der(const std::vector<double>& t, std::size_t k, double x) {
    if (k == 0) return basis_function(t, x);
    if (k <= 2) return piece_der(t, k, x);
    return (basis_function_der(t, k - 1, x + 1e-6) - basis_function_der(t, k - 1, x - 1e-6)) / 2e-6;
}

brevane_core::Result<Point3> Tmesh::evaluate(double u, double v) const {
    auto cache = knot_vectors();
    if (!cache) return std::unexpected(cache.error());
    Point3 num{};
    double den = 0.0;
    const auto& kv = **cache;
    for (std::size_t i = 0; i < std::min(points_.size(), kv.size()); ++i) {
        const double b = basis_function(kv[i].first.values(), u) * basis_function(kv[i].second.values(), v);
        num += points_[i].point * b;
        den += b;
    }
    return num / den;
}

brevane_core::Result<Vector3> Tmesh::analytical_der_mn(std::size_t m, std::size_t n, double u, double v) const {
    if (m > 2 || n > 2) return brevane_core::fault("the orders of an exact T-spline derivative are at most 2");
    auto cache = knot_vectors();
    if (!cache) return std::unexpected(cache.error());
    const auto& kv = **cache;
    std::array<std::array<Vector3, 3>, 3> a{};
    std::array<std::array<double, 3>, 3> w{};
    for (std::size_t i = 0; i < std::min(points_.size(), kv.size()); ++i) {
        std::array<double, 3> du{}, dv{};
        for (std::size_t k = 0; k <= m; ++k) du[k] = basis_function_der(kv[i].first.values(), k, u);
        for (std::size_t k = 0; k <= n; ++k) dv[k] = basis_function_der(kv[i].second.values(), k, v);
        for (std::size_t p = 0; p <= m; ++p)
            for (std::size_t q = 0; q <= n; ++q) {
                const double d = du[p] * dv[q];
                a[p][q] += points_[i].point * d;
                w[p][q] += d;
            }
    }
    static constexpr double C[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
    std::array<std::array<Vector3, 3>, 3> s{};
    for (std::size_t k = 0; k <= m; ++k)
        for (std::size_t l = 0; l <= n; ++l) {
            Vector3 sum{};
            for (std::size_t i = 0; i <= k; ++i)
                for (std::size_t j = 0; j <= l; ++j) {
                    if (i == 0 && j == 0) continue;
                    sum += s[k - i][l - j] * (C[k][i] * C[l][j] * w[i][j]);
                }
            s[k][l] = (a[k][l] - sum) / w[0][0];
        }
    return s[m][n];
}

brevane_core::Result<Vector3> Tmesh::derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
    if (m == 0 && n == 0) return evaluate(u, v);
    if (m <= 2 && n <= 2) return analytical_der_mn(m, n, u, v);
    auto diff = [](brevane_core::Result<Vector3> hi,
                   brevane_core::Result<Vector3> lo) -> brevane_core::Result<Vector3> {
        if (!hi) return hi;
        if (!lo) return lo;
        return (*hi - *lo) / 2e-6;
    };
    if (m > 0) return diff(derivative_mn(m - 1, n, u + 1e-6, v), derivative_mn(m - 1, n, u - 1e-6, v));
    return diff(derivative_mn(0, n - 1, u, v + 1e-6), derivative_mn(0, n - 1, u, v - 1e-6));
}

void Tmesh::invert() {
    for (auto& p : points_) {
        std::swap(p.slot(TmeshDirection::Up), p.slot(TmeshDirection::Right));
        std::swap(p.slot(TmeshDirection::Down), p.slot(TmeshDirection::Left));
        std::swap(p.knot_coordinates.first, p.knot_coordinates.second);
    }
    invalidate();
}

void Tmesh::transform_by(const brevane_core::Matrix4& m) {
    for (auto& p : points_) {
        const auto h = m * brevane_core::extend(p.point, 1.0);
        p.point = brevane_core::truncate(h) * (1.0 / h[3]);
    }
    invalidate();
}

std::vector<double> greville_abscissae(const nurbs::KnotVector& k, std::size_t p) {
    std::vector<double> g;
    for (std::size_t i = 0; i + p + 1 < k.size(); ++i) {
        double s = -0.0;
        for (std::size_t j = i + 1; j <= i + p; ++j) s += k[j];
        g.push_back(s / static_cast<double>(p));
    }
    return g;
}

brevane_core::Result<nurbs::BsplineSurface<3>> Tmesh::to_bspline_surface(std::size_t division) const {
    const auto knots = nurbs::KnotVector::uniform_knot(3, division);
    const auto g = greville_abscissae(knots, 3);
    std::vector<std::vector<Point3>> q;
    for (double gu : g) {
        std::vector<std::pair<double, Point3>> row;
        for (double gv : g) {
            auto p = evaluate(gu, gv);
            if (!p) return std::unexpected(p.error());
            row.emplace_back(gv, *p);
        }
        auto c = nurbs::BsplineCurve<3>::try_interpolate(knots, row);
        if (!c) return brevane_core::fault("V-direction interpolation failed: " + c.error().message());
        q.push_back(c->control_points());
    }
    const std::size_t n = g.size();
    std::vector<std::vector<Point3>> grid(n, std::vector<Point3>(n));
    for (std::size_t k = 0; k < n; ++k) {
        std::vector<std::pair<double, Point3>> col;
        for (std::size_t i = 0; i < n; ++i) col.emplace_back(g[i], q[i][k]);
        auto c = nurbs::BsplineCurve<3>::try_interpolate(knots, col);
        if (!c) return brevane_core::fault("U-direction interpolation failed: " + c.error().message());
        for (std::size_t i = 0; i < n; ++i) grid[i][k] = c->control_point(i);
    }
    return nurbs::BsplineSurface<3>::new_unchecked({knots, knots}, std::move(grid));
}

namespace {
using brevane_traits::algo::surface::SurfaceJet;

std::pair<double, double> presearch(const Tmesh& t, const Point3& p) {
    brevane_traits::algo::surface::PRESEARCH_NODES_TOTAL.fetch_add(10201, std::memory_order_seq_cst);
    std::pair<double, double> best{0.0, 0.0};
    double min = std::numeric_limits<double>::infinity();
    for (int a = 0; a <= 100; ++a) {
        const double tu = a / 100.0, u = (1 - tu) * 0 + tu * 1;
        for (int b = 0; b <= 100; ++b) {
            const double tv = b / 100.0, v = (1 - tv) * 0 + tv * 1;
            auto s = t.evaluate(u, v);
            if (!s) continue;
            const double d = brevane_core::norm2(*s - p);
            if (d < min) {
                min = d;
                best = {u, v};
            }
        }
    }
    return best;
}

SurfaceJet jet(const Tmesh& t, double u, double v, bool second) {
    auto val = [](brevane_core::Result<Vector3> r) {
        if (r) return *r;
        Vector3 nan;
        nan.c.fill(std::numeric_limits<double>::quiet_NaN());
        return nan;
    };
    SurfaceJet j{
        val(t.evaluate(u, v)), val(t.analytical_der_mn(1, 0, u, v)), val(t.analytical_der_mn(0, 1, u, v)), {}, {}, {}};
    if (second) {
        j.suu = val(t.analytical_der_mn(2, 0, u, v));
        j.suv = val(t.analytical_der_mn(1, 1, u, v));
        j.svv = val(t.analytical_der_mn(0, 2, u, v));
    }
    return j;
}
}  // namespace

std::optional<std::pair<double, double>> Tmesh::search_parameter(const Point3& p,
                                                                 std::optional<std::pair<double, double>> hint,
                                                                 std::size_t trials) const {
    const auto start = hint ? *hint : presearch(*this, p);
    auto r = brevane_core::newton::solve(
        [&](const brevane_core::Vector2& x) {
            return brevane_traits::algo::surface::SearchParameterVector::subs(jet(*this, x[0], x[1], false), p);
        },
        brevane_core::vec2(start.first, start.second), trials);
    if (!r) return std::nullopt;
    auto s = evaluate((*r)[0], (*r)[1]);
    if (!s || !brevane_core::near(*s, p)) return std::nullopt;
    return std::pair{(*r)[0], (*r)[1]};
}

std::optional<std::pair<double, double>> Tmesh::search_nearest_parameter(const Point3& p,
                                                                         std::optional<std::pair<double, double>> hint,
                                                                         std::size_t trials) const {
    const auto start = hint ? *hint : presearch(*this, p);
    auto r = brevane_core::newton::solve(
        [&](const brevane_core::Vector3& x) {
            return brevane_traits::algo::surface::SearchNearestParameterVector::subs(jet(*this, x[0], x[1], true), p,
                                                                                     x[2]);
        },
        brevane_core::vec3(start.first, start.second, 0.0), trials);
    if (!r) return std::nullopt;
    return std::pair{(*r)[0], (*r)[1]};
}

// ---- Record form ----

namespace {
using Json = plinwark_support::json::Value;
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
brevane_core::Result<double> read_number(const Json& v) {
    if (!v.is_number()) return brevane_core::fault("invalid type: expected f64");
    return v.as_double();
}
const Json* member(const Json& v, const char* key, std::size_t pos) {
    if (v.is_array()) return pos < v.as_array().size() ? &v.as_array()[pos] : nullptr;
    const Json* found = nullptr;
    if (v.is_object())
        for (const auto& [k, value] : v.as_object())
            if (k == key) found = &value;
    return found;
}
}  // namespace

Json Tmesh::to_json() const {
    Json pts = Json::array(), cons = Json::array();
    for (const auto& p : points_) {
        Json xyz = Json::object();
        xyz.set("x", number(p.point[0]));
        xyz.set("y", number(p.point[1]));
        xyz.set("z", number(p.point[2]));
        Json uv = Json::array();
        uv.push(number(p.knot_coordinates.first));
        uv.push(number(p.knot_coordinates.second));
        Json entry = Json::array();
        entry.push(std::move(xyz));
        entry.push(std::move(uv));
        pts.push(std::move(entry));
        Json slots = Json::array();
        for (auto d : DIRECTIONS) {
            const Slot& s = p.slot(d);
            if (s.state == State::None) {
                slots.push(Json(nullptr));
                continue;
            }
            Json pair = Json::array();
            pair.push(s.state == State::Point ? Json(static_cast<std::uint64_t>(s.neighbour)) : Json(nullptr));
            pair.push(number(s.interval));
            slots.push(std::move(pair));
        }
        cons.push(std::move(slots));
    }
    Json o = Json::object();
    o.set("points", std::move(pts));
    o.set("connections", std::move(cons));
    return o;
}

brevane_core::Result<Tmesh> Tmesh::from_json(const Json& v) {
    const Json* pts = member(v, "points", 0);
    const Json* cons = member(v, "connections", 1);
    if (!pts) return brevane_core::fault("missing field `points`");
    if (!cons) return brevane_core::fault("missing field `connections`");
    if (!pts->is_array() || !cons->is_array()) return brevane_core::fault("invalid type: expected a sequence");
    Tmesh mesh;
    std::vector<std::pair<double, double>> coords;
    for (const auto& e : pts->as_array()) {
        if (!e.is_array() || e.as_array().size() != 2)
            return brevane_core::fault("invalid length, expected a tuple of size 2");
        const Json& xyz = e.as_array()[0];
        const Json& uv = e.as_array()[1];
        Point3 p;
        const char* names[] = {"x", "y", "z"};
        for (std::size_t i = 0; i < 3; ++i) {
            const Json* c = member(xyz, names[i], i);
            if (!c) return brevane_core::fault(fmt::format("missing field `{}`", names[i]));
            auto x = read_number(*c);
            if (!x) return std::unexpected(x.error());
            p[i] = *x;
        }
        if (!uv.is_array() || uv.as_array().size() != 2)
            return brevane_core::fault("invalid length, expected a tuple of size 2");
        auto u = read_number(uv.as_array()[0]);
        if (!u) return std::unexpected(u.error());
        auto w = read_number(uv.as_array()[1]);
        if (!w) return std::unexpected(w.error());
        mesh.points_.emplace_back(p);
        coords.emplace_back(*u, *w);
    }
    const auto& entries = cons->as_array();
    if (entries.size() > mesh.points_.size())
        return brevane_core::fault("the T-mesh record has more connection entries than points");
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k].is_array() || entries[k].as_array().size() != 4)
            return brevane_core::fault("invalid length, expected a tuple of size 4");
        for (auto d : DIRECTIONS) {
            const Json& s = entries[k].as_array()[static_cast<std::size_t>(d)];
            if (s.is_null()) {
                (void)mesh.remove_connection(k, d);
                continue;
            }
            if (!s.is_array() || s.as_array().size() != 2)
                return brevane_core::fault("invalid length, expected a tuple of size 2");
            auto w = read_number(s.as_array()[1]);
            if (!w) return std::unexpected(w.error());
            const Json& idx = s.as_array()[0];
            if (idx.is_null()) {
                if (mesh.points_[k].slot(d).state == State::Edge) mesh.points_[k].slot(d).interval = *w;
                continue;
            }
            if (idx.type() != Json::Type::UInt || idx.as_uint() >= mesh.points_.size())
                return brevane_core::fault("a T-mesh connection names no point of the mesh");
            const std::size_t j = idx.as_uint();
            if (mesh.points_[k].slot(d).state == State::Point) continue;
            (void)mesh.remove_connection(k, d);
            if (j != k) (void)mesh.remove_connection(j, opposite(d));
            if (auto r = mesh.connect(k, j, d, *w); !r) return brevane_core::fault(r.error().message());
        }
    }
    for (std::size_t k = 0; k < coords.size(); ++k) mesh.points_[k].knot_coordinates = coords[k];
    mesh.invalidate();
    return mesh;
}

void Tmesh::content_hash(brevane_core::content_hash::ContentHasher& h) const {
    h.write_u64(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const auto& p = points_[i];
        brevane_core::content_hash::content_hash(p.point, h);
        h.write_f64(p.knot_coordinates.first);
        h.write_f64(p.knot_coordinates.second);
        for (auto d : DIRECTIONS) {
            const Slot& s = p.slot(d);
            if (s.state == State::None) {
                h.write_u8(0);
            } else if (s.state == State::Edge) {
                h.write_u8(1);
                h.write_f64(s.interval);
            } else {
                h.write_u8(2);
                h.write_f64(s.interval);
                h.write_u64(s.neighbour < points_.size() ? s.neighbour : i);
            }
        }
    }
}

}  // namespace brevane_geometry::t_spline
