#include "plinwark_solid/storage.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace plinwark_solid {

namespace {

using plinwark_support::json::Value;

constexpr std::string_view WEIGHT = "Invalid NURBS control-point weight";
constexpr std::string_view COORDS = "Invalid control-point coordinates";

Check point(const Value& p, bool rational) {
    double weight = 1.0;
    bool has_weight = false;
    std::vector<const Value*> coords;
    if (p.is_array()) {
        const auto& a = p.as_array();
        if (a.size() < 2 || a.size() > 4) return refuse("Invalid control-point dimension");
        if (rational && a.size() == 2) return refuse("Missing NURBS control-point weight");
        const bool weighted = a.size() == 4 || (rational && a.size() == 3);
        const std::size_t ncoords = weighted ? a.size() - 1 : a.size();
        if (weighted) {
            has_weight = true;
            weight = a.back().is_number() ? a.back().as_double() : 0.0;
        }
        for (std::size_t i = 0; i < ncoords; ++i) coords.push_back(&a[i]);
    } else if (p.is_object()) {
        const auto& o = p.as_object();
        if (o.size() < 2 || o.size() > 4) return refuse(COORDS);
        const Value* x = nullptr;
        const Value* y = nullptr;
        const Value* z = nullptr;
        const Value* w = nullptr;
        for (const auto& [key, v] : o) {
            if (key == "x")
                x = &v;
            else if (key == "y")
                y = &v;
            else if (key == "z")
                z = &v;
            else if (key == "w")
                w = &v;
            else
                return refuse(COORDS);
        }
        if (x == nullptr || y == nullptr) return refuse(COORDS);
        if (w != nullptr) {
            if (!w->is_number()) return refuse(WEIGHT);
            has_weight = true;
            weight = w->as_double();
            coords = {x, y};
            if (z != nullptr) coords.push_back(z);
        } else if (rational) {
            if (z == nullptr || !z->is_number()) return refuse(WEIGHT);
            has_weight = true;
            weight = z->as_double();
            coords = {x, y};
        } else {
            coords = {x, y};
            if (z != nullptr) coords.push_back(z);
        }
    } else {
        return refuse(COORDS);
    }
    if (has_weight && !(std::isfinite(weight) && weight >= 1e-12 && weight <= 1'000'000.0)) return refuse(WEIGHT);
    for (const Value* c : coords) {
        if (!c->is_number()) return refuse("Control points exceed coordinate limits");
        const double v = c->as_double();
        if (!std::isfinite(v) || !(std::fabs(v) / weight <= 16'000'000.0)) {
            return refuse("Control points exceed coordinate limits");
        }
    }
    return {};
}

Check knots(const Value* kv, std::size_t m) {
    if (kv == nullptr || !kv->is_array()) return refuse("Missing curve knot vector");
    const auto& k = kv->as_array();
    if (k.size() < m + 2 || k.size() > m + 17) return refuse("Curve degree must be between 1 and 16");
    double previous = -INFINITY;
    for (const Value& v : k) {
        if (!v.is_number() || !std::isfinite(v.as_double())) return refuse("Invalid curve knot value");
        const double d = v.as_double();
        if (d < previous) return refuse("Curve knots must be non-decreasing");
        previous = d;
    }
    const std::size_t degree = k.size() - m - 1;
    if (!(k[degree].as_double() < k[m].as_double()))
        return refuse("Curve active knot domain must have positive length");
    return {};
}

}  // namespace

Check validate_control_geometry_kind(const Value& points, const Value* knot_vec, const Value* knot_vecs,
                                     bool rational) {
    if (!points.is_array()) return refuse("Invalid curve control points");
    const auto& rows = points.as_array();
    const std::size_t n = rows.size();
    if (n < 1 || n > 512) return refuse("Curve control-point count exceeds limits");
    const Value& first = rows.front();
    const bool surface = first.is_array() && !first.as_array().empty() &&
                         (first.as_array().front().is_array() || first.as_array().front().is_object());
    if (!surface) {
        for (const Value& p : rows) PLINWARK_SOLID_TRY(point(p, rational));
        return knots(knot_vec, n);
    }
    if (n > 128) return refuse("Too many surface control-point rows");
    const std::size_t c = first.as_array().size();
    if (c < 1 || c > 128) return refuse("Too many surface control-point columns");
    for (const Value& row : rows) {
        if (!row.is_array()) return refuse("Invalid surface control-point row");
        if (row.as_array().size() != c) return refuse("Ragged surface control points");
        for (const Value& p : row.as_array()) PLINWARK_SOLID_TRY(point(p, rational));
    }
    if (knot_vecs == nullptr || !knot_vecs->is_array()) return refuse("Invalid surface knot vectors");
    const auto& kvs = knot_vecs->as_array();
    PLINWARK_SOLID_TRY(knots(kvs.size() > 0 ? &kvs[0] : nullptr, n));
    return knots(kvs.size() > 1 ? &kvs[1] : nullptr, c);
}

Check validate_topology(const Value& topology) {
    constexpr std::string_view VERSION = "Unsupported or missing native solid topology version";
    if (!topology.is_object()) return refuse(VERSION);
    const Value* schema = topology.find("schema");
    if (schema == nullptr || schema->type() != Value::Type::UInt || schema->as_uint() != 1) return refuse(VERSION);
    const Value* kernel = topology.find("kernel");
    if (kernel == nullptr || !kernel->is_string() || kernel->as_string() != TOPOLOGY_SCHEMA_KERNEL) {
        return refuse(VERSION);
    }
    if (topology.find("solid") == nullptr) return refuse(VERSION);

    struct Item {
        const Value* v;
        std::size_t depth;
    };
    std::vector<Item> stack{{&topology, 0}};
    std::size_t visited = 0;
    std::uint64_t text = 0;
    std::vector<std::size_t> order;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (visited > 499'999 || item.depth > 64) return refuse("Solid topology exceeds complexity limits");
        const Value& v = *item.v;
        if (v.is_number()) {
            const double d = v.as_double();
            if (!std::isfinite(d) || std::fabs(d) > 1e12) {
                return refuse("Solid topology contains non-finite or excessive geometry numbers");
            }
        } else if (v.is_string()) {
            text += v.as_string().size();
            if (text > 16'777'216) return refuse("Solid topology text exceeds limits");
        } else if (v.is_array()) {
            const auto& a = v.as_array();
            if (a.size() > 100'000) return refuse("Solid topology array exceeds limits");
            for (const Value& e : a) stack.push_back({&e, item.depth + 1});
        } else if (v.is_object()) {
            const auto& o = v.as_object();
            if (o.size() > 100'000) return refuse("Solid topology object exceeds limits");
            if (const Value* cp = v.find("control_points")) {
                PLINWARK_SOLID_TRY(validate_control_geometry_kind(*cp, v.find("knot_vec"), v.find("knot_vecs"), false));
            }
            for (std::string_view key : {"NurbsCurve", "NurbsSurface"}) {
                const Value* nurbs = v.find(key);
                if (nurbs == nullptr || !nurbs->is_object()) continue;
                const Value* cp = nurbs->find("control_points");
                if (cp == nullptr) return refuse("Missing NURBS control points");
                PLINWARK_SOLID_TRY(
                    validate_control_geometry_kind(*cp, nurbs->find("knot_vec"), nurbs->find("knot_vecs"), true));
            }
            order.resize(o.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return o[a].first < o[b].first; });
            for (std::size_t i : order) stack.push_back({&o[i].second, item.depth + 1});
        }
        ++visited;
    }
    auto size = serialized_size(topology, TOPOLOGY_BODY_LIMIT, "Solid topology exceeds the 16 MiB body limit");
    if (!size) return std::unexpected(size.error());
    return {};
}

}  // namespace plinwark_solid
