#include "plinwark_io/exact_cut/stock_hashes.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_support/json/canonical.hpp"
#include "plinwark_support/sha256.hpp"

namespace plinwark_io::exact_cut::stock_hashes {

namespace json = plinwark_support::json;
namespace loop = plinwark_solid::loop;
using plinwark_solid::Point;
using plinwark_solid::ProfileLoop;

namespace {

constexpr double BOUND = 1'000'000.0;
constexpr std::size_t MAX_EDGES = 512;

IoError bad(std::string_view message) { return IoError::message_of(std::string(PREFIX) + std::string(message)); }

constexpr std::string_view COORDS = "coordinates must be finite within the native physical bound";
constexpr std::string_view SIZES = "sizes must be positive finite physical millimetres";

bool coord(double v) { return std::isfinite(v) && std::abs(v) <= BOUND; }
bool point_ok(const Point& p) { return coord(p.x) && coord(p.y); }
bool positive_size(double v) { return std::isfinite(v) && v > 0.0 && v <= BOUND; }

std::expected<void, IoError> pocket_depth(double depth, double stock) {
    if (!positive_size(depth)) return std::unexpected(bad(SIZES));
    const double floor = stock - depth;
    if (!(floor > 0.0 && floor < stock))
        return std::unexpected(bad("depth must leave a positive distinct floor in its own stock"));
    return {};
}

json::Value pair(const Point& p) {
    json::Value a = json::Value::array();
    a.push(json::Value(p.x));
    a.push(json::Value(p.y));
    return a;
}

}  // namespace

std::expected<void, IoError> dimensions(double base, double size) {
    if (!coord(base)) return std::unexpected(bad(COORDS));
    if (!positive_size(size)) return std::unexpected(bad(SIZES));
    if (!coord(base + size)) return std::unexpected(bad(COORDS));
    return {};
}

std::expected<void, IoError> add_edges(std::size_t& count, const ProfileLoop& l) {
    std::size_t weight = 0;
    if (const auto* c = std::get_if<loop::Circle>(&l)) {
        if (!point_ok(c->center)) return std::unexpected(bad(COORDS));
        if (!positive_size(c->radius)) return std::unexpected(bad(SIZES));
        weight = 4;
    } else if (const auto* p = std::get_if<loop::Polygon>(&l)) {
        const std::size_t n = p->points.size();
        if (n < 3 || n > 512 || (!p->bulges.empty() && p->bulges.size() != n))
            return std::unexpected(
                bad("polygon needs 3\u2013512 implicit-closing points and empty/full native bulges"));
        for (const Point& q : p->points)
            if (!point_ok(q)) return std::unexpected(bad(COORDS));
        for (std::size_t k = 0; k < n; ++k) {
            const Point& a = p->points[k];
            const Point& b = p->points[(k + 1) % n];
            if (a.x == b.x && a.y == b.y)
                return std::unexpected(bad("polygon adjacent points and implicit seam must be distinct"));
        }
        for (double b : p->bulges)
            if (!std::isfinite(b) || std::abs(b) > 100.0)
                return std::unexpected(bad("bulges must be finite within the native bound"));
        weight = n;
    } else if (const auto* cc = std::get_if<loop::CubicChain>(&l)) {
        const std::size_t n = cc->curves.size();
        if (n < 2 || n > 512) return std::unexpected(bad("cubic chain needs 2\u2013512 exact spans"));
        for (std::size_t k = 0; k < n; ++k) {
            const auto& s = cc->curves[k];
            if (!point_ok(s.start) || !point_ok(s.control1) || !point_ok(s.control2) || !point_ok(s.end))
                return std::unexpected(bad(COORDS));
            const auto& next = cc->curves[(k + 1) % n];
            if (s.end.x != next.start.x || s.end.y != next.start.y ||
                std::hypot(s.end.x - s.start.x, s.end.y - s.start.y) < 0.001)
                return std::unexpected(bad("cubic spans must close exactly with at least 0.001 mm chords"));
        }
        weight = n;
    } else {
        return std::unexpected(bad("mixed analytic outlines are outside the legacy version1 stock hash contract"));
    }
    if (count + weight > MAX_EDGES) return std::unexpected(bad("stock exceeds 512 combined weighted edges"));
    count += weight;
    return {};
}

std::expected<json::Value, IoError> project(const ProfileLoop& l) {
    json::Value out = json::Value::object();
    if (const auto* c = std::get_if<loop::Circle>(&l)) {
        out.set("center", pair(c->center));
        out.set("kind", json::Value("circle"));
        out.set("radius", json::Value(c->radius));
    } else if (const auto* p = std::get_if<loop::Polygon>(&l)) {
        json::Value bulges = json::Value::array();
        json::Value points = json::Value::array();
        for (std::size_t k = 0; k < p->points.size(); ++k) {
            bulges.push(json::Value(p->bulges.empty() ? 0.0 : p->bulges[k]));
            points.push(pair(p->points[k]));
        }
        out.set("bulges", std::move(bulges));
        out.set("kind", json::Value("polygon"));
        out.set("points", std::move(points));
    } else if (const auto* cc = std::get_if<loop::CubicChain>(&l)) {
        json::ValueWriter w;
        write_curves(w, Curves{&cc->curves});
        out.set("curves", w.take());
        out.set("kind", json::Value("cubic-chain"));
    } else {
        return std::unexpected(bad("mixed analytic outlines are outside the legacy version1 stock hash contract"));
    }
    return out;
}

std::expected<std::string, IoError> canonical(const json::Value& projection) {
    BoundedBytes sink;
    if (auto ok = json::write_canonical(projection, sink); !ok)
        return std::unexpected(bad("cannot encode bounded stock hash projection"));
    return sink.take();
}

std::expected<std::string, IoError> stock_source_canonical_v1(std::string_view scope,
                                                              const current::CurrentProfile& profile,
                                                              double base_z_mm) {
    if (!record::uuid_form(scope)) return std::unexpected(bad("use the exact UUID association scope"));
    constexpr std::string_view IDENTITY = "use an exact opaque ASCII cut identity";
    if (!record::opaque_id(profile.id)) return std::unexpected(bad(IDENTITY));
    if (auto ok = dimensions(base_z_mm, profile.stock_thickness_mm); !ok) return std::unexpected(ok.error());
    if (profile.inner.size() > 128) return std::unexpected(bad("stock supports at most 128 combined inner boundaries"));
    std::size_t edges = 0;
    if (auto ok = add_edges(edges, profile.outer); !ok) return std::unexpected(ok.error());
    std::size_t pockets = 0;
    for (std::size_t k = 0; k < profile.inner.size(); ++k) {
        const auto& l = profile.inner[k];
        if (!record::opaque_id(l.id)) return std::unexpected(bad(IDENTITY));
        bool repeated = l.id == profile.id;
        for (std::size_t j = 0; j < k; ++j) repeated = repeated || profile.inner[j].id == l.id;
        if (repeated) return std::unexpected(bad("source cut identities must be unique"));
        if (auto ok = add_edges(edges, l.boundary); !ok) return std::unexpected(ok.error());
        if (const auto* p = std::get_if<current::Pocket>(&l.operation)) {
            if (++pockets > 32) return std::unexpected(bad("stock supports at most 32 pockets"));
            if (auto ok = pocket_depth(p->depth_mm, profile.stock_thickness_mm); !ok)
                return std::unexpected(ok.error());
        }
    }
    std::vector<const current::CurrentInner*> order;
    for (const auto& l : profile.inner) order.push_back(&l);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->id < b->id; });

    json::Value inner = json::Value::array();
    for (const auto* l : order) {
        auto boundary = project(l->boundary);
        if (!boundary) return std::unexpected(boundary.error());
        json::Value op = json::Value::object();
        if (const auto* p = std::get_if<current::Pocket>(&l->operation)) {
            op.set("depthMm", json::Value(p->depth_mm));
            op.set("kind", json::Value("depth"));
        } else {
            op.set("kind", json::Value("through-all"));
        }
        json::Value h = json::Value::object();
        h.set("boundary", std::move(*boundary));
        h.set("id", json::Value(l->id));
        h.set("operation", std::move(op));
        h.set("ownerProfileId", json::Value(profile.id));
        inner.push(std::move(h));
    }
    auto outer = project(profile.outer);
    if (!outer) return std::unexpected(outer.error());
    json::Value root = json::Value::object();
    root.set("associationScope", json::Value(scope));
    root.set("baseZMm", json::Value(base_z_mm));
    root.set("innerLoops", std::move(inner));
    root.set("localPlane", json::Value("xy"));
    root.set("outer", std::move(*outer));
    root.set("profileId", json::Value(profile.id));
    root.set("stockThicknessMm", json::Value(profile.stock_thickness_mm));
    root.set("units", json::Value("mm"));
    root.set("version", json::Value(1));
    return canonical(root);
}

std::expected<std::string, IoError> stock_feature_canonical_v1(const plinwark_solid::Feature& recipe) {
    const auto* s = std::get_if<plinwark_solid::feature::StockExtrude>(&recipe);
    if (s == nullptr) return std::unexpected(bad("only a StockExtrude recipe has this feature hash contract"));
    if (auto ok = dimensions(s->z_mm, s->height_mm); !ok) return std::unexpected(ok.error());
    if (s->pockets.size() > 32 || s->profile.holes.size() + s->pockets.size() > 128)
        return std::unexpected(bad("stock exceeds combined inner or pocket counts"));
    std::size_t edges = 0;
    if (auto ok = add_edges(edges, s->profile.outer); !ok) return std::unexpected(ok.error());
    for (const auto& h : s->profile.holes)
        if (auto ok = add_edges(edges, h); !ok) return std::unexpected(ok.error());
    for (const auto& p : s->pockets) {
        if (auto ok = add_edges(edges, p.boundary); !ok) return std::unexpected(ok.error());
        if (auto ok = pocket_depth(p.depth_mm, s->height_mm); !ok) return std::unexpected(ok.error());
    }
    json::Value holes = json::Value::array();
    for (const auto& h : s->profile.holes) {
        auto v = project(h);
        if (!v) return std::unexpected(v.error());
        holes.push(std::move(*v));
    }
    json::Value pockets = json::Value::array();
    for (const auto& p : s->pockets) {
        auto v = project(p.boundary);
        if (!v) return std::unexpected(v.error());
        json::Value ph = json::Value::object();
        ph.set("boundary", std::move(*v));
        ph.set("depthMm", json::Value(p.depth_mm));
        pockets.push(std::move(ph));
    }
    auto outer = project(s->profile.outer);
    if (!outer) return std::unexpected(outer.error());
    json::Value profile = json::Value::object();
    profile.set("holes", std::move(holes));
    profile.set("outer", std::move(*outer));
    json::Value root = json::Value::object();
    root.set("baseZMm", json::Value(s->z_mm));
    root.set("heightMm", json::Value(s->height_mm));
    root.set("pockets", std::move(pockets));
    root.set("profile", std::move(profile));
    root.set("units", json::Value("mm"));
    root.set("version", json::Value(1));
    return canonical(root);
}

std::string digest(std::string_view domain, std::string_view canonical_bytes) {
    return plinwark_support::sha256_hex({domain, std::string_view("\0", 1), canonical_bytes});
}

std::expected<std::string, IoError> stock_source_sha256_v1(std::string_view scope,
                                                           const current::CurrentProfile& profile, double base_z_mm) {
    auto bytes = stock_source_canonical_v1(scope, profile, base_z_mm);
    if (!bytes) return std::unexpected(bytes.error());
    return digest(SOURCE_DOMAIN, *bytes);
}

std::expected<std::string, IoError> stock_feature_sha256_v1(const plinwark_solid::Feature& recipe) {
    auto bytes = stock_feature_canonical_v1(recipe);
    if (!bytes) return std::unexpected(bytes.error());
    return digest(FEATURE_DOMAIN, *bytes);
}

}  // namespace plinwark_io::exact_cut::stock_hashes
