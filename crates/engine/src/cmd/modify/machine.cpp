#include "cmd/modify/machine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/modify/support.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace unicode = plinwark_support::unicode;
using Action = SelectThen::Action;

namespace {

constexpr double TINY = 1e-12;
constexpr std::string_view POSITIVE = "Requires a positive number.";
constexpr std::string_view ANGLE_OR_POINT = "Requires an angle or point.";
constexpr std::string_view POINTS_DIFFER = "The two points must differ.";

Vec2 at(const Input::Point& p) { return {p.x, p.y}; }

const std::string* typed_text(const Input& input) {
    if (const auto* t = input.get<Input::Text>()) return &t->text;
    return nullptr;
}

bool keyword_is(const Input& input, std::string_view word) {
    const auto* k = input.get<Input::Keyword>();
    return k != nullptr && k->text == word;
}

Prompt ask(std::string message, Accept accept, std::optional<Vec2> base = std::nullopt) {
    Prompt p = Prompt::make(std::move(message), accept);
    p.base = base;
    return p;
}

constexpr Accept POINT_NUMBER_ENTER{.point = true, .number = true, .enter = true};

// The angle settings of the active drawing; all zero without one.
units::AngleSettings angles(const Session& session) {
    const pd::Drawing* d = session.drawing();
    return d == nullptr ? units::AngleSettings{} : units::AngleSettings::from_header(d->header);
}

// A typed length that must be finite and above 1e-12.
std::expected<double, EngineError> positive_length(std::string_view text) {
    const std::optional<double> v = units::parse_distance(text);
    if (!v || !std::isfinite(*v) || *v <= TINY) return refuse(POSITIVE);
    return *v;
}

// A typed direction in the drawing's angle settings.
std::expected<double, EngineError> typed_direction(const Session& session, std::string_view text) {
    const std::optional<double> v = angles(session).direction(text);
    if (!v || !std::isfinite(*v)) return refuse(ANGLE_OR_POINT);
    return *v;
}

}  // namespace

double direction_of(Vec2 v) {
    double a = std::atan2(v.y, v.x);
    if (!std::isfinite(a)) return 0.0;
    constexpr double TURN = 2.0 * std::numbers::pi;
    a = std::fmod(a, TURN);
    if (a < 0.0) a += TURN;
    return a < TURN ? a : 0.0;
}

// ---- SelectThenM

std::string_view SelectThenM::name() const {
    switch (act_.action) {
        case Action::Erase:
            return "ERASE";
        case Action::Move:
            return "MOVE";
        case Action::Copy:
            return "COPY";
        case Action::Rotate:
            return "ROTATE";
        case Action::Scale:
            return "SCALE";
        case Action::Mirror:
            return "MIRROR";
        case Action::Explode:
            return "EXPLODE";
        case Action::Join:
            return "JOIN";
    }
    return "ERASE";
}

std::expected<Step, EngineError> SelectThenM::begin(Session& session) {
    phase_ = machines::SelectPhase::begin(session);
    if (!phase_.finished) return Step::Continue;
    act_.handles = phase_.handles;
    auto acted = act_.apply(session);
    if (!acted) return std::unexpected(acted.error());
    return *acted ? Step::Done : Step::Continue;
}

std::expected<Step, EngineError> SelectThenM::input(Session& session, Input input) {
    if (!phase_.finished) {
        machines::SelectOutcome outcome = phase_.feed(session, input);
        switch (outcome.kind) {
            case machines::SelectOutcome::Kind::Pending:
                return Step::Continue;
            case machines::SelectOutcome::Kind::Empty:
                return Step::Done;
            case machines::SelectOutcome::Kind::Selected:
                break;
        }
        act_.handles = std::move(outcome.handles);
        auto acted = act_.apply(session);
        if (!acted) return std::unexpected(acted.error());
        if (!*acted) return Step::Continue;
        // Erase, explode and join are done; what was picked is gone or
        // replaced, so nothing stays selected.
        session.set_selection({});
        return Step::Done;
    }
    return after_selection(session, input);
}

std::expected<Step, EngineError> SelectThenM::finish_transform(Session& session, const Mat3& m, bool copy) {
    auto done = transform_entities(session, act_.handles, m, copy);
    if (!done) return std::unexpected(done.error());
    session.set_selection({});
    return Step::Done;
}

std::expected<Step, EngineError> SelectThenM::answer_erase(Session& session, const Input& input) {
    bool erase = keyword_is(input, "Yes");
    if (const std::string* t = typed_text(input)) {
        const std::string word = unicode::ascii_lower(unicode::trim(*t));
        erase = word.starts_with('y');
    }
    return finish_transform(session, Mat3::mirror(points_[0], points_[1]), !erase);
}

std::expected<Step, EngineError> SelectThenM::scale_reference(Session& session, const Input& input) {
    if (points_.empty()) return Step::Done;
    const Vec2 base = points_[0];
    const auto* p = input.get<Input::Point>();
    const std::string* t = typed_text(input);
    const bool enter = input.is<Input::Enter>();
    if (ref_length_) {
        if (enter) return Step::Done;
        double length = 0.0;
        if (p != nullptr) {
            length = (base - at(*p)).len();
        } else if (t != nullptr) {
            auto typed = positive_length(*t);
            if (!typed) return std::unexpected(typed.error());
            length = *typed;
        } else {
            return Step::Continue;
        }
        auto scaled = act_.scale_by(session, base, length / *ref_length_);
        if (!scaled) return std::unexpected(scaled.error());
        return Step::Done;
    }
    if (ref_point_) {
        if (enter) return Step::Done;
        if (p == nullptr) return Step::Continue;
        const double d = (*ref_point_ - at(*p)).len();
        if (!std::isfinite(d) || d <= TINY) return refuse(POSITIVE);
        ref_length_ = d;
        return Step::Continue;
    }
    if (p != nullptr) {
        ref_point_ = at(*p);
    } else if (t != nullptr) {
        auto typed = positive_length(*t);
        if (!typed) return std::unexpected(typed.error());
        ref_length_ = *typed;
    } else if (enter) {
        ref_length_ = 1.0;
    }
    return Step::Continue;
}

std::expected<Step, EngineError> SelectThenM::rotate_reference(Session& session, const Input& input) {
    if (points_.empty()) return Step::Done;
    const Vec2 base = points_[0];
    const auto* p = input.get<Input::Point>();
    const std::string* t = typed_text(input);
    std::optional<double> new_angle;
    if (!ref_angle_) {
        if (!ref_point_) {
            if (p != nullptr) {
                ref_point_ = at(*p);
            } else if (t != nullptr) {
                auto a = typed_direction(session, *t);
                if (!a) return std::unexpected(a.error());
                ref_angle_ = *a;
            } else if (input.is<Input::Enter>()) {
                ref_angle_ = 0.0;
            }
            return Step::Continue;
        }
        if (p == nullptr) return Step::Continue;
        const Vec2 d = at(*p) - *ref_point_;
        if (d.len() <= TINY) return refuse(POINTS_DIFFER);
        ref_angle_ = direction_of(d);
        ref_point_.reset();
        return Step::Continue;
    }
    if (!by_points_) {
        if (p != nullptr) {
            new_angle = direction_of(at(*p) - base);
        } else if (keyword_is(input, "Points")) {
            by_points_ = true;
            return Step::Continue;
        } else if (t != nullptr) {
            auto a = typed_direction(session, *t);
            if (!a) return std::unexpected(a.error());
            new_angle = *a;
        } else if (input.is<Input::Enter>()) {
            new_angle = 0.0;
        } else {
            return Step::Continue;
        }
    } else {
        if (p == nullptr) return Step::Continue;
        if (!ref_point_) {
            ref_point_ = at(*p);
            return Step::Continue;
        }
        const Vec2 d = at(*p) - *ref_point_;
        if (d.len() <= TINY) return refuse(POINTS_DIFFER);
        new_angle = direction_of(d);
    }
    return finish_transform(session, Mat3::rotate_about(base, *new_angle - *ref_angle_), act_.copy);
}

std::expected<Step, EngineError> SelectThenM::rotate_by(Session& session, double angle) {
    session.set_last_rotation(angle);
    return finish_transform(session, Mat3::rotate_about(points_[0], angle), act_.copy);
}

std::expected<Step, EngineError> SelectThenM::scale_step(Session& session, double factor) {
    if (factor > TINY && factor != std::numeric_limits<double>::infinity()) {
        session.set_last_scale(factor);
        auto done = transform_entities(session, act_.handles, uniform_scale(points_[0], factor), act_.copy);
        if (!done) return std::unexpected(done.error());
    }
    session.set_selection({});
    return Step::Done;
}

std::expected<Step, EngineError> SelectThenM::after_selection(Session& session, const Input& input) {
    const Action kind = act_.action;
    if (erase_prompt_) return answer_erase(session, input);
    if (kind == Action::Scale && reference_) return scale_reference(session, input);
    if (kind == Action::Rotate && reference_) return rotate_reference(session, input);

    if (const auto* p = input.get<Input::Point>()) {
        const Vec2 point = at(*p);
        if (points_.empty()) {
            points_.push_back(point);
            return Step::Continue;
        }
        const Vec2 base = points_[0];
        switch (kind) {
            case Action::Move:
                return finish_transform(session, translation(point - base), false);
            case Action::Copy: {
                auto done = transform_entities(session, act_.handles, translation(point - base), true);
                if (!done) return std::unexpected(done.error());
                return Step::Continue;
            }
            case Action::Rotate:
                return rotate_by(session, direction_of(point - base));
            case Action::Scale:
                return scale_step(session, (base - point).len());
            case Action::Mirror:
                if ((point - base).len() <= TINY) return refuse("Mirror line points must differ.");
                points_.push_back(point);
                erase_prompt_ = true;
                return Step::Continue;
            default:
                return Step::Continue;
        }
    }

    if (const auto* k = input.get<Input::Keyword>()) {
        if (k->text == "Copy") {
            act_.copy = true;
            session.echo("Rotating/scaling a copy of the selected objects.");
        } else if (k->text == "Reference" && (kind == Action::Rotate || kind == Action::Scale) && !points_.empty()) {
            reference_ = true;
        } else if (k->text == "Exit" && kind == Action::Copy) {
            session.set_selection({});
            return Step::Done;
        }
        return Step::Continue;
    }

    if (input.is<Input::Enter>()) {
        if (points_.empty()) return Step::Done;
        switch (kind) {
            case Action::Move:
                return finish_transform(session, translation(points_[0]), false);
            case Action::Copy:
                session.set_selection({});
                return Step::Done;
            case Action::Rotate:
                return rotate_by(session, session.last_rotation());
            case Action::Scale:
                return scale_step(session, session.last_scale());
            default:
                return Step::Done;
        }
    }

    if (const std::string* t = typed_text(input); t != nullptr && !points_.empty()) {
        if (kind == Action::Rotate) {
            const units::AngleSettings settings = angles(session);
            const std::optional<units::ParsedAngle> parsed = units::parse_units(*t, settings.units);
            if (!parsed || !std::isfinite(parsed->radians)) return refuse(ANGLE_OR_POINT);
            return rotate_by(session, settings.clockwise ? -parsed->radians : parsed->radians);
        }
        if (kind == Action::Scale) {
            const std::optional<double> factor = units::parse_distance(*t);
            if (!factor || !std::isfinite(*factor) || *factor <= 0.0) return refuse(POSITIVE);
            return scale_step(session, *factor);
        }
    }
    return Step::Continue;
}

Prompt SelectThenM::prompt(Session& session) const {
    if (!phase_.finished) return phase_.prompt();
    const Action kind = act_.action;
    const std::optional<Vec2> base = points_.empty() ? std::nullopt : std::optional<Vec2>(points_[0]);
    if (erase_prompt_) {
        return ask("Erase source objects?", Accept{.text = true, .enter = true}).kw({"Yes", "No"}).with_default("No");
    }
    if (kind == Action::Scale && reference_) {
        if (ref_length_) return ask("Specify new length", POINT_NUMBER_ENTER, base);
        if (!ref_point_) return ask("Specify reference length", POINT_NUMBER_ENTER).with_default("1");
        return ask("Specify second point", POINT_ENTER, ref_point_);
    }
    if (kind == Action::Rotate && reference_) {
        if (!ref_angle_) {
            if (!ref_point_) return ask("Specify the reference angle", POINT_NUMBER_ENTER).with_default("0");
            return ask("Specify second point", POINT_ENTER, ref_point_);
        }
        if (!by_points_) return ask("Specify the new angle", POINT_NUMBER_ENTER, base).kw({"Points"}).with_default("0");
        if (!ref_point_) return ask("Specify first point", POINT_ENTER);
        return ask("Specify second point", POINT_ENTER, ref_point_);
    }
    if (!base) {
        if (kind == Action::Move || kind == Action::Copy)
            return ask("Specify base point", POINT_ENTER).kw({"Displacement"});
        if (kind == Action::Mirror) return ask("Specify first point of mirror line", POINT_ENTER);
        return ask("Specify base point", POINT_ENTER);
    }
    switch (kind) {
        case Action::Move:
            return ask("Specify second point or <use first point as displacement>", POINT_ENTER, base);
        case Action::Copy:
            return ask("Specify second point", POINT_ENTER, base).kw({"Array", "Exit", "Undo"});
        case Action::Rotate: {
            const pd::Drawing* d = session.drawing();
            const std::int64_t aunits = d == nullptr ? 0 : d->header.i64("AUNITS", 0);
            const std::int64_t auprec = d == nullptr ? 0 : d->header.i64("AUPREC", 0);
            const double shown = angles(session).clockwise ? -session.last_rotation() : session.last_rotation();
            return ask("Specify rotation angle", POINT_NUMBER_ENTER, base)
                .kw({"Copy", "Reference"})
                .with_default(units::format_angle(aunits, auprec, shown));
        }
        case Action::Scale:
            return ask("Specify scale factor", POINT_NUMBER_ENTER, base)
                .kw({"Copy", "Reference"})
                .with_default(fmt::format("{:.4f}", session.last_scale()));
        case Action::Mirror:
            return ask("Specify second point of mirror line", POINT_ENTER, base);
        default:
            return ask("Specify base point", POINT_ENTER);
    }
}

std::optional<Mat3> SelectThenM::cursor_transform(Vec2 cursor) const {
    if (!phase_.finished || points_.empty()) return std::nullopt;
    const Vec2 base = points_[0];
    switch (act_.action) {
        case Action::Move:
        case Action::Copy:
            return translation(cursor - base);
        case Action::Rotate:
            if (reference_) {
                if (ref_angle_ && !by_points_)
                    return Mat3::rotate_about(base, direction_of(cursor - base) - *ref_angle_);
                return std::nullopt;
            }
            return Mat3::rotate_about(base, direction_of(cursor - base));
        case Action::Scale: {
            if (!reference_) return uniform_scale(base, std::max((base - cursor).len(), 1e-9));
            if (!ref_length_) return std::nullopt;
            const double factor = (base - cursor).len() / *ref_length_;
            if (!std::isfinite(factor) || factor <= TINY) return std::nullopt;
            return uniform_scale(base, factor);
        }
        case Action::Mirror:
            if (erase_prompt_) return std::nullopt;
            return Mat3::mirror(base, cursor);
        default:
            return std::nullopt;
    }
}

std::vector<EntityKind> SelectThenM::preview(Session& session, Vec2 cursor) const {
    std::vector<EntityKind> out;
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return out;
    const std::optional<Mat3> m = cursor_transform(cursor);
    if (!m) {
        // Only the rubber band of a two-point reference input.
        const bool reference = reference_ && (act_.action == Action::Rotate || act_.action == Action::Scale);
        if (reference && phase_.finished && ref_point_) out.push_back(flat_line(*ref_point_, cursor));
        return out;
    }
    std::size_t taken = 0;
    for (const Handle h : act_.handles) {
        if (taken == PREVIEW_LIMIT) break;
        ++taken;
        const pd::Entity* e = find_entity(*d, h);
        if (e == nullptr) continue;
        EntityKind kind = e->kind;
        pd::entity::transform(kind, *m);
        out.push_back(std::move(kind));
    }
    out.push_back(flat_line(points_[0], cursor));
    return out;
}

std::optional<Drag> SelectThenM::drag(Session& session, Vec2 cursor) const {
    if (act_.action == Action::Rotate && reference_) return std::nullopt;
    const std::optional<Mat3> m = cursor_transform(cursor);
    const pd::Drawing* d = session.drawing();
    if (!m || d == nullptr) return std::nullopt;
    Drag out;
    out.transform = *m;
    for (const Handle h : act_.handles) {
        if (const pd::Entity* e = find_entity(*d, h)) out.objects.push_back(e->kind);
    }
    return out;
}

// ---- DisplaceM

Prompt DisplaceM::prompt(Session& session) const {
    if (displacement_) return ask("Specify displacement", POINT_ENTER).with_default("0,0");
    if (inner_.chosen() && !inner_.has_base())
        return ask("Specify base point", POINT_ENTER).kw({"Displacement"}).with_default("Displacement");
    return inner_.prompt(session);
}

std::expected<Step, EngineError> DisplaceM::input(Session& session, Input input) {
    if (displacement_) {
        Vec2 v{};
        if (const auto* p = input.get<Input::Point>()) {
            v = {p->x, p->y};
        } else if (!input.is<Input::Enter>()) {
            return Step::Continue;
        }
        if (v.x != 0.0 || v.y != 0.0) {
            auto done = transform_entities(session, inner_.targets(), translation(v),
                                           inner_.kind() == SelectThen::Action::Copy);
            if (!done) return std::unexpected(done.error());
        }
        session.set_selection({});
        return Step::Done;
    }
    if (inner_.chosen() && !inner_.has_base() && (keyword_is(input, "Displacement") || input.is<Input::Enter>())) {
        displacement_ = true;
        return Step::Continue;
    }
    return inner_.input(session, std::move(input));
}

std::vector<EntityKind> DisplaceM::preview(Session& session, Vec2 cursor) const {
    if (displacement_) return {};
    return inner_.preview(session, cursor);
}

std::optional<Drag> DisplaceM::drag(Session& session, Vec2 cursor) const {
    if (displacement_) return std::nullopt;
    return inner_.drag(session, cursor);
}

}  // namespace plinwark_engine::cmd::modify
