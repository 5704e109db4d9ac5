// The polyline command and the pen tool.

#include "cmd/draw/pline.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using pline_opts::PlineAsk;

constexpr double PLINE_TAU = 2.0 * std::numbers::pi;
constexpr std::string_view PLINE_NEED_POINT = "Point or option keyword required.";
constexpr std::string_view INVALID_ARC = "Invalid arc for these values.";
constexpr std::string_view TOO_FEW_PEN = "Place at least two open or three closed Pen points before finishing";

EngineError msg(std::string_view text) { return EngineError::message(std::string(text)); }

bool web_linked(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    return d != nullptr && record_access::is_identified(*d);
}

// A typed included angle in the drawing's angle units, negated when angles
// run clockwise.
std::optional<double> pline_typed_angle(const Session& session, std::string_view text) {
    const units::AngleSettings settings = session.angle_settings();
    const auto parsed = units::parse_units(text, settings.units);
    if (!parsed || !std::isfinite(parsed->radians)) return std::nullopt;
    return settings.clockwise ? -parsed->radians : parsed->radians;
}

// An included angle with its refusals.
std::expected<double, EngineError> included_angle(const Session& session, const Input& in) {
    const auto* t = in.get<Input::Text>();
    if (t == nullptr) return std::unexpected(msg("Requires an angle."));
    const std::optional<double> a = pline_typed_angle(session, t->text);
    if (!a) return std::unexpected(msg("Requires an angle."));
    if (std::abs(*a) < 1e-9 || std::abs(*a) >= PLINE_TAU - 1e-9) {
        return std::unexpected(msg("The included angle must be between 0 and 360 degrees."));
    }
    return *a;
}

// A typed distance, or a picked point's distance from the last vertex.
std::optional<double> distance_of(const Input& in, Vec2 last) {
    if (const auto* t = in.get<Input::Text>()) return units::parse_distance(t->text);
    if (const auto* p = in.get<Input::Point>()) return (Vec2{p->x, p->y} - last).len();
    return std::nullopt;
}

// A direction typed as an angle, in radians.
std::expected<double, EngineError> typed_direction(const Session& session, std::string_view text) {
    const std::optional<double> d = session.angle_settings().direction(text);
    if (!d) return std::unexpected(msg("Requires an angle."));
    return *d;
}

template <class T>
bool is(const PlineAsk& ask) {
    return std::holds_alternative<T>(ask.q);
}

}  // namespace

// ---- records

ent::EntityKind pline_record(std::vector<PolyVertex> vertices, bool closed) {
    double width = 0.0;
    bool uniform = !vertices.empty();
    if (uniform) {
        width = vertices.front().start_width;
        const std::size_t starts = closed ? vertices.size() : vertices.size() - 1;
        for (std::size_t i = 0; i < starts; ++i) {
            if (vertices[i].start_width != width || vertices[i].end_width != width) {
                uniform = false;
                break;
            }
        }
    }
    if (uniform) {
        for (PolyVertex& v : vertices) v.start_width = v.end_width = 0.0;
    } else {
        width = 0.0;
    }
    return lw_kind(std::move(vertices), closed, width);
}

// ---- JSON

std::expected<json::Value, EngineError> run_pline(Session& session, const json::Value& params) {
    constexpr std::string_view name = "pline";
    const json::Value* list = params.is_object() ? params.find("vertices") : nullptr;
    if (list == nullptr && params.is_object()) list = params.find("points");
    if (list != nullptr && !list->is_array()) list = nullptr;
    const json::Value::Array empty;
    const json::Value::Array& items = list != nullptr ? list->as_array() : empty;

    if (items.size() > MAX_LINKED_PEN_POINTS) {
        if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
        if (web_linked(session)) {
            return std::unexpected(
                bad(name, "Web-linked Pen supports at most 64 exact anchors; finish this stroke sooner"));
        }
    }
    for (const json::Value& item : items) {
        for (std::string_view key : {"startWidth", "endWidth"}) {
            if (auto w = size_param(name, item, key, true); !w) return std::unexpected(w.error());
        }
    }
    std::vector<PolyVertex> vertices;
    vertices.reserve(items.size());
    const auto number = [](const json::Value& item, std::string_view key) {
        const json::Value* v = item.find(key);
        if (v == nullptr || !v->is_number()) return 0.0;
        const double d = v->as_double();
        return std::isfinite(d) ? d : 0.0;
    };
    for (const json::Value& item : items) {
        if (const std::optional<Vec2> p = point_value(item)) {
            vertices.push_back(PolyVertex{*p, 0.0, 0.0, 0.0});
        } else if (item.is_object()) {
            const json::Value* at = item.find("p");
            const std::optional<Vec2> p = at != nullptr ? point_value(*at) : std::nullopt;
            if (!p) continue;
            vertices.push_back(
                PolyVertex{*p, number(item, "bulge"), number(item, "startWidth"), number(item, "endWidth")});
        }
    }
    if (vertices.size() < 2) return std::unexpected(bad(name, "`vertices` needs at least 2 points"));
    auto width = size_param(name, params, "width", true);
    if (!width) return std::unexpected(width.error());
    const bool closed = bool_or(params, "closed", false);

    ent::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    pl.const_width = width->value_or(0.0);
    auto h = session.add_sketch_entity(ent::EntityKind{std::move(pl)},
                                       closed ? SketchRole::profile() : SketchRole::stroke(), "Pen");
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

// ---- PlineM

Vec2 PlineM::end_tangent(std::span<const PolyVertex> v) {
    if (v.size() < 2) return {1.0, 0.0};
    const PolyVertex& a = v[v.size() - 2];
    const Vec2 b = v.back().p;
    if (const auto arc = plinwark_geom::curve::bulge_to_arc(a.p, b, a.bulge)) {
        const Vec2 r = b - arc->arc.center;
        const double len = r.len();
        if (len < 1e-9) return {};
        const Vec2 t = Vec2{-r.y, r.x} / len;
        return arc->ccw ? t : t * -1.0;
    }
    const Vec2 d = b - a.p;
    const double len = d.len();
    return len <= 1e-9 ? Vec2{} : d / len;
}

double PlineM::tangent_bulge(std::span<const PolyVertex> v, Vec2 p) {
    const Vec2 t = end_tangent(v);
    const Vec2 d = p - v.back().p;
    const double phi = std::atan2(t.cross(d), t.dot(d));
    return std::tan(phi / 2.0);
}

bool PlineM::live(const Session& session) const { return !pen_ && !web_linked(session); }

std::expected<void, EngineError> PlineM::sync(Session& session, bool closed) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (live(session)) {
        if (vertices_.size() >= 2) {
            ent::EntityKind record = pline_record(vertices_, closed);
            if (entity_) {
                if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
                const std::optional<std::string> layout = session.space();
                auto d = session.doc_mut();
                if (!d) return std::unexpected(std::move(d).error());
                auto* store =
                    (*d)->space_mut(layout ? plinwark_doc::Space::paper(*layout) : plinwark_doc::Space::model());
                const bool found = store != nullptr && store->modify(*entity_, [&](plinwark_doc::Entity& e) {
                    e.kind = std::move(record);
                });
                if (!found) return std::unexpected(msg("no such object"));
            } else {
                auto h = session.add_entity(std::move(record));
                if (!h) return std::unexpected(std::move(h).error());
                entity_ = *h;
            }
        } else if (entity_) {
            const plinwark_doc::Handle h = *entity_;
            entity_.reset();
            if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
            auto d = session.doc_mut();
            if (!d) return std::unexpected(std::move(d).error());
            (*d)->remove_entity(h);
        }
        return {};
    }
    if (web_linked(session) && vertices_.size() > MAX_LINKED_PEN_POINTS) {
        vertices_.resize(MAX_LINKED_PEN_POINTS);
        return std::unexpected(bad("pline", "64 exact Pen anchors reached; finish this stroke or Undo a point"));
    }
    return {};
}

std::expected<void, EngineError> PlineM::complete(Session& session, bool closed) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (live(session)) return sync(session, closed);
    if (vertices_.size() < (closed ? 3U : 2U)) return std::unexpected(bad("pline", TOO_FEW_PEN));
    auto h = session.add_sketch_entity(pline_record(vertices_, closed),
                                       closed ? SketchRole::profile() : SketchRole::stroke(), "Pen");
    if (!h) return std::unexpected(std::move(h).error());
    session.set_selection({*h});
    return {};
}

void PlineM::take_widths() {
    vertices_.back().start_width = start_width_;
    vertices_.back().end_width = end_width_;
    start_width_ = end_width_;
}

std::expected<Step, EngineError> PlineM::add_segment(Session& session, Vec2 end, double bulge) {
    ask_.reset();
    take_widths();
    vertices_.back().bulge = bulge;
    vertices_.push_back(PolyVertex{end, 0.0, 0.0, 0.0});
    if (auto s = sync(session, false); !s) return std::unexpected(std::move(s).error());
    return Step::Continue;
}

std::expected<Step, EngineError> PlineM::segment(Session& session, Vec2 p) {
    const auto seg = ask_->segment_at(vertices_.back().p, end_tangent(vertices_), p);
    if (!seg) return std::unexpected(msg(INVALID_ARC));
    return add_segment(session, seg->first, seg->second);
}

std::expected<Step, EngineError> PlineM::answer(Session& session, const Input& in) {
    const Vec2 last = vertices_.back().p;
    const auto* point = in.get<Input::Point>();
    const std::optional<Vec2> p = point != nullptr ? std::optional<Vec2>(Vec2{point->x, point->y}) : std::nullopt;
    const auto* keyword = in.get<Input::Keyword>();
    const std::string_view word = keyword != nullptr ? std::string_view(keyword->text) : std::string_view();
    PlineAsk& ask = *ask_;

    if (in.is<Input::Enter>() && !is<PlineAsk::ChordDirection>(ask)) {
        ask_.reset();
        return Step::Continue;
    }

    if (is<PlineAsk::AngleFirst>(ask) || is<PlineAsk::CenterAngle>(ask) || is<PlineAsk::RadiusAngle>(ask)) {
        if (p && !in.is<Input::Text>()) return segment(session, *p);
        const auto a = included_angle(session, in);
        if (!a) return std::unexpected(a.error());
        if (is<PlineAsk::AngleFirst>(ask)) {
            ask_ = PlineAsk{PlineAsk::AngleEnd{*a}};
            return Step::Continue;
        }
        if (const auto* c = std::get_if<PlineAsk::CenterAngle>(&ask.q)) {
            const auto arc = curves::arc_sca(last, c->center, *a);
            const auto seg = arc ? pline_opts::arc_segment(*arc, last) : std::nullopt;
            if (!seg) return std::unexpected(msg(INVALID_ARC));
            return add_segment(session, seg->first, seg->second);
        }
        ask_ = PlineAsk{PlineAsk::ChordDirection{*a, std::get<PlineAsk::RadiusAngle>(ask.q).radius}};
        return Step::Continue;
    }
    if (const auto* q = std::get_if<PlineAsk::AngleEnd>(&ask.q)) {
        if (p) return segment(session, *p);
        if (word == "CEnter") {
            ask_ = PlineAsk{PlineAsk::AngleCenter{q->angle}};
            return Step::Continue;
        }
        if (word == "Radius") {
            ask_ = PlineAsk{PlineAsk::AngleRadius{q->angle}};
            return Step::Continue;
        }
        return std::unexpected(msg(PLINE_NEED_POINT));
    }
    if (const auto* q = std::get_if<PlineAsk::AngleRadius>(&ask.q)) {
        const std::optional<double> r = distance_of(in, last);
        if (!r || !(*r > 1e-12)) return std::unexpected(msg("Requires a positive radius."));
        ask_ = PlineAsk{PlineAsk::ChordDirection{q->angle, *r}};
        return Step::Continue;
    }
    if (const auto* q = std::get_if<PlineAsk::ChordDirection>(&ask.q)) {
        std::optional<double> dir;
        if (p) {
            if ((*p - last).len() <= 1e-12) return std::unexpected(msg("Requires a direction."));
            return segment(session, *p);
        }
        if (const auto* t = in.get<Input::Text>()) {
            auto d = typed_direction(session, t->text);
            if (!d) return std::unexpected(d.error());
            dir = *d;
        } else if (in.is<Input::Enter>()) {
            const Vec2 t = end_tangent(vertices_);
            dir = std::atan2(t.y, t.x) + q->angle / 2.0;
        } else {
            return std::unexpected(msg("Requires a direction."));
        }
        return segment(session, last + Vec2{std::cos(*dir), std::sin(*dir)});
    }
    if (is<PlineAsk::Center>(ask) || is<PlineAsk::SecondPoint>(ask)) {
        if (!p) return std::unexpected(msg(PLINE_NEED_POINT));
        if ((*p - last).len() <= 1e-12) return std::unexpected(msg(INVALID_ARC));
        ask_ = is<PlineAsk::Center>(ask) ? PlineAsk{PlineAsk::CenterEnd{*p}} : PlineAsk{PlineAsk::ThirdPoint{*p}};
        return Step::Continue;
    }
    if (const auto* q = std::get_if<PlineAsk::CenterEnd>(&ask.q)) {
        if (p) return segment(session, *p);
        if (word == "Angle") {
            ask_ = PlineAsk{PlineAsk::CenterAngle{q->center}};
            return Step::Continue;
        }
        if (word == "Length") {
            ask_ = PlineAsk{PlineAsk::CenterChord{q->center}};
            return Step::Continue;
        }
        return std::unexpected(msg(PLINE_NEED_POINT));
    }
    if (const auto* q = std::get_if<PlineAsk::CenterChord>(&ask.q)) {
        const std::optional<double> k = distance_of(in, last);
        if (!k || !std::isfinite(*k)) return std::unexpected(msg("Requires a distance."));
        const auto arc = curves::arc_scl(last, q->center, *k);
        const auto seg = arc ? pline_opts::arc_segment(*arc, last) : std::nullopt;
        if (!seg) return std::unexpected(msg(INVALID_ARC));
        return add_segment(session, seg->first, seg->second);
    }
    if (is<PlineAsk::Direction>(ask)) {
        Vec2 d;
        if (p) {
            const Vec2 v = *p - last;
            if (v.len() <= 1e-9) return std::unexpected(msg("Requires a direction."));
            d = v / v.len();
        } else if (const auto* t = in.get<Input::Text>()) {
            auto a = typed_direction(session, t->text);
            if (!a) return std::unexpected(a.error());
            d = {std::cos(*a), std::sin(*a)};
        } else {
            return std::unexpected(msg("Requires a direction."));
        }
        ask_ = PlineAsk{PlineAsk::DirectionEnd{d}};
        return Step::Continue;
    }
    if (is<PlineAsk::Radius>(ask)) {
        const std::optional<double> r = distance_of(in, last);
        if (!r || !(std::abs(*r) > 1e-12)) return std::unexpected(msg("Requires a nonzero radius."));
        ask_ = PlineAsk{PlineAsk::RadiusEnd{*r}};
        return Step::Continue;
    }
    if (const auto* q = std::get_if<PlineAsk::RadiusEnd>(&ask.q)) {
        if (p) return segment(session, *p);
        if (word == "Angle") {
            ask_ = PlineAsk{PlineAsk::RadiusAngle{q->radius}};
            return Step::Continue;
        }
        return std::unexpected(msg(PLINE_NEED_POINT));
    }
    if (is<PlineAsk::LineLength>(ask)) {
        const std::optional<double> len = distance_of(in, last);
        if (!len || !std::isfinite(*len) || !(*len > 1e-12)) return std::unexpected(msg("Requires a positive length."));
        return add_segment(session, last + end_tangent(vertices_) * *len, 0.0);
    }
    // AngleCenter, DirectionEnd, ThirdPoint: a point makes the segment.
    if (p) return segment(session, *p);
    return std::unexpected(msg(PLINE_NEED_POINT));
}

std::expected<Step, EngineError> PlineM::input(Session& session, Input in) {
    if (width_step_ != WidthStep::None) {
        bool stored = false;
        if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> w = units::parse_distance(t->text);
            if (!w) return std::unexpected(msg("Requires a distance."));
            double value = std::max(*w, 0.0);
            if (half_) value *= 2.0;
            (width_step_ == WidthStep::Starting ? start_width_ : end_width_) = value;
            stored = true;
        }
        if (stored || in.is<Input::Enter>()) {
            if (width_step_ == WidthStep::Starting) {
                end_width_ = start_width_;
                width_step_ = WidthStep::Ending;
            } else {
                width_step_ = WidthStep::None;
            }
        }
        return Step::Continue;
    }

    if (ask_ && !vertices_.empty()) return answer(session, in);

    if (const auto* pt = in.get<Input::Point>()) {
        const Vec2 p{pt->x, pt->y};
        if (vertices_.empty()) {
            session.echo(fmt::format("Current line-width is {}", shortest(start_width_)));
            vertices_.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
        } else {
            const double bulge = arc_ ? tangent_bulge(vertices_, p) : 0.0;
            take_widths();
            vertices_.back().bulge = bulge;
            vertices_.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
        }
        if (auto s = sync(session, false); !s) return std::unexpected(std::move(s).error());
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        const std::string_view w = k->text;
        if (w == "Arc") {
            arc_ = true;
        } else if (w == "Line") {
            arc_ = false;
        } else if (w == "Close" || w == "CLose") {
            if (!vertices_.empty()) {
                if (arc_) vertices_.back().bulge = tangent_bulge(vertices_, vertices_.front().p);
                take_widths();
            }
            if (auto c = complete(session, true); !c) return std::unexpected(std::move(c).error());
            return Step::Done;
        } else if (w == "Width" || w == "Halfwidth") {
            half_ = w == "Halfwidth";
            width_step_ = WidthStep::Starting;
        } else if (w == "Undo") {
            if (!vertices_.empty()) {
                vertices_.pop_back();
                if (!vertices_.empty()) vertices_.back() = PolyVertex{vertices_.back().p, 0.0, 0.0, 0.0};
            }
            if (auto s = sync(session, false); !s) return std::unexpected(std::move(s).error());
        } else if (arc_ && !vertices_.empty() &&
                   (w == "Angle" || w == "CEnter" || w == "Radius" || w == "Direction" || w == "Second pt")) {
            if (w == "Angle") ask_ = PlineAsk{PlineAsk::AngleFirst{}};
            if (w == "CEnter") ask_ = PlineAsk{PlineAsk::Center{}};
            if (w == "Radius") ask_ = PlineAsk{PlineAsk::Radius{}};
            if (w == "Direction") ask_ = PlineAsk{PlineAsk::Direction{}};
            if (w == "Second pt") ask_ = PlineAsk{PlineAsk::SecondPoint{}};
        } else if (!arc_ && !vertices_.empty() && w == "Length") {
            ask_ = PlineAsk{PlineAsk::LineLength{}};
        } else {
            return std::unexpected(msg(PLINE_NEED_POINT));
        }
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) {
        if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
        if (!live(session)) {
            if (auto c = complete(session, false); !c) return std::unexpected(std::move(c).error());
        }
        return Step::Done;
    }
    return std::unexpected(msg(PLINE_NEED_POINT));
}

Prompt PlineM::prompt(Session& session) const {
    if (width_step_ != WidthStep::None) {
        const bool starting = width_step_ == WidthStep::Starting;
        Prompt p =
            Prompt::make(fmt::format("Specify {} {}", starting ? "starting" : "ending", half_ ? "half-width" : "width"),
                         Accept{.number = true, .enter = true});
        const double w = starting ? start_width_ : end_width_;
        p.with_default(shortest(half_ ? w / 2.0 : w));
        return p;
    }
    if (vertices_.empty()) return point_prompt("Specify start point");
    if (ask_) {
        Accept accept{.point = true, .enter = true};
        if (ask_->angle_only()) accept = Accept{.number = true, .enter = true};
        if (ask_->point_or_number()) accept = Accept{.point = true, .number = true, .enter = true};
        Prompt p = Prompt::make(ask_->message(), accept).kw(ask_->keywords());
        if (!ask_->angle_only()) p.base = vertices_.back().p;
        if (const auto* q = std::get_if<PlineAsk::ChordDirection>(&ask_->q)) {
            const Vec2 t = end_tangent(vertices_);
            const units::AngleSettings settings = session.angle_settings();
            double shown = std::atan2(t.y, t.x) + q->angle / 2.0 - settings.base;
            if (settings.clockwise) shown = -shown;
            const std::int64_t prec = session.drawing() != nullptr ? session.drawing()->header.i64("AUPREC", 0) : 0;
            p.with_default(units::format_angle(settings.units, prec, shown));
        }
        return p;
    }
    Prompt p = arc_ ? point_prompt("Specify endpoint of arc")
                          .kw({"Angle", "CEnter", "CLose", "Direction", "Halfwidth", "Line", "Radius", "Second pt",
                               "Undo", "Width"})
               : vertices_.size() >= 2
                   ? point_prompt("Specify next point").kw({"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"})
                   : point_prompt("Specify next point").kw({"Arc", "Halfwidth", "Length", "Undo", "Width"});
    p.base = vertices_.back().p;
    return p;
}

std::vector<ent::EntityKind> PlineM::preview(Session& session, Vec2 c) const {
    std::vector<ent::EntityKind> out;
    if (vertices_.empty()) return out;
    if (!live(session) && vertices_.size() >= 2) out.push_back(pline_record(vertices_, false));
    const Vec2 last = vertices_.back().p;
    if (ask_) {
        if (const auto seg = ask_->segment_at(last, end_tangent(vertices_), c)) {
            out.push_back(
                lw_kind({PolyVertex{last, seg->second, 0.0, 0.0}, PolyVertex{seg->first, 0.0, 0.0, 0.0}}, false, 0.0));
        }
    } else if (arc_) {
        out.push_back(lw_kind({PolyVertex{last, tangent_bulge(vertices_, c), 0.0, 0.0}, PolyVertex{c, 0.0, 0.0, 0.0}},
                              false, 0.0));
    } else {
        out.push_back(ent::EntityKind{ent::Line{{last.x, last.y, 0.0}, {c.x, c.y, 0.0}}});
    }
    return out;
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_pline(const Session& /*session*/) {
    return std::make_unique<PlineM>(false);
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_pen(const Session& /*session*/) {
    return std::make_unique<PlineM>(true);
}

}  // namespace plinwark_engine::cmd::draw
