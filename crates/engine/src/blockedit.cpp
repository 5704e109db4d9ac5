// The Block Editor: opening a block (or the whole drawing) as the working
// drawing of a document, composing it back into the outer drawing, saving
// that as one undo step of the outer document, and closing.

#include "plinwark_engine/blockedit.hpp"

#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/gates.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine {

namespace pd = plinwark_doc;
using plinwark_geom::Mat3;
using plinwark_geom::Vec2;
using plinwark_support::make_shared_value;
using plinwark_support::Shared;
using plinwark_support::unicode::eq_ignore_ascii_case;

namespace {

Mat3 translation(Vec2 by) {
    Mat3 m;
    m.e = by.x;
    m.f = by.y;
    return m;
}

bool at_origin(Vec2 base) { return base.x == 0.0 && base.y == 0.0; }

EngineError not_open() { return EngineError::message("The Block Editor is not open."); }

// Holds what only the native project can store: then a composed drawing
// must be checked against the project's limits.
bool holds_project_content(const record_access::RecordAccess& records, const pd::Drawing& d) {
    return !d.solids.bodies.empty() || !d.meshes.bodies.empty() || d.meshes.next_id != 1 || gates::has_photos(d) ||
           gates::owned_records_any(records, d);
}

// The names of the blocks that the references among `store` insert.
void push_references(const pd::store::EntityStore& store, std::vector<std::string>& stack) {
    for (const auto& e : store) {
        if (const auto* insert = e->kind.get_if<pd::entity::KindId::Insert>()) stack.push_back(insert->block);
    }
}

}  // namespace

namespace blockedit {

std::optional<std::string> refusal(const pd::Drawing& drawing, std::string_view name) {
    const Shared<pd::tables::Block>* found = drawing.block(name);
    if (found == nullptr) return fmt::format("Block \"{}\" not found.", name);
    const pd::tables::Block& block = **found;
    if (block.xrefPath) {
        return fmt::format("\"{}\" is an external reference; open its drawing (XOPEN) to edit it.", block.name);
    }
    if (block.anonymous || block.name.starts_with('*')) {
        return fmt::format(
            "\"{}\" is an anonymous block made by another object; it can't be edited in the Block "
            "Editor.",
            block.name);
    }
    return std::nullopt;
}

pd::store::EntityStore moved(const pd::store::EntityStore& store, const Mat3& m) {
    pd::store::EntityStore out;
    for (const auto& e : store) {
        pd::Entity copy = e->clone();
        pd::entity::transform(copy.kind, m);
        out.push(std::move(copy));
    }
    return out;
}

std::expected<void, EngineError> check_native_candidate(const record_access::RecordAccess& records,
                                                        const pd::Drawing& drawing) {
    const bool plain = drawing.solids.bodies.empty() && drawing.meshes.bodies.empty() && drawing.meshes.next_id == 1 &&
                       !gates::has_photos(drawing) && !records.material_claims(drawing) &&
                       !gates::has_exact_cut_record(drawing) && !record_access::is_identified(drawing);
    if (plain) return {};
    if (auto env = gates::check_persistence_envelope(drawing); !env) {
        return std::unexpected(
            EngineError::message("The complete native .brenk project would exceed its limits: " + env.error()));
    }
    return {};
}

bool has_dynamic_data(const pd::Drawing& drawing, std::string_view block) {
    std::string upper(block);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const auto& records = drawing.foreign->records;
    const auto it = records.find(pd::foreign::TextPair("BLOCK_RECORD", upper));
    if (it == records.end() || !it->second.xdict) return false;
    for (const auto& object : drawing.foreign->objects) {
        if (object.handle != *it->second.xdict) continue;
        for (const auto& tag : object.tags) {
            if (tag.code == 3 && eq_ignore_ascii_case(tag.value, "ACAD_ENHANCEDBLOCK")) return true;
        }
    }
    return false;
}

}  // namespace blockedit

std::expected<pd::Drawing, EngineError> BlockEdit::compose(const pd::Drawing& working, std::string_view target) const {
    if (current_drawing) {
        if (eq_ignore_ascii_case(target, blockedit::CURRENT_DRAWING)) return working;
        return std::unexpected(EngineError::message(
            "The current drawing can't be saved as a block from the Block Editor; use WBLOCK or BLOCK."));
    }

    // A block must not reach itself through references at any depth; each
    // block is expanded once, so cycles among other blocks end too.
    std::vector<std::string> stack;
    push_references(working.model, stack);
    std::vector<std::string> seen;
    while (!stack.empty()) {
        std::string name = std::move(stack.back());
        stack.pop_back();
        if (eq_ignore_ascii_case(name, target)) {
            return std::unexpected(
                EngineError::message(fmt::format("Block \"{}\" can't contain a reference to itself.", target)));
        }
        bool known = false;
        for (const auto& s : seen) {
            if (eq_ignore_ascii_case(s, name)) {
                known = true;
                break;
            }
        }
        if (known) continue;
        seen.push_back(name);
        if (const auto* block = working.block(name)) push_references((*block)->entities, stack);
    }

    const pd::Drawing& host = *outer->drawing;
    pd::Drawing result = working;
    result.model = host.model;
    result.meshes = host.meshes;
    result.layouts = host.layouts;
    result.vports = host.vports;
    result.groups = host.groups;
    result.constraints = host.constraints;
    result.hidden_objects = host.hidden_objects;

    // Entities the editor left alone are taken back as they were stored, so
    // that no coordinate makes a round trip through the working frame.
    pd::store::EntityStore block_entities;
    if (at_origin(base)) {
        block_entities = working.model;
    } else {
        const Mat3 out = translation({-base.x, -base.y});
        const Mat3 in = translation(base);
        for (const auto& e : working.model) {
            if (const auto* stored = entities.get(e->handle)) {
                pd::Entity back = (*stored)->clone();
                pd::entity::transform(back.kind, out);
                if (back == *e) {
                    block_entities.push_shared(*stored);
                    continue;
                }
            }
            pd::Entity placed = e->clone();
            pd::entity::transform(placed.kind, in);
            block_entities.push(std::move(placed));
        }
    }

    pd::tables::Block record = [&] {
        if (const auto* b = working.block(name)) return **b;
        if (const auto* b = host.block(name)) return **b;
        return pd::tables::Block::make(std::string(target));
    }();
    std::string key(target);
    for (const auto& [k, v] : result.blocks) {
        if (eq_ignore_ascii_case(k, target)) {
            key = k;
            break;
        }
    }
    if (!eq_ignore_ascii_case(record.name, target)) record.name = key;
    record.base.x = base.x;
    record.base.y = base.y;
    record.entities = std::move(block_entities);
    result.blocks.insert_or_assign(key, make_shared_value<pd::tables::Block>(std::move(record)));
    return result;
}

void DocState::enter_block_editor(BlockEdit editor) {
    undo.clear();
    redo.clear();
    undo_ctl = UndoCtl{};
    active_vp.reset();
    space = pd::Space::model();
    views.clear();
    view_history.clear();
    selection.clear();
    previous.clear();
    block_edit = std::move(editor);
    ++revision;
}

std::expected<void, EngineError> DocState::open_block_editor(const record_access::RecordAccess& records,
                                                             std::string_view name, bool create) {
    if (block_edit) {
        return std::unexpected(EngineError::message(
            fmt::format("The Block Editor is already open on \"{}\"; close it first (BCLOSE).", block_edit->name)));
    }
    if (eq_ignore_ascii_case(plinwark_support::unicode::trim(name), blockedit::CURRENT_DRAWING)) {
        if (auto ok = blockedit::check_native_candidate(records, *drawing); !ok) return ok;
        BlockEdit editor;
        editor.name = std::string(blockedit::CURRENT_DRAWING);
        editor.outer = std::make_unique<DocState>(*this);
        editor.baseline = drawing;
        editor.base = Vec2{0.0, 0.0};
        editor.current_drawing = true;
        enter_block_editor(std::move(editor));
        return {};
    }

    const Shared<pd::tables::Block>* found = drawing->block(name);
    Shared<pd::tables::Block> block = [&] {
        if (found != nullptr) return *found;
        return make_shared_value<pd::tables::Block>(pd::tables::Block::make(std::string(name)));
    }();
    if (!(create && found == nullptr)) {
        if (auto why = blockedit::refusal(*drawing, name)) return std::unexpected(EngineError::message(*why));
    }

    const Vec2 base{block->base.x, block->base.y};
    pd::Drawing working = *drawing;
    working.model =
        at_origin(base) ? block->entities : blockedit::moved(block->entities, translation({-base.x, -base.y}));
    working.groups.clear();
    working.constraints.clear();
    working.hidden_objects.clear();
    Shared<pd::Drawing> shared = make_shared_value<pd::Drawing>(std::move(working));

    BlockEdit editor;
    editor.name = block->name;
    editor.entities = block->entities;
    editor.outer = std::make_unique<DocState>(*this);
    editor.baseline = shared;
    editor.base = base;
    editor.current_drawing = false;

    if (holds_project_content(records, *drawing)) {
        auto composed = editor.compose(*shared, editor.name);
        if (!composed) return std::unexpected(composed.error());
        if (auto ok = blockedit::check_native_candidate(records, *composed); !ok) return ok;
    }

    drawing = std::move(shared);
    enter_block_editor(std::move(editor));
    return {};
}

std::expected<void, EngineError> DocState::save_block_editor(const record_access::RecordAccess& records,
                                                             std::optional<std::string_view> as) {
    if (!block_edit) return std::unexpected(not_open());
    BlockEdit& editor = *block_edit;
    const std::string target(as ? *as : std::string_view(editor.name));
    auto composed = editor.compose(*drawing, target);
    if (!composed) return std::unexpected(composed.error());
    if (auto ok = blockedit::check_native_candidate(records, *composed); !ok) return ok;

    if (const auto* saved_block = composed->block(target)) {
        editor.entities = (*saved_block)->entities;
        editor.name = (*saved_block)->name;
    } else {
        editor.entities = pd::store::EntityStore{};
        editor.name = target;
    }

    DocState& host = *editor.outer;
    push_undo(host, Snapshot{std::string(blockedit::UNDO_LABEL), host.selection, host.drawing});
    host.drawing = make_shared_value<pd::Drawing>(std::move(*composed));
    ++host.revision;

    editor.baseline = drawing;
    ++revision;
    return {};
}

std::expected<void, EngineError> DocState::close_block_editor(const record_access::RecordAccess& records, bool save) {
    if (!block_edit) return std::unexpected(not_open());
    if (save && !ptr_eq(drawing, block_edit->baseline)) {
        const std::string name = block_edit->name;
        if (auto saved_ok = save_block_editor(records, name); !saved_ok) return saved_ok;
    }
    BlockEdit editor = std::move(*block_edit);
    block_edit.reset();
    DocState& host = *editor.outer;
    drawing = std::move(host.drawing);
    undo = std::move(host.undo);
    redo = std::move(host.redo);
    undo_ctl = std::move(host.undo_ctl);
    active_vp = host.active_vp;
    views = std::move(host.views);
    view_history = std::move(host.view_history);
    space = std::move(host.space);
    selection.clear();
    previous = !host.selection.empty() ? std::move(host.selection) : std::move(host.previous);
    ++revision;
    return {};
}

Shared<pd::Drawing> DocState::recovery_drawing() const {
    if (!block_edit || block_edit->outer == nullptr) return drawing;
    const BlockEdit& editor = *block_edit;
    if (ptr_eq(drawing, editor.baseline)) return editor.outer->drawing;
    auto composed = editor.compose(*drawing, editor.name);
    if (!composed) return editor.outer->drawing;
    return make_shared_value<pd::Drawing>(std::move(*composed));
}

}  // namespace plinwark_engine
