#include "plinwark_render/outline.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <unordered_map>

#include "plinwark_geom/bounds.hpp"

namespace plinwark_render::outline {

namespace {

// A point by the bit patterns of its coordinates, with -0 taken as +0.
struct Key {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    friend bool operator==(const Key&, const Key&) = default;
    friend auto operator<=>(const Key&, const Key&) = default;
};

Key key_of(Vec2 p) { return {std::bit_cast<std::uint64_t>(p.x + 0.0), std::bit_cast<std::uint64_t>(p.y + 0.0)}; }

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

struct KeyHash {
    std::size_t operator()(const Key& k) const { return static_cast<std::size_t>(mix(k.x) ^ (mix(k.y) * 31)); }
};

struct EdgeKey {
    Key a;
    Key b;
    friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct EdgeHash {
    std::size_t operator()(const EdgeKey& e) const {
        return KeyHash{}(e.a) * 1000003u ^ KeyHash {}(e.b);
    }
};

struct Edge {
    Vec2 a;
    Vec2 b;
};

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::vector<std::vector<Vec2>> fill_outlines(const std::vector<Vec2>& points) {
    std::vector<std::vector<Vec2>> out;
    if (points.size() > MAX_OUTLINE_POINTS) {
        const auto box = plinwark_geom::Bounds2::from_points(points);
        if (box.is_empty()) return out;
        out.push_back({box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min});
        return out;
    }
    std::unordered_map<EdgeKey, std::pair<Edge, std::uint32_t>, EdgeHash> counts;
    std::unordered_map<std::uint64_t, std::pair<double, std::vector<std::pair<double, double>>>> runs;
    for (std::size_t t = 0; t + 3 <= points.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            Vec2 a = points[t + static_cast<std::size_t>(k)];
            Vec2 b = points[t + static_cast<std::size_t>((k + 1) % 3)];
            if (!finite(a) || !finite(b)) continue;
            a = {a.x + 0.0, a.y + 0.0};
            b = {b.x + 0.0, b.y + 0.0};
            Key ka = key_of(a);
            Key kb = key_of(b);
            if (ka == kb) continue;
            if (a.y == b.y) {
                auto& run = runs[ka.y];
                run.first = a.y;
                run.second.emplace_back(std::min(a.x, b.x), std::max(a.x, b.x));
                continue;
            }
            if (kb < ka) {
                std::swap(ka, kb);
                std::swap(a, b);
            }
            auto [it, fresh] = counts.try_emplace(EdgeKey{ka, kb}, Edge{a, b}, 0u);
            ++it->second.second;
        }
    }
    std::vector<Edge> edges;
    for (const auto& [k, v] : counts)
        if (v.second % 2 == 1) edges.push_back(v.first);
    std::vector<double> xs;
    for (auto& [bits, run] : runs) {
        const double y = run.first;
        xs.clear();
        for (const auto& [lo, hi] : run.second) {
            xs.push_back(lo);
            xs.push_back(hi);
        }
        std::stable_sort(xs.begin(), xs.end(), [](double p, double q) { return std::strong_order(p, q) < 0; });
        xs.erase(std::unique(xs.begin(), xs.end(),
                             [](double p, double q) {
                                 return std::bit_cast<std::uint64_t>(p) == std::bit_cast<std::uint64_t>(q);
                             }),
                 xs.end());
        std::vector<long> diff(xs.size(), 0);
        const auto at = [&](double v) {
            return static_cast<std::size_t>(
                std::lower_bound(xs.begin(), xs.end(), v,
                                 [](double p, double q) { return std::strong_order(p, q) < 0; }) -
                xs.begin());
        };
        for (const auto& [lo, hi] : run.second) {
            ++diff[at(lo)];
            --diff[at(hi)];
        }
        long sum = 0;
        bool open = false;
        double start = 0;
        double end = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            sum += diff[i];
            if (sum % 2 == 0) continue;
            if (open && end == xs[i]) {
                end = xs[i + 1];
                continue;
            }
            if (open) edges.push_back({{start, y}, {end, y}});
            open = true;
            start = xs[i];
            end = xs[i + 1];
        }
        if (open) edges.push_back({{start, y}, {end, y}});
    }
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> adjacency;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        adjacency[key_of(edges[i].a)].push_back(i);
        adjacency[key_of(edges[i].b)].push_back(i);
    }
    std::vector<bool> used(edges.size(), false);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<Vec2> line{edges[i].a, edges[i].b};
        Key cur = key_of(edges[i].b);
        for (;;) {
            const auto& around = adjacency[cur];
            std::size_t next = edges.size();
            for (std::size_t j : around)
                if (!used[j]) {
                    next = j;
                    break;
                }
            if (next == edges.size()) break;
            used[next] = true;
            const Vec2 other = key_of(edges[next].a) == cur ? edges[next].b : edges[next].a;
            line.push_back(other);
            cur = key_of(other);
        }
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace plinwark_render::outline
