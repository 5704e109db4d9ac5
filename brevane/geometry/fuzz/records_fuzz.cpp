// libFuzzer entry point for the kernel's curve and surface record readers
// (see README.md): the first byte chooses a record form, the rest is its
// JSON text. Stored records come from project files, so a reader must
// refuse what it cannot take with a fault that says why.
//
// A failed read must come with a message; a record read must write back to
// JSON that reads again, and evaluating it at the ends of its parameter
// range must not fail a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brevane_geometry/records.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
namespace rec = brevane_geometry::records;

void check(bool condition) {
    if (!condition) std::abort();
}

// Reads, writes back, reads again; `touch` exercises the record read.
template <class Read, class Touch>
void round_trip(const json::Value& tree, Read read, Touch touch) {
    const auto first = read(tree);
    if (!first) {
        check(!first.error().message().empty());
        return;
    }
    const auto again = read(rec::to_json(*first));
    check(again.has_value());
    touch(*first);
}

constexpr auto curve_ends = [](const auto& c) {
    const auto [t0, t1] = c.range_tuple();
    (void)c.evaluate(t0);
    (void)c.evaluate(t1);
    (void)c.evaluate(0.5 * (t0 + t1));
};

constexpr auto surface_corners = [](const auto& s) {
    const auto [u, v] = s.parameter_range();
    (void)s.evaluate(u.first, v.first);
    (void)s.evaluate(u.second, v.second);
};

constexpr auto nothing = [](const auto&) {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto tree = json::parse(text);
    if (!tree) return 0;
    // '0' to '8' choose the forms in order, so seeds can be written by hand.
    switch (static_cast<unsigned char>(data[0] - '0') % 9) {
        case 0:
            round_trip(*tree, [](const auto& v) { return rec::bspline_curve_from_json<3>(v); }, curve_ends);
            break;
        case 1:
            round_trip(*tree, [](const auto& v) { return rec::bspline_curve_from_json<4>(v); }, curve_ends);
            break;
        case 2:
            round_trip(*tree, [](const auto& v) { return rec::nurbs_curve_from_json<4>(v); }, curve_ends);
            break;
        case 3:
            round_trip(*tree, [](const auto& v) { return rec::bspline_surface_from_json<3>(v); }, surface_corners);
            break;
        case 4:
            round_trip(*tree, [](const auto& v) { return rec::nurbs_surface_from_json(v); }, surface_corners);
            break;
        case 5:
            round_trip(*tree, [](const auto& v) { return rec::line_from_json<3>(v); }, nothing);
            break;
        case 6:
            round_trip(*tree, [](const auto& v) { return rec::plane_from_json(v); }, nothing);
            break;
        case 7:
            round_trip(*tree, [](const auto& v) { return rec::sphere_from_json(v); }, nothing);
            break;
        default:
            round_trip(*tree, [](const auto& v) { return rec::torus_from_json(v); }, nothing);
            break;
    }
    return 0;
}
