// Revision clouds as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/revcloud.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
constexpr double REVCLOUD_TAU = 2.0 * std::numbers::pi;
constexpr std::string_view REVCLOUD_NAME = "revcloud";
constexpr std::string_view GIVE = "give {p1, p2}, {points}, {freehand} or {handle}";
constexpr std::string_view NOT_CLOSED = "Select a closed polyline, circle, ellipse or closed spline.";
constexpr std::string_view FINISHED = "Revision cloud finished.";
constexpr std::string_view MODES[] = {"Rectangular", "Polygonal", "Freehand"};

double shoelace(const std::vector<Vec2>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i];
        const Vec2 v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2.0;
}

std::vector<Vec2> rectangle(Vec2 a, Vec2 b) { return {a, {b.x, a.y}, b, {a.x, b.y}}; }

// Calligraphy: each arc widens from nothing to 0.15 of the arc length.
void calligraphy(std::vector<PolyVertex>& vertices, double arc_length) {
    for (PolyVertex& v : vertices) {
        v.start_width = 0.0;
        v.end_width = 0.15 * arc_length;
    }
}

ent::EntityKind cloud_kind(std::vector<PolyVertex> vertices) {
    ent::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = true;
    return ent::EntityKind{std::move(pl)};
}

// The cloud added in place of the source object, which gives it its common
// properties. All or nothing: the capture gate is checked before any change.
std::expected<Handle, EngineError> replace_with_cloud(Session& session, Handle source,
                                                      std::vector<PolyVertex> vertices) {
    auto src = curves::entity(session, source);
    if (!src) return std::unexpected(src.error());
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto h = session.add_entity(cloud_kind(std::move(vertices)));
    if (!h) return std::unexpected(h.error());
    if (auto copied = edit_entity(session, *h, [&](plinwark_doc::Entity& e) { e.common = src->common; }); !copied) {
        return std::unexpected(copied.error());
    }
    auto d = session.doc_mut();
    if (!d) return std::unexpected(d.error());
    (*d)->remove_entity(source);
    return *h;
}

std::optional<std::vector<Vec2>> points_of(const Json& params, std::string_view key) {
    const Json* list = params.find(key);
    if (list == nullptr || !list->is_array()) return std::nullopt;
    std::vector<Vec2> out;
    out.reserve(list->as_array().size());
    for (const Json& item : list->as_array()) {
        const std::optional<Vec2> p = point_value(item);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

}  // namespace

std::optional<std::vector<PolyVertex>> cloud_vertices(std::span<const Vec2> boundary, bool per_edge, bool reverse,
                                                      double arc_length) {
    std::vector<Vec2> pts;
    pts.reserve(boundary.size());
    for (const Vec2 p : boundary) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!pts.empty() && (p - pts.back()).len() <= 1e-9) continue;
        pts.push_back(p);
    }
    if (pts.size() < 2) return std::nullopt;
    while ((pts.back() - pts.front()).len() <= 1e-9) {
        if (pts.size() == 2) return std::nullopt;
        pts.pop_back();
    }
    if (pts.size() < 3) return std::nullopt;
    const double area = shoelace(pts);
    if (!(std::abs(area) >= 1e-12)) return std::nullopt;
    if (area < 0.0) std::ranges::reverse(pts);
    double perimeter = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) perimeter += (pts[(i + 1) % pts.size()] - pts[i]).len();
    if (!(arc_length > 0.0) || !std::isfinite(arc_length)) return std::nullopt;
    const double l = std::max(arc_length, perimeter / static_cast<double>(MAX_CLOUD_POINTS));
    const double bulge = reverse ? -0.5 : 0.5;
    std::vector<PolyVertex> out;
    if (per_edge) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i];
            const Vec2 b = pts[(i + 1) % pts.size()];
            const double k = std::clamp(std::round((b - a).len() / l), 1.0, static_cast<double>(MAX_CLOUD_POINTS));
            const auto n = static_cast<std::size_t>(k);
            for (std::size_t j = 0; j < n; ++j) {
                out.push_back(PolyVertex{a + (b - a) * (static_cast<double>(j) / k), bulge, 0.0, 0.0});
            }
        }
        return out;
    }
    curves::Chain chain;
    chain.closed = true;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        chain.segments.push_back(plinwark_geom::Segment{plinwark_geom::Line{pts[i], pts[(i + 1) % pts.size()]}});
    }
    const double n = std::clamp(std::round(perimeter / l), 3.0, static_cast<double>(MAX_CLOUD_POINTS));
    const auto count = static_cast<std::size_t>(n);
    out.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const auto at = chain.at_length(static_cast<double>(j) * perimeter / n);
        if (at) out.push_back(PolyVertex{at->first, bulge, 0.0, 0.0});
    }
    return out;
}

std::expected<std::vector<Vec2>, EngineError> object_outline(const Session& session, Handle handle) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    const auto xy = [](const ent::Vec3& v) { return Vec2{v.x, v.y}; };
    std::vector<Vec2> out;
    switch (e->kind.id()) {
        case ent::KindId::Circle: {
            const auto& c = *e->kind.get_if<ent::KindId::Circle>();
            const double r = std::abs(c.radius);
            const Vec2 center = xy(c.center);
            if (!std::isfinite(c.radius) || !(r > 1e-9)) return std::vector<Vec2>{center, center};
            const double t = std::max(0.001 * c.radius, 1e-6 * r);
            const double h = std::acos(std::clamp(1.0 - std::min(t, r) / r, -1.0, 1.0));
            double n = 2.0 * h > 1e-6 ? std::ceil(REVCLOUD_TAU / (2.0 * h)) : 4096.0;
            n = std::clamp(n, 1.0, 4096.0);
            const auto steps = static_cast<std::size_t>(n);
            for (std::size_t i = 0; i <= steps; ++i) {
                const double a = static_cast<double>(i) * REVCLOUD_TAU / n;
                out.push_back(center + Vec2{std::cos(a), std::sin(a)} * r);
            }
            return out;
        }
        case ent::KindId::Ellipse: {
            const auto& el = *e->kind.get_if<ent::KindId::Ellipse>();
            const plinwark_geom::Ellipse ge{xy(el.center), xy(el.major), el.ratio, el.start, el.end};
            ge.tessellate(out, 0.001 * xy(el.major).len());
            return out;
        }
        case ent::KindId::LwPolyline: {
            const auto& p = *e->kind.get_if<ent::KindId::LwPolyline>();
            if (!p.closed) break;
            return plinwark_geom::Polyline{p.vertices, true}.tessellate(0.001);
        }
        case ent::KindId::Spline: {
            const auto& s = *e->kind.get_if<ent::KindId::Spline>();
            if (!s.closed) break;
            return s.tessellate(0.001);
        }
        default:
            break;
    }
    return std::unexpected(other(std::string(NOT_CLOSED)));
}

double cloud_arc_length(const Session& session) {
    if (session.drawing() == nullptr) return 0.5;
    std::optional<double> v = header_real(session, "REVCLOUDARCLEN");
    if (!v) v = header_real(session, "MEASUREMENT") == std::optional<double>(1.0) ? 15.0 : 0.5;
    return std::max(*v, 1e-6);
}

Ran run_revcloud(Session& session, const Json& params) {
    const double given = f64_or(params, "arcLength", 0.0);
    const double arc_length = given > 0.0 ? given : cloud_arc_length(session);
    if (!params.is_object()) return std::unexpected(bad(REVCLOUD_NAME, GIVE));
    const bool reverse = bool_or(params, "reverse", false);
    const std::optional<std::string_view> style = str_param(params, "style");
    const bool calli = style && plinwark_support::unicode::ascii_lower(*style) == "calligraphy";

    std::vector<Vec2> boundary;
    bool per_edge = true;
    std::optional<Handle> source;
    const std::optional<Vec2> p1 = point_param(params, "p1");
    const std::optional<Vec2> p2 = point_param(params, "p2");
    if (p1 && p2) {
        boundary = rectangle(*p1, *p2);
    } else if (auto pts = points_of(params, "points")) {
        boundary = std::move(*pts);
    } else if (auto free = points_of(params, "freehand")) {
        boundary = std::move(*free);
        per_edge = false;
    } else if (const std::optional<Handle> h = curves::handle_param(params, "handle")) {
        auto outline = object_outline(session, *h);
        if (!outline) return std::unexpected(outline.error());
        boundary = std::move(*outline);
        per_edge = false;
        source = *h;
    } else {
        return std::unexpected(bad(REVCLOUD_NAME, GIVE));
    }
    if (boundary.size() > MAX_CLOUD_POINTS) return std::unexpected(bad(REVCLOUD_NAME, "too many points"));
    std::optional<std::vector<PolyVertex>> vertices = cloud_vertices(boundary, per_edge, reverse, arc_length);
    if (!vertices) return std::unexpected(bad(REVCLOUD_NAME, "the boundary needs an area"));
    if (calli) calligraphy(*vertices, arc_length);
    if (source) {
        auto h = replace_with_cloud(session, *source, std::move(*vertices));
        if (!h) return std::unexpected(h.error());
        return added(*h);
    }
    auto h = session.add_entity(cloud_kind(std::move(*vertices)));
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- RevcloudM

RevcloudM::RevcloudM(const Session& session, std::uint8_t mode)
    : arc_length_(cloud_arc_length(session)), mode_(std::min<std::uint8_t>(mode, 2)) {}

std::expected<Step, EngineError> RevcloudM::begin(Session& session) {
    session.echo(fmt::format("Minimum arc length: {:.4f}   Maximum arc length: {:.4f}   Style: Normal   Type: {}",
                             arc_length_, arc_length_, MODES[mode_]));
    return Step::Continue;
}

std::vector<Vec2> RevcloudM::boundary(std::optional<Vec2> extra) const {
    std::vector<Vec2> pts = points_;
    if (extra) pts.push_back(*extra);
    if (mode_ == 0 && pts.size() >= 2) return rectangle(pts[0], pts[1]);
    return pts;
}

Prompt RevcloudM::prompt(Session& /*session*/) const {
    if (asking_length_) {
        return Prompt::make("Specify minimum length of arc", Accept{.number = true, .text = true, .enter = true})
            .with_default(four(arc_length_));
    }
    if (asking_style_) {
        return Prompt::make("Select arc style", Accept{.text = true, .enter = true})
            .kw({"Normal", "Calligraphy"})
            .with_default("Normal");
    }
    if (object_mode_) return Prompt::make("Select object", Accept{.point = true, .enter = true});
    const Accept pick{.point = true, .enter = true};
    if (points_.empty()) {
        static constexpr std::string_view FIRST[] = {"Specify first corner point", "Specify start point",
                                                     "Specify first point"};
        return Prompt::make(std::string(FIRST[mode_]), pick)
            .kw({"Arc length", "Object", "Rectangular", "Polygonal", "Freehand", "Style"})
            .with_default("Object");
    }
    Prompt p = Prompt::make(mode_ == 0   ? "Specify opposite corner"
                            : mode_ == 1 ? "Specify next point"
                                         : "Guide crosshairs along cloud path",
                            pick);
    if (mode_ == 1 && points_.size() > 1) p.kw({"Undo"});
    p.base = mode_ == 0 ? points_.front() : points_.back();
    return p;
}

std::expected<Step, EngineError> RevcloudM::finish(Session& session) {
    std::optional<std::vector<PolyVertex>> v = cloud_vertices(boundary(std::nullopt), mode_ != 2, false, arc_length_);
    if (!v) return std::unexpected(other("The revision cloud needs at least three points enclosing an area."));
    if (calligraphy_) calligraphy(*v, arc_length_);
    auto h = session.add_entity(cloud_kind(std::move(*v)));
    if (!h) return std::unexpected(h.error());
    session.echo(FINISHED);
    return Step::Done;
}

std::expected<Step, EngineError> RevcloudM::from_object(Session& session, Vec2 pick) {
    const std::optional<Handle> h = curves::pick_at(session, pick);
    if (!h) return std::unexpected(other("*Invalid selection*"));
    auto outline = object_outline(session, *h);
    if (!outline) return std::unexpected(outline.error());
    std::optional<std::vector<PolyVertex>> v = cloud_vertices(*outline, false, false, arc_length_);
    if (!v) return std::unexpected(other("The object has no area."));
    if (calligraphy_) calligraphy(*v, arc_length_);
    auto made = replace_with_cloud(session, *h, std::move(*v));
    if (!made) return std::unexpected(made.error());
    session.echo(FINISHED);
    return Step::Done;
}

std::expected<Step, EngineError> RevcloudM::input(Session& session, Input in) {
    if (asking_length_) {
        if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> d = units::parse_distance(t->text);
            if (!d || !(*d > 0.0)) return std::unexpected(other("Requires a positive value."));
            if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
            if (auto set = set_header_real(session, "REVCLOUDARCLEN", *d); !set) return std::unexpected(set.error());
            arc_length_ = *d;
        }
        asking_length_ = false;
        return Step::Continue;
    }
    if (asking_style_) {
        std::string_view text;
        if (const auto* k = in.get<Input::Keyword>()) text = k->text;
        if (const auto* t = in.get<Input::Text>()) text = t->text;
        calligraphy_ = !text.empty() && (text[0] == 'c' || text[0] == 'C');
        asking_style_ = false;
        return Step::Continue;
    }
    if (object_mode_) {
        if (const auto* pt = in.get<Input::Point>()) return from_object(session, Vec2{pt->x, pt->y});
        if (in.is<Input::Enter>()) return Step::Cancel;
        return Step::Continue;
    }
    if (const auto* pt = in.get<Input::Point>()) {
        points_.push_back(Vec2{pt->x, pt->y});
        if ((mode_ == 0 && points_.size() >= 2) || points_.size() > MAX_CLOUD_POINTS) return finish(session);
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") {
            if (!points_.empty()) points_.pop_back();
        } else if (k->text == "Style") {
            asking_style_ = true;
        } else if (k->text == "Object") {
            object_mode_ = true;
        } else if (k->text == "Arc length") {
            asking_length_ = true;
        } else if (k->text == "Rectangular") {
            mode_ = 0;
        } else if (k->text == "Polygonal") {
            mode_ = 1;
        } else if (k->text == "Freehand") {
            mode_ = 2;
        }
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) {
        if (!points_.empty()) return finish(session);
        object_mode_ = true;
        return Step::Continue;
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> RevcloudM::preview(Session& /*session*/, Vec2 cursor) const {
    if (points_.empty() || object_mode_) return {};
    std::optional<std::vector<PolyVertex>> v = cloud_vertices(boundary(cursor), mode_ != 2, false, arc_length_);
    if (v && v->size() < 2000) return {cloud_kind(std::move(*v))};
    ent::LwPolyline pl;
    for (const Vec2 p : points_) pl.vertices.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
    pl.vertices.push_back(PolyVertex{cursor, 0.0, 0.0, 0.0});
    return {ent::EntityKind{std::move(pl)}};
}

}  // namespace plinwark_engine::cmd::draw2
