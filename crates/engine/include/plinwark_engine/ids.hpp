#pragma once
// Identity frontiers of a document: the committed frontier of identified
// lifecycle ids and the limits of the id reservations. The operations are
// members of DocState (doc_state.hpp).
//
// Identified lifecycle ids bind native entities to the elements of a linked
// web project. They must never be handed out twice, even after undo brings
// back a drawing that does not know about ids issued later; the committed
// frontier remembers every id seen, and drawings about to become current
// are brought up to it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plinwark_engine/record_access.hpp"

namespace plinwark_engine {

// The committed identified frontier of a document.
struct IdentifiedCommitted {
    // No drawing observed yet.
    struct Unobserved {};
    // The observed drawings carry no identified record.
    struct Unidentified {};
    struct Frontier {
        // Digest of the record's immutable domain.
        std::string domain;
        // Union of every issued id seen.
        record_access::IssuedIds issued;
        // Highest handle seed seen.
        std::uint64_t handseed = 0;
    };
    std::variant<Unobserved, Unidentified, Frontier> state;
};

// Ids a document may hand out in one session, existing ones included.
inline constexpr std::size_t MAX_ISSUED_IDS = 16384;
// Draws per new id before a collision counts as a failure.
inline constexpr int MAX_ID_DRAWS = 8;
// Usage budget for reading an identified record.
inline constexpr std::uint64_t IDENTIFIED_READ_BUDGET = 100'000;

inline constexpr std::string_view MSG_IDS_EXHAUSTED =
    "Identified lifecycle ID frontier is unavailable or exhausted; no drawing changed";
inline constexpr std::string_view MSG_OPERATION_UNAVAILABLE = "Lifecycle operation identity unavailable";
inline constexpr std::string_view MSG_OPERATION_INVALID = "Lifecycle operation identity invalid";
inline constexpr std::string_view MSG_ZERO_FRONTIER = "ID frontier cannot be zero";
inline constexpr std::string_view MSG_MESH_FRONTIER_MISSING = "Mesh ID frontier is missing";
inline constexpr std::string_view MSG_MESH_BODY_GONE = "Mesh body no longer exists";
inline constexpr std::string_view MSG_ELEMENT_FRONTIER_MISSING = "Mesh element frontier is missing";

// A new lifecycle id: "n" and 32 lower-case hexadecimal digits of 16 random
// bytes with the version-4 UUID bits set; nothing when the system's entropy
// source fails.
[[nodiscard]] std::optional<std::string> new_lifecycle_id();

}  // namespace plinwark_engine
