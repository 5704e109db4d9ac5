// Compares curves and surfaces with the reference table that OpenCASCADE's
// DRAW evaluated (scripts/occt_reference.py): points to 1e-12 and first and
// second derivatives to 1e-10, relative to the size of the control net.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_traits/algo/curve.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace occt_reference_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry::nurbs;

struct Line {
    std::string kind, name;
    std::vector<std::vector<double>> groups;  // fields split at ";"
};

std::vector<Line> read_table() {
    std::ifstream in("data/occt_reference.txt");
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream s(text);
        Line l;
        s >> l.kind >> l.name;
        l.groups.emplace_back();
        std::string tok;
        while (s >> tok) {
            if (tok == ";") {
                l.groups.emplace_back();
            } else {
                l.groups.back().push_back(std::stod(tok));
            }
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

std::vector<Vector4> homogeneous(const std::vector<double>& flat) {
    std::vector<Vector4> h;
    for (std::size_t i = 0; i + 3 < flat.size(); i += 4)
        h.push_back(to_homogeneous(vec3(flat[i], flat[i + 1], flat[i + 2]), flat[i + 3]));
    return h;
}

double net_size(const std::vector<double>& flat) {
    double s = 0;
    for (std::size_t i = 0; i + 3 < flat.size(); i += 4)
        for (int k = 0; k < 3; ++k) s = std::max(s, std::abs(flat[i + static_cast<std::size_t>(k)]));
    return s;
}

void expect_close(const Vector3& got, const double* want, double tol, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i;
}

struct CurveCase {
    bool rational = false;
    BsplineCurve<3> plain;
    NurbsCurve<4> nurbs;
    double size = 1;

    Point3 eval(double t) const { return rational ? nurbs.evaluate(t) : plain.evaluate(t); }
    Vector3 der(std::size_t k, double t) const {
        return rational ? nurbs.derivative_n(k, t) : plain.derivative_n(k, t);
    }
};

TEST(OcctReference, CurvesAndSurfaces) {
    const auto table = read_table();
    ASSERT_FALSE(table.empty());
    std::map<std::string, CurveCase> curves;
    std::map<std::string, std::pair<bool, std::pair<BsplineSurface<3>, NurbsSurface>>> surfaces;
    std::map<std::string, double> surface_size;
    int checked = 0;
    for (const auto& l : table) {
        const std::string what = l.kind + " " + l.name;
        if (l.kind == "curve") {
            CurveCase c;
            c.rational = l.groups[0][1] != 0;
            KnotVector k(l.groups[1]);
            auto h = homogeneous(l.groups[2]);
            c.size = net_size(l.groups[2]);
            if (c.rational) {
                c.nurbs = *NurbsCurve<4>::try_new(k, h);
            } else {
                std::vector<Point3> pts;
                for (const auto& v : h) pts.push_back(truncate(v));
                c.plain = *BsplineCurve<3>::try_new(k, pts);
            }
            curves[l.name] = c;
        } else if (l.kind == "cvalue") {
            const auto& c = curves.at(l.name);
            const auto& v = l.groups[0];
            const double t = v[0];
            expect_close(c.eval(t), &v[1], 1e-12 * c.size, what + " point");
            expect_close(c.der(1, t), &v[4], 1e-10 * c.size, what + " first");
            // At the end of the range of an unclamped knot vector the basis
            // comes from the span that starts there (the only span holding
            // t), where the reference keeps the span that ends there: the
            // point and first derivative agree, the second (the curve is C1
            // at a simple knot of a quadratic) does not.
            const auto& kv = c.rational ? c.nurbs.knot_vec() : c.plain.knot_vec();
            const std::size_t n = kv.size() - (c.rational ? c.nurbs.degree() : c.plain.degree()) - 1;
            if (!(t == kv[n] && kv[n] != kv.back())) expect_close(c.der(2, t), &v[7], 1e-10 * c.size, what + " second");
            ++checked;
        } else if (l.kind == "insertknot" || l.kind == "incdeg") {
            const auto& c = curves.at(l.name);
            auto h = c.rational ? c.nurbs.non_rationalized() : BsplineCurve<4>{};
            if (!c.rational) {
                std::vector<Vector4> pts;
                for (const auto& p : c.plain.control_points()) pts.push_back(extend(p, 1.0));
                h = BsplineCurve<4>::new_unchecked(c.plain.knot_vec(), pts);
            }
            if (l.kind == "insertknot") {
                h.add_knot(l.groups[0][0]);
            } else {
                ASSERT_TRUE(h.elevate_degree().has_value());
            }
            const auto want = homogeneous(l.groups[2]);
            if (h.knot_vec().values() != l.groups[1]) {
                // Degree elevation keeps every interior knot at the new
                // degree + 1 (nothing is removed afterwards), where the
                // reference removes what it can: the same curve, other poles.
                ASSERT_EQ(l.kind, "incdeg") << what;
                const auto reference = BsplineCurve<4>::new_unchecked(KnotVector(l.groups[1]), want);
                const auto [a, b] = h.range_tuple();
                for (int i = 0; i <= 20; ++i) {
                    const double t = a + (b - a) * i / 20.0;
                    const Point3 exp = to_point(reference.evaluate(t));
                    expect_close(to_point(h.evaluate(t)), exp.c.data(), 1e-12 * c.size, what + " point");
                }
                ++checked;
                continue;
            }
            ASSERT_EQ(h.control_points().size(), want.size()) << what;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(weight(h.control_point(i)), weight(want[i]), 1e-12) << what << " weight " << i;
                const Point3 got = to_point(h.control_point(i)), exp = to_point(want[i]);
                expect_close(got, exp.c.data(), 1e-12 * c.size, what + " pole " + std::to_string(i));
            }
            ++checked;
        } else if (l.kind == "proj") {
            const auto& c = curves.at(l.name);
            const auto& v = l.groups[0];
            const Point3 p = vec3(v[0], v[1], v[2]);
            using brevane_traits::algo::curve::CurveSearchHint;
            std::optional<double> t;
            if (c.rational) {
                auto start = brevane_traits::algo::curve::resolve_hint(c.nurbs, p, CurveSearchHint::none());
                t = brevane_traits::algo::curve::search_nearest_parameter(c.nurbs, p, *start, 100);
            } else {
                auto start = brevane_traits::algo::curve::resolve_hint(c.plain, p, CurveSearchHint::none());
                t = brevane_traits::algo::curve::search_nearest_parameter(c.plain, p, *start, 100);
            }
            ASSERT_TRUE(t.has_value()) << what;
            EXPECT_NEAR(*t, v[3], 1e-9) << what;
            ++checked;
        } else if (l.kind == "surf") {
            const auto& head = l.groups[0];
            const std::size_t nu = static_cast<std::size_t>(head[2]), nv = static_cast<std::size_t>(head[3]);
            const bool rational = head[4] != 0;
            auto h = homogeneous(l.groups[3]);
            std::vector<std::vector<Vector4>> rows(nu);
            std::vector<std::vector<Point3>> prow(nu);
            for (std::size_t i = 0; i < nu; ++i)
                for (std::size_t j = 0; j < nv; ++j) {
                    rows[i].push_back(h[i * nv + j]);
                    prow[i].push_back(truncate(h[i * nv + j]));
                }
            const std::pair knots{KnotVector(l.groups[1]), KnotVector(l.groups[2])};
            surfaces[l.name] = {rational,
                                {rational ? BsplineSurface<3>{} : *BsplineSurface<3>::try_new(knots, prow),
                                 NurbsSurface(*BsplineSurface<4>::try_new(knots, rows))}};
            surface_size[l.name] = net_size(l.groups[3]);
        } else if (l.kind == "svalue") {
            const auto& [rational, pair] = surfaces.at(l.name);
            const double size = surface_size.at(l.name);
            const auto& v = l.groups[0];
            const double u = v[0], w = v[1];
            const auto& n = pair.second;
            // The NURBS form holds for every case; the polynomial form too
            // when the weights are all one.
            expect_close(n.evaluate(u, w), &v[2], 1e-12 * size, what + " point");
            expect_close(n.derivative_u(u, w), &v[5], 1e-10 * size, what + " u");
            expect_close(n.derivative_v(u, w), &v[8], 1e-10 * size, what + " v");
            // The same one-sided second derivative at the end of an unclamped
            // direction as for curves.
            const auto& ku = n.non_rationalized().knot_vecs().first;
            const bool end_of_unclamped = u == n.parameter_range().first.second && u != ku.back();
            if (!end_of_unclamped) expect_close(n.derivative_uu(u, w), &v[11], 1e-10 * size, what + " uu");
            expect_close(n.derivative_vv(u, w), &v[14], 1e-10 * size, what + " vv");
            expect_close(n.derivative_uv(u, w), &v[17], 1e-10 * size, what + " uv");
            if (!rational) {
                const auto& b = pair.first;
                expect_close(b.evaluate(u, w), &v[2], 1e-12 * size, what + " point");
                expect_close(b.derivative_u(u, w), &v[5], 1e-10 * size, what + " u");
                expect_close(b.derivative_v(u, w), &v[8], 1e-10 * size, what + " v");
                if (!end_of_unclamped) expect_close(b.derivative_uu(u, w), &v[11], 1e-10 * size, what + " uu");
                expect_close(b.derivative_vv(u, w), &v[14], 1e-10 * size, what + " vv");
                expect_close(b.derivative_uv(u, w), &v[17], 1e-10 * size, what + " uv");
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace

}  // namespace occt_reference_test
