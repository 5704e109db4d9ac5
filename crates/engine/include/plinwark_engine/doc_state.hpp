#pragma once
// DocState: one open drawing inside the engine session, with the drawing as
// last saved, its undo history, the views remembered per space, the
// selection, the block-editor nesting and the identity frontiers that keep
// ids unique across undo and redo.
//
// Drawings, frontiers, the issued-id set, the committed frontier and the
// continuity runtime are shared: copying a DocState shares them. A change
// to the drawing makes it unique first (Shared::make_mut), so background jobs
// holding an earlier drawing never see later changes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/continuity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/id_frontier.hpp"
#include "plinwark_engine/ids.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_engine/view.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/mutex.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine::record_access {
class RecordAccess;
}

namespace plinwark_engine {

class Environment;
using plinwark_support::Mutex;

struct DocState;

// An open block editor. It owns the document as it was when the editor
// opened (the outer document) and the working drawing as opened or last
// saved (the baseline). Copying a BlockEdit copies the outer document.
struct BlockEdit {
    // The block being edited; "<Current Drawing>" for the whole drawing.
    std::string name;
    // The block's entities as opened or last saved, in block coordinates.
    plinwark_doc::store::EntityStore entities;
    std::unique_ptr<DocState> outer;
    plinwark_support::Shared<plinwark_doc::Drawing> baseline;
    plinwark_geom::Vec2 base;
    bool current_drawing = false;

    BlockEdit();
    BlockEdit(const BlockEdit& other);

    // The outer drawing with the working drawing's block written in under
    // `target` (blockedit.cpp), or why that cannot be.
    [[nodiscard]] std::expected<plinwark_doc::Drawing, EngineError> compose(const plinwark_doc::Drawing& working,
                                                                            std::string_view target) const;
    BlockEdit(BlockEdit&&) noexcept;
    BlockEdit& operator=(const BlockEdit& other);
    BlockEdit& operator=(BlockEdit&&) noexcept;
    ~BlockEdit();
};

// A usable paper-space viewport behind `active_vp`.
struct ActiveViewport {
    plinwark_doc::Handle handle;
    plinwark_doc::entity::Viewport viewport;
};

struct DocState {
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    // The drawing as last saved or opened; clean while it is `drawing`.
    plinwark_support::Shared<plinwark_doc::Drawing> saved;
    std::string name;
    std::optional<std::filesystem::path> path;
    bool save_binary = false;
    plinwark_doc::Space space;
    std::optional<plinwark_doc::Handle> active_vp;
    // The last view of each space, one entry per space.
    std::vector<std::pair<plinwark_doc::Space, View>> views;
    // Previous views, newest last, at most VIEW_HISTORY_LIMIT.
    std::vector<View> view_history;
    std::vector<plinwark_doc::Handle> selection;
    std::vector<plinwark_doc::Handle> previous;
    UndoCtl undo_ctl;
    // Oldest first.
    std::vector<Snapshot> undo;
    // In the order undone: the last entry is the next to redo.
    std::vector<Snapshot> redo;
    std::optional<BlockEdit> block_edit;
    std::uint64_t revision = 1;
    std::uint64_t uid = 0;
    IdFrontier solid_ids{1};
    std::optional<IdFrontier> mesh_ids;
    std::map<std::uint64_t, IdFrontier> mesh_element_ids;
    std::shared_ptr<Mutex<std::set<std::string, std::less<>>>> issued_ids;
    std::shared_ptr<Mutex<IdentifiedCommitted>> committed;
    std::shared_ptr<Mutex<native_branch_continuity::Runtime>> continuity;

    // Member-wise, defined in doc_state.cpp so that copying and releasing
    // the drawings, undo steps and block editor are compiled once.
    DocState();
    DocState(const DocState& other);
    DocState(DocState&& other) noexcept;
    DocState& operator=(const DocState& other);
    DocState& operator=(DocState&& other) noexcept;
    ~DocState();

    // A new document holding the drawing (the `new` of the document state),
    // with the environment's next uid and its stored pending local-incoming
    // locator read through the environment's record access.
    [[nodiscard]] static DocState create(Environment& env, plinwark_doc::Drawing drawing, std::string name,
                                         std::optional<std::filesystem::path> path);

    // ---- views (view.cpp)
    // The view of the current space as seen on the canvas.
    [[nodiscard]] View view() const;
    // Sets a valid view, remembering the previous one in the history when it
    // differs; false when refused.
    bool set_view(const View& v);
    // Sets a valid view without history; invalid views are ignored.
    void set_view_quiet(const View& v);
    // Stores the view into the current space or the active viewport.
    bool store_view(const View& v);
    // Stores the view as the current space's entry.
    void put_paper_view(const View& v);
    [[nodiscard]] std::optional<ActiveViewport> active_viewport() const;
    // The active viewport when zooming may change it (not locked, width
    // above 1e-12).
    [[nodiscard]] std::optional<ActiveViewport> zoom_viewport() const;
    [[nodiscard]] View zoom_frame() const;
    bool set_zoom_frame(const View& frame);
    [[nodiscard]] double zoom_aspect(double fallback) const;
    // Where new entities go: nothing for model space, else the layout name.
    [[nodiscard]] std::optional<std::string> edit_space() const;
    // Keeps `space` valid after the drawing was replaced (undo, redo), given
    // the layouts of the drawing that was current before.
    void follow_layout(const std::vector<plinwark_doc::tables::Layout>& previous_layouts);

    // ---- block editor (blockedit.cpp); a refusal changes nothing
    // Opens an editor on a block, or the whole drawing as "<Current
    // Drawing>"; with `create` a missing block is made empty first.
    std::expected<void, EngineError> open_block_editor(const record_access::RecordAccess& records,
                                                       std::string_view name, bool create);
    // Saves the edited block (under `as` when given) into the outer document
    // as one undo step "Block Editor"; the editor stays open.
    std::expected<void, EngineError> save_block_editor(const record_access::RecordAccess& records,
                                                       std::optional<std::string_view> as = std::nullopt);
    // Closes the editor, saving first when `save` is set and there are
    // unsaved changes.
    std::expected<void, EngineError> close_block_editor(const record_access::RecordAccess& records, bool save);
    // Installs an editor: the editor's own empty history and views.
    void enter_block_editor(BlockEdit editor);
    // The drawing that stands for the whole document now.
    [[nodiscard]] plinwark_support::Shared<plinwark_doc::Drawing> recovery_drawing() const;

    // ---- identity frontiers (ids.cpp)
    // Every drawing the document holds: current, saved, undo steps, redo
    // steps, the block editor's baseline; then the same for the outer
    // document, and so on outward.
    [[nodiscard]] std::vector<const plinwark_doc::Drawing*> held_drawings() const;
    std::expected<IdFrontier, EngineError> mesh_id_source();
    std::expected<IdFrontier, EngineError> mesh_element_id_source(std::uint64_t body_id);
    std::expected<void, EngineError> observe_mesh_frontiers();
    void prune_mesh_element_frontiers();
    // The identified records are read through `records`.
    std::expected<std::vector<std::string>, EngineError> reserve_identified_ids(
        const record_access::RecordAccess& records, std::span<const std::string> existing, std::size_t count);
    std::expected<std::string, EngineError> reserve_identified_operation_id(const record_access::RecordAccess& records,
                                                                            std::span<const std::string> existing);
    std::expected<void, EngineError> observe_identified_roots(const record_access::RecordAccess& records,
                                                              const plinwark_doc::Drawing& drawing);
    std::expected<void, EngineError> observe_identified_before(const record_access::RecordAccess& records,
                                                               const plinwark_doc::Drawing& drawing);
    std::expected<plinwark_support::Shared<plinwark_doc::Drawing>, EngineError> prepare_identified_frontier(
        const record_access::RecordAccess& records, const plinwark_support::Shared<plinwark_doc::Drawing>& target);
};

// The document's entry in the session summary: index, title, path, dirty,
// entities, solids, active, revision, blockEditor.
[[nodiscard]] plinwark_support::json::Value summary_entry(const DocState& doc, std::size_t index, std::size_t active);

}  // namespace plinwark_engine
