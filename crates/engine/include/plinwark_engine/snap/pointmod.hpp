#pragma once
// Point modifiers: the words typed at a point prompt before the point
// itself (a one-shot object snap such as "end", a point filter such as
// ".x", "from", "m2p", an angle lock "<45", "tt", "tk") and the session's
// stack of pending modifiers they push.
//
// This module recognises the words and describes the stack entries. The
// session pushes them and passes every point given while entries are
// pending through the stack before the running command sees it (see
// Session::modifier_point).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap::pointmod {

using plinwark_geom::Vec2;

// The session's stack holds at most this many entries.
inline constexpr std::size_t MAX_POINT_MODIFIERS = 32;
inline constexpr std::string_view TOO_MANY_POINT_MODIFIERS = "Too many point modifiers.";

// Object snap kind bits (the values of OSMODE).
inline constexpr std::uint32_t ENDPOINT = 1;
inline constexpr std::uint32_t MIDPOINT = 2;
inline constexpr std::uint32_t CENTER = 4;
inline constexpr std::uint32_t NODE = 8;
inline constexpr std::uint32_t QUADRANT = 16;
inline constexpr std::uint32_t INTERSECTION = 32;
inline constexpr std::uint32_t INSERTION = 64;
inline constexpr std::uint32_t PERPENDICULAR = 128;
inline constexpr std::uint32_t TANGENT = 256;
inline constexpr std::uint32_t NEAREST = 512;
inline constexpr std::uint32_t GEOMETRIC_CENTER = 1024;
inline constexpr std::uint32_t APPARENT_INTERSECTION = 2048;
inline constexpr std::uint32_t EXTENSION = 4096;
inline constexpr std::uint32_t PARALLEL = 8192;

// What a stack entry does with the points that follow it.
enum class ModKind : std::uint8_t {
    From = 0,
    MidBetween = 1,
    Filter = 2,
    AngleOverride = 3,
    SnapOverride = 4,
    TempTrackPoint = 5,
    Tracking = 6,
};

// The coordinates a point filter takes from its first point.
struct Axes {
    bool x = false;
    bool y = false;
    bool z = false;

    friend bool operator==(const Axes&, const Axes&) = default;

    // ".x", ".y", ".z", ".xy", ".xz" or ".yz" in any ASCII case, nothing
    // around it; none for anything else (".yx", ".xyz", "x").
    [[nodiscard]] static std::optional<Axes> parse(std::string_view word);
    // A full stop and the upper-case letters of the set axes (".X", ".XZ").
    [[nodiscard]] std::string name() const;
};

// One entry of the session's point-modifier stack.
struct PointModifier {
    ModKind kind = ModKind::From;
    // Filter only.
    Axes axes;
    // SnapOverride only: the snap kind bits; 0 for "none".
    std::uint32_t snap = 0;
    // The first point the entry received (From, MidBetween, Filter,
    // Tracking); absent until then.
    std::optional<Vec2> stored;
    // AngleOverride only: the base point and the unit direction.
    Vec2 origin;
    Vec2 direction;

    friend bool operator==(const PointModifier&, const PointModifier&) = default;
};

// The word without surrounding white space and without its leading
// underscores and apostrophes.
[[nodiscard]] std::string_view bare(std::string_view word);

// The snap kind bits a one-shot snap word names: the bare word, lower-cased,
// at least three letters, equal to a snap keyword or to its beginning (the
// keywords tried in a fixed order, the first match wins); "none" gives 0.
// None for anything else ("en", "endpoints").
[[nodiscard]] std::optional<std::uint32_t> parse_snap(std::string_view word);

// The display name of snap bits that are exactly one known kind
// ("Endpoint"); "None" otherwise.
[[nodiscard]] std::string_view snap_name(std::uint32_t bits);

// The snaps the override menu offers at the cursor: first the snap of the
// whole mode, then the snap of each kind of the mode alone (kinds tried in
// menu order, results nearest the cursor first), leaving out a snap of a
// kind already listed within aperture * 1e-6 of it. Empty for a mode of
// no kind and while snaps are off.
[[nodiscard]] std::vector<Snap> snap_candidates(const Drawing& drawing, const Space& space, std::uint32_t mode,
                                                std::optional<Vec2> last, bool allow_deferred, Vec2 cursor,
                                                double aperture);

}  // namespace plinwark_engine::snap::pointmod
