// Drawing multilines (MLINE), the current multiline settings, fetching and
// storing a multiline, exploding one, and the records of the multiline
// commands.

#include "plinwark_engine/cmd/draw2/mline.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2::mline {

namespace {

namespace ent = plinwark_doc::entity;
namespace hdr = plinwark_doc::header;
namespace uni = plinwark_support::unicode;

constexpr std::string_view MLINE_NAME = "mline";
constexpr double MAX_SCALE = 1e12;

std::string_view just_display(MLineJust j) {
    switch (j) {
        case MLineJust::Zero:
            return "Zero";
        case MLineJust::Bottom:
            return "Bottom";
        default:
            return "Top";
    }
}

// The current style: CMLSTYLE, then STANDARD, then the built-in one.
MLineStyle current_style(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return MLineStyle{};
    return ent::current_mline_style(d->header, d->mline_styles);
}

std::expected<void, EngineError> set_header(Session& session, std::string_view name, hdr::HVal value) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    return draw::remember(session, name, std::move(value));
}

// A piece of the multiline with its common properties.
plinwark_doc::Entity piece_entity(const plinwark_doc::Common& common, ent::EntityKind kind) {
    return plinwark_doc::Entity{Handle{}, common, std::move(kind)};
}

bool explicit_linetype(std::string_view linetype) {
    const std::string_view t = uni::trim(linetype);
    return !t.empty() && !uni::eq_ignore_ascii_case(t, "ByLayer") && !uni::eq_ignore_ascii_case(t, "ByBlock");
}

}  // namespace

std::pair<MLineJust, double> mline_defaults(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return {MLineJust::Top, 1.0};
    MLineJust just = MLineJust::Top;
    if (const hdr::HVal* v = d->header.get("CMLJUST")) {
        const std::optional<std::int64_t> n = v->as_i64();
        if (n == 1) just = MLineJust::Zero;
        if (n == 2) just = MLineJust::Bottom;
    }
    const double fallback = d->header.i64("MEASUREMENT", 0) == 1 ? 20.0 : 1.0;
    return {just, d->header.f64("CMLSCALE", fallback)};
}

std::optional<MLineJust> just_of(std::string_view text) {
    const std::string t = uni::ascii_lower(uni::trim(text));
    if (t == "t" || t == "top") return MLineJust::Top;
    if (t == "z" || t == "zero") return MLineJust::Zero;
    if (t == "b" || t == "bottom") return MLineJust::Bottom;
    return std::nullopt;
}

std::expected<MLine, EngineError> mline_of(const Session& session, Handle handle) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    const auto* ml = e->kind.get_if<ent::KindId::MLine>();
    if (ml == nullptr) return std::unexpected(other("Select a multiline."));
    return *ml;
}

std::expected<void, EngineError> store(Session& session, Handle handle, const MLine& ml) {
    if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    auto d = session.doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    const std::optional<plinwark_doc::Space> space = (*d)->space_of(handle);
    plinwark_doc::store::EntityStore* where = space ? (*d)->space_mut(*space) : nullptr;
    bool replaced = false;
    if (where != nullptr) {
        where->modify(handle, [&](plinwark_doc::Entity& e) {
            if (auto* rec = e.kind.get_if<ent::KindId::MLine>()) {
                *rec = ml;
                replaced = true;
            }
        });
    }
    if (!replaced) return std::unexpected(EngineError::message("no such object"));
    return {};
}

std::vector<plinwark_doc::Entity> explode(const plinwark_doc::Common& common, const MLine& ml) {
    const ent::MLineGeometry g = ml.geometry();
    std::vector<plinwark_doc::Entity> out;
    out.reserve(g.lines.size() + g.caps.size());
    for (const ent::MLinePiece& p : g.lines) {
        plinwark_doc::Entity e =
            piece_entity(common, ent::EntityKind{ent::Line{{p.start.x, p.start.y, 0.0}, {p.end.x, p.end.y, 0.0}}});
        if (p.element < ml.def.elements.size()) {
            const ent::MLineElement& el = ml.def.elements[p.element];
            const auto kind = el.color.kind();
            if (kind == ent::Color::Kind::Index || kind == ent::Color::Kind::True) e.common.color = el.color;
            if (explicit_linetype(el.linetype)) e.common.linetype = el.linetype;
        }
        out.push_back(std::move(e));
    }
    for (const plinwark_geom::Segment& s : g.caps) {
        if (const auto* line = std::get_if<plinwark_geom::curve::Line>(&s.piece)) {
            out.push_back(piece_entity(common, ent::EntityKind{ent::Line{{line->start.x, line->start.y, 0.0},
                                                                         {line->end.x, line->end.y, 0.0}}}));
            continue;
        }
        const auto& arc = std::get<plinwark_geom::ArcSegment>(s.piece).arc;
        out.push_back(piece_entity(
            common,
            ent::EntityKind{ent::Arc{{arc.center.x, arc.center.y, 0.0}, arc.radius, arc.start_angle, arc.end_angle}}));
    }
    return out;
}

std::expected<MLineStyle, EngineError> style_named(const Session& session, std::string_view name) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    if (const MLineStyle* s = ent::mline_style(d->mline_styles, name)) return *s;
    return std::unexpected(other(fmt::format("Cannot find multiline style \"{}\".", uni::trim(name))));
}

// ---- MLINE

Ran run_mline(Session& session, const Json& params) {
    std::optional<std::vector<Vec2>> given = points_param(params, "points");
    if (!given) return std::unexpected(bad(MLINE_NAME, "`points` (2 or more) is required"));
    std::vector<Vec2> points = distinct_points(*given);
    if (points.size() < 2 || points.size() > MAX_MLINE_POINTS) {
        return std::unexpected(bad(MLINE_NAME, "need 2 or more distinct points"));
    }
    auto [just, scale] = mline_defaults(session);
    if (const std::optional<std::string_view> j = str_param(params, "justification")) {
        const std::optional<MLineJust> read = just_of(*j);
        if (!read) return std::unexpected(bad(MLINE_NAME, "justification must be top, zero or bottom"));
        just = *read;
    }
    if (const Json* s = params.find("scale"); s != nullptr && s->is_number() && std::isfinite(s->as_double())) {
        scale = s->as_double();
    }
    if (!(std::abs(scale) <= MAX_SCALE)) return std::unexpected(bad(MLINE_NAME, "scale is out of range"));
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    MLineStyle style;
    if (const std::optional<std::string_view> name = str_param(params, "style")) {
        auto found = style_named(session, *name);
        if (!found) return std::unexpected(found.error());
        style = std::move(*found);
    } else {
        style = current_style(session);
    }
    const bool closed = points.size() > 2 && bool_or(params, "closed", false);
    auto h = session.add_entity(ent::EntityKind{MLine::make(style, points, closed, just, scale)});
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- MlineM

MlineM::MlineM(const Session& session) : style_(current_style(session)) {
    std::tie(just_, scale_) = mline_defaults(session);
}

void MlineM::settings_line(Session& session) const {
    session.echo(fmt::format("Current settings: Justification = {}, Scale = {:.2f}, Style = {}", just_display(just_),
                             scale_, style_.name));
}

std::expected<Step, EngineError> MlineM::begin(Session& session) {
    settings_line(session);
    return Step::Continue;
}

Prompt MlineM::prompt(Session& /*session*/) const {
    switch (mode_) {
        case Mode::Justification: {
            const std::string current = uni::ascii_lower(just_display(just_));
            return Prompt::make("Enter justification type", Accept{.enter = true})
                .kw({"Top", "Zero", "Bottom"})
                .with_default(current);
        }
        case Mode::Scale:
            return Prompt::make("Enter mline scale", Accept{.number = true, .enter = true})
                .with_default(fmt::format("{:.2f}", scale_));
        case Mode::Style:
            return Prompt::make("Enter mline style name or [?]", Accept{.text = true, .enter = true})
                .with_default(style_.name);
        default:
            break;
    }
    const Accept pick{.point = true, .enter = true};
    if (points_.empty()) return Prompt::make("Specify start point", pick).kw({"Justification", "Scale", "STyle"});
    Prompt p = Prompt::make("Specify next point", pick);
    if (points_.size() >= 3) {
        p.kw({"Close", "Undo"});
    } else {
        p.kw({"Undo"});
    }
    p.base = points_.back();
    return p;
}

std::expected<Step, EngineError> MlineM::finish(Session& session, bool closed) {
    auto h = session.add_entity(ent::EntityKind{MLine::make(style_, points_, closed, just_, scale_)});
    if (!h) return std::unexpected(h.error());
    return Step::Done;
}

std::expected<Step, EngineError> MlineM::input(Session& session, Input in) {
    std::optional<std::string> word;
    if (const auto* k = in.get<Input::Keyword>()) word = k->text;
    if (const auto* t = in.get<Input::Text>()) word = t->text;
    const auto back_to_points = [&]() -> std::expected<Step, EngineError> {
        mode_ = Mode::Points;
        settings_line(session);
        return Step::Continue;
    };
    switch (mode_) {
        case Mode::Points: {
            if (const auto* pt = in.get<Input::Point>()) {
                const Vec2 p{pt->x, pt->y};
                const bool repeat = !points_.empty() && (p - points_.back()).len() <= 1e-12;
                if (!repeat && points_.size() < MAX_MLINE_POINTS) points_.push_back(p);
                return Step::Continue;
            }
            if (const auto* k = in.get<Input::Keyword>()) {
                if (k->text == "Undo") {
                    if (!points_.empty()) points_.pop_back();
                } else if (k->text == "Justification") {
                    mode_ = Mode::Justification;
                } else if (k->text == "Scale") {
                    mode_ = Mode::Scale;
                } else if (k->text == "STyle") {
                    mode_ = Mode::Style;
                } else if (k->text == "Close" && points_.size() >= 3) {
                    return finish(session, true);
                }
                return Step::Continue;
            }
            if (in.is<Input::Enter>()) {
                if (points_.size() < 2) return Step::Cancel;
                return finish(session, false);
            }
            return Step::Continue;
        }
        case Mode::Justification: {
            if (!word) return back_to_points();
            const std::optional<MLineJust> j = just_of(*word);
            if (!j) return std::unexpected(other("Enter Top, Zero or Bottom."));
            just_ = *j;
            if (auto set = set_header(session, "CMLJUST", hdr::HVal::integer(static_cast<std::int64_t>(*j))); !set) {
                return std::unexpected(set.error());
            }
            return back_to_points();
        }
        case Mode::Scale: {
            const auto* t = in.get<Input::Text>();
            if (t == nullptr) return back_to_points();
            const std::optional<double> v = units::parse_distance(t->text);
            if (!v || !std::isfinite(*v) || std::abs(*v) > MAX_SCALE) {
                return std::unexpected(other("Requires a number."));
            }
            scale_ = *v;
            if (auto set = set_header(session, "CMLSCALE", hdr::HVal::real(*v)); !set) {
                return std::unexpected(set.error());
            }
            return back_to_points();
        }
        case Mode::Style: {
            if (!word) return back_to_points();
            const std::string_view name = uni::trim(*word);
            if (name.empty()) return back_to_points();
            if (name == "?") {
                std::string names;
                if (const plinwark_doc::Drawing* d = session.drawing()) {
                    for (const MLineStyle& s : d->mline_styles) {
                        if (!names.empty()) names += ", ";
                        names += s.name;
                    }
                }
                session.echo(fmt::format("Loaded multiline styles: {}", names));
                return Step::Continue;
            }
            auto found = style_named(session, name);
            if (!found) return std::unexpected(found.error());
            style_ = std::move(*found);
            if (auto set = set_header(session, "CMLSTYLE", hdr::HVal::str(style_.name)); !set) {
                return std::unexpected(set.error());
            }
            return back_to_points();
        }
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> MlineM::preview(Session& /*session*/, Vec2 cursor) const {
    if (mode_ != Mode::Points || points_.empty()) return {};
    std::vector<Vec2> pts = points_;
    if ((cursor - pts.back()).len() > 1e-12) pts.push_back(cursor);
    if (pts.size() < 2) return {};
    return {ent::EntityKind{MLine::make(style_, pts, false, just_, scale_)}};
}

// ---- records

namespace {

Made make_mline(const Session& session) { return std::make_unique<MlineM>(session); }
Made make_mledit(const Session& /*session*/) { return std::make_unique<MleditM>(); }

}  // namespace

std::vector<CommandSpec> specs() {
    std::vector<CommandSpec> out;
    out.push_back(drawing_command("mline", "Multiline", {"Draw", "Multiline"}, {"ml"},
                                  "{points, scale?, justification?: top|zero|bottom, style?, closed?} \u2192 {handle}",
                                  &make_mline, &run_mline));
    out.push_back(drawing_command(
        "mlstyle", "Multiline Style...", {"Format", "Multiline Style..."}, {},
        "{} \u2192 styles | {name, description?, elements?: [{offset, color?, linetype?}], fill?: color|false, "
        "joints?, startCaps?/endCaps?: {line?, outerArc?, innerArcs?, angle? (degrees)}, copyFrom?, current? "
        "(default true)} | {delete: name} | {name, rename: newName}",
        nullptr, &run_mlstyle));
    out.push_back(drawing_command("mledit", "Multiline...", {"Modify", "Object", "Multiline..."}, {"-mledit"},
                                  "{tool: cc|oc|mc|ct|ot|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | "
                                  "{tool: cs|ca|wa, handle, p1, p2} (handles of multilines; points pick segments and "
                                  "sides)",
                                  &make_mledit, &run_mledit));
    return out;
}

}  // namespace plinwark_engine::cmd::draw2::mline
