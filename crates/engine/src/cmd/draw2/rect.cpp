// Rectangles as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/rect.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/helpers.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_geom::PolyVertex;

constexpr std::string_view NAME = "rectang";
constexpr std::string_view WEB_LINKED =
    "Web-linked rectangles require zero native thickness; use component stock thickness for 3D";
constexpr double TINY = 1e-12;

Prompt number_prompt(std::string message, double fallback) {
    return Prompt::make(std::move(message), Accept{.number = true, .enter = true}).with_default(four(fallback));
}

// The thickness gate that comes before anything is added: a drawing must be
// open, a web-linked drawing keeps native thickness 0, and a scan being
// added would refuse the thickness afterwards.
std::expected<void, EngineError> thickness_allowed(const Session& session, double thickness) {
    if (thickness == 0.0) return {};
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    if (claims(*d)) return std::unexpected(bad(NAME, WEB_LINKED));
    return session.require_capture_delivery_idle();
}

// Adds the rectangle and then gives it its thickness.
std::expected<Handle, EngineError> add_rect(Session& session, plinwark_doc::EntityKind kind, double thickness) {
    if (auto ok = thickness_allowed(session, thickness); !ok) return std::unexpected(ok.error());
    auto h = session.add_sketch_entity(std::move(kind), SketchRole::profile(), "Rectangle");
    if (!h) return h;
    if (thickness != 0.0) {
        auto set = edit_entity(session, *h, [&](plinwark_doc::Entity& e) { e.common.set_thickness(thickness); });
        if (!set) return std::unexpected(set.error());
    }
    return h;
}

// The pick relative to the corner in the turned frame.
std::pair<double, double> local(Vec2 corner, double rotation, Vec2 p) {
    const Vec2 d = p - corner;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    return {c * d.x + s * d.y, c * d.y - s * d.x};
}

}  // namespace

bool claims(const plinwark_doc::Drawing& drawing) {
    constexpr std::string_view PREFIX = "TARKO_IDENTIFIED_2D_";
    for (const auto& [entry, handle] : drawing.foreign->dictionary) {
        const std::string upper = plinwark_support::unicode::ascii_upper(entry);
        if (upper.starts_with(PREFIX)) return true;
    }
    return false;
}

plinwark_doc::EntityKind rect_kind(Vec2 corner, double x, double y, double rotation, double fillet, double chamfer1,
                                   double chamfer2, double width, double elevation) {
    std::vector<PolyVertex> vertices = helpers::rect_with_corners({0.0, 0.0}, {x, y}, fillet, chamfer1, chamfer2);
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    for (PolyVertex& v : vertices) {
        const Vec2 p = v.p;
        v.p = Vec2{p.x * c - p.y * s + corner.x, p.x * s + p.y * c + corner.y};
    }
    ent::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = true;
    pl.const_width = width > 0.0 ? width : 0.0;
    pl.elevation = elevation;
    return plinwark_doc::EntityKind{std::move(pl)};
}

// ---- JSON

Ran run_rectang2(Session& session, const Json& params) {
    auto p1 = point_req(NAME, params, "p1");
    if (!p1) return std::unexpected(p1.error());
    const double rotation = f64_or(params, "rotation", 0.0) * DEG;
    double d1 = 0.0;
    double d2 = 0.0;
    if (const Json* ch = params.is_object() ? params.find("chamfer") : nullptr; ch != nullptr && ch->is_array()) {
        const auto& a = ch->as_array();
        const auto at = [&](std::size_t i) {
            if (i >= a.size() || !a[i].is_number()) return 0.0;
            const double v = a[i].as_double();
            return std::isfinite(v) ? v : 0.0;
        };
        d1 = at(0);
        d2 = at(1);
        if (d1 < 0.0 || d2 < 0.0) return std::unexpected(bad(NAME, "`chamfer` distances must be zero or positive"));
    }
    auto fillet = size_param(NAME, params, "fillet", true);
    if (!fillet) return std::unexpected(fillet.error());
    auto width = size_param(NAME, params, "width", true);
    if (!width) return std::unexpected(width.error());

    const Json* dims = params.is_object() ? params.find("dimensions") : nullptr;
    const Json* area = params.is_object() ? params.find("area") : nullptr;
    double x = 0.0;
    double y = 0.0;
    if (dims != nullptr && dims->is_array()) {
        const auto& a = dims->as_array();
        if (a.size() < 2 || !a[0].is_number() || !a[1].is_number() || !std::isfinite(a[0].as_double()) ||
            !std::isfinite(a[1].as_double())) {
            return std::unexpected(bad(NAME, "dimensions: [length, width]"));
        }
        x = std::abs(a[0].as_double());
        y = std::abs(a[1].as_double());
        if (const std::optional<Vec2> p2 = point_param(params, "p2")) {
            const auto [u, v] = local(*p1, rotation, *p2);
            if (u < 0.0) x = -x;
            if (v < 0.0) y = -y;
        }
    } else if (area != nullptr && area->is_number() && std::isfinite(area->as_double())) {
        const double a = area->as_double();
        if (a <= 0.0) return std::unexpected(bad(NAME, "area must be positive"));
        const double length = f64_or(params, "length", std::nan(""));
        const double breadth = f64_or(params, "breadth", std::nan(""));
        if (std::isfinite(length) && length > 0.0) {
            x = length;
            y = a / length;
        } else if (std::isfinite(breadth) && breadth > 0.0) {
            y = breadth;
            x = a / breadth;
        } else {
            return std::unexpected(bad(NAME, "area needs `length` or `breadth`"));
        }
    } else {
        auto p2 = point_req(NAME, params, "p2");
        if (!p2) return std::unexpected(p2.error());
        std::tie(x, y) = local(*p1, rotation, *p2);
    }
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) < TINY || std::abs(y) < TINY) {
        return std::unexpected(bad(NAME, "rectangle has no area"));
    }
    const double elevation = f64_or(params, "elevation", 0.0);
    const double thickness = f64_or(params, "thickness", 0.0);
    plinwark_doc::EntityKind kind =
        rect_kind(*p1, x, y, rotation, fillet->value_or(0.0), d1, d2, width->value_or(0.0), elevation);
    auto h = add_rect(session, std::move(kind), thickness);
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- RectM2

std::pair<double, double> RectM2::extents(Vec2 p) const {
    auto [x, y] = local(corner_.value_or(Vec2{}), rotation_, p);
    if (dims_) {
        x = x < 0.0 ? -dims_->first : dims_->first;
        y = y < 0.0 ? -dims_->second : dims_->second;
    }
    return {x, y};
}

plinwark_doc::EntityKind RectM2::shape(double x, double y) const {
    return rect_kind(corner_.value_or(Vec2{}), x, y, rotation_, fillet_, chamfer1_, chamfer2_, width_, elevation_);
}

std::expected<Step, EngineError> RectM2::make(Session& session, double x, double y) {
    if (!corner_) return Step::Cancel;
    if (std::abs(x) < TINY || std::abs(y) < TINY) return std::unexpected(other("The rectangle has no area."));
    auto h = add_rect(session, shape(x, y), thickness_);
    if (!h) return std::unexpected(h.error());
    return Step::Done;
}

Prompt RectM2::prompt(Session& /*session*/) const {
    switch (ask_) {
        case Ask::Corner: {
            if (!corner_) {
                return draw::point_prompt("Specify first corner point")
                    .kw({"Chamfer", "Elevation", "Fillet", "Thickness", "Width"});
            }
            Prompt p = draw::point_prompt("Specify other corner point").kw({"Area", "Dimensions", "Rotation"});
            p.base = corner_;
            return p;
        }
        case Ask::Chamfer1:
            return number_prompt("Specify first chamfer distance for rectangles", chamfer1_);
        case Ask::Chamfer2:
            return number_prompt("Specify second chamfer distance for rectangles", chamfer2_);
        case Ask::Fillet:
            return number_prompt("Specify fillet radius for rectangles", fillet_);
        case Ask::Width:
            return number_prompt("Specify line width for rectangles", width_);
        case Ask::Elevation:
            return number_prompt("Specify the elevation for rectangles", elevation_);
        case Ask::Thickness:
            return number_prompt("Specify thickness for rectangles", thickness_);
        case Ask::Area:
            return number_prompt("Enter area of rectangle in current units", area_ > 0.0 ? area_ : 100.0);
        case Ask::AreaBasis:
            return Prompt::make("Calculate rectangle dimensions based on", Accept{.enter = true})
                .kw({"Length", "Width"})
                .with_default("Length");
        case Ask::AreaLength:
            return number_prompt("Enter rectangle length", 10.0);
        case Ask::AreaWidth:
            return number_prompt("Enter rectangle width", 10.0);
        case Ask::DimLength:
            return number_prompt("Specify length for rectangles", dims_ ? dims_->first : 10.0);
        case Ask::DimWidth:
            return number_prompt("Specify width for rectangles", dims_ ? dims_->second : 10.0);
        case Ask::Rotation: {
            Prompt p = Prompt::make("Specify rotation angle or", Accept{.point = true, .number = true, .enter = true})
                           .kw({"Pick points"})
                           .with_default(draw::shortest(rotation_ / DEG));
            p.base = corner_;
            return p;
        }
        case Ask::RotationFirst:
            return draw::point_prompt("Specify first point");
        case Ask::RotationSecond: {
            Prompt p = draw::point_prompt("Specify second point");
            p.base = rot_pick_;
            return p;
        }
    }
    return draw::point_prompt("Specify first corner point");
}

std::expected<Step, EngineError> RectM2::input(Session& session, Input in) {
    const Ask was = ask_;
    if (was == Ask::Corner) {
        if (const auto* pt = in.get<Input::Point>()) {
            const Vec2 p{pt->x, pt->y};
            if (!corner_) {
                corner_ = p;
                return Step::Continue;
            }
            const auto [x, y] = extents(p);
            return make(session, x, y);
        }
        if (const auto* k = in.get<Input::Keyword>()) {
            const std::string& w = k->text;
            ask_ = w == "Chamfer"      ? Ask::Chamfer1
                   : w == "Fillet"     ? Ask::Fillet
                   : w == "Width"      ? Ask::Width
                   : w == "Elevation"  ? Ask::Elevation
                   : w == "Thickness"  ? Ask::Thickness
                   : w == "Area"       ? Ask::Area
                   : w == "Dimensions" ? Ask::DimLength
                                       : Ask::Rotation;
            return Step::Continue;
        }
        if (in.is<Input::Enter>()) return Step::Cancel;
        return Step::Continue;
    }
    ask_ = Ask::Corner;

    // The rotation prompts take points and angles rather than distances.
    if (was == Ask::Rotation) {
        if (const auto* pt = in.get<Input::Point>()) {
            rotation_ = corner_ ? angle_of(Vec2{pt->x, pt->y} - *corner_) : 0.0;
        } else if (in.is<Input::Keyword>()) {
            ask_ = Ask::RotationFirst;
        } else if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> a = session.angle_settings().direction(t->text);
            if (!a || !std::isfinite(*a)) return std::unexpected(other("Requires a valid angle."));
            rotation_ = *a;
        }
        return Step::Continue;
    }
    if (was == Ask::RotationFirst) {
        if (const auto* pt = in.get<Input::Point>()) {
            rot_pick_ = Vec2{pt->x, pt->y};
            ask_ = Ask::RotationSecond;
        }
        return Step::Continue;
    }
    if (was == Ask::RotationSecond) {
        if (const auto* pt = in.get<Input::Point>()) rotation_ = angle_of(Vec2{pt->x, pt->y} - rot_pick_);
        return Step::Continue;
    }
    if (was == Ask::AreaBasis) {
        std::string_view word;
        if (const auto* k = in.get<Input::Keyword>()) word = k->text;
        if (const auto* t = in.get<Input::Text>()) word = t->text;
        const bool by_width = !word.empty() && (word.front() == 'w' || word.front() == 'W');
        ask_ = by_width ? Ask::AreaWidth : Ask::AreaLength;
        return Step::Continue;
    }

    // Number prompts: a typed distance or Enter for the current value.
    std::optional<double> typed;
    if (const auto* t = in.get<Input::Text>()) {
        typed = units::parse_distance(t->text);
        if (!typed) return std::unexpected(other("Requires a number."));
    } else if (!in.is<Input::Enter>()) {
        return std::unexpected(other("Requires a number."));
    }
    switch (was) {
        case Ask::Chamfer1: {
            const double v = std::max(typed.value_or(chamfer1_), 0.0);
            chamfer1_ = v;
            chamfer2_ = v;
            ask_ = Ask::Chamfer2;
            break;
        }
        case Ask::Chamfer2:
            chamfer2_ = std::max(typed.value_or(chamfer2_), 0.0);
            break;
        case Ask::Fillet:
            fillet_ = std::max(typed.value_or(fillet_), 0.0);
            break;
        case Ask::Width:
            width_ = std::max(typed.value_or(width_), 0.0);
            break;
        case Ask::Elevation:
            elevation_ = typed.value_or(elevation_);
            break;
        case Ask::Thickness:
            thickness_ = typed.value_or(thickness_);
            break;
        case Ask::Area: {
            const double v = typed.value_or(area_ > 0.0 ? area_ : 100.0);
            if (!(v > 0.0)) {
                ask_ = Ask::Area;
                return std::unexpected(other("Value must be positive."));
            }
            area_ = v;
            ask_ = Ask::AreaBasis;
            break;
        }
        case Ask::AreaLength:
        case Ask::AreaWidth: {
            const double v = typed.value_or(10.0);
            if (!(v > 0.0)) {
                ask_ = was;
                return std::unexpected(other("Value must be positive."));
            }
            return was == Ask::AreaLength ? make(session, v, area_ / v) : make(session, area_ / v, v);
        }
        case Ask::DimLength: {
            const double v = typed.value_or(dims_ ? dims_->first : 10.0);
            dims_ = std::pair{std::abs(v), dims_ ? dims_->second : 10.0};
            ask_ = Ask::DimWidth;
            break;
        }
        case Ask::DimWidth: {
            const double v = typed.value_or(dims_ ? dims_->second : 10.0);
            dims_ = std::pair{dims_ ? dims_->first : 10.0, std::abs(v)};
            break;
        }
        default:
            break;
    }
    return Step::Continue;
}

std::vector<plinwark_doc::EntityKind> RectM2::preview(Session& /*session*/, Vec2 cursor) const {
    if (ask_ != Ask::Corner || !corner_) return {};
    const auto [x, y] = extents(cursor);
    if (!(std::abs(x) > TINY) || !(std::abs(y) > TINY)) return {};
    return {shape(x, y)};
}

Made make_rectang(const Session& /*session*/) { return std::make_unique<RectM2>(); }

}  // namespace plinwark_engine::cmd::draw2
