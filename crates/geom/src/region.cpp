// Building the planar graph of a set of chains: segments, crossings, nodes on
// a tolerance lattice, gap bridges; plus pruning and component labels.

#include "plinwark_geom/region.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_geom/bounds.hpp"

namespace plinwark_geom::region {

namespace {

// Key that orders doubles by the IEEE total order (-NaN < -inf < ... < -0 <
// +0 < ... < +inf < +NaN) when compared as signed integers.
std::int64_t total_key(double v) {
    auto b = std::bit_cast<std::int64_t>(v);
    return b ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(b >> 63) >> 1);
}

bool total_less(double a, double b) { return total_key(a) < total_key(b); }

// round() with halves away from zero, converted to a signed 64-bit integer
// with saturation; NaN gives 0.
std::int64_t round_saturating(double v) {
    const double r = std::round(v);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

struct Segment {
    Vec2 start;
    Vec2 end;
    ChainIndex chain = 0;
};

// The grid cells a segment is registered in, along one axis: first,
// first + step, ... up to last (inclusive).
struct Span {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t step = 1;
};

struct Registration {
    Span cols;
    Span rows;
};

// One axis of the crossing search grid.
struct Axis {
    double origin = 0.0;
    double cell = 1e-12;
    std::uint32_t count = 1;

    // The cell index of coordinate v, clamped to 0..count-1 (NaN gives 0).
    std::uint32_t index(double v) const {
        const double f = std::floor((v - origin) / cell);
        if (!(f > 0.0)) return 0;
        if (f >= static_cast<double>(count - 1)) return count - 1;
        return static_cast<std::uint32_t>(f);
    }
};

Span full_span(std::uint32_t lo, std::uint32_t hi) { return {lo, hi, 1}; }

// The thinned lattice of a long segment: every max(d/64, 1)-th cell.
Span thinned_span(std::uint32_t lo, std::uint32_t hi) {
    const std::uint32_t d = hi - lo;
    const std::uint32_t step = std::max<std::uint32_t>(d / 64, 1);
    return {lo, lo + d / step * step, step};
}

// Everything the crossing search needs of the grid.
struct Grid {
    // Lower-left corner of all segment ends: the origin of the grid and of
    // the node lattice.
    Vec2 origin;
    std::uint32_t n = 1;
    std::vector<Registration> regs;  // per segment
    std::uint32_t max_col_step = 1;
    std::uint32_t max_row_step = 1;
};

Grid register_segments(const std::vector<Segment>& segs) {
    std::vector<Vec2> ends;
    ends.reserve(segs.size() * 2);
    for (const Segment& s : segs) {
        ends.push_back(s.start);
        ends.push_back(s.end);
    }
    const Bounds2 box = Bounds2::from_points(ends);

    Grid grid;
    grid.origin = box.min;
    const double root = std::ceil(std::sqrt(static_cast<double>(segs.size())));
    grid.n = static_cast<std::uint32_t>(std::clamp(root, 1.0, static_cast<double>(MAX_GRID_SIZE)));
    const double n = grid.n;
    const Axis ax{box.min.x, std::max((box.max.x - box.min.x) / n, 1e-12), grid.n};
    const Axis ay{box.min.y, std::max((box.max.y - box.min.y) / n, 1e-12), grid.n};

    grid.regs.reserve(segs.size());
    for (const Segment& s : segs) {
        const std::uint32_t c0 = ax.index(std::min(s.start.x, s.end.x));
        const std::uint32_t c1 = ax.index(std::max(s.start.x, s.end.x));
        const std::uint32_t r0 = ay.index(std::min(s.start.y, s.end.y));
        const std::uint32_t r1 = ay.index(std::max(s.start.y, s.end.y));
        const std::uint64_t cells = std::uint64_t{c1 - c0 + 1} * std::uint64_t{r1 - r0 + 1};
        Registration reg;
        if (cells <= MAX_CELLS_PER_SEGMENT) {
            reg = {full_span(c0, c1), full_span(r0, r1)};
        } else {
            reg = {thinned_span(c0, c1), thinned_span(r0, r1)};
        }
        grid.max_col_step = std::max(grid.max_col_step, reg.cols.step);
        grid.max_row_step = std::max(grid.max_row_step, reg.rows.step);
        grid.regs.push_back(reg);
    }
    return grid;
}

// Whether two directions count as parallel: |den| below 1e-14 times the
// product of their lengths (at least 1e-300). Most pairs are decided from the
// squared lengths, whose square root is within a few units in the last place
// of the product of the two hypot values; only a cross product within a
// relative 1e-12 of the threshold, or lengths whose squares would overflow
// or underflow, are decided with hypot itself.
bool parallel(Vec2 dg, Vec2 dh, double den) {
    const double a = std::fabs(den);
    const double sq = dg.dot(dg) * dh.dot(dh);
    if (sq >= 1e-280 && sq <= 1e280) {
        const double threshold = std::sqrt(sq) * 1e-14;
        if (a >= threshold * (1.0 + 1e-12)) return false;
        if (a < threshold * (1.0 - 1e-12)) return true;
    }
    return a < std::max(std::hypot(dg.x, dg.y) * std::hypot(dh.x, dh.y), 1e-300) * 1e-14;
}

// Intersects segments g and h (g the smaller index) and appends the crossing
// parameters on both to `params`.
void intersect(const std::vector<Segment>& segs, std::uint32_t gi, std::uint32_t hi,
               std::vector<std::pair<std::uint32_t, double>>& params) {
    const Segment& g = segs[gi];
    const Segment& h = segs[hi];
    const Vec2 dg = g.end - g.start;
    const Vec2 dh = h.end - h.start;
    const double den = dg.x * dh.y - dg.y * dh.x;
    // Parallel and collinear segments are left unsplit.
    if (parallel(dg, dh, den)) return;
    const Vec2 w = h.start - g.start;
    const double sg = (w.x * dh.y - w.y * dh.x) / den;
    const double sh = (w.x * dg.y - w.y * dg.x) / den;
    auto in_range = [](double s) { return s >= -1e-9 && s <= 1.000000001; };
    if (!in_range(sg) || !in_range(sh)) return;
    const Vec2 x = g.start + sg * dg;
    // The parameter of x projected on each segment; a NaN stays NaN.
    auto param = [](Vec2 off, Vec2 d) {
        const double len_sq = d.dot(d);
        const double t = len_sq <= 1e-18 ? 0.0 : off.dot(d) / len_sq;
        return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    };
    params.emplace_back(gi, param(x - g.start, dg));
    params.emplace_back(hi, param(x - h.start, dh));
}

// Whether a cell is the first one (lowest column, then lowest row) that two
// segments both registered in, given the offsets of that cell from the first
// registered column and row of each. Two segments' shared columns run in
// steps of lcm(step g, step h); the cell is the first shared column when the
// column one such step further left is missing from one of them.
bool first_shared(const Registration& g, const Registration& h, std::uint32_t col, std::uint32_t row) {
    const std::uint32_t lc = std::lcm(g.cols.step, h.cols.step);
    if (col - g.cols.first >= lc && col - h.cols.first >= lc) return false;
    const std::uint32_t lr = std::lcm(g.rows.step, h.rows.step);
    return row - g.rows.first < lr || row - h.rows.first < lr;
}

// Finds all crossings between segments that share a grid cell, intersecting
// each such pair exactly once. Rather than remembering the tested pairs, a
// pair is intersected only in the first cell it shares. To keep the work
// proportional to the number of distinct pairs even when many segments
// share many cells, a cell only pairs up segments that can have it as their
// first shared cell: those whose column (row) offset in the cell is below
// their step times the largest step, since the first shared column is less
// than lcm(step g, step h) <= step g * largest step to the right of one of
// the two first columns. False when more than MAX_TESTED_PAIRS pairs would
// be intersected.
bool find_crossings(const std::vector<Segment>& segs, const Grid& grid,
                    std::vector<std::pair<std::uint32_t, double>>& params) {
    const std::uint32_t n = grid.n;
    const auto& regs = grid.regs;

    // All pairs within one cell are distinct pairs, so a cell holding more
    // than about 6,300 segments settles the outcome before any intersection.
    {
        std::vector<std::uint32_t> per_cell(std::size_t{n} * n, 0);
        for (const Registration& r : regs) {
            for (std::uint32_t y = r.rows.first; y <= r.rows.last; y += r.rows.step) {
                std::uint32_t* row = per_cell.data() + std::size_t{y} * n;
                for (std::uint32_t x = r.cols.first; x <= r.cols.last; x += r.cols.step) ++row[x];
            }
        }
        for (const std::uint64_t k : per_cell) {
            if (k * (k - (k > 0)) / 2 > MAX_TESTED_PAIRS) return false;
        }
    }

    // Segments per registered row, in ascending segment order.
    std::vector<std::uint64_t> row_start(std::size_t{n} + 1, 0);
    for (const Registration& r : regs) {
        for (std::uint32_t y = r.rows.first; y <= r.rows.last; y += r.rows.step) ++row_start[y + 1];
    }
    for (std::uint32_t y = 0; y < n; ++y) row_start[y + 1] += row_start[y];
    std::vector<std::uint32_t> row_items(row_start[n]);
    {
        std::vector<std::uint64_t> fill(row_start.begin(), row_start.end() - 1);
        for (std::uint32_t k = 0; k < regs.size(); ++k) {
            const Span& rows = regs[k].rows;
            for (std::uint32_t y = rows.first; y <= rows.last; y += rows.step) row_items[fill[y]++] = k;
        }
    }

    std::uint64_t tested = 0;
    std::vector<std::uint64_t> col_start(std::size_t{n} + 1);
    std::vector<std::uint64_t> fill(n);
    std::vector<std::uint32_t> cell_items;
    std::vector<std::uint32_t> both;      // near in column and row
    std::vector<std::uint32_t> col_near;  // near in column only
    std::vector<std::uint32_t> row_near;  // near in row only

    auto test = [&](std::uint32_t a, std::uint32_t b) {
        intersect(segs, std::min(a, b), std::max(a, b), params);
        return ++tested <= MAX_TESTED_PAIRS;
    };

    for (std::uint32_t y = 0; y < n; ++y) {
        const std::uint64_t lo = row_start[y];
        const std::uint64_t hi = row_start[y + 1];
        if (hi - lo < 2) continue;

        // The cells of this row, each listing its segments in ascending order.
        std::fill(col_start.begin(), col_start.end(), 0);
        for (std::uint64_t i = lo; i < hi; ++i) {
            const Span& cols = regs[row_items[i]].cols;
            for (std::uint32_t x = cols.first; x <= cols.last; x += cols.step) ++col_start[x + 1];
        }
        for (std::uint32_t x = 0; x < n; ++x) col_start[x + 1] += col_start[x];
        cell_items.resize(col_start[n]);
        std::copy(col_start.begin(), col_start.end() - 1, fill.begin());
        for (std::uint64_t i = lo; i < hi; ++i) {
            const std::uint32_t k = row_items[i];
            const Span& cols = regs[k].cols;
            for (std::uint32_t x = cols.first; x <= cols.last; x += cols.step) cell_items[fill[x]++] = k;
        }

        for (std::uint32_t x = 0; x < n; ++x) {
            const std::uint64_t a = col_start[x];
            const std::uint64_t b = col_start[x + 1];
            if (b - a < 2) continue;
            both.clear();
            col_near.clear();
            row_near.clear();
            for (std::uint64_t i = a; i < b; ++i) {
                const std::uint32_t k = cell_items[i];
                const Registration& r = regs[k];
                const bool cn = x - r.cols.first < r.cols.step * grid.max_col_step;
                const bool rn = y - r.rows.first < r.rows.step * grid.max_row_step;
                if (cn && rn) {
                    both.push_back(k);
                } else if (cn) {
                    col_near.push_back(k);
                } else if (rn) {
                    row_near.push_back(k);
                }
            }
            // Pairs with a segment near in both directions: with each other
            // (once) and with every other segment of the cell.
            for (std::size_t i = 0; i < both.size(); ++i) {
                const std::uint32_t g = both[i];
                for (std::size_t j = i + 1; j < both.size(); ++j) {
                    const std::uint32_t h = both[j];
                    if (first_shared(regs[g], regs[h], x, y) && !test(g, h)) return false;
                }
            }
            if (!both.empty()) {
                for (std::uint64_t i = a; i < b; ++i) {
                    const std::uint32_t h = cell_items[i];
                    const Registration& rh = regs[h];
                    const bool h_both = x - rh.cols.first < rh.cols.step * grid.max_col_step &&
                                        y - rh.rows.first < rh.rows.step * grid.max_row_step;
                    if (h_both) continue;
                    for (const std::uint32_t g : both) {
                        if (first_shared(regs[g], rh, x, y) && !test(g, h)) return false;
                    }
                }
            }
            // Pairs of a segment near in column only with one near in row only.
            for (const std::uint32_t g : col_near) {
                for (const std::uint32_t h : row_near) {
                    if (first_shared(regs[g], regs[h], x, y) && !test(g, h)) return false;
                }
            }
        }
    }
    return true;
}

// Maps points to nodes: two points share a node exactly when they round to
// the same point of the lattice of side t anchored at the origin. The lattice
// keys live in an open-addressing table with linear probing, kept at most
// half full.
class NodeLookup {
public:
    NodeLookup(Graph& graph, Vec2 origin, double t) : graph_(graph), origin_(origin), t_(t) { rehash(64); }

    NodeId node_of(Vec2 p) {
        const std::int64_t kx = round_saturating((p.x - origin_.x) / t_);
        const std::int64_t ky = round_saturating((p.y - origin_.y) / t_);
        for (std::size_t i = slot_of(kx, ky);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.id == EMPTY) {
                const NodeId id = graph_.nodes.size();
                s = {kx, ky, id};
                graph_.nodes.push_back(p);
                graph_.adjacency.emplace_back();
                if (++used_ * 2 > slots_.size()) rehash(slots_.size() * 2);
                return id;
            }
            if (s.kx == kx && s.ky == ky) return s.id;
        }
    }

    // Makes room for `count` keys without growing.
    void reserve(std::size_t count) {
        if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
    }

private:
    static constexpr NodeId EMPTY = std::numeric_limits<NodeId>::max();
    struct Slot {
        std::int64_t kx = 0;
        std::int64_t ky = 0;
        NodeId id = EMPTY;
    };

    std::size_t slot_of(std::int64_t kx, std::int64_t ky) const {
        return EdgeKeyHash{}(EdgeKey{static_cast<std::uint64_t>(kx), static_cast<std::uint64_t>(ky)}) & mask_;
    }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        mask_ = capacity - 1;
        for (const Slot& s : old) {
            if (s.id == EMPTY) continue;
            std::size_t i = slot_of(s.kx, s.ky);
            while (slots_[i].id != EMPTY) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    Graph& graph_;
    Vec2 origin_;
    double t_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

// Joins nodes of degree 1 that lie at most `gap` apart, nearest first.
void bridge_gaps(Graph& graph, double gap) {
    struct End {
        NodeId node;
        double x;
    };
    std::vector<End> ends;
    for (NodeId i = 0; i < graph.adjacency.size() && ends.size() < MAX_BRIDGE_ENDS; ++i) {
        if (graph.adjacency[i].size() == 1) ends.push_back({i, graph.nodes[i].x});
    }
    std::stable_sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return total_less(a.x, b.x); });

    std::vector<bool> used(ends.size(), false);
    std::uint64_t budget = BRIDGE_BUDGET;
    for (std::size_t e = 0; e < ends.size(); ++e) {
        if (used[e]) continue;
        if (budget == 0) break;
        const Vec2 pe = graph.nodes[ends[e].node];
        const auto& ne = graph.adjacency[ends[e].node];

        // First end whose x is at least pe.x - gap.
        const double from = pe.x - gap;
        std::size_t lo = 0;
        std::size_t hi = ends.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (ends[mid].x < from) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }

        std::optional<std::size_t> best;
        double best_d = 0.0;
        for (std::size_t j = lo; j < ends.size() && ends[j].x <= pe.x + gap && budget > 0; ++j) {
            --budget;
            if (j == e || used[j]) continue;
            const NodeId c = ends[j].node;
            if (std::find(ne.begin(), ne.end(), c) != ne.end()) continue;
            const Vec2 pc = graph.nodes[c];
            // hypot is never below either leg, so a candidate further than
            // the gap in y alone is out without computing it.
            if (std::fabs(pe.y - pc.y) > gap) continue;
            const double d = std::hypot(pe.x - pc.x, pe.y - pc.y);
            if (!(d <= gap)) continue;
            if (!best || d < best_d) {
                best = j;
                best_d = d;
            }
        }
        if (!best) continue;

        const NodeId a = ends[e].node;
        const NodeId c = ends[*best].node;
        std::optional<ChainIndex> chain;
        if (!graph.adjacency[a].empty()) {
            const NodeId first = graph.adjacency[a].front();
            const auto it = graph.edge_sources.find({std::min(a, first), std::max(a, first)});
            if (it != graph.edge_sources.end()) chain = it->second;
        }
        graph.adjacency[a].push_back(c);
        graph.adjacency[c].push_back(a);
        if (chain) graph.edge_sources.insert_or_assign(EdgeKey{std::min(a, c), std::max(a, c)}, *chain);
        used[e] = true;
        used[*best] = true;
    }
}

}  // namespace

std::optional<Graph> build(std::span<const Chain> chains, double tol) {
    const double t = tol > 1e-12 ? tol : 1e-12;

    std::vector<Segment> segs;
    for (std::size_t ci = 0; ci < chains.size(); ++ci) {
        const Chain& chain = chains[ci];
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const Vec2 p = chain[i - 1];
            const Vec2 q = chain[i];
            if (!p.is_finite() || !q.is_finite()) continue;
            if (std::isfinite(t) && std::hypot(p.x - q.x, p.y - q.y) <= t) continue;
            segs.push_back({p, q, ci});
            if (segs.size() > MAX_SEGMENTS) return std::nullopt;
        }
    }
    if (segs.empty()) return std::nullopt;

    const Grid grid = register_segments(segs);
    std::vector<std::pair<std::uint32_t, double>> crossings;
    if (!find_crossings(segs, grid, crossings)) return std::nullopt;

    // Split parameters per segment: both ends, then the crossings.
    std::vector<std::size_t> start(segs.size() + 1, 0);
    for (const auto& [k, s] : crossings) ++start[k + 1];
    for (std::size_t k = 0; k < segs.size(); ++k) start[k + 1] += start[k];
    std::vector<double> split(crossings.size());
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (const auto& [k, s] : crossings) split[fill[k]++] = s;
    }
    crossings = {};

    Graph graph;
    graph.segment_starts.reserve(segs.size());
    NodeLookup lookup(graph, grid.origin, t);
    lookup.reserve(std::min<std::size_t>(segs.size() * 2 + split.size(), std::size_t{1} << 20));
    graph.edge_sources.reserve(segs.size() + split.size());
    std::vector<double> params;
    std::vector<NodeId> ids;
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const Segment& s = segs[k];
        params.assign({0.0, 1.0});
        params.insert(params.end(), split.begin() + static_cast<std::ptrdiff_t>(start[k]),
                      split.begin() + static_cast<std::ptrdiff_t>(start[k + 1]));
        std::sort(params.begin(), params.end(), total_less);
        std::size_t kept = 0;
        for (const double u : params) {
            if (kept > 0 && std::fabs(u - params[kept - 1]) < 1e-12) continue;
            params[kept++] = u;
        }
        params.resize(kept);

        graph.segment_starts.push_back({lookup.node_of(s.start), s.chain});
        const Vec2 d = s.end - s.start;
        ids.clear();
        for (const double u : params) ids.push_back(lookup.node_of({d.x * u + s.start.x, d.y * u + s.start.y}));
        for (std::size_t i = 1; i < ids.size(); ++i) {
            const NodeId a = ids[i - 1];
            const NodeId b = ids[i];
            if (a == b) continue;
            // An edge is recorded exactly when it joins the adjacency lists.
            if (graph.edge_sources.try_emplace({std::min(a, b), std::max(a, b)}, s.chain).second) {
                graph.adjacency[a].push_back(b);
                graph.adjacency[b].push_back(a);
            }
        }
    }
    return graph;
}

std::optional<Graph> build_gap(std::span<const Chain> chains, double tol, double gap) {
    std::optional<Graph> graph = build(chains, tol);
    if (graph && std::isfinite(gap) && gap > tol) bridge_gaps(*graph, gap);
    return graph;
}

Graph prune(const Graph& graph) {
    const std::size_t n = graph.nodes.size();
    const std::size_t lists = std::min(n, graph.adjacency.size());
    // Removal is lazy: a node whose list is emptied is marked gone, and since
    // its one remaining neighbour is the only node listing it, dropping gone
    // nodes from the lists at the end removes exactly the right entries.
    std::vector<std::size_t> degree(n, 0);
    std::vector<bool> gone(n, false);
    std::vector<NodeId> stack;
    for (std::size_t i = 0; i < lists; ++i) {
        degree[i] = graph.adjacency[i].size();
        if (degree[i] == 1) stack.push_back(i);
    }
    while (!stack.empty()) {
        const NodeId c = stack.back();
        stack.pop_back();
        if (degree[c] != 1) continue;
        NodeId e = 0;
        bool found = false;
        for (const NodeId k : graph.adjacency[c]) {
            if (k >= n || !gone[k]) {
                e = k;
                found = true;
                break;
            }
        }
        gone[c] = true;
        degree[c] = 0;
        if (!found || e >= n) continue;
        if (--degree[e] == 1) stack.push_back(e);
    }

    Graph out;
    out.nodes = graph.nodes;
    out.adjacency.resize(n);
    for (std::size_t i = 0; i < lists; ++i) {
        if (gone[i]) continue;
        for (const NodeId k : graph.adjacency[i]) {
            if (k >= n || !gone[k]) out.adjacency[i].push_back(k);
        }
    }
    return out;
}

std::vector<std::uint64_t> components(const Graph& graph) {
    const std::size_t n = graph.nodes.size();
    constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::uint64_t> label(n, none);
    std::uint64_t next = 0;
    std::vector<NodeId> stack;
    for (NodeId i = 0; i < n; ++i) {
        if (label[i] != none) continue;
        stack.push_back(i);
        while (!stack.empty()) {
            const NodeId c = stack.back();
            stack.pop_back();
            if (label[c] != none) continue;
            label[c] = next;
            if (c >= graph.adjacency.size()) continue;
            for (const NodeId k : graph.adjacency[c]) {
                if (k < n && label[k] == none) stack.push_back(k);
            }
        }
        ++next;
    }
    return label;
}

}  // namespace plinwark_geom::region
