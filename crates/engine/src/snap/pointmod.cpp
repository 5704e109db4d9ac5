#include "plinwark_engine/snap/pointmod.hpp"

#include <array>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap::pointmod {

namespace {

struct SnapWord {
    std::string_view word;
    std::uint32_t bits;
};

// The order matters: the first keyword the typed word begins matches.
constexpr std::array<SnapWord, 18> SNAP_WORDS{{
    {"endpoint", ENDPOINT},
    {"midpoint", MIDPOINT},
    {"center", CENTER},
    {"centre", CENTER},
    {"gcenter", GEOMETRIC_CENTER},
    {"gcentre", GEOMETRIC_CENTER},
    {"node", NODE},
    {"quadrant", QUADRANT},
    {"intersection", INTERSECTION},
    {"apparent", APPARENT_INTERSECTION},
    {"appint", APPARENT_INTERSECTION},
    {"extension", EXTENSION},
    {"insertion", INSERTION},
    {"perpendicular", PERPENDICULAR},
    {"tangent", TANGENT},
    {"nearest", NEAREST},
    {"parallel", PARALLEL},
    {"none", 0},
}};

// Display names by bit number 0 to 13.
constexpr std::array<std::string_view, 14> SNAP_NAMES{
    "Endpoint",  "Midpoint",      "Center",  "Node",    "Quadrant",         "Intersection",
    "Insertion", "Perpendicular", "Tangent", "Nearest", "Geometric Center", "Apparent Intersection",
    "Extension", "Parallel"};

}  // namespace

std::optional<Axes> Axes::parse(std::string_view word) {
    const std::string w = plinwark_support::unicode::ascii_lower(word);
    if (w == ".x") return Axes{true, false, false};
    if (w == ".y") return Axes{false, true, false};
    if (w == ".z") return Axes{false, false, true};
    if (w == ".xy") return Axes{true, true, false};
    if (w == ".xz") return Axes{true, false, true};
    if (w == ".yz") return Axes{false, true, true};
    return std::nullopt;
}

std::string Axes::name() const {
    std::string out = ".";
    if (x) out += 'X';
    if (y) out += 'Y';
    if (z) out += 'Z';
    return out;
}

std::string_view bare(std::string_view word) {
    word = plinwark_support::unicode::trim(word);
    while (!word.empty() && (word.front() == '_' || word.front() == '\'')) word.remove_prefix(1);
    return word;
}

std::optional<std::uint32_t> parse_snap(std::string_view word) {
    const std::string_view b = bare(word);
    if (b.empty()) return std::nullopt;
    const std::string w = plinwark_support::unicode::ascii_lower(b);
    if (w.size() < 3) return std::nullopt;
    for (const SnapWord& s : SNAP_WORDS) {
        if (s.word.starts_with(w)) return s.bits;
    }
    return std::nullopt;
}

std::string_view snap_name(std::uint32_t bits) {
    if (bits == 0 || (bits & (bits - 1)) != 0) return "None";
    for (std::size_t k = 0; k < SNAP_NAMES.size(); ++k) {
        if (bits == (1U << k)) return SNAP_NAMES[k];
    }
    return "None";
}

}  // namespace plinwark_engine::snap::pointmod
