// The typed FILLET, CHAMFER and OFFSET commands.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/modify/machine.hpp"
#include "cmd/modify/support.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace select = snap::select;
namespace unicode = plinwark_support::unicode;
using pd::header::HVal;

namespace {

constexpr Accept NUMBER_ENTER{.number = true, .enter = true};
constexpr Accept TEXT_ENTER{.text = true, .enter = true};
constexpr std::string_view INVALID_SELECTION = "*Invalid selection*";
constexpr std::string_view INVALID_OPTION = "Invalid option keyword.";
constexpr std::string_view NON_NEGATIVE = "Requires a non-negative distance.";
constexpr std::string_view POSITIVE_DISTANCE = "Requires a positive distance.";

// The answer to an option prompt: a keyword or typed text, trimmed and
// lower-cased; Enter answers the empty text; none for anything else.
std::optional<std::string> answer(const Input& input) {
    const std::string* t = nullptr;
    if (const auto* k = input.get<Input::Keyword>()) t = &k->text;
    if (const auto* x = input.get<Input::Text>()) t = &x->text;
    if (t != nullptr) return unicode::ascii_lower(unicode::trim(*t));
    if (input.is<Input::Enter>()) return std::string();
    return std::nullopt;
}

const pd::header::Header* header_of(const Session& session) {
    const pd::Drawing* d = session.drawing();
    return d == nullptr ? nullptr : &d->header;
}

double real_var(const Session& session, std::string_view name) {
    const pd::header::Header* h = header_of(session);
    return h == nullptr ? 0.0 : h->f64(name, 0.0);
}

std::optional<std::int64_t> int_var(const Session& session, std::string_view name) {
    const pd::header::Header* h = header_of(session);
    if (h == nullptr) return std::nullopt;
    const HVal* v = h->get(name);
    return v == nullptr ? std::nullopt : v->as_i64();
}

std::expected<void, EngineError> write_var(Session& session, std::string_view name, HVal value) {
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    (*writable)->header.set(name, std::move(value));
    return {};
}

std::string four(double v) { return fmt::format("{:.4f}", v); }

std::string chamfer_angle_text(const Session& session) {
    const pd::header::Header* h = header_of(session);
    const std::int64_t aunits = h == nullptr ? 0 : h->i64("AUNITS", 0);
    const std::int64_t auprec = h == nullptr ? 0 : h->i64("AUPREC", 0);
    return units::format_angle(aunits, auprec, real_var(session, "CHAMFERD"));
}

Kept current_drawing(const Session& session) { return session.active_doc()->drawing; }

// The smallest distance from p to the polylines.
double polyline_distance(const std::vector<std::vector<Vec2>>& lines, Vec2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& line : lines) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Vec2 a = line[i];
            const Vec2 ab = line[i + 1] - a;
            const double l2 = ab.x * ab.x + ab.y * ab.y;
            Vec2 q = a;
            if (l2 > 1e-18) {
                const double t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2, 0.0, 1.0);
                q = a + ab * t;
            }
            best = std::min(best, (p - q).len());
        }
        if (line.size() == 1) best = std::min(best, (p - line[0]).len());
    }
    return best;
}

}  // namespace

std::expected<void, EngineError> restore_keeping_header(Session& session, const Kept& kept) {
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing restored = *kept;
    restored.header = (*writable)->header;
    **writable = std::move(restored);
    return {};
}

// ---- FilletM

std::expected<Step, EngineError> FilletM::begin(Session& session) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    session.set_selection({});
    const std::string_view mode = trim_mode(session) ? "TRIM" : "NOTRIM";
    if (!chamfer_) {
        session.echo(
            fmt::format("Current settings: Mode = {}, Radius = {}", mode, four(real_var(session, "FILLETRAD"))));
    } else if (int_var(session, "CHAMMODE") == 1) {
        session.echo(fmt::format("({} mode) Current chamfer Length = {}, Angle = {}", mode,
                                 four(real_var(session, "CHAMFERC")), chamfer_angle_text(session)));
    } else {
        session.echo(fmt::format("({} mode) Current chamfer Dist1 = {}, Dist2 = {}", mode,
                                 four(real_var(session, "CHAMFERA")), four(real_var(session, "CHAMFERB"))));
    }
    return Step::Continue;
}

Step FilletM::next(Session& session, Kept before) {
    made_.push_back(std::move(before));
    first_.reset();
    polyline_ = false;
    session.set_selection({});
    return multiple_ ? Step::Continue : Step::Done;
}

Prompt FilletM::prompt(Session& session) const {
    switch (value_) {
        case Value::None:
            break;
        case Value::First:
            if (!chamfer_)
                return Prompt::make("Specify fillet radius", NUMBER_ENTER)
                    .with_default(four(real_var(session, "FILLETRAD")));
            return Prompt::make("Specify first chamfer distance", NUMBER_ENTER)
                .with_default(four(real_var(session, "CHAMFERA")));
        case Value::Second:
            return Prompt::make("Specify second chamfer distance", NUMBER_ENTER)
                .with_default(four(real_var(session, "CHAMFERA")));
    }
    switch (phase_) {
        case Phase::TrimOption:
            return Prompt::make("Enter Trim mode option", TEXT_ENTER)
                .kw({"Trim", "No trim"})
                .with_default(trim_mode(session) ? "Trim" : "No trim");
        case Phase::TrimMethod:
            return Prompt::make("Enter trim method", TEXT_ENTER)
                .kw({"Distance", "Angle"})
                .with_default(int_var(session, "CHAMMODE") == 1 ? "Angle" : "Distance");
        case Phase::ChamferLength:
            return Prompt::make("Specify chamfer length on the first line", NUMBER_ENTER)
                .with_default(four(real_var(session, "CHAMFERC")));
        case Phase::ChamferAngle:
            return Prompt::make("Specify chamfer angle from the first line", NUMBER_ENTER)
                .with_default(chamfer_angle_text(session));
        case Phase::Select:
            break;
    }
    if (polyline_) return Prompt::make("Select 2D polyline", POINT_ENTER);
    if (!first_) {
        if (!chamfer_) {
            return Prompt::make("Select first object", POINT_ENTER)
                .kw({"Undo", "Polyline", "Radius", "Trim", "Multiple"});
        }
        return Prompt::make("Select first line", POINT_ENTER)
            .kw({"Undo", "Polyline", "Distance", "Angle", "Trim", "mEthod", "Multiple"});
    }
    if (!chamfer_)
        return Prompt::make("Select second object or shift-select to apply corner", POINT_ENTER).kw({"Radius"});
    return Prompt::make("Select second line or shift-select to apply corner", POINT_ENTER)
        .kw({"Distance", "Angle", "Method"});
}

std::expected<Step, EngineError> FilletM::value(Session& session, const Input& input) {
    std::optional<double> given;
    if (const auto* t = input.get<Input::Text>()) {
        given = units::parse_distance(t->text);
        if (!given || !std::isfinite(*given) || *given < 0.0) return refuse(NON_NEGATIVE);
    } else if (!input.is<Input::Enter>()) {
        return Step::Continue;
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (!chamfer_) {
        if (given) {
            if (auto w = write_var(session, "FILLETRAD", HVal::real(*given)); !w) return std::unexpected(w.error());
        }
        value_ = Value::None;
    } else if (value_ == Value::First) {
        if (given) {
            if (auto w = write_var(session, "CHAMFERA", HVal::real(*given)); !w) return std::unexpected(w.error());
        }
        value_ = Value::Second;
    } else {
        const double second = given.value_or(real_var(session, "CHAMFERA"));
        if (auto w = write_var(session, "CHAMFERB", HVal::real(second)); !w) return std::unexpected(w.error());
        value_ = Value::None;
    }
    return Step::Continue;
}

std::expected<Step, EngineError> FilletM::option(Session& session, const Input& input) {
    const std::optional<std::string> a = answer(input);
    if (!a) return Step::Continue;
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const Phase phase = phase_;
    phase_ = Phase::Select;
    const char first = a->empty() ? '\0' : a->front();
    switch (phase) {
        case Phase::TrimOption:
            if (a->empty()) break;
            if (first != 'n' && first != 't') return refuse(INVALID_OPTION);
            if (auto w = write_var(session, "TRIMMODE", HVal::integer(first == 't' ? 1 : 0)); !w)
                return std::unexpected(w.error());
            break;
        case Phase::TrimMethod:
            if (a->empty()) break;
            if (first != 'a' && first != 'd') return refuse(INVALID_OPTION);
            if (auto w = write_var(session, "CHAMMODE", HVal::integer(first == 'a' ? 1 : 0)); !w)
                return std::unexpected(w.error());
            break;
        case Phase::ChamferLength:
            if (!a->empty()) {
                const std::optional<double> v = units::parse_distance(*a);
                if (!v || !std::isfinite(*v) || *v < 0.0) return refuse(NON_NEGATIVE);
                if (auto w = write_var(session, "CHAMFERC", HVal::real(*v)); !w) return std::unexpected(w.error());
            }
            phase_ = Phase::ChamferAngle;
            break;
        case Phase::ChamferAngle:
            if (!a->empty()) {
                const pd::header::Header* h = header_of(session);
                const units::AngleSettings settings =
                    h == nullptr ? units::AngleSettings{} : units::AngleSettings::from_header(*h);
                const std::optional<units::ParsedAngle> v = units::parse_units(*a, settings.units);
                if (!v || !std::isfinite(v->radians) || v->radians < 0.0 || v->radians >= std::numbers::pi)
                    return refuse("Requires an angle from 0 to 180 degrees.");
                if (auto w = write_var(session, "CHAMFERD", HVal::real(v->radians)); !w)
                    return std::unexpected(w.error());
            }
            break;
        case Phase::Select:
            break;
    }
    return Step::Continue;
}

std::expected<Step, EngineError> FilletM::pick(Session& session, Vec2 point) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    const std::optional<Handle> hit = curves::pick_at(session, point);
    if (!hit) {
        session.echo(INVALID_SELECTION);
        return Step::Continue;
    }
    if (polyline_) {
        Kept before = current_drawing(session);
        if (chamfer_) {
            auto cut = chamfer_cut(session);
            if (!cut) return std::unexpected(cut.error());
            auto done = chamfer_polyline(session, *hit, *cut);
            if (!done) return std::unexpected(done.error());
            session.echo(fmt::format("{} lines were chamfered", *done));
        } else {
            // Filleting every vertex of a polyline is not part of the
            // program yet; the JSON form answers the same.
            return refuse("Fillet of polylines: not available yet");
        }
        return next(session, std::move(before));
    }
    if (!first_) {
        first_ = std::pair{*hit, point};
        session.set_selection({*hit});
        return Step::Continue;
    }
    const double radius = real_var(session, "FILLETRAD");
    std::optional<ChamferCut> cut;
    if (chamfer_) {
        auto c = chamfer_cut(session);
        if (!c) return std::unexpected(c.error());
        cut = std::move(*c);
    }
    Kept before = current_drawing(session);
    auto made = fillet_corner(session, first_->first, *hit, cut, trim_mode(session), first_->second, point, radius);
    if (!made) {
        session.echo(made.error().message());
        first_.reset();
        session.set_selection({});
        return Step::Continue;
    }
    return next(session, std::move(before));
}

std::expected<Step, EngineError> FilletM::input(Session& session, Input input) {
    if (value_ != Value::None) return value(session, input);
    if (phase_ != Phase::Select) return option(session, input);
    if (input.is<Input::Enter>()) return Step::Done;
    if (const auto* p = input.get<Input::Point>()) return pick(session, {p->x, p->y});
    const auto* k = input.get<Input::Keyword>();
    if (k == nullptr) return Step::Continue;
    const std::string& word = k->text;
    if (word == "Trim") {
        phase_ = Phase::TrimOption;
    } else if (word == "mEthod" || word == "Method") {
        phase_ = Phase::TrimMethod;
    } else if (word == "Angle") {
        if (chamfer_) {
            if (auto w = write_var(session, "CHAMMODE", HVal::integer(1)); !w) return std::unexpected(w.error());
            phase_ = Phase::ChamferLength;
        }
    } else if (word == "Distance" || word == "Radius") {
        if (chamfer_) {
            if (auto w = write_var(session, "CHAMMODE", HVal::integer(0)); !w) return std::unexpected(w.error());
        }
        value_ = Value::First;
    } else if (word == "Multiple") {
        multiple_ = true;
    } else if (word == "Polyline") {
        polyline_ = true;
    } else if (word == "Undo") {
        if (made_.empty()) {
            session.echo("Nothing to undo.");
        } else {
            Kept before = std::move(made_.back());
            made_.pop_back();
            if (auto r = restore_keeping_header(session, before); !r) return std::unexpected(r.error());
            first_.reset();
            session.set_selection({});
        }
    }
    return Step::Continue;
}

// ---- OffsetM

std::expected<Step, EngineError> OffsetM::begin(Session& session) {
    session.set_selection({});
    const auto [erase, layer] = offset_options(session);
    session.echo(fmt::format("Current settings: Erase source={}  Layer={}  OFFSETGAPTYPE=0", erase ? "Yes" : "No",
                             layer ? "Current" : "Source"));
    return Step::Continue;
}

std::expected<void, EngineError> OffsetM::set_distance(Session& session, double d) {
    auto stored = set_offset_distance(session, d);
    if (!stored) return std::unexpected(stored.error());
    distance_ = *stored;
    first_point_.reset();
    return {};
}

void OffsetM::select(Session& session) {
    session.set_selection(selected_ ? std::vector<Handle>{*selected_} : std::vector<Handle>{});
}

Prompt OffsetM::prompt(Session& session) const {
    const auto [erase, layer] = offset_options(session);
    if (option_ == Option::Erase) {
        return Prompt::make("Erase source object after offsetting?", TEXT_ENTER)
            .kw({"Yes", "No"})
            .with_default(erase ? "Yes" : "No");
    }
    if (option_ == Option::Layer) {
        return Prompt::make("Enter layer option for offset objects", TEXT_ENTER)
            .kw({"Current", "Source"})
            .with_default(layer ? "Current" : "Source");
    }
    if (!distance_ && !through_) {
        if (first_point_) {
            Prompt p = Prompt::make("Specify second point", POINT_ENTER);
            p.base = first_point_;
            return p;
        }
        const pd::header::Header* h = header_of(session);
        const double stored = h == nullptr ? -1.0 : h->f64("OFFSETDIST", -1.0);
        return Prompt::make("Specify offset distance", Accept{.point = true, .number = true, .enter = true})
            .kw({"Through", "Erase", "Layer"})
            .with_default(stored < 0.0 ? std::string("Through") : four(stored));
    }
    if (!selected_)
        return Prompt::make("Select object to offset", POINT_ENTER).kw({"Exit", "Undo"}).with_default("Exit");
    const std::string message = through_ ? "Specify through point" : "Specify point on side to offset";
    if (multiple_) return Prompt::make(message, POINT_ENTER).kw({"Exit", "Undo"}).with_default("next object");
    return Prompt::make(message, POINT_ENTER).kw({"Exit", "Multiple", "Undo"}).with_default("Exit");
}

std::expected<Step, EngineError> OffsetM::option(Session& session, const Input& input) {
    const std::optional<std::string> a = answer(input);
    if (!a) return Step::Continue;
    if (a->empty()) {
        option_ = Option::None;
        return Step::Continue;
    }
    const char first = a->front();
    bool on = false;
    if (option_ == Option::Erase) {
        if (first != 'y' && first != 'n') return refuse(INVALID_OPTION);
        on = first == 'y';
    } else {
        if (first != 'c' && first != 's') return refuse(INVALID_OPTION);
        on = first == 'c';
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (auto w =
            write_var(session, option_ == Option::Erase ? "OFFSETERASE" : "OFFSETLAYER", HVal::integer(on ? 1 : 0));
        !w)
        return std::unexpected(w.error());
    option_ = Option::None;
    return Step::Continue;
}

std::expected<Step, EngineError> OffsetM::distance(Session& session, const Input& input) {
    if (const auto* p = input.get<Input::Point>()) {
        const Vec2 point{p->x, p->y};
        if (!point.is_finite()) return refuse("Invalid point.");
        if (!first_point_) {
            first_point_ = point;
            return Step::Continue;
        }
        if (auto set = set_distance(session, (point - *first_point_).len()); !set) return std::unexpected(set.error());
        return Step::Continue;
    }
    if (const auto* t = input.get<Input::Text>()) {
        const std::optional<double> v = units::parse_distance(t->text);
        if (!v || !std::isfinite(*v) || *v <= 0.0) return refuse(POSITIVE_DISTANCE);
        if (auto set = set_distance(session, *v); !set) return std::unexpected(set.error());
        return Step::Continue;
    }
    if (const auto* k = input.get<Input::Keyword>()) {
        if (k->text == "Through") {
            through_ = true;
            first_point_.reset();
        } else if (k->text == "Erase") {
            option_ = Option::Erase;
        } else if (k->text == "Layer") {
            option_ = Option::Layer;
        }
        return Step::Continue;
    }
    if (input.is<Input::Enter>()) {
        first_point_.reset();
        const pd::header::Header* h = header_of(session);
        const double stored = h == nullptr ? -1.0 : h->f64("OFFSETDIST", -1.0);
        if (stored > 0.0 && std::isfinite(stored)) {
            distance_ = stored;
        } else {
            through_ = true;
        }
    }
    return Step::Continue;
}

std::expected<Step, EngineError> OffsetM::side(Session& session, Vec2 point) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    if (const pd::Entity* found = find_entity(*d, *selected_)) {
        const pd::Entity source = *found;
        const double dist =
            distance_ && !through_ ? *distance_ : polyline_distance(select::hit_polylines(*d, source, 0.0001), point);
        std::optional<EntityKind> kind = offset_kind(source.kind, dist, point);
        if (!kind) {
            session.echo("Cannot offset that object.");
        } else {
            Kept before = current_drawing(session);
            const auto [erase, layer] = offset_options(session);
            auto added = add_offset(session, source, std::move(*kind), layer, erase);
            if (!added) return std::unexpected(added.error());
            made_.emplace_back(std::move(before), source.handle);
            if (multiple_) selected_ = *added;
        }
    }
    if (!multiple_) selected_.reset();
    select(session);
    return Step::Continue;
}

std::expected<Step, EngineError> OffsetM::input(Session& session, Input input) {
    if (option_ != Option::None) return option(session, input);
    if (!distance_ && !through_) return distance(session, input);
    if (const auto* p = input.get<Input::Point>()) {
        const Vec2 point{p->x, p->y};
        if (selected_) return side(session, point);
        if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
        if (const std::optional<Handle> hit = curves::pick_at(session, point)) {
            selected_ = *hit;
            select(session);
        } else {
            session.echo(INVALID_SELECTION);
        }
        return Step::Continue;
    }
    if (const auto* k = input.get<Input::Keyword>()) {
        if (k->text == "Exit") {
            session.set_selection({});
            return Step::Done;
        }
        if (k->text == "Multiple" && selected_) multiple_ = true;
        if (k->text == "Undo") {
            if (made_.empty()) {
                session.echo("Nothing to undo.");
            } else {
                auto [before, source] = std::move(made_.back());
                made_.pop_back();
                if (auto r = restore_keeping_header(session, before); !r) return std::unexpected(r.error());
                if (multiple_) {
                    selected_ = source;
                } else {
                    selected_.reset();
                    multiple_ = false;
                }
                select(session);
            }
        }
        return Step::Continue;
    }
    if (input.is<Input::Enter>()) {
        if (selected_ && multiple_) {
            multiple_ = false;
            selected_.reset();
            session.set_selection({});
            return Step::Continue;
        }
        session.set_selection({});
        return Step::Done;
    }
    return Step::Continue;
}

std::vector<EntityKind> OffsetM::preview(Session& session, Vec2 cursor) const {
    std::vector<EntityKind> out;
    if (first_point_) {
        if (cursor.is_finite()) out.push_back(flat_line(*first_point_, cursor));
        return out;
    }
    const pd::Drawing* d = session.drawing();
    if (!selected_ || d == nullptr) return out;
    const pd::Entity* e = find_entity(*d, *selected_);
    if (e == nullptr) return out;
    const double dist = distance_ && !through_ ? *distance_ : select::entity_distance(*d, *e, cursor, 0.001);
    if (auto kind = offset_kind(e->kind, dist, cursor)) out.push_back(std::move(*kind));
    return out;
}

}  // namespace plinwark_engine::cmd::modify
