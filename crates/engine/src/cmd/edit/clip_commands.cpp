// The clipboard commands of the Edit menu: cut, copy, copy with base point,
// the three pastes and Clear.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/edit/edit.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/cmd/clipboard.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::edit {

namespace pd = plinwark_doc;
namespace clip = clipboard;
using plinwark_geom::Mat3;

namespace {

Mat3 shift(Vec2 d) { return Mat3{1.0, 0.0, 0.0, 1.0, d.x, d.y}; }

Json count(std::string_view key, std::uint64_t n) {
    Json out = Json::object();
    out.set(std::string(key), Json(n));
    return out;
}

std::optional<Vec2> point_member(const Json& params, std::string_view key) {
    if (!params.is_object()) return std::nullopt;
    const Json* v = params.find(key);
    return v == nullptr ? std::nullopt : point_value(*v);
}

// Removes the entities from the active drawing; answers how many were
// found.
std::expected<std::uint64_t, EngineError> remove_all(Session& session, std::span<const Handle> handles) {
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    std::uint64_t n = 0;
    for (const Handle h : handles) {
        if ((*writable)->remove_entity(h)) ++n;
    }
    return n;
}

Ran handles_reply(std::expected<std::vector<Handle>, EngineError> pasted) {
    if (!pasted) return std::unexpected(pasted.error());
    return modify::reply_handles("handles", *pasted);
}

}  // namespace

std::expected<std::uint64_t, EngineError> copy_to_clip(Session& session, std::span<const Handle> handles,
                                                       std::optional<Vec2> base) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    std::vector<pd::Entity> entities;
    for (const Handle h : handles) {
        if (const pd::Entity* e = modify::find_entity(*d, h)) entities.push_back(*e);
    }
    if (!base) {
        double x = std::numeric_limits<double>::infinity();
        double y = std::numeric_limits<double>::infinity();
        for (const pd::Entity& e : entities) {
            const plinwark_geom::Bounds2 b = pd::extents::entity_bounds(*d, e, 0);
            if (b.is_empty()) continue;
            x = std::min(x, b.min.x);
            y = std::min(y, b.min.y);
        }
        base = std::isfinite(x) && std::isfinite(y) ? Vec2{x, y} : Vec2{};
    }
    const std::uint64_t n = entities.size();
    if (auto done = clip::copy(session, std::move(entities), *base); !done) return std::unexpected(done.error());
    return n;
}

Ran run_copyclip(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto n = copy_to_clip(session, *targets, std::nullopt);
    if (!n) return std::unexpected(n.error());
    return count("copied", *n);
}

Ran run_copybase(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto n = copy_to_clip(session, *targets, point_member(params, "base"));
    if (!n) return std::unexpected(n.error());
    return count("copied", *n);
}

Ran run_cut(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    std::erase_if(*targets, [&](Handle h) { return curves::is_locked(session, h); });
    auto n = copy_to_clip(session, *targets, std::nullopt);
    if (!n) return std::unexpected(n.error());
    if (auto removed = remove_all(session, *targets); !removed) return std::unexpected(removed.error());
    session.set_selection({});
    return count("cut", *n);
}

Ran run_clear(Session& session, const Json& /*params*/) {
    std::vector<Handle> chosen = session.selection();
    std::erase_if(chosen, [&](Handle h) { return curves::is_locked(session, h); });
    auto n = remove_all(session, chosen);
    if (!n) return std::unexpected(n.error());
    session.set_selection({});
    return count("erased", *n);
}

Ran run_paste(Session& session, const Json& params) {
    if (session.clip_entities.empty()) return std::unexpected(bad("pasteclip", "the clipboard is empty"));
    const std::optional<Vec2> at = point_member(params, "at");
    return handles_reply(clip::paste(session, at ? shift(*at - session.clip_base) : Mat3::identity(), "pasteclip"));
}

Ran run_pasteblock(Session& session, const Json& params) {
    const Vec2 at = point_member(params, "at").value_or(session.clip_base);
    auto h = clip::paste_block(session, at.x, at.y);
    if (!h) return std::unexpected(h.error());
    std::string block;
    if (const pd::Drawing* d = session.drawing()) {
        if (const pd::Entity* e = modify::find_entity(*d, *h)) {
            if (const auto* ins = e->kind.get_if<pd::entity::KindId::Insert>()) block = ins->block;
        }
    }
    Json out = Json::object();
    out.set("handle", Json(h->hex()));
    out.set("block", Json(block));
    return out;
}

Ran run_pasteorig(Session& session, const Json& /*params*/) {
    return handles_reply(clip::paste(session, Mat3::identity(), "pasteorig"));
}

// ---- PasteM

std::string_view PasteM::name() const {
    switch (mode_) {
        case Mode::Paste:
            return "PASTECLIP";
        case Mode::Block:
            return "PASTEBLOCK";
        case Mode::Original:
            return "PASTEORIG";
    }
    return "PASTECLIP";
}

std::expected<Step, EngineError> PasteM::begin(Session& session) {
    if (session.clip_entities.empty()) {
        session.echo("Clipboard is empty.");
        return Step::Done;
    }
    if (mode_ == Mode::Original) {
        auto pasted = clip::paste(session, Mat3::identity(), "pasteorig");
        if (!pasted) return std::unexpected(pasted.error());
        return Step::Done;
    }
    return Step::Continue;
}

Prompt PasteM::prompt(Session& /*session*/) const {
    return Prompt::make("Specify insertion point", Accept{.point = true, .enter = true});
}

std::expected<Step, EngineError> PasteM::input(Session& session, Input input) {
    if (input.is<Input::Enter>()) return Step::Done;
    const auto* p = input.get<Input::Point>();
    if (p == nullptr) return Step::Continue;
    if (mode_ == Mode::Block) {
        auto h = clip::paste_block(session, p->x, p->y);
        if (!h) return std::unexpected(h.error());
    } else {
        auto pasted = clip::paste(session, shift(Vec2{p->x, p->y} - session.clip_base), "pasteclip");
        if (!pasted) return std::unexpected(pasted.error());
    }
    return Step::Done;
}

std::vector<pd::entity::EntityKind> PasteM::preview(Session& session, Vec2 cursor) const {
    std::vector<pd::entity::EntityKind> out;
    const Mat3 m = shift(cursor - session.clip_base);
    for (const pd::Entity& e : session.clip_entities) {
        if (out.size() == 500) break;
        pd::entity::EntityKind kind = e.kind;
        pd::entity::transform(kind, m);
        out.push_back(std::move(kind));
    }
    return out;
}

std::optional<Drag> PasteM::drag(Session& session, Vec2 cursor) const {
    if (mode_ == Mode::Original || session.clip_entities.empty()) return std::nullopt;
    // The canvas draws the clipboard's own entities under the transform.
    Drag out;
    out.transform = shift(cursor - session.clip_base);
    return out;
}

// ---- CopyBaseM

std::expected<Step, EngineError> CopyBaseM::begin(Session& session) {
    std::vector<Handle> current = session.selection();
    if (!current.empty() && session.settings().pickfirst) {
        session.remember_selection(current);
        preselected_ = std::move(current);
    }
    return Step::Continue;
}

Prompt CopyBaseM::prompt(Session& /*session*/) const {
    if (!base_) return Prompt::make("Specify base point", Accept{.point = true, .enter = true});
    return phase_.prompt();
}

std::expected<Step, EngineError> CopyBaseM::input(Session& session, Input input) {
    if (!base_) {
        const auto* p = input.get<Input::Point>();
        if (p == nullptr) return Step::Continue;
        base_ = Vec2{p->x, p->y};
        if (!preselected_) return Step::Continue;
        auto n = copy_to_clip(session, *preselected_, base_);
        if (!n) return std::unexpected(n.error());
        return Step::Done;
    }
    machines::SelectOutcome outcome = phase_.feed(session, input);
    if (outcome.kind == machines::SelectOutcome::Kind::Pending) return Step::Continue;
    if (outcome.kind == machines::SelectOutcome::Kind::Empty) return Step::Done;
    auto n = copy_to_clip(session, outcome.handles, base_);
    if (!n) return std::unexpected(n.error());
    session.set_selection({});
    return Step::Done;
}

// ---- the rows

namespace {

using Built = std::expected<std::unique_ptr<Interactive>, EngineError>;

Built make_cut(const Session&) { return machines::select_run("cutclip", "CUTCLIP"); }
Built make_copy(const Session&) { return machines::select_run("copyclip", "COPYCLIP"); }
Built make_copybase(const Session&) { return std::make_unique<CopyBaseM>(); }
Built make_paste(const Session&) { return std::make_unique<PasteM>(PasteM::Mode::Paste); }
Built make_pasteblock(const Session&) { return std::make_unique<PasteM>(PasteM::Mode::Block); }
Built make_pasteorig(const Session&) { return std::make_unique<PasteM>(PasteM::Mode::Original); }

}  // namespace

std::vector<CommandSpec> clip_specs() {
    return {
        {.shortcut = "Cmd+X",
         .name = "cutclip",
         .title = "Cut",
         .menu = {"Edit", "Cut"},
         .params = "{handles?}",
         .interactive = &make_cut,
         .available = &has_doc,
         .run = &run_cut,
         .modifies = true},
        {.shortcut = "Cmd+C",
         .name = "copyclip",
         .title = "Copy",
         .menu = {"Edit", "Copy"},
         .params = "{handles?}",
         .interactive = &make_copy,
         .available = &has_doc,
         .run = &run_copyclip},
        {.shortcut = "Cmd+Shift+C",
         .name = "copybase",
         .title = "Copy with Base Point",
         .menu = {"Edit", "Copy with Base Point"},
         .params = "{handles?, base: [x,y]}",
         .interactive = &make_copybase,
         .available = &has_doc,
         .run = &run_copybase},
        {.shortcut = "Cmd+V",
         .name = "pasteclip",
         .title = "Paste",
         .menu = {"Edit", "Paste"},
         .params = "{at?: [x,y]} (where the base point lands; default: the original coordinates)",
         .interactive = &make_paste,
         .available = &clip::has_clip,
         .run = &run_paste,
         .modifies = true},
        {.shortcut = "Cmd+Shift+V",
         .name = "pasteblock",
         .title = "Paste as Block",
         .menu = {"Edit", "Paste as Block"},
         .params = "{at?: [x,y]} (insertion point; default: the original coordinates)",
         .interactive = &make_pasteblock,
         .available = &clip::has_clip,
         .run = &run_pasteblock,
         .modifies = true},
        {.name = "pasteorig",
         .title = "Paste to Original Coordinates",
         .menu = {"Edit", "Paste to Original Coordinates"},
         .params = "{} (only into a drawing other than the one copied from)",
         .interactive = &make_pasteorig,
         .available = &clip::can_paste_orig,
         .run = &run_pasteorig,
         .modifies = true},
        {.shortcut = "Delete",
         .name = "erase.selection",
         .title = "Clear",
         .menu = {"Edit", "Clear"},
         .params = "{}",
         .available = &has_selection,
         .run = &run_clear,
         .modifies = true},
    };
}

}  // namespace plinwark_engine::cmd::edit
