// Writes random (seeded) splines, the results of the exact spline edits on
// them, and points evaluated on both, as one JSON document on stdout.
// check_nurbs.py evaluates the original splines with an independent B-spline
// implementation and checks that every edit left the curve unchanged.
//
// Document:
//   {"cases": [{
//      "spline": {"degree", "knots", "control": [[x, y]...], "weights"},
//      "params": [t...],  "eval": [[x, y]...],  "derivative": [[x, y]...],
//      "results": [{
//         "op": text, "spline": {...},
//         "params": [t...]        parameters of the result,
//         "orig_params": [t...]   the same curve points on the original,
//         "eval": [[x, y]...]     the result evaluated at "params"
//      }...]
//   }...]}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plinwark_geom/nurbs.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
using plinwark_geom::Vec2;
using plinwark_geom::spline::Spline;

constexpr std::uint64_t SEED = 0x5eed'0106'0111ULL;
constexpr int CASES = 80;
constexpr int PARAMS = 24;

json::Value point(Vec2 p) {
    json::Value v = json::Value::array();
    v.push(p.x);
    v.push(p.y);
    return v;
}

json::Value numbers(const std::vector<double>& xs) {
    json::Value v = json::Value::array();
    for (double x : xs) v.push(x);
    return v;
}

json::Value spline_value(const Spline& s) {
    json::Value v = json::Value::object();
    v.set("degree", static_cast<std::uint64_t>(s.degree));
    v.set("knots", numbers(s.knots));
    json::Value control = json::Value::array();
    for (Vec2 p : s.control) control.push(point(p));
    v.set("control", std::move(control));
    v.set("weights", numbers(s.weights));
    return v;
}

double lo_of(const Spline& s) { return s.knots[s.degree]; }
double hi_of(const Spline& s) { return s.knots[s.control.size()]; }

class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    std::size_t count(std::size_t lo, std::size_t hi) {
        return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_);
    }
    bool chance(double p) { return real(0.0, 1.0) < p; }

    // A valid spline: clamped or not, with occasional repeated interior
    // knots (up to the degree), rational one time in three.
    Spline spline() {
        Spline s;
        s.degree = count(1, 5);
        const std::size_t p = s.degree;
        const std::size_t n = count(p + 1, p + 8);
        for (std::size_t i = 0; i < n; ++i) s.control.push_back({real(-50, 50), real(-50, 50)});

        const std::size_t total = n + p + 1;
        if (chance(0.6)) {
            const double lo = real(-3, 3);
            const double hi = lo + real(0.5, 10);
            std::vector<double> interior;
            while (interior.size() < n - p - 1) {
                const double k = real(lo, hi);
                const std::size_t left = n - p - 1 - interior.size();
                const std::size_t repeat = std::min(p >= 2 && chance(0.2) ? count(2, p) : 1, left);
                interior.insert(interior.end(), repeat, k);
            }
            std::sort(interior.begin(), interior.end());
            s.knots.assign(p + 1, lo);
            s.knots.insert(s.knots.end(), interior.begin(), interior.end());
            s.knots.insert(s.knots.end(), p + 1, hi);
        } else {
            double k = real(-5, 5);
            for (std::size_t i = 0; i < total; ++i) {
                s.knots.push_back(k);
                k += p >= 2 && chance(0.1) && i > p && i + 1 < n ? 0.0 : real(0.2, 2.0);
            }
        }
        if (chance(1.0 / 3.0))
            for (std::size_t i = 0; i < n; ++i) s.weights.push_back(real(0.5, 2.0));
        return s;
    }

private:
    std::mt19937_64 rng_;
};

// The result record: the result evaluated at those of `params` that lie in
// its domain and at nine points spread over its domain. `map` takes a
// parameter of the original to the result's parameter of the same point; it
// is its own inverse (the identity, or the reflection of a reversal).
template <class Map>
json::Value result(const std::string& op, const Spline& r, std::vector<double> params, Map map) {
    json::Value v = json::Value::object();
    v.set("op", op);
    v.set("spline", spline_value(r));
    for (int i = 0; i <= 8; ++i) params.push_back(map(lo_of(r) + (hi_of(r) - lo_of(r)) * i / 8.0));
    std::vector<double> own;
    std::vector<double> orig;
    json::Value pts = json::Value::array();
    for (double t : params) {
        const double u = map(t);
        if (u < lo_of(r) || u > hi_of(r)) continue;
        own.push_back(u);
        orig.push_back(t);
        pts.push(point(r.eval(u)));
    }
    v.set("params", numbers(own));
    v.set("orig_params", numbers(orig));
    v.set("eval", std::move(pts));
    return v;
}

std::string with_param(const char* name, double t) { return std::string(name) + "(" + json::format_f64(t) + ")"; }

}  // namespace

int main() {
    Generator gen(SEED);
    json::Value cases = json::Value::array();
    const auto same = [](double t) { return t; };

    for (int c = 0; c < CASES; ++c) {
        const Spline s = gen.spline();
        if (!s.is_valid()) {
            std::fprintf(stderr, "generated an invalid spline in case %d\n", c);
            return 1;
        }
        const double lo = lo_of(s);
        const double hi = hi_of(s);

        std::vector<double> params{lo, hi};
        for (int i = 0; i < PARAMS; ++i) params.push_back(gen.real(lo, hi));
        std::sort(params.begin(), params.end());

        json::Value one = json::Value::object();
        one.set("spline", spline_value(s));
        one.set("params", numbers(params));
        json::Value eval = json::Value::array();
        json::Value deriv = json::Value::array();
        for (double t : params) {
            eval.push(point(s.eval(t)));
            deriv.push(point(s.derivative(t)));
        }
        one.set("eval", std::move(eval));
        one.set("derivative", std::move(deriv));

        json::Value results = json::Value::array();
        auto add = [&](const std::string& op, const std::optional<Spline>& r, auto map) {
            if (!r) {
                std::fprintf(stderr, "case %d: %s gave none\n", c, op.c_str());
                std::exit(1);
            }
            results.push(result(op, *r, params, map));
        };

        // Insertion at a fresh value and at an existing knot.
        const double fresh = gen.real(lo, hi);
        add(with_param("insert_knot", fresh), s.insert_knot(fresh), same);
        const double existing = s.knots[gen.count(s.degree, s.control.size() - 1)];
        add(with_param("insert_knot", existing), s.insert_knot(existing), same);

        const double cut = gen.real(lo + 0.05 * (hi - lo), hi - 0.05 * (hi - lo));
        const auto pieces = s.split_at(cut);
        if (!pieces) {
            std::fprintf(stderr, "case %d: split_at gave none\n", c);
            return 1;
        }
        add(with_param("split_at.first", cut), pieces->first, same);
        add(with_param("split_at.second", cut), pieces->second, same);

        add("clamped", s.clamped(), same);
        const std::size_t up = std::min<std::size_t>(s.degree + gen.count(1, 3), 25);
        add("elevated(" + std::to_string(up) + ")", s.elevated(up), same);
        if (c % 10 == 0) add("elevated(25)", s.elevated(25), same);

        const double a = gen.real(lo, cut);
        const double b = gen.real(cut, hi);
        add(with_param("sub_between", a) + with_param("", b), s.sub_between(a, b), same);

        const double sum = s.knots.front() + s.knots.back();
        add("reversed", s.reversed(), [sum](double t) { return sum - t; });

        one.set("results", std::move(results));
        cases.push(std::move(one));
    }

    json::Value doc = json::Value::object();
    doc.set("cases", std::move(cases));
    const std::string text = json::print(doc);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
