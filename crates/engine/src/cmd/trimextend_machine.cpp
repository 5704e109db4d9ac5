// The typed TRIM and EXTEND commands.

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/modify/machine.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/trimextend.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::trimextend {

namespace pd = plinwark_doc;
namespace unicode = plinwark_support::unicode;
using pd::header::HVal;
using Stage = TrimM::Stage;

namespace {

constexpr Accept POINT_ENTER{.point = true, .enter = true};
constexpr Accept SELECT_ENTER{.point = true, .select = true, .enter = true};
constexpr Accept TEXT_ENTER{.text = true, .enter = true};

std::optional<std::int64_t> int_var(const Session& session, std::string_view name) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::nullopt;
    const HVal* v = d->header.get(name);
    return v == nullptr ? std::nullopt : v->as_i64();
}

// Quick mode unless TRIMEXTENDMODE reads as the integer 0.
bool quick(const Session& session) { return int_var(session, "TRIMEXTENDMODE") != std::optional<std::int64_t>(0); }

bool edge_mode(const Session& session) {
    const auto v = int_var(session, "EDGEMODE");
    return v.has_value() && *v != 0;
}

std::int64_t projection(const Session& session) { return int_var(session, "PROJMODE").value_or(1); }

void append_new(std::vector<Handle>& list, std::span<const Handle> handles) {
    for (const Handle h : handles) {
        if (std::ranges::find(list, h) == list.end()) list.push_back(h);
    }
}

}  // namespace

template <class Op>
auto TrimM::step(Session& session, Op op) -> decltype(op()) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    plinwark_support::Shared<pd::Drawing> before = doc->drawing;
    auto result = op();
    const DocState* after = session.active_doc();
    if (after != nullptr && !ptr_eq(after->drawing, before)) history_.push_back(std::move(before));
    return result;
}

EdgeChoice TrimM::choice(const Session& session) const {
    return EdgeChoice{.handles = edges_, .extend = !quick(session) && edge_mode(session)};
}

void TrimM::select_edges(Session& session) {
    session.echo(extend_ ? "Select boundary edges ..." : "Select cutting edges ...");
    session.set_selection({});
    chosen_.clear();
    stage_ = Stage::Edges;
}

std::expected<Step, EngineError> TrimM::begin(Session& session) {
    session.set_selection({});
    const std::int64_t proj = projection(session);
    session.echo(fmt::format("Current settings: Projection={}, Edge={}, Mode={}",
                             proj == 0   ? "None"
                             : proj == 2 ? "View"
                                         : "UCS",
                             edge_mode(session) ? "Extend" : "None", quick(session) ? "Quick" : "Standard"));
    if (!quick(session)) select_edges(session);
    return Step::Continue;
}

Prompt TrimM::prompt(Session& session) const {
    switch (stage_) {
        case Stage::Pick: {
            std::vector<std::string_view> words{extend_ ? "Boundary edges" : "cuTting edges", "Fence", "Crossing",
                                                "mOde", "Project"};
            if (!quick(session)) words.push_back("Edge");
            if (!extend_) words.push_back("eRase");
            words.push_back("Undo");
            return Prompt::make(extend_ ? "Select object to extend or shift-select to trim"
                                        : "Select object to trim or shift-select to extend",
                                POINT_ENTER)
                .kw(words);
        }
        case Stage::Edges:
            return Prompt::make("Select objects or", SELECT_ENTER).with_default("select all");
        case Stage::Fence: {
            if (fence_.empty()) return Prompt::make("Specify first fence point", POINT_ENTER);
            Prompt p = Prompt::make("Specify next fence point", POINT_ENTER).kw({"Undo"});
            p.base = fence_.back();
            return p;
        }
        case Stage::Crossing: {
            if (!corner_) return Prompt::make("Specify first corner", POINT_ENTER);
            Prompt p = Prompt::make("Specify opposite corner", POINT_ENTER);
            p.base = corner_;
            return p;
        }
        case Stage::ModeOption:
            return Prompt::make(extend_ ? "Enter an extend mode option" : "Enter a trim mode option", TEXT_ENTER)
                .kw({"Quick", "Standard"})
                .with_default(quick(session) ? "Quick" : "Standard");
        case Stage::ProjectionOption: {
            const std::int64_t proj = projection(session);
            return Prompt::make("Enter a projection option", TEXT_ENTER)
                .kw({"None", "Ucs", "View"})
                .with_default(proj == 0   ? "None"
                              : proj == 2 ? "View"
                                          : "Ucs");
        }
        case Stage::EdgeOption:
            return Prompt::make("Enter an implied edge extension mode", TEXT_ENTER)
                .kw({"Extend", "No extend"})
                .with_default(edge_mode(session) ? "Extend" : "No extend");
        case Stage::Erase:
            return Prompt::make("Select objects to erase or", SELECT_ENTER).with_default("exit");
    }
    return Prompt::make("", POINT_ENTER);
}

std::expected<Step, EngineError> TrimM::pick(Session& session, Vec2 p) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    const std::optional<Handle> hit = curves::pick_at(session, p);
    if (!hit) {
        corner_ = p;
        stage_ = Stage::Crossing;
        return Step::Continue;
    }
    const EdgeChoice edges = choice(session);
    const bool q = quick(session);
    auto done = step(session, [&] { return apply(session, *hit, extend_, edges, q, p); });
    if (!done) session.echo(done.error().message());
    return Step::Continue;
}

std::expected<Step, EngineError> TrimM::undo(Session& session) {
    if (history_.empty()) {
        session.echo("Nothing to undo.");
        return Step::Continue;
    }
    plinwark_support::Shared<pd::Drawing> snapshot = std::move(history_.back());
    history_.pop_back();
    if (auto r = modify::restore_keeping_header(session, snapshot); !r) return std::unexpected(r.error());
    return Step::Continue;
}

std::expected<Step, EngineError> TrimM::option(Session& session, const Input& input) {
    std::string answer;
    if (const auto* k = input.get<Input::Keyword>()) {
        answer = unicode::ascii_lower(unicode::trim(k->text));
    } else if (const auto* t = input.get<Input::Text>()) {
        answer = unicode::ascii_lower(unicode::trim(t->text));
    } else if (!input.is<Input::Enter>()) {
        return Step::Continue;
    }
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    const char first = answer.empty() ? '\0' : answer.front();
    std::string_view name;
    std::int64_t value = 0;
    switch (stage_) {
        case Stage::ModeOption:
            name = "TRIMEXTENDMODE";
            if (first == '\0') {
                value = quick(session) ? 1 : 0;
            } else if (first == 'q' || first == 's') {
                value = first == 'q' ? 1 : 0;
            } else {
                return std::unexpected(EngineError::message("Invalid option keyword."));
            }
            break;
        case Stage::ProjectionOption:
            name = "PROJMODE";
            if (first == '\0') {
                value = projection(session);
            } else if (first == 'n' || first == 'u' || first == 'v') {
                value = first == 'n' ? 0 : first == 'u' ? 1 : 2;
            } else {
                return std::unexpected(EngineError::message("Invalid option keyword."));
            }
            break;
        case Stage::EdgeOption:
            name = "EDGEMODE";
            if (first == '\0') {
                value = edge_mode(session) ? 1 : 0;
            } else if (first == 'e' || first == 'n') {
                value = first == 'e' ? 1 : 0;
            } else {
                return std::unexpected(EngineError::message("Invalid option keyword."));
            }
            break;
        default:
            return Step::Continue;
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    (*writable)->header.set(name, HVal::integer(value));
    if (stage_ == Stage::ModeOption && value == 0) {
        select_edges(session);
        return Step::Continue;
    }
    if (stage_ == Stage::ModeOption) edges_.reset();
    stage_ = Stage::Pick;
    return Step::Continue;
}

std::expected<Step, EngineError> TrimM::erase(Session& session) {
    session.set_selection({});
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto removed = step(session, [&]() -> std::expected<void, EngineError> {
        auto writable = session.doc_mut();
        if (!writable) return std::unexpected(writable.error());
        pd::Drawing& d = **writable;
        for (const Handle h : chosen_) {
            const pd::Entity* e = modify::find_entity(d, h);
            if (e == nullptr || modify::layer_locked(d, *e)) continue;
            d.remove_entity(h);
        }
        return {};
    });
    if (!removed) return std::unexpected(removed.error());
    chosen_.clear();
    stage_ = Stage::Pick;
    return Step::Continue;
}

std::expected<Step, EngineError> TrimM::input(Session& session, Input input) {
    const auto* p = input.get<Input::Point>();
    const auto* k = input.get<Input::Keyword>();
    switch (stage_) {
        case Stage::Pick:
            if (p != nullptr) return pick(session, {p->x, p->y});
            if (input.is<Input::Enter>()) return Step::Done;
            if (k == nullptr) return Step::Continue;
            if (k->text == "cuTting edges" || k->text == "Boundary edges") {
                select_edges(session);
            } else if (k->text == "Fence") {
                fence_.clear();
                stage_ = Stage::Fence;
            } else if (k->text == "Crossing") {
                corner_.reset();
                stage_ = Stage::Crossing;
            } else if (k->text == "mOde") {
                stage_ = Stage::ModeOption;
            } else if (k->text == "Project") {
                stage_ = Stage::ProjectionOption;
            } else if (k->text == "Edge") {
                stage_ = Stage::EdgeOption;
            } else if (k->text == "eRase") {
                session.set_selection({});
                chosen_.clear();
                stage_ = Stage::Erase;
            } else if (k->text == "Undo") {
                return undo(session);
            }
            return Step::Continue;
        case Stage::Edges:
        case Stage::Erase:
            if (const auto* s = input.get<Input::Selection>()) {
                append_new(chosen_, s->handles);
                session.set_selection(chosen_);
                return Step::Continue;
            }
            if (!input.is<Input::Enter>()) return Step::Continue;
            if (stage_ == Stage::Erase) return erase(session);
            session.set_selection({});
            if (chosen_.empty()) {
                edges_.reset();
            } else {
                edges_ = std::move(chosen_);
            }
            chosen_.clear();
            stage_ = Stage::Pick;
            return Step::Continue;
        case Stage::Fence:
            if (p != nullptr) {
                fence_.push_back({p->x, p->y});
            } else if (k != nullptr && k->text == "Undo") {
                if (!fence_.empty()) fence_.pop_back();
            } else if (input.is<Input::Enter>()) {
                stage_ = Stage::Pick;
                const std::vector<Vec2> points = std::move(fence_);
                fence_.clear();
                if (points.size() >= 2) {
                    const EdgeChoice edges = choice(session);
                    const bool q = quick(session);
                    auto done = step(session, [&] { return fence(session, points, extend_, edges, q); });
                    if (!done) session.echo(done.error().message());
                }
            }
            return Step::Continue;
        case Stage::Crossing:
            if (p != nullptr) {
                if (!corner_) {
                    corner_ = Vec2{p->x, p->y};
                    return Step::Continue;
                }
                const Vec2 first = *corner_;
                corner_.reset();
                stage_ = Stage::Pick;
                const EdgeChoice edges = choice(session);
                const bool q = quick(session);
                auto done = step(session, [&] { return crossing(session, extend_, edges, q, first, {p->x, p->y}); });
                if (!done) session.echo(done.error().message());
            } else if (input.is<Input::Enter>()) {
                corner_.reset();
                stage_ = Stage::Pick;
            }
            return Step::Continue;
        case Stage::ModeOption:
        case Stage::ProjectionOption:
        case Stage::EdgeOption:
            return option(session, input);
    }
    return Step::Continue;
}

std::vector<pd::entity::EntityKind> TrimM::preview(Session& /*session*/, Vec2 cursor) const {
    std::vector<pd::entity::EntityKind> out;
    if (stage_ == Stage::Fence && !fence_.empty()) {
        for (std::size_t i = 1; i < fence_.size(); ++i) out.push_back(modify::flat_line(fence_[i - 1], fence_[i]));
        out.push_back(modify::flat_line(fence_.back(), cursor));
    } else if (stage_ == Stage::Crossing && corner_) {
        const Vec2 a = *corner_;
        std::vector<plinwark_geom::PolyVertex> v;
        for (const Vec2 q : {a, Vec2{cursor.x, a.y}, cursor, Vec2{a.x, cursor.y}}) v.push_back({q, 0.0, 0.0, 0.0});
        out.push_back(modify::plain_pline(std::move(v), true));
    }
    return out;
}

}  // namespace plinwark_engine::cmd::trimextend
