// libFuzzer entry point for the stored form of the B-rep geometry (see
// README.md): the first byte chooses the sum type, the rest is its JSON
// text. Stored geometry comes from project files, so a reader must refuse
// what it cannot take with a fault that says why.
//
// A failed read must come with a message; a value read must write back to
// JSON that reads again and writes the same text, and evaluating it at the
// ends and the middle of its parameter range must not fail a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brevane_modeling/geometry/surface.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
namespace geo = brevane_modeling::geometry;

void check(bool condition) {
    if (!condition) std::abort();
}

template <class T, class Touch>
void round_trip(const json::Value& tree, Touch touch) {
    const auto first = T::from_json(tree);
    if (!first) {
        check(!first.error().message().empty());
        return;
    }
    const std::string text = json::print(first->to_json());
    const auto again = T::from_json(*json::parse(text));
    check(again.has_value());
    check(json::print(again->to_json()) == text);
    brevane_core::content_hash::ContentHasher h;
    first->content_hash(h);
    (void)h.finish();
    touch(*first);
}

void curve_ends(const geo::Curve& c) {
    const auto [t0, t1] = c.range_tuple();
    (void)c.evaluate(t0);
    (void)c.evaluate(t1);
    (void)c.derivatives(2, 0.5 * (t0 + t1));
}

void curve2d_ends(const geo::Curve2D& c) {
    const auto r = c.parameter_range();
    (void)c.evaluate(r.start.value);
    (void)c.derivatives(2, r.end.value);
}

void surface_corners(const geo::Surface& s) {
    const auto r = s.parameter_range();
    (void)s.evaluate(r.u.start.value, r.v.start.value);
    (void)s.normal(r.u.end.value, r.v.end.value);
    (void)s.derivatives(2, 0.5 * (r.u.start.value + r.u.end.value), 0.5 * (r.v.start.value + r.v.end.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto tree = json::parse_buffered(text);
    if (!tree) return 0;
    // '0' to '2' choose Curve, Curve2D and Surface, so seeds can be written
    // by hand.
    switch (static_cast<unsigned char>(data[0] - '0') % 3) {
        case 0:
            round_trip<geo::Curve>(*tree, curve_ends);
            break;
        case 1:
            round_trip<geo::Curve2D>(*tree, curve2d_ends);
            break;
        default:
            round_trip<geo::Surface>(*tree, surface_corners);
            break;
    }
    return 0;
}
