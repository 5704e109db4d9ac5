#include "plinwark_render/text.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "plinwark_fonts/ttf.hpp"
#include "plinwark_render/fill.hpp"

namespace plinwark_render::text {

namespace {

struct Key {
    std::uintptr_t font_data = 0;
    std::uint64_t font_len = 0;
    std::uint32_t face_index = 0;
    std::uint16_t glyph_id = 0;
    MeshDetail detail;

    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        std::size_t h = std::hash<std::uintptr_t>{}(k.font_data);
        auto mix = [&h](std::uint64_t v) {
            h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
        };
        mix(k.font_len);
        mix(k.face_index);
        mix(k.glyph_id);
        mix(k.detail.tag);
        mix(static_cast<std::uint64_t>(k.detail.tag == 1 ? k.detail.level : 0));
        return h;
    }
};

struct Entry {
    plinwark_fonts::TextFont font;  // keeps the font bytes (part of the key) alive
    std::shared_ptr<const Mesh> mesh;
};

struct Cache {
    std::shared_mutex lock;
    std::unordered_map<Key, Entry, KeyHash> entries;
    std::uint64_t total_bytes = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

}  // namespace

MeshDetail detail_for(const double m[4], double a) {
    const double sx = std::hypot(m[0], m[1]);
    const double sy = std::hypot(m[2], m[3]);
    const double h = std::hypot(sx, sy);
    if (!(a > 0.0 && std::isfinite(a)) || !(h > 0.0 && std::isfinite(h))) return {0, 0};
    if (2.0 * a >= 1000.0 * h) return {2, 0};
    const double o = 0.25 * a / h;
    if (!std::isfinite(o) || o < 0.0625) return {0, 0};
    double n = std::floor(std::log2(o));
    n = std::max(-4.0, std::min(16.0, n));
    return {1, static_cast<std::int16_t>(n)};
}

std::vector<Vec2> simplify(const std::vector<Vec2>& points, double tolerance) {
    if (points.size() <= 4) return points;
    std::vector<Vec2> pts = points;
    if (pts.back().x != pts.front().x || pts.back().y != pts.front().y) pts.push_back(pts.front());
    const std::size_t N = pts.size();
    std::vector<bool> kept(N, false);
    kept[0] = kept[N - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, N - 1}};
    std::size_t work = 0;
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (s >= N || e >= N) continue;
        const Vec2 A = pts[s];
        const Vec2 d = pts[e] - A;
        const double dd = d.len_sq();
        double best = tolerance;
        std::size_t far = SIZE_MAX;
        for (std::size_t i = s + 1; i < e; ++i) {
            if (++work > MAX_SIMPLIFY_WORK) return points;
            const Vec2 P = pts[i];
            double dist;
            if (dd > 0.0) {
                const double t = std::clamp((P - A).dot(d) / dd, 0.0, 1.0);
                dist = (P - (A + d * t)).len();
            } else {
                dist = (P - A).len();
            }
            if (dist > best) {
                best = dist;
                far = i;
            }
        }
        if (far != SIZE_MAX) {
            kept[far] = true;
            stack.emplace_back(s, far);
            stack.emplace_back(far, e);
        }
    }
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < N; ++i) {
        if (kept[i]) out.push_back(pts[i]);
    }
    if (out.size() <= 3) return points;
    return out;
}

std::shared_ptr<const Mesh> mesh(const plinwark_fonts::TextGlyph& glyph, const double linear[4], double resolution) {
    const MeshDetail detail = detail_for(linear, resolution);
    Key key;
    if (glyph.font.data) {
        key.font_data = reinterpret_cast<std::uintptr_t>(glyph.font.data->id());
        key.font_len = glyph.font.data->size();
    }
    key.face_index = glyph.font.index;
    key.glyph_id = glyph.glyph_id;
    key.detail = detail;
    Cache& c = cache();
    {
        std::shared_lock lock(c.lock);
        if (auto it = c.entries.find(key); it != c.entries.end()) return it->second.mesh;
    }
    auto empty = std::make_shared<Mesh>();
    if (!glyph.font.data) return empty;
    const plinwark_fonts::ttf::Face face{*glyph.font.data, glyph.font.index};
    const auto outline = plinwark_fonts::ttf::outline(face, true, glyph.glyph_id);
    auto full = std::make_shared<const std::vector<std::vector<Vec2>>>(outline->contours);
    std::size_t total_points = 0;
    for (const auto& contour : *full) {
        total_points += contour.size();
        for (Vec2 p : contour) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > MAX_OUTLINE_COORD ||
                std::abs(p.y) > MAX_OUTLINE_COORD)
                return empty;
        }
    }
    if (total_points > MAX_OUTLINE_POINTS) return empty;

    std::shared_ptr<const std::vector<std::vector<Vec2>>> chosen;
    if (detail.tag == 0) {
        chosen = full;
    } else if (detail.tag == 1) {
        auto simplified = std::make_shared<std::vector<std::vector<Vec2>>>();
        const double tol = std::ldexp(1.0, detail.level);
        for (const auto& contour : *full) simplified->push_back(simplify(contour, tol));
        chosen = simplified;
    } else {
        Vec2 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        Vec2 hi = -lo;
        for (const auto& contour : *full) {
            for (Vec2 p : contour) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
        }
        auto box = std::make_shared<std::vector<std::vector<Vec2>>>();
        if (lo.x <= hi.x && lo.y <= hi.y)
            box->push_back({{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}, {lo.x, lo.y}});
        chosen = box;
    }
    // Even-odd fill of the chosen contours.
    auto m = std::make_shared<Mesh>();
    m->triangles = fill::triangulate_evenodd(*chosen);
    m->contours = chosen;
    std::uint64_t contour_points = 0;
    for (const auto& contour : *chosen) contour_points += contour.size();
    std::uint64_t estimate = sat_mul(16, sat_add(contour_points, m->triangles.capacity()));
    estimate = sat_add(estimate, sat_mul(24, chosen->size()));
    estimate = sat_add(estimate, 96);
    if (estimate > CACHE_MAX_BYTES) return m;
    {
        std::unique_lock lock(c.lock);
        if (c.entries.size() >= CACHE_MAX_ENTRIES ||
            (!c.entries.empty() && sat_add(c.total_bytes, estimate) > CACHE_MAX_BYTES)) {
            c.entries.clear();
            c.total_bytes = 0;
        }
        if (c.entries.empty()) c.total_bytes = 0;
        if (!c.entries.contains(key)) {
            c.total_bytes = sat_add(c.total_bytes, estimate);
            c.entries.emplace(key, Entry{glyph.font, m});
        }
    }
    return m;
}

CacheStats cache_stats() {
    Cache& c = cache();
    std::shared_lock lock(c.lock);
    return {c.entries.size(), c.total_bytes};
}

void clear_cache() {
    Cache& c = cache();
    std::unique_lock lock(c.lock);
    c.entries.clear();
    c.total_bytes = 0;
}

}  // namespace plinwark_render::text
