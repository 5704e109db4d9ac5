// Typed and pointer input to whatever prompts, the selection rules of
// object-selection prompts, and the prompt, preview and drag queries.
//
// The Lisp interpreter is not part of this build: no get-input request ever
// waits, no routine runs, and text that looks like a Lisp expression is
// handled like any other text.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_support/unicode.hpp"
#include "snap/iso.hpp"

namespace plinwark_engine {

namespace {

namespace pd = plinwark_doc;
namespace uni = plinwark_support::unicode;
namespace pm = snap::pointmod;
namespace sel = snap::select;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;
using Kind = pm::ModKind;

constexpr std::string_view INVALID_POINT = "Invalid point.";

// The handles with the members of every selectable group that one of them
// belongs to, appended in group order; each handle once.
std::vector<Handle> expand_groups(const pd::Drawing& drawing, std::vector<Handle> handles) {
    const std::size_t given = handles.size();
    for (const auto& group : drawing.groups) {
        if (!group.selectable) continue;
        bool member = false;
        for (std::size_t k = 0; k < given && !member; ++k) {
            member = std::find(group.members.begin(), group.members.end(), handles[k]) != group.members.end();
        }
        if (!member) continue;
        for (Handle h : group.members) {
            if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
        }
    }
    return handles;
}

Bounds2 rectangle(Vec2 a, Vec2 b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

void remove_all(std::vector<Handle>& from, const std::vector<Handle>& gone) {
    std::erase_if(from, [&](Handle h) { return std::find(gone.begin(), gone.end(), h) != gone.end(); });
}

void append(std::vector<Handle>& to, const std::vector<Handle>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The modifier a typed word names at a point prompt, if any. The word has
// its leading underscores and apostrophes removed.
std::optional<PointModifier> modifier_word(std::string_view word, const units::AngleSettings& angles, Vec2 base) {
    if (word.starts_with('<')) {
        const std::string_view rest = word.substr(1);
        const std::optional<double> dir = rest.starts_with('<') ? angles.direction(word) : angles.direction(rest);
        if (!dir) return std::nullopt;
        PointModifier m;
        m.kind = Kind::AngleOverride;
        m.origin = base;
        m.direction = {std::cos(*dir), std::sin(*dir)};
        if (!m.origin.is_finite() || !m.direction.is_finite()) return std::nullopt;
        return m;
    }
    if (auto axes = pm::Axes::parse(word)) {
        PointModifier m;
        m.kind = Kind::Filter;
        m.axes = *axes;
        return m;
    }
    if (auto bits = pm::parse_snap(word)) {
        PointModifier m;
        m.kind = Kind::SnapOverride;
        m.snap = *bits;
        return m;
    }
    const std::string w = uni::ascii_lower(word);
    PointModifier m;
    if (w == "tt") {
        m.kind = Kind::TempTrackPoint;
    } else if (w == "tk" || (w.size() >= 3 && std::string_view("tracking").starts_with(w))) {
        m.kind = Kind::Tracking;
    } else if (w == "fro" || w == "from") {
        m.kind = Kind::From;
    } else if (w == "m2p" || w == "mtp") {
        m.kind = Kind::MidBetween;
    } else {
        return std::nullopt;
    }
    return m;
}

}  // namespace

// ---- typed input

std::expected<void, EngineError> Session::typed(std::string_view text) {
    const std::optional<Prompt> prompt = current_prompt();
    if (!prompt) return {};
    const std::string_view t = uni::trim(text);
    if (t.empty()) return input(Input::enter());

    const Vec2 last = last_point_.value_or(Vec2{});
    const units::AngleSettings angles = angle_settings();

    if (prompt->accept.point && !prompt->accept.select && !prompt->message.starts_with("Select")) {
        if (!prompt->match_keyword(t)) {
            std::string_view word = t;
            while (!word.empty() && (word.front() == '_' || word.front() == '\'')) word.remove_prefix(1);
            if (auto m = modifier_word(word, angles, prompt->base.value_or(last))) {
                if (point_modifiers_.size() >= POINT_MODIFIER_LIMIT) {
                    echo(pm::TOO_MANY_POINT_MODIFIERS);
                    return {};
                }
                if (m->kind == Kind::AngleOverride) {
                    std::string_view angle = word;
                    while (angle.starts_with('<')) angle.remove_prefix(1);
                    echo(fmt::format("Angle Override: {}", angle));
                }
                if (m->kind == Kind::SnapOverride && !point_modifiers_.empty() &&
                    point_modifiers_.back().kind == Kind::SnapOverride) {
                    point_modifiers_.pop_back();
                }
                point_modifiers_.push_back(*m);
                return {};
            }
        }
        if (!point_modifiers_.empty()) {
            const PointModifier top = point_modifiers_.back();
            if (top.kind == Kind::Tracking && top.stored) {
                const std::optional<double> distance = units::parse_distance(t);
                if (!parse_point_with(t, angles, last) && distance) {
                    const Vec2 from = *top.stored;
                    const Vec2 off = cursor_ - from;
                    Vec2 dir = std::abs(off.y) > std::abs(off.x) ? Vec2{0.0, off.y} : Vec2{off.x, 0.0};
                    const double l = dir.len();
                    dir = (l < 1e-9 || !std::isfinite(l)) ? Vec2{1.0, 0.0} : dir / l;
                    return modifier_point(from + dir * *distance);
                }
            } else if (top.kind == Kind::AngleOverride) {
                if (parse_point_with(t, angles, last)) {
                    point_modifiers_.pop_back();
                } else if (const std::optional<double> distance = units::parse_distance(t)) {
                    point_modifiers_.pop_back();
                    return modifier_point(top.origin + top.direction * *distance);
                }
            }
        }
    }
    return typed_input(*prompt, t);
}

std::expected<void, EngineError> Session::typed_input(const Prompt& prompt, std::string_view t) {
    // A transparent command.
    if (t.starts_with('\'')) return start(t);

    const std::string lower = uni::ascii_lower(t);
    const bool selection_word = prompt.accept.select && (lower == "l" || lower == "p" || lower == "all" ||
                                                         lower == "last" || lower == "previous");
    if (!selection_word) {
        std::optional<std::string> keyword = prompt.match_keyword(t);
        if (!keyword && t.starts_with('_')) keyword = prompt.match_keyword(t.substr(1));
        if (keyword) {
            const bool number = prompt.accept.number && units::parse_number(t).has_value();
            if (!number) return input(Input::keyword(std::move(*keyword)));
        }
    }
    if (!prompt.accept.point) return input(Input::text(std::string(t)));

    const units::AngleSettings angles = angle_settings();
    if (auto p = parse_point_with(t, angles, last_point_.value_or(Vec2{}))) {
        last_polar_ = parse_polar_text(t, angles.units);
        return input(Input::point(*p));
    }
    const std::optional<double> distance = units::parse_distance(t);
    if (distance && !prompt.accept.number && track_ && (track_->point - cursor_).len() <= 1e-9) {
        if (auto along = track_->along()) return input(Input::point(along->first + along->second * *distance));
    }
    // Prompt::tracking_flag is the prompt's no-ortho flag: direct distance
    // entry there ignores ortho mode.
    if (prompt.base && distance && !prompt.accept.number) {
        const Vec2 base = *prompt.base;
        Vec2 target = cursor_;
        if (settings_.orthomode && !prompt.tracking_flag)
            target = snap::iso::constrain(drafting_settings(), base, target);
        Vec2 dir = target - base;
        const double l = dir.len();
        dir = l < 1e-9 ? Vec2{} : dir / l;
        const Vec2 p = (dir.x == 0.0 && dir.y == 0.0) ? base + Vec2{*distance, 0.0} : base + dir * *distance;
        return input(Input::point(p));
    }
    return input(Input::text(std::string(t)));
}

// A point given while point modifiers are pending passes through the stack
// from the top: entries that wait for their first point keep it and ask for
// more; the others filter, offset, average, lock or snap the point, and when
// the stack is used up the result goes to the running command.
std::expected<void, EngineError> Session::modifier_point(Vec2 p) {
    if (!p.is_finite()) {
        echo(INVALID_POINT);
        return {};
    }
    if (point_modifiers_.empty()) {
        last_point_ = p;
        return feed(Input::point(p));
    }
    Vec2 h = p;
    while (!point_modifiers_.empty()) {
        PointModifier m = point_modifiers_.back();
        point_modifiers_.pop_back();
        switch (m.kind) {
            case Kind::From:
                if (!m.stored) {
                    m.stored = p;
                    point_modifiers_.push_back(m);
                    last_point_ = p;
                    return {};
                }
                break;
            case Kind::MidBetween:
                if (!m.stored) {
                    m.stored = p;
                    point_modifiers_.push_back(m);
                    last_point_ = p;
                    return {};
                }
                h = (*m.stored + h) / 2.0;
                break;
            case Kind::Filter:
                if (!m.stored) {
                    m.stored = p;
                    point_modifiers_.push_back(m);
                    return {};
                }
                h = {m.axes.x ? m.stored->x : h.x, m.axes.y ? m.stored->y : h.y};
                break;
            case Kind::AngleOverride:
                h = m.origin + m.direction * (h - m.origin).dot(m.direction);
                break;
            case Kind::SnapOverride: {
                if (m.snap == 0) break;
                const DocState* doc = active_doc();
                if (doc == nullptr) return std::unexpected(EngineError::no_document());
                const std::optional<Prompt> prompt =
                    running_ ? std::optional(running_->machine->prompt(*this)) : std::nullopt;
                const std::uint32_t mode = m.snap | (settings_.osnaphatch ? snap::HATCH_SNAP : 0U);
                const double view_height = doc->view().height;
                const double aperture =
                    std::max(settings_.aperture, 1.0) * (view_height / std::max(canvas_height_, 1.0));
                const auto found = snap::osnap(*doc->drawing, doc->space, mode, prompt ? prompt->base : std::nullopt,
                                               prompt && prompt->defer_snaps, h, aperture);
                if (!found) {
                    echo(fmt::format("No {} found for specified point.", pm::snap_name(m.snap)));
                    return {};
                }
                if (!point_modifiers_.empty()) {
                    h = found->point;
                    break;
                }
                std::optional<snap::SnapSource> source = snap::SnapSource{found->kind, found->point, found->via};
                std::swap(snap_source_, source);
                auto result = found->deferred ? input(Input::deferred(*found->deferred))
                                              : (last_point_ = found->point, feed(Input::point(found->point)));
                std::swap(snap_source_, source);
                return result;
            }
            case Kind::TempTrackPoint:
                tracker_.acquire_temporary(p);
                last_point_ = p;
                return {};
            case Kind::Tracking: {
                Vec2 next = p;
                if (m.stored) {
                    const Vec2 d = p - *m.stored;
                    next = std::abs(d.x) >= std::abs(d.y) ? Vec2{p.x, m.stored->y} : Vec2{m.stored->x, p.y};
                }
                m.stored = next;
                point_modifiers_.push_back(m);
                last_point_ = next;
                return {};
            }
        }
    }
    last_point_ = h;
    return feed(Input::point(h));
}

Prompt Session::overlay_prompt(const Prompt& command) const {
    Prompt out = command;
    auto plain = [&](std::string text) {
        Prompt q = Prompt::make(std::move(text), command.accept);
        return q;
    };
    for (const PointModifier& m : point_modifiers_) {
        switch (m.kind) {
            case Kind::From:
                out = plain(m.stored ? "<Offset>" : "Base point");
                break;
            case Kind::MidBetween:
                out = plain(m.stored ? "Second point of mid" : "First point of mid");
                break;
            case Kind::Filter: {
                std::string text;
                if (!m.stored) {
                    text = fmt::format("{} of", m.axes.name());
                } else {
                    std::string need;
                    if (!m.axes.x) need += 'X';
                    if (!m.axes.y) need += 'Y';
                    if (!m.axes.z) need += 'Z';
                    text = fmt::format("(need {})", need);
                }
                Prompt q = out;
                q.message = std::move(text);
                q.keywords.clear();
                q.default_text.reset();
                out = std::move(q);
                break;
            }
            case Kind::AngleOverride:
                break;
            case Kind::SnapOverride:
                if (m.snap != 0) {
                    Prompt q = out;
                    q.message = fmt::format("{} of", pm::snap_name(m.snap));
                    q.keywords.clear();
                    q.default_text.reset();
                    out = std::move(q);
                }
                break;
            case Kind::TempTrackPoint:
                out = plain("Specify temporary OTRACK point");
                break;
            case Kind::Tracking:
                out = plain(m.stored ? "Next point (Press ENTER to end tracking)" : "First tracking point");
                break;
        }
    }
    return out;
}

// ---- pointer input

std::expected<void, EngineError> Session::input(const Input& given) {
    if (given.is<Input::Begin>()) return feed(given);
    if (!running_) {
        if (given.is<Input::Enter>() && last_command_) {
            const std::string name = *last_command_;
            return start(name);
        }
        return {};
    }

    if (!point_modifiers_.empty()) {
        const PointModifier& top = point_modifiers_.back();
        const bool pointlike = given.is<Input::Point>() || given.is<Input::Deferred>();
        if (top.kind == Kind::AngleOverride && pointlike) {
            point_modifiers_.pop_back();
            return input(given);
        }
        if (const auto* p = given.get<Input::Point>()) return modifier_point({p->x, p->y});
        if (const auto* d = given.get<Input::Deferred>()) {
            if (point_modifiers_.size() == 1 && top.kind == Kind::SnapOverride) {
                point_modifiers_.clear();
                return input(given);
            }
            const Vec2 hint = std::visit([](const auto& pick) { return pick.hint; }, d->pick);
            return modifier_point(hint);
        }
        if (given.is<Input::Keyword>() || given.is<Input::Text>() || given.is<Input::Selection>()) {
            echo(INVALID_POINT);
            return {};
        }
        if (given.is<Input::Enter>()) {
            if (top.kind == Kind::Tracking && top.stored) {
                const Vec2 p = *top.stored;
                point_modifiers_.pop_back();
                return modifier_point(p);
            }
            point_modifiers_.clear();
            return {};
        }
        if (given.is<Input::Cancel>()) {
            point_modifiers_.clear();
            return input(given);
        }
    }

    Input in = given;
    if (const auto* d = given.get<Input::Deferred>()) {
        const std::optional<Prompt> current = current_prompt();
        if (!current || !current->defer_snaps) {
            const Vec2 hint = std::visit([](const auto& pick) { return pick.hint; }, d->pick);
            in = Input::point(hint);
        }
    }

    const Prompt own = running_->machine->prompt(*this);
    if (own.accept.select) {
        auto prepared = selection_input(own, std::move(in));
        if (!prepared) return std::unexpected(std::move(prepared).error());
        if (!*prepared) return {};
        in = std::move(**prepared);
    }

    const auto* selection = in.get<Input::Selection>();
    const bool ends_single = selection != nullptr && !selection->handles.empty();
    if (auto fed = feed(in); !fed) return fed;
    if (ends_single && single_selection_) {
        single_selection_ = false;
        if (running_ && running_->machine->prompt(*this).accept.select) return feed(Input::enter());
    }
    return {};
}

std::expected<void, EngineError> Session::input_snapped(const snap::Snapped& snapped) {
    const bool only_snap_overrides = std::all_of(point_modifiers_.begin(), point_modifiers_.end(), [](const auto& m) {
        return m.kind == Kind::SnapOverride && m.snap != 0;
    });
    std::optional<snap::SnapSource> source = only_snap_overrides ? snapped.source : std::nullopt;
    const Input in = snapped.input.is<Input::Point>() ? Input::point(snapped.point) : snapped.input;
    std::swap(snap_source_, source);
    auto result = input(in);
    std::swap(snap_source_, source);
    return result;
}

std::expected<std::optional<Input>, EngineError> Session::selection_input(const Prompt& prompt, Input in) {
    using Out = std::optional<Input>;
    const DocState* doc = active_doc();

    if (select_mode_) {
        sel::SelectMode mode = std::move(*select_mode_);
        select_mode_.reset();
        if (mode.kind == sel::SelectKind::Group) {
            const std::string* name = nullptr;
            if (const auto* k = in.get<Input::Keyword>()) name = &k->text;
            if (const auto* t = in.get<Input::Text>()) name = &t->text;
            if (name != nullptr) {
                if (doc == nullptr) return std::unexpected(EngineError::no_document());
                if (auto members = sel::select_group(*doc->drawing, doc->space, *name))
                    return Out{Input::selection(std::move(*members))};
                echo(fmt::format("No group named \"{}\".", uni::trim(*name)));
                return Out{};
            }
            if (in.is<Input::Enter>()) return Out{};
            if (in.is<Input::Cancel>()) return Out{std::move(in)};
            echo("Invalid group name.");
            select_mode_ = std::move(mode);
            return Out{};
        }
        if (const auto* p = in.get<Input::Point>()) {
            if (doc == nullptr) {
                select_mode_ = std::move(mode);
                return std::unexpected(EngineError::no_document());
            }
            if (!mode.push({p->x, p->y})) {
                select_mode_ = std::move(mode);
                return Out{};
            }
            if (auto found = mode.select(*doc->drawing, doc->space)) return Out{Input::selection(std::move(*found))};
            return Out{};
        }
        if (const auto* k = in.get<Input::Keyword>(); k != nullptr && k->text == "Undo") {
            if (!mode.points.empty()) mode.points.pop_back();
            select_mode_ = std::move(mode);
            return Out{};
        }
        if (in.is<Input::Enter>()) {
            if (doc == nullptr) return std::unexpected(EngineError::no_document());
            if (auto found = mode.select(*doc->drawing, doc->space)) return Out{Input::selection(std::move(*found))};
            return Out{};
        }
        if (in.is<Input::Selection>() || in.is<Input::Cancel>()) return Out{std::move(in)};
        echo(INVALID_POINT);
        select_mode_ = std::move(mode);
        return Out{};
    }

    const std::string* word = nullptr;
    if (const auto* k = in.get<Input::Keyword>()) word = &k->text;
    if (const auto* t = in.get<Input::Text>()) word = &t->text;
    if (word != nullptr) {
        if (auto mode = sel::SelectMode::from_keyword(*word)) {
            window_corner_.reset();
            select_mode_ = std::move(*mode);
            return Out{};
        }
        const std::string_view trimmed = uni::trim(*word);
        for (const auto& k : prompt.keywords) {
            if (uni::eq_ignore_ascii_case(k, trimmed)) return Out{std::move(in)};
        }
        const std::string lower = uni::ascii_lower(trimmed);
        if (lower == "m" || lower == "multiple" || lower == "au" || lower == "auto") return Out{};
        if (lower == "si" || lower == "single") {
            single_selection_ = true;
            return Out{};
        }
        const bool last = lower == "l" || lower == "last";
        if (last || lower == "all" || lower == "p" || lower == "previous") {
            if (doc == nullptr) return std::unexpected(EngineError::no_document());
            const pd::Drawing& drawing = *doc->drawing;
            const pd::store::EntityStore* store = drawing.space(doc->space);
            if (store == nullptr) return Out{std::move(in)};
            std::vector<Handle> found;
            if (last) {
                const auto& chunks = store->chunks();
                for (auto it = chunks.rbegin(); it != chunks.rend() && found.empty(); ++it) {
                    if (!(*it)->entities.empty()) found.push_back((*it)->entities.back()->handle);
                }
                if (found.empty()) return Out{std::move(in)};
            } else if (lower == "all") {
                for (const auto& e : *store) {
                    if (drawing.is_visible(*e)) found.push_back(e->handle);
                }
            } else {
                found = doc->previous;
            }
            return Out{Input::selection(expand_groups(drawing, std::move(found)))};
        }
        return Out{std::move(in)};
    }

    if (const auto* p = in.get<Input::Point>()) {
        if (doc == nullptr) return std::unexpected(EngineError::no_document());
        const Vec2 point{p->x, p->y};
        const pd::Drawing& drawing = *doc->drawing;
        if (window_corner_) {
            const Vec2 corner = window_corner_->first;
            window_corner_.reset();
            auto found = sel::select_window(drawing, doc->space, rectangle(corner, point), corner.x > point.x);
            return Out{Input::selection(expand_groups(drawing, std::move(found)))};
        }
        if (auto hit = sel::pick(drawing, doc->space, point, pick_radius()))
            return Out{Input::selection(expand_groups(drawing, {*hit}))};
        window_corner_ = std::pair{point, false};
        return Out{};
    }
    if (in.is<Input::Cancel>()) window_corner_.reset();
    return Out{std::move(in)};
}

double Session::pick_radius() const { return std::max(settings_.pickbox, 1.0) * pixel_size() * 1.5; }

std::expected<void, EngineError> Session::idle_click(bool shift, Vec2 point) {
    const DocState* doc = active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    const std::optional<std::pair<Vec2, bool>> corner = window_corner_;
    window_corner_.reset();
    const pd::Drawing& drawing = *doc->drawing;
    const bool pickadd = settings_.pickadd;

    if (!corner) {
        const double radius =
            std::max(settings_.pickbox, 1.0) * (doc->view().height / std::max(canvas_height_, 1.0)) * 1.5;
        const std::optional<Handle> hit = sel::pick(drawing, doc->space, point, radius);
        if (!hit) {
            window_corner_ = std::pair{point, true};
            return {};
        }
        const std::vector<Handle> expanded = expand_groups(drawing, {*hit});
        std::vector<Handle> base = (pickadd || shift) ? doc->selection : std::vector<Handle>{};
        const bool selected = std::find(base.begin(), base.end(), *hit) != base.end();
        if (selected) {
            if (shift) remove_all(base, expanded);
        } else if (pickadd && shift) {
            remove_all(base, expanded);
        } else {
            append(base, expanded);
        }
        set_selection(std::move(base));
        return {};
    }

    const Vec2 from = corner->first;
    const std::vector<Handle> found =
        expand_groups(drawing, sel::select_window(drawing, doc->space, rectangle(from, point), point.x < from.x));
    std::vector<Handle> result = doc->selection;
    if (pickadd) {
        if (shift)
            remove_all(result, found);
        else
            append(result, found);
    } else if (shift) {
        append(result, found);
    } else {
        result = found;
    }
    set_selection(std::move(result));
    return {};
}

// ---- prompt, preview and drag queries

std::optional<Prompt> Session::current_prompt() {
    if (!running_) return std::nullopt;
    Prompt own = running_->machine->prompt(*this);
    if (select_mode_ && own.accept.select) return select_mode_->prompt();
    return overlay_prompt(own);
}

std::string Session::prompt_text() {
    if (!running_) return "Command:";
    const std::string name = uni::ascii_upper(running_->name);
    const std::string shown = overlay_prompt(running_->machine->prompt(*this)).display();
    if (suspended_) return fmt::format(">>{} {}", name, shown);
    return fmt::format("{} {}", name, shown);
}

std::vector<pd::Entity> Session::preview(Vec2 cursor) {
    std::vector<pd::Entity> out;
    if (!running_) return out;
    const pd::Common common = current_common();
    for (auto& kind : running_->machine->preview(*this, cursor))
        out.push_back(pd::Entity{Handle{}, common, std::move(kind)});
    return out;
}

std::optional<std::pair<Drag, std::vector<pd::Entity>>> Session::drag(Vec2 cursor) {
    if (!running_) return std::nullopt;
    std::optional<Drag> d = running_->machine->drag(*this, cursor);
    if (!d) return std::nullopt;
    const pd::Common common = current_common();
    std::vector<pd::Entity> shapes;
    shapes.reserve(d->objects.size());
    for (const auto& kind : d->objects) shapes.push_back(pd::Entity{Handle{}, common, kind});
    return std::pair{std::move(*d), std::move(shapes)};
}

bool Session::previews_selection() {
    const std::optional<Prompt> prompt = current_prompt();
    const bool candidate =
        !prompt ? settings_.pickfirst
                : (prompt->accept.select || (prompt->accept.point && prompt->message.starts_with("Select")));
    const std::uint8_t bit = prompt ? 2 : 1;
    return candidate && (settings_.selectionpreview & bit) != 0;
}

bool Session::begin_window(Vec2 point) {
    if (!point.is_finite()) return false;
    if (running_) {
        const std::optional<Prompt> prompt = current_prompt();
        if (!prompt || !prompt->accept.select) return false;
    }
    window_corner_ = std::pair{point, !running_.has_value()};
    return true;
}

}  // namespace plinwark_engine
