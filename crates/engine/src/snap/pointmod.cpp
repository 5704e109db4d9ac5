#include "plinwark_engine/snap/pointmod.hpp"

#include <algorithm>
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

// The kinds in the order of the snap menu.
constexpr std::array<std::uint32_t, 14> MENU_KINDS{
    ENDPOINT,      MIDPOINT, CENTER,  GEOMETRIC_CENTER,      NODE,    QUADRANT, INTERSECTION, EXTENSION, INSERTION,
    PERPENDICULAR, TANGENT,  NEAREST, APPARENT_INTERSECTION, PARALLEL};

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

std::vector<Snap> snap_candidates(const Drawing& drawing, const Space& space, std::uint32_t mode,
                                  std::optional<Vec2> last, bool allow_deferred, Vec2 cursor, double aperture) {
    std::vector<Snap> out;
    if (mode == 0 || mode == HATCH_SNAP || (mode & SNAPS_OFF) != 0) return out;
    std::vector<Snap> each;
    for (const std::uint32_t kind : MENU_KINDS) {
        if ((mode & kind) == 0) continue;
        if (auto s = osnap(drawing, space, kind | (mode & HATCH_SNAP), last, allow_deferred, cursor, aperture))
            each.push_back(std::move(*s));
    }
    std::stable_sort(each.begin(), each.end(),
                     [&](const Snap& a, const Snap& b) { return (a.point - cursor).len() < (b.point - cursor).len(); });
    if (auto whole = osnap(drawing, space, mode, last, allow_deferred, cursor, aperture))
        out.push_back(std::move(*whole));
    for (Snap& s : each) {
        const bool listed = std::any_of(out.begin(), out.end(), [&](const Snap& o) {
            return o.kind == s.kind && (o.point - s.point).len() <= aperture * 1e-6;
        });
        if (!listed) out.push_back(std::move(s));
    }
    return out;
}

}  // namespace plinwark_engine::snap::pointmod
