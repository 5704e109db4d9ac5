// The typed STRETCH and BREAK commands.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/modify/machine.hpp"
#include "cmd/modify/support.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace select = snap::select;
namespace unicode = plinwark_support::unicode;

namespace {

constexpr std::string_view INVALID_SELECTION = "*Invalid selection*";

const std::string* typed(const Input& input) {
    if (const auto* k = input.get<Input::Keyword>()) return &k->text;
    if (const auto* t = input.get<Input::Text>()) return &t->text;
    return nullptr;
}

plinwark_geom::Bounds2 rectangle(Vec2 a, Vec2 b) {
    return plinwark_geom::Bounds2{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)},
                                  {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

// The four sides of the rectangle between a corner and the cursor.
void rubber_rectangle(std::vector<EntityKind>& out, Vec2 a, Vec2 c) {
    const Vec2 b{c.x, a.y};
    const Vec2 d{a.x, c.y};
    out.push_back(flat_line(a, b));
    out.push_back(flat_line(b, c));
    out.push_back(flat_line(c, d));
    out.push_back(flat_line(d, a));
}

}  // namespace

// ---- StretchM

std::expected<Step, EngineError> StretchM::begin(Session& session) {
    session.set_selection({});
    session.echo("Select objects to stretch by crossing-window or crossing-polygon...");
    return Step::Continue;
}

std::expected<Step, EngineError> StretchM::word(Session& session, std::string_view text) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    corner_.reset();
    const std::string w = unicode::ascii_lower(unicode::trim(text));
    if (auto mode = select::SelectMode::from_keyword(w); mode && mode->kind != select::SelectKind::Group) {
        mode_ = std::move(*mode);
        return Step::Continue;
    }
    const pd::store::EntityStore* store = d->space(edit_space(session));
    if (w == "a" || w == "add") {
        chosen_.removing = false;
    } else if (w == "r" || w == "remove") {
        chosen_.removing = true;
    } else if (w == "l" || w == "last") {
        std::vector<Handle> last;
        if (store != nullptr) {
            for (const auto& e : *store) last.assign(1, e->handle);
        }
        chosen_.add(session, last, true);
    } else if (w == "all") {
        std::vector<Handle> all;
        if (store != nullptr) {
            for (const auto& e : *store) {
                if (d->is_visible(*e)) all.push_back(e->handle);
            }
        }
        chosen_.add(session, all, true);
    } else if (w == "p" || w == "previous") {
        const std::vector<Handle> previous = session.active_doc()->previous;
        chosen_.add(session, previous, true);
    } else {
        session.echo(INVALID_SELECTION);
    }
    return Step::Continue;
}

std::expected<Step, EngineError> StretchM::choose(Session& session, const Input& input) {
    if (mode_) {
        if (const auto* p = input.get<Input::Point>()) {
            if (mode_->push({p->x, p->y})) {
                select::SelectMode done = std::move(*mode_);
                mode_.reset();
                if (auto finished = chosen_.finish_mode(session, done); !finished)
                    return std::unexpected(finished.error());
            }
            return Step::Continue;
        }
        if (input.is<Input::Enter>()) {
            select::SelectMode done = std::move(*mode_);
            mode_.reset();
            if (auto finished = chosen_.finish_mode(session, done); !finished) return std::unexpected(finished.error());
            return Step::Continue;
        }
        if (const std::string* t = typed(input)) {
            const std::string w = unicode::ascii_lower(unicode::trim(*t));
            if (w == "u" || w == "undo") {
                if (!mode_->points.empty()) mode_->points.pop_back();
                return Step::Continue;
            }
        }
        mode_.reset();
    }

    if (const auto* p = input.get<Input::Point>()) {
        const pd::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        const Vec2 point{p->x, p->y};
        if (corner_) {
            const Vec2 corner = *corner_;
            corner_.reset();
            const plinwark_geom::Bounds2 rect = rectangle(corner, point);
            const std::vector<Handle> found = select::select_window(*d, edit_space(session), rect, point.x < corner.x);
            if (!chosen_.removing) chosen_.regions.push_back(StretchRegion{StretchRegion::Window{rect.min, rect.max}});
            chosen_.add(session, found, false);
            return Step::Continue;
        }
        if (const std::optional<Handle> hit = curves::pick_at(session, point)) {
            const Handle one[] = {*hit};
            chosen_.add(session, one, true);
        } else {
            corner_ = point;
        }
        return Step::Continue;
    }
    if (const std::string* t = typed(input)) return word(session, *t);
    if (const auto* s = input.get<Input::Selection>()) {
        chosen_.add(session, s->handles, true);
        return Step::Continue;
    }
    if (input.is<Input::Enter>()) {
        if (corner_) {
            corner_.reset();
            return Step::Continue;
        }
        if (chosen_.selection.empty()) return Step::Done;
        session.remember_selection(chosen_.selection);
        state_ = State::Base;
    }
    return Step::Continue;
}

std::expected<Step, EngineError> StretchM::apply(Session& session, Vec2 d) {
    std::vector<Handle> whole;
    for (const Handle h : chosen_.selection) {
        if (std::ranges::find(chosen_.whole, h) != chosen_.whole.end()) whole.push_back(h);
    }
    if (auto moved = transform_entities(session, whole, translation(d), false); !moved)
        return std::unexpected(moved.error());
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& drawing = **writable;
    for (const Handle h : chosen_.selection) {
        if (std::ranges::find(chosen_.whole, h) != chosen_.whole.end()) continue;
        const pd::Entity* e = find_entity(drawing, h);
        if (e == nullptr || layer_locked(drawing, *e)) continue;
        EntityKind kind = e->kind;
        stretch_entity(kind, chosen_.regions, d);
        if (auto done = replace_kind(drawing, h, std::move(kind)); !done)
            return std::unexpected(EngineError(done.error()));
    }
    session.set_selection({});
    return Step::Done;
}

std::expected<Step, EngineError> StretchM::input(Session& session, Input input) {
    const auto* p = input.get<Input::Point>();
    switch (state_) {
        case State::Choose:
            return choose(session, input);
        case State::Base:
            if (p != nullptr) {
                base_ = Vec2{p->x, p->y};
                state_ = State::Second;
            } else if (input.is<Input::Enter>() ||
                       (input.is<Input::Keyword>() && input.get<Input::Keyword>()->text == "Displacement")) {
                state_ = State::Displacement;
            }
            return Step::Continue;
        case State::Displacement:
            if (p != nullptr) return apply(session, {p->x, p->y});
            if (input.is<Input::Enter>()) return Step::Done;
            return Step::Continue;
        case State::Second:
            if (p != nullptr) return apply(session, Vec2{p->x, p->y} - *base_);
            if (input.is<Input::Enter>()) return apply(session, *base_);
            return Step::Continue;
    }
    return Step::Continue;
}

Prompt StretchM::prompt(Session& /*session*/) const {
    switch (state_) {
        case State::Choose: {
            if (mode_) return mode_->prompt();
            if (corner_) {
                Prompt p = Prompt::make("Specify opposite corner", POINT_ENTER);
                p.base = corner_;
                return p;
            }
            return Prompt::make(chosen_.removing ? "Remove objects" : "Select objects", POINT_ENTER);
        }
        case State::Base:
            return Prompt::make("Specify base point", POINT_ENTER).kw({"Displacement"}).with_default("Displacement");
        case State::Displacement:
            return Prompt::make("Specify displacement", POINT_ENTER).with_default("0,0");
        case State::Second: {
            Prompt p = Prompt::make("Specify second point or <use first point as displacement>", POINT_ENTER);
            p.base = base_;
            return p;
        }
    }
    return Prompt::make("Select objects", POINT_ENTER);
}

std::vector<EntityKind> StretchM::preview(Session& session, Vec2 cursor) const {
    std::vector<EntityKind> out;
    using K = select::SelectKind;
    if (state_ == State::Choose) {
        if (corner_) {
            rubber_rectangle(out, *corner_, cursor);
        } else if (mode_ && !mode_->points.empty()) {
            const std::vector<Vec2>& pts = mode_->points;
            if (mode_->kind == K::Window || mode_->kind == K::Crossing || mode_->kind == K::Box) {
                rubber_rectangle(out, pts.front(), cursor);
            } else if (mode_->kind != K::Group) {
                for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(flat_line(pts[i - 1], pts[i]));
                out.push_back(flat_line(pts.back(), cursor));
                const bool polygon = mode_->kind == K::WPolygon || mode_->kind == K::CPolygon;
                if (polygon && pts.size() >= 2) out.push_back(flat_line(cursor, pts.front()));
            }
        }
        return out;
    }
    const pd::Drawing* d = session.drawing();
    if (state_ != State::Second || !base_ || d == nullptr) return out;
    const Vec2 delta = cursor - *base_;
    std::size_t taken = 0;
    for (const Handle h : chosen_.selection) {
        if (taken == SelectThenM::PREVIEW_LIMIT) break;
        ++taken;
        const pd::Entity* e = find_entity(*d, h);
        if (e == nullptr) continue;
        EntityKind kind = e->kind;
        if (std::ranges::find(chosen_.whole, h) != chosen_.whole.end()) {
            pd::entity::transform(kind, translation(delta));
        } else {
            stretch_entity(kind, chosen_.regions, delta);
        }
        out.push_back(std::move(kind));
    }
    out.push_back(flat_line(*base_, cursor));
    return out;
}

// ---- BreakM

Prompt BreakM::prompt(Session& /*session*/) const {
    if (!picked_) return Prompt::make("Select object", POINT_ENTER);
    if (first_point_) return Prompt::make("Specify first break point", POINT_ENTER);
    return Prompt::make("Specify second break point", POINT_ENTER).kw({"First point"});
}

std::expected<Step, EngineError> BreakM::input(Session& session, Input input) {
    const auto* p = input.get<Input::Point>();
    if (!picked_) {
        if (p != nullptr) {
            if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
            const Vec2 point{p->x, p->y};
            if (const std::optional<Handle> hit = curves::pick_at(session, point)) {
                picked_ = std::pair{*hit, point};
                session.set_selection({*hit});
            } else {
                session.echo(INVALID_SELECTION);
            }
            return Step::Continue;
        }
        return input.is<Input::Enter>() ? Step::Done : Step::Continue;
    }
    if (p != nullptr) {
        const Vec2 point{p->x, p->y};
        if (first_point_) {
            picked_->second = point;
            first_point_ = false;
            return Step::Continue;
        }
        auto broken = break_entity(session, picked_->first, picked_->second, point);
        if (!broken) return std::unexpected(broken.error());
        session.set_selection({});
        return Step::Done;
    }
    if (const auto* k = input.get<Input::Keyword>(); k != nullptr && k->text == "First point") {
        first_point_ = true;
        return Step::Continue;
    }
    return input.is<Input::Enter>() ? Step::Done : Step::Continue;
}

}  // namespace plinwark_engine::cmd::modify
