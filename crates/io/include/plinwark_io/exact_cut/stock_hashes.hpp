#pragma once
// The two hashes that identify a stock body cut from 2D profiles: the stock
// source hash over the 2D source of the cut (scope, profile, loops and their
// operations, thickness, base height) and the stock feature hash over the
// stock extrusion recipe of the solid model. Each is the SHA-256 of a domain
// text, one zero byte and the canonical JSON (RFC 8785) of a projection of
// the input, so that every side that hashes the same stock gets the same
// 64 hexadecimal digits. Inputs outside the version 1 contract are refused;
// nothing is rounded, reordered or repaired except the order of inner loops.
// Every failure is an IoError whose text begins "Exact-cut stock hash: ".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinwark_io/error.hpp"
#include "plinwark_solid/feature.hpp"
#include "plinwark_solid/profile.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::exact_cut::current {

// How an inner loop of the current profile cuts.
struct ThroughAll {};
struct Pocket {
    double depth_mm = 0.0;
};

struct CurrentInner {
    std::string id;
    plinwark_solid::ProfileLoop boundary;
    std::variant<ThroughAll, Pocket> operation;
};

// The current form of an exact-cut profile.
struct CurrentProfile {
    std::string id;
    plinwark_solid::ProfileLoop outer;
    double stock_thickness_mm = 0.0;
    std::vector<CurrentInner> inner;
};

}  // namespace plinwark_io::exact_cut::current

namespace plinwark_io::exact_cut::stock_hashes {

inline constexpr std::string_view PREFIX = "Exact-cut stock hash: ";
// The domain texts, each followed by one zero byte in the hashed message.
inline constexpr std::string_view SOURCE_DOMAIN = "tarko.exact-cut.stock-source.v1";
inline constexpr std::string_view FEATURE_DOMAIN = "tarko.exact-cut.stock-feature.v1";

inline constexpr std::size_t MAX_PROJECTION_BYTES = 524'288;
inline constexpr std::string_view PROJECTION_TOO_LONG = "stock hash canonical projection exceeds 512 KiB";

// The byte sink of a canonical projection: a write that would bring the
// total past 512 KiB fails and appends nothing.
class BoundedBytes {
public:
    bool write(const char* p, std::size_t n) {
        if (n > MAX_PROJECTION_BYTES - buf_.size()) return false;
        buf_.append(p, n);
        return true;
    }
    const std::string& bytes() const { return buf_; }
    std::string take() { return std::move(buf_); }
    std::string_view error_text() const { return PROJECTION_TOO_LONG; }

private:
    std::string buf_;
};

// A cubic chain as it enters a projection: an array of spans, each the
// array of its four points [x, y] (start, two controls, end).
struct Curves {
    const std::vector<plinwark_solid::CubicSpan>* spans = nullptr;
};
// Writes the canonical text of a cubic chain into a canonical writer.
template <class W>
void write_curves(W& w, const Curves& c) {
    auto point = [&](const plinwark_solid::Point& p) {
        w.begin_array();
        w.f64(p.x);
        w.f64(p.y);
        w.end_array();
    };
    w.begin_array();
    for (const auto& s : *c.spans) {
        w.begin_array();
        point(s.start);
        point(s.control1);
        point(s.control2);
        point(s.end);
        w.end_array();
    }
    w.end_array();
}

// Base height and a size (thickness or height) within the physical bounds.
[[nodiscard]] std::expected<void, IoError> dimensions(double base, double size);
// Checks one loop and adds its weight to the running edge count.
[[nodiscard]] std::expected<void, IoError> add_edges(std::size_t& count, const plinwark_solid::ProfileLoop& loop);
// The projection of one loop; refused for a loop of mixed spans.
[[nodiscard]] std::expected<plinwark_support::json::Value, IoError> project(const plinwark_solid::ProfileLoop& loop);
// The canonical bytes of a projection, bounded at 512 KiB.
[[nodiscard]] std::expected<std::string, IoError> canonical(const plinwark_support::json::Value& projection);

[[nodiscard]] std::expected<std::string, IoError> stock_source_canonical_v1(std::string_view scope,
                                                                            const current::CurrentProfile& profile,
                                                                            double base_z_mm);
[[nodiscard]] std::expected<std::string, IoError> stock_feature_canonical_v1(const plinwark_solid::Feature& recipe);

// SHA-256 of domain, a zero byte and the canonical bytes, in lower-case
// hexadecimal.
[[nodiscard]] std::string digest(std::string_view domain, std::string_view canonical_bytes);

[[nodiscard]] std::expected<std::string, IoError> stock_source_sha256_v1(std::string_view scope,
                                                                         const current::CurrentProfile& profile,
                                                                         double base_z_mm);
[[nodiscard]] std::expected<std::string, IoError> stock_feature_sha256_v1(const plinwark_solid::Feature& recipe);

}  // namespace plinwark_io::exact_cut::stock_hashes
