// Construction lines as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/xline.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "cmd/curves.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
using ent::KindId;

constexpr std::string_view XLINE_NAME = "xline";

ent::EntityKind xline_kind(Vec2 base, Vec2 dir) {
    return ent::EntityKind::make<KindId::XLine>(ent::RayLine{{base.x, base.y, 0.0}, {dir.x, dir.y, 0.0}});
}

Vec2 unit_or_zero(Vec2 v) {
    const double len = v.len();
    return len > 1e-9 ? v / len : Vec2{};
}

// The base of the reference line moved by d to the side of p.
Vec2 offset_base(const std::pair<Vec2, Vec2>& ref, Vec2 p, double d) {
    const auto& [b, dir] = ref;
    const double side = dir.x * (p.y - b.y) - dir.y * (p.x - b.x);
    const double s = side >= 0.0 ? d : -d;
    return b + Vec2{-dir.y, dir.x} * s;
}

double offsetdist(const Session& session) { return header_real(session, "OFFSETDIST").value_or(1.0); }

EngineError invalid() { return other("Invalid input."); }

double seg_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len_sq = d.len_sq();
    if (len_sq <= 1e-18) return (p - a).len();
    const double t = std::clamp((p - a).dot(d) / len_sq, 0.0, 1.0);
    return (p - (a + d * t)).len();
}

}  // namespace

std::expected<plinwark_doc::Handle, EngineError> add_xline(Session& session, Vec2 base, Vec2 dir) {
    const double len = dir.len();
    if (!base.is_finite() || !(len > 1e-9) || !std::isfinite(len)) return std::unexpected(other("Invalid direction."));
    return session.add_entity(xline_kind(base, dir / len));
}

std::optional<Vec2> bisect_dir(Vec2 vertex, Vec2 start, Vec2 end) {
    const Vec2 a = unit_or_zero(start - vertex);
    if (a == Vec2{}) return std::nullopt;
    const Vec2 b = unit_or_zero(end - vertex);
    if (b == Vec2{}) return std::nullopt;
    const Vec2 s = a + b;
    const double len = s.len();
    if (len < 1e-12) return Vec2{-a.y, a.x};
    if (!(len > 1e-9)) return Vec2{};
    return s / len;
}

std::expected<std::pair<Vec2, Vec2>, EngineError> linear_of(const Session& session, plinwark_doc::Handle handle,
                                                            std::optional<Vec2> pick) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    const ent::EntityKind& kind = e->kind;
    const auto xy = [](const ent::Vec3& v) { return Vec2{v.x, v.y}; };
    if (const auto* l = kind.get_if<KindId::Line>()) return std::pair{xy(l->a), unit_or_zero(xy(l->b) - xy(l->a))};
    if (kind.id() == KindId::Ray || kind.id() == KindId::XLine) {
        const auto& r = kind.id() == KindId::Ray ? *kind.get_if<KindId::Ray>() : *kind.get_if<KindId::XLine>();
        return std::pair{xy(r.base), unit_or_zero(xy(r.dir))};
    }
    if (const auto* p = kind.get_if<KindId::LwPolyline>()) {
        const auto segs = plinwark_geom::Polyline{p->vertices, p->closed}.segments();
        const plinwark_geom::Segment* best = segs.empty() ? nullptr : &segs.front();
        if (pick && !segs.empty()) {
            double best_d = std::numeric_limits<double>::infinity();
            for (const auto& s : segs) {
                double d = 0.0;
                if (const auto* l = std::get_if<plinwark_geom::Line>(&s.piece)) {
                    d = seg_distance(*pick, l->start, l->end);
                } else {
                    d = (*pick - std::get<plinwark_geom::ArcSegment>(s.piece).arc.closest(*pick)).len();
                }
                if (d < best_d) {
                    best_d = d;
                    best = &s;
                }
            }
        }
        if (best != nullptr) {
            if (const auto* l = std::get_if<plinwark_geom::Line>(&best->piece)) {
                return std::pair{l->start, unit_or_zero(l->end - l->start)};
            }
        }
    }
    return std::unexpected(other("Select a line object."));
}

// ---- JSON

Ran run_xline2(Session& session, const Json& params) {
    std::optional<Vec2> base;
    Vec2 dir;
    const std::optional<Vec2> vertex = point_param(params, "vertex");
    const std::optional<Vec2> start = point_param(params, "start");
    const std::optional<Vec2> end = point_param(params, "end");
    const std::optional<plinwark_doc::Handle> handle = curves::handle_param(params, "handle");
    if (vertex && start && end) {
        const std::optional<Vec2> d = bisect_dir(*vertex, *start, *end);
        if (!d) return std::unexpected(bad(XLINE_NAME, "degenerate angle"));
        base = vertex;
        dir = *d;
    } else if (handle) {
        auto ref = linear_of(session, *handle, std::nullopt);
        if (!ref) return std::unexpected(ref.error());
        dir = ref->second;
        if (const std::optional<Vec2> through = point_param(params, "through")) {
            base = through;
        } else {
            auto distance = f64_req(XLINE_NAME, params, "distance");
            if (!distance) return std::unexpected(distance.error());
            auto side = point_req(XLINE_NAME, params, "side");
            if (!side) return std::unexpected(side.error());
            base = offset_base(*ref, *side, *distance);
        }
    } else {
        const std::optional<Vec2> b = point_param(params, "base");
        const std::optional<Vec2> through = point_param(params, "through");
        base = b ? b : through;
        if (!base) return std::unexpected(bad(XLINE_NAME, "`base` is required"));
        const Json* hor = params.find("hor");
        const Json* ver = params.find("ver");
        if (hor != nullptr && hor->is_bool() && hor->as_bool()) {
            dir = {1.0, 0.0};
        } else if (ver != nullptr && ver->is_bool() && ver->as_bool()) {
            dir = {0.0, 1.0};
        } else if (b && through) {
            dir = *through - *b;
        } else {
            auto angle = f64_req(XLINE_NAME, params, "angle");
            if (!angle) return std::unexpected(angle.error());
            dir = {std::cos(*angle * DEG), std::sin(*angle * DEG)};
        }
        if (!(dir.len() >= 1e-12)) return std::unexpected(bad(XLINE_NAME, "through point equals base"));
    }
    auto h = add_xline(session, *base, dir);
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- XlineM2

std::optional<std::pair<Vec2, Vec2>> XlineM2::offset_line(Vec2 p) const {
    if (!reference_) return std::nullopt;
    if (offset_) return std::pair{offset_base(*reference_, p, *offset_), reference_->second};
    return std::pair{p, reference_->second};
}

Prompt XlineM2::prompt(Session& session) const {
    const Accept points{.point = true, .enter = true};
    const Accept numbers{.number = true, .enter = true};
    switch (state_) {
        case State::Points: {
            if (!base_) return Prompt::make("Specify a point", points).kw({"Hor", "Ver", "Ang", "Bisect", "Offset"});
            Prompt p = Prompt::make("Specify through point", points);
            p.base = base_;
            return p;
        }
        case State::Fixed:
            return Prompt::make("Specify through point", points);
        case State::Angle:
            return Prompt::make("Enter angle of xline (0) or", numbers).kw({"Reference"});
        case State::Reference:
        case State::OffsetLine:
            return Prompt::make("Select a line object", points);
        case State::FromReference:
            return Prompt::make("Enter angle of xline", numbers).with_default("0");
        case State::Bisect: {
            static constexpr std::string_view ASK[] = {"Specify angle vertex point", "Specify angle start point",
                                                       "Specify angle end point"};
            Prompt p = Prompt::make(std::string(ASK[std::min<std::size_t>(bisect_.size(), 2)]), points);
            if (!bisect_.empty()) p.base = bisect_.front();
            return p;
        }
        case State::OffsetDistance: {
            const double d = offsetdist(session);
            return Prompt::make("Specify offset distance or", numbers)
                .kw({"Through"})
                .with_default(d < 0.0 ? std::string("Through") : four(d));
        }
        case State::OffsetSide:
            return Prompt::make(offset_ ? "Specify side to offset" : "Specify through point", points);
    }
    return Prompt::make("Specify a point", points);
}

std::expected<Step, EngineError> XlineM2::input(Session& session, Input in) {
    if (in.is<Input::Enter>()) {
        if (state_ != State::OffsetDistance) return Step::Done;
        const double d = offsetdist(session);
        if (d >= 0.0) {
            offset_ = d;
        } else {
            offset_.reset();
        }
        state_ = State::OffsetLine;
        return Step::Continue;
    }
    const auto* pt = in.get<Input::Point>();
    const auto* kw = in.get<Input::Keyword>();
    const auto* text = in.get<Input::Text>();
    const std::optional<Vec2> p = pt != nullptr ? std::optional<Vec2>(Vec2{pt->x, pt->y}) : std::nullopt;

    switch (state_) {
        case State::Points:
            if (p) {
                if (!base_) {
                    base_ = p;
                } else if ((*p - *base_).len() > 1e-12) {
                    if (auto h = add_xline(session, *base_, *p - *base_); !h) return std::unexpected(h.error());
                }
                return Step::Continue;
            }
            if (kw != nullptr) {
                const std::string& w = kw->text;
                if (w == "Hor" || w == "Ver") {
                    angle_ = w == "Hor" ? 0.0 : std::numbers::pi / 2.0;
                    state_ = State::Fixed;
                } else if (w == "Ang") {
                    state_ = State::Angle;
                } else if (w == "Bisect") {
                    state_ = State::Bisect;
                } else if (w == "Offset") {
                    state_ = State::OffsetDistance;
                } else {
                    return std::unexpected(invalid());
                }
                return Step::Continue;
            }
            return std::unexpected(invalid());
        case State::Fixed:
            if (!p) return std::unexpected(invalid());
            if (auto h = add_xline(session, *p, {std::cos(angle_), std::sin(angle_)}); !h) {
                return std::unexpected(h.error());
            }
            return Step::Continue;
        case State::Angle:
            if (kw != nullptr) {
                state_ = State::Reference;
                return Step::Continue;
            }
            if (text != nullptr) {
                const std::optional<double> a = session.angle_settings().direction(text->text);
                if (!a || !std::isfinite(*a)) return std::unexpected(other("Requires a valid angle."));
                angle_ = *a;
                state_ = State::Fixed;
                return Step::Continue;
            }
            return std::unexpected(invalid());
        case State::Reference:
        case State::OffsetLine: {
            if (!p) return std::unexpected(invalid());
            const std::optional<plinwark_doc::Handle> h = curves::pick_at(session, *p);
            if (!h) return std::unexpected(other("*Invalid selection*"));
            auto ref = linear_of(session, *h, p);
            if (!ref) return std::unexpected(ref.error());
            if (state_ == State::Reference) {
                angle_ = angle_of(ref->second);
                state_ = State::FromReference;
            } else {
                reference_ = *ref;
                state_ = State::OffsetSide;
            }
            return Step::Continue;
        }
        case State::FromReference: {
            if (text == nullptr) return std::unexpected(invalid());
            const units::AngleSettings settings = session.angle_settings();
            const auto v = units::parse_units(text->text, settings.units);
            if (!v || !std::isfinite(v->radians)) return std::unexpected(other("Requires a valid angle."));
            angle_ = settings.clockwise ? angle_ - v->radians : angle_ + v->radians;
            state_ = State::Fixed;
            return Step::Continue;
        }
        case State::Bisect: {
            if (!p) return std::unexpected(invalid());
            if (bisect_.size() < 2) {
                bisect_.push_back(*p);
                return Step::Continue;
            }
            const std::optional<Vec2> d = bisect_dir(bisect_[0], bisect_[1], *p);
            if (!d) return std::unexpected(other("Invalid angle."));
            if (auto h = add_xline(session, bisect_[0], *d); !h) return std::unexpected(h.error());
            return Step::Continue;
        }
        case State::OffsetDistance: {
            if (kw != nullptr) {
                offset_.reset();
                if (auto set = set_header_real(session, "OFFSETDIST", -1.0); !set) return std::unexpected(set.error());
                state_ = State::OffsetLine;
                return Step::Continue;
            }
            if (text != nullptr) {
                const std::optional<double> d = units::parse_distance(text->text);
                if (!d || !(*d >= 0.0)) return std::unexpected(other("Requires a non-negative distance."));
                if (auto set = set_header_real(session, "OFFSETDIST", *d); !set) return std::unexpected(set.error());
                offset_ = *d;
                state_ = State::OffsetLine;
                return Step::Continue;
            }
            return std::unexpected(invalid());
        }
        case State::OffsetSide: {
            if (!p) return std::unexpected(invalid());
            const auto line = offset_line(*p);
            if (!line) return std::unexpected(other("No line selected."));
            if (auto h = add_xline(session, line->first, line->second); !h) return std::unexpected(h.error());
            state_ = State::OffsetLine;
            return Step::Continue;
        }
    }
    return std::unexpected(invalid());
}

std::vector<plinwark_doc::EntityKind> XlineM2::preview(Session& /*session*/, Vec2 c) const {
    switch (state_) {
        case State::Points:
            if (base_ && (c - *base_).len() > 1e-9) return {xline_kind(*base_, (c - *base_) / (c - *base_).len())};
            return {};
        case State::Fixed:
            return {xline_kind(c, {std::cos(angle_), std::sin(angle_)})};
        case State::Bisect:
            if (bisect_.size() == 2) {
                const std::optional<Vec2> d = bisect_dir(bisect_[0], bisect_[1], c);
                if (d && d->len() > 1e-9) return {xline_kind(bisect_[0], *d)};
            }
            return {};
        case State::OffsetSide:
            if (const auto line = offset_line(c)) return {xline_kind(line->first, line->second)};
            return {};
        default:
            return {};
    }
}

Made make_xline(const Session& /*session*/) { return std::make_unique<XlineM2>(); }

}  // namespace plinwark_engine::cmd::draw2
