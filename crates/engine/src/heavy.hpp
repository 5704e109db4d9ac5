#pragma once
// The undo memory budget. Undo and redo steps are dropped, oldest first,
// once the heavy contents they hold (solid bodies, mesh bodies and their
// sources, preserved foreign data) pass the budget beyond what the live
// drawings hold. Each shared object counts once however many drawings hold
// it, so a long history of small edits on a large model costs the model once.

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/solid/undo_memory.hpp"
#include "plinwark_engine/undoctl.hpp"

namespace plinwark_engine {
struct DocState;
}

namespace plinwark_engine::heavy {

// Bytes of heavy contents the history may hold: 128 MiB.
inline constexpr std::uint64_t BUDGET = 134'217'728;
// Steps kept per list at most.
inline constexpr std::size_t MAX_STEPS = 2000;

// Fixed overheads of the estimates.
inline constexpr std::uint64_t FOREIGN_BLOCK_BYTES = 184;
inline constexpr std::uint64_t MESH_RECORD_BYTES = 48;
inline constexpr std::uint64_t MESH_GEOMETRY_BYTES = 56;

// The estimated bytes of a drawing's preserved foreign data (without the
// block overhead).
[[nodiscard]] std::uint64_t foreign_bytes(const plinwark_doc::foreign::Foreign& f);

class Meter {
public:
    enum class Kind : std::uint8_t { Solid, MeshRecord, MeshGeometry, MeshOriginal, Foreign };

    // What one add() counted.
    struct Added {
        std::vector<std::pair<Kind, const void*>> inserted;
        std::uint64_t total_before = 0;
        // Something new of non-zero size was counted.
        bool grew = false;
    };

    // Solid bodies are estimated through `cache`; without one they count 0.
    explicit Meter(solid::UndoMemoryCache* cache = nullptr) : cache_(cache) {}

    // Counts the heavy contents of the drawing not counted yet.
    Added add(const plinwark_doc::Drawing& drawing);
    // Undoes one add().
    void revert(const Added& added);
    // How many of the newest snapshots of the list fit the budget: at least
    // 1 for a non-empty list, at most MAX_STEPS.
    std::size_t keep(const std::vector<Snapshot>& list);

    [[nodiscard]] std::uint64_t total() const { return total_; }

private:
    bool insert(Kind kind, const void* id, Added& added);
    void count(std::uint64_t bytes);

    std::set<const void*> seen_[5];
    std::uint64_t total_ = 0;
    solid::UndoMemoryCache* cache_;
};

// Trims the undo and redo lists of the document and of every outer document
// of an open block editor to the budget; the live drawings always count and
// are never trimmed, and the newest step of each list always stays.
void trim(DocState& doc);

}  // namespace plinwark_engine::heavy
