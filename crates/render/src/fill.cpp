#include "plinwark_render/fill.hpp"
#include "plinwark_render/wide.hpp"

#include <algorithm>
#include <cmath>

namespace plinwark_render::fill {

namespace {

struct Edge {
    double x0, y0, x1, y1;
};

struct Crossing {
    double mid, lo, hi;
};

bool total_less(double a, double b) {
    // IEEE total order for the values we meet (finite): plain less, with -0 before +0.
    if (a == b) return std::signbit(a) && !std::signbit(b);
    return a < b;
}

}  // namespace

std::vector<Vec2> triangulate_evenodd(const std::vector<std::vector<Vec2>>& loops) {
    std::vector<Edge> edges;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec2 a = loop[i];
            const Vec2 b = loop[(i + 1) % loop.size()];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
            if (std::abs(b.y - a.y) <= 1e-15) continue;
            if (a.y < b.y) {
                edges.push_back({a.x, a.y, b.x, b.y});
            } else {
                edges.push_back({b.x, b.y, a.x, a.y});
            }
            if (edges.size() > MAX_FILL_EDGES) return {};
        }
    }
    std::vector<Vec2> out;
    if (edges.empty()) return out;

    std::vector<double> heights;
    heights.reserve(edges.size() * 2);
    for (const Edge& e : edges) {
        heights.push_back(e.y0);
        heights.push_back(e.y1);
    }
    std::sort(heights.begin(), heights.end(), total_less);
    std::vector<double> kept;
    for (double h : heights) {
        if (kept.empty() || std::abs(h - kept.back()) >= 1e-12) kept.push_back(h);
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return total_less(a.y0, b.y0); });

    std::vector<const Edge*> active;
    std::vector<Crossing> xs;
    std::size_t cursor = 0;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const double ylo = kept[k];
        const double yhi = kept[k + 1];
        const double ymid = (ylo + yhi) * 0.5;
        while (cursor < edges.size() && edges[cursor].y0 <= ymid) active.push_back(&edges[cursor++]);
        std::erase_if(active, [ymid](const Edge* e) { return e->y1 <= ymid; });
        xs.clear();
        for (const Edge* e : active) {
            auto x_at = [e](double y) { return e->x0 + (y - e->y0) / (e->y1 - e->y0) * (e->x1 - e->x0); };
            xs.push_back({x_at(ymid), x_at(ylo), x_at(yhi)});
        }
        std::stable_sort(xs.begin(), xs.end(),
                         [](const Crossing& a, const Crossing& b) { return total_less(a.mid, b.mid); });
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const Crossing& a = xs[i];
            const Crossing& b = xs[i + 1];
            out.push_back({a.lo, ylo});
            out.push_back({b.lo, ylo});
            out.push_back({b.hi, yhi});
            out.push_back({a.lo, ylo});
            out.push_back({b.hi, yhi});
            out.push_back({a.hi, yhi});
        }
        if (out.size() > MAX_FILL_VERTICES) break;
    }
    return out;
}

std::vector<Vec2> wide_polyline(const plinwark_doc::entity::LwPolyline& pl, double tol) {
    // Each segment on its own, with the widths of the vertex it starts at.
    std::vector<Vec2> out;
    for (const auto& run : wide::segment_runs(pl, tol)) {
        for (std::size_t j = 0; j + 1 < run.size(); ++j) wide::quad(out, run[j], run[j + 1]);
    }
    return out;
}

}  // namespace plinwark_render::fill
