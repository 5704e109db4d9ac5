#include "dxf_entities.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

#include "dxf_text.hpp"
#include "dxf_xdata.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_entities {

namespace {

using namespace plinwark_doc::entity;
using detail::first;
using detail::real_or;
using dxf_text::ocs_n;
using dxf_text::wrap_angle;
using plinwark_geom::PolyVertex;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;
using plinwark_support::DEG_TO_RAD;

// The integer of the first group n, or none when the record has none.
std::optional<std::int64_t> int_of(std::span<const Tag> tags, std::int32_t n) {
    const Tag* t = first(tags, n);
    if (t == nullptr) return std::nullopt;
    return t->value.as_i64();
}

// The reals of all groups n in file order, at most MAX_LIST_ENTRIES.
std::vector<double> reals_of(std::span<const Tag> tags, std::int32_t n) {
    std::vector<double> out;
    for (const Tag& t : tags) {
        if (t.code != n) continue;
        if (out.size() >= MAX_LIST_ENTRIES) break;
        out.push_back(t.f64());
    }
    return out;
}

// The integer of a group, or none when the record has no such group.
std::optional<std::int64_t> int_of(const Tag* t) {
    if (t == nullptr) return std::nullopt;
    return t->value.as_i64();
}

double real_or(const Tag* t, double fallback) { return t != nullptr ? t->f64() : fallback; }

Color color_of(const Tag* aci, const Tag* true_color) {
    Color c = Color::by_layer();
    if (const auto v = int_of(aci)) c = plinwark_color::color_from_number(*v);
    if (const auto v = int_of(true_color)) {
        c = Color::true_color({static_cast<std::uint8_t>((*v >> 16) & 0xFF),
                               static_cast<std::uint8_t>((*v >> 8) & 0xFF), static_cast<std::uint8_t>(*v & 0xFF)});
    }
    return c;
}

Lineweight lineweight_of(const Tag* t) {
    const auto v = int_of(t);
    return v ? Lineweight::from_code(*v) : Lineweight::by_layer();
}

Transparency transparency_of(const Tag* t) {
    const auto v = int_of(t);
    if (!v) return Transparency::by_layer();
    const std::int64_t type = (*v >> 24) & 0xFF;
    if (type == 2) {
        const std::int64_t alpha = *v & 0xFF;
        const std::int64_t p = std::min<std::int64_t>(100 - (alpha * 100 + 127) / 255, 90);
        return Transparency::percentage(static_cast<std::uint8_t>(p));
    }
    if (type == 1) return Transparency::by_block();
    return Transparency::by_layer();
}

bool finite_vertex(const PolyVertex& v) { return v.p.is_finite() && std::isfinite(v.bulge); }

bool has_marker(std::span<const Tag> group, std::string_view marker) {
    return std::any_of(group.begin(), group.end(), [&](const Tag& t) {
        return t.code == 1000 && plinwark_support::unicode::trim(t.str()) == marker;
    });
}

// The region stored as a marked polyline: the polyline's own vertices form
// the first loop, the "REGION" list of its PLINWARK group the others.
Region region_from(std::vector<PolyVertex> first_vertices, std::span<const Tag> group) {
    const std::span<const Tag> list = dxf_ext::xdata_list(group, "REGION");

    std::vector<HatchLoop> loops;
    HatchLoop head;
    head.vertices = std::move(first_vertices);
    const Tag* first_flag = first(list, 1070);
    head.outer = first_flag == nullptr || first_flag->value.as_i64() != 0;
    loops.push_back(std::move(head));

    std::optional<HatchLoop> current;
    bool expect_outer = false;
    std::size_t read = 0;
    for (const Tag& t : list) {
        if (t.code == 1000 && plinwark_support::unicode::trim(t.str()) == "LOOP") {
            if (current) {
                loops.push_back(std::move(*current));
                current.reset();
                if (loops.size() > MAX_REGION_LOOPS) break;
            }
            current.emplace();
            expect_outer = true;
        } else if (t.code == 1070) {
            if (current && expect_outer) current->outer = t.value.as_i64() != 0;
            expect_outer = false;
        } else if (t.code == 1010) {
            if (current && read < MAX_LIST_ENTRIES) {
                current->vertices.push_back(PolyVertex{{t.f64(), 0.0}, 0.0, 0.0, 0.0});
                ++read;
            }
        } else if (t.code == 1020) {
            if (current && !current->vertices.empty()) current->vertices.back().p.y = t.f64();
        } else if (t.code == 1040) {
            if (current && !current->vertices.empty()) current->vertices.back().bulge = t.f64();
        }
    }
    if (current) loops.push_back(std::move(*current));

    for (HatchLoop& loop : loops) std::erase_if(loop.vertices, [](const PolyVertex& v) { return !finite_vertex(v); });
    std::erase_if(loops, [](const HatchLoop& loop) { return loop.vertices.size() < 2; });
    return Region{std::move(loops)};
}

}  // namespace

Vec3 point_of(std::span<const Tag> tags, std::int32_t n) {
    return {real_or(tags, n, 0.0), real_or(tags, n + 10, 0.0), real_or(tags, n + 20, 0.0)};
}

std::vector<Vec2> points_of(std::span<const Tag> tags, std::int32_t n) {
    const std::vector<double> xs = reals_of(tags, n);
    const std::vector<double> ys = reals_of(tags, n + 10);
    const std::size_t count = std::min(xs.size(), ys.size());
    std::vector<Vec2> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.emplace_back(xs[i], ys[i]);
    return out;
}

Common common(std::span<const Tag> tags) {
    // The first group of each code the common properties are read from,
    // found in one walk over the record.
    enum Slot : std::size_t {
        Layer,
        Linetype,
        Aci,
        TrueColor,
        Weight,
        Scale,
        Visible,
        Alpha,
        Thick,
        Ex,
        Ey,
        Ez,
        Count
    };
    std::array<const Tag*, Count> at{};
    const auto note = [&at](Slot slot, const Tag& t) {
        if (at[slot] == nullptr) at[slot] = &t;
    };
    for (const Tag& t : tags) {
        switch (t.code) {
            case 8:
                note(Layer, t);
                break;
            case 6:
                note(Linetype, t);
                break;
            case 62:
                note(Aci, t);
                break;
            case 420:
                note(TrueColor, t);
                break;
            case 370:
                note(Weight, t);
                break;
            case 48:
                note(Scale, t);
                break;
            case 60:
                note(Visible, t);
                break;
            case 440:
                note(Alpha, t);
                break;
            case 39:
                note(Thick, t);
                break;
            case 210:
                note(Ex, t);
                break;
            case 220:
                note(Ey, t);
                break;
            case 230:
                note(Ez, t);
                break;
            default:
                break;
        }
    }
    Common c;
    if (const Tag* layer = at[Layer]) {
        // Text is interned from where it lies; other values through their text.
        const auto* text = layer->value.get_if<plinwark_dxf::Value::Str>();
        if (text != nullptr) {
            c.layer = std::string_view(text->text);
        } else {
            c.layer = layer->str();
        }
    }
    if (const Tag* linetype = at[Linetype]) c.linetype = linetype->str();
    c.color = color_of(at[Aci], at[TrueColor]);
    c.lineweight = lineweight_of(at[Weight]);
    const double ltscale = real_or(at[Scale], 1.0);
    c.ltscale = ltscale > 0.0 ? ltscale : 1.0;
    c.visible = int_of(at[Visible]).value_or(0) != 1;
    c.transparency = transparency_of(at[Alpha]);
    c.set_thickness(real_or(at[Thick], 0.0));
    c.set_extrusion({real_or(at[Ex], 0.0), real_or(at[Ey], 0.0), real_or(at[Ez], 1.0)});
    return c;
}

Line line(std::span<const Tag> tags) { return Line{point_of(tags, 10), point_of(tags, 11)}; }

Point point(std::span<const Tag> tags) { return Point{point_of(tags, 10), real_or(tags, 50, 0.0) * DEG_TO_RAD}; }

Circle circle(std::span<const Tag> tags, Vec3 e) {
    return Circle{ocs_n(e, point_of(tags, 10)), std::abs(real_or(tags, 40, 1.0))};
}

Arc arc(std::span<const Tag> tags, Vec3 e) {
    const Circle c = circle(tags, e);
    const double s = real_or(tags, 50, 0.0) * DEG_TO_RAD;
    const double end = real_or(tags, 51, 360.0) * DEG_TO_RAD;
    if (e.z < 0.0) return Arc{c.center, c.radius, wrap_angle(PI - end), wrap_angle(PI - s)};
    return Arc{c.center, c.radius, s, end};
}

Ellipse ellipse(std::span<const Tag> tags, Vec3 e) {
    Ellipse el;
    el.center = point_of(tags, 10);
    el.major = point_of(tags, 11);
    el.ratio = std::clamp(real_or(tags, 40, 1.0), 1e-9, 1.0);
    const double s = real_or(tags, 41, 0.0);
    const double end = real_or(tags, 42, TAU);
    const double d = end - s;
    const bool partial = std::isfinite(d) && wrap_angle(d) > 1e-9 && std::abs(wrap_angle(d) - TAU) > 1e-9;
    if (e.z < 0.0 && partial) {
        el.start = wrap_angle(-end);
        el.end = wrap_angle(-s);
    } else {
        el.start = s;
        el.end = end;
    }
    return el;
}

RayLine ray_line(std::span<const Tag> tags) { return RayLine{point_of(tags, 10), point_of(tags, 11)}; }

Solid solid(std::span<const Tag> tags, Vec3 e) {
    Solid s;
    s.corners[0] = point_of(tags, 10);
    s.corners[1] = point_of(tags, 11);
    s.corners[2] = point_of(tags, 12);
    s.corners[3] = first(tags, 13) != nullptr ? point_of(tags, 13) : s.corners[2];
    for (Vec3& c : s.corners) c = ocs_n(e, c);
    return s;
}

Face3d face3d(std::span<const Tag> tags) {
    Face3d f;
    for (std::int32_t i = 0; i < 4; ++i) f.corners[static_cast<std::size_t>(i)] = point_of(tags, 10 + i);
    f.hidden_edges = static_cast<std::uint8_t>(int_of(tags, 70).value_or(0) & 0xFF);
    return f;
}

Wipeout wipeout(std::span<const Tag> tags) {
    const Vec3 i = point_of(tags, 10);
    const Vec3 u = point_of(tags, 11);
    const Vec3 v = point_of(tags, 12);
    Wipeout w;
    for (const Vec2& c : points_of(tags, 14)) {
        const double a = c.x + 0.5;
        const double b = 0.5 - c.y;
        w.boundary.emplace_back(i.x + a * u.x + b * v.x, i.y + a * u.y + b * v.y);
    }
    return w;
}

std::optional<EntityKind> lw_polyline(std::span<const Tag> tags, Vec3 e) {
    LwPolyline pl;
    // Each group 10 starts a vertex: the list is sized once, exactly, rather
    // than grown by doubling to as much as twice what it holds.
    const auto starts = std::count_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 10; });
    pl.vertices.reserve(std::min(static_cast<std::size_t>(starts), MAX_LIST_ENTRIES));
    std::optional<PolyVertex> current;
    for (const Tag& t : tags) {
        switch (t.code) {
            case 10:
                if (current) pl.vertices.push_back(*current);
                current.reset();
                if (pl.vertices.size() >= MAX_LIST_ENTRIES) break;
                current = PolyVertex{{t.f64(), 0.0}, 0.0, 0.0, 0.0};
                break;
            case 20:
                if (current) current->p.y = t.f64();
                break;
            case 40:
                if (current) current->start_width = t.f64();
                break;
            case 41:
                if (current) current->end_width = t.f64();
                break;
            case 42:
                if (current) current->bulge = t.f64();
                break;
            default:
                break;
        }
    }
    if (current) pl.vertices.push_back(*current);

    const std::int64_t flags = int_of(tags, 70).value_or(0);
    pl.closed = (flags & 1) != 0;
    pl.plinegen = (flags & 128) != 0;
    if (e.z < 0.0) {
        for (PolyVertex& v : pl.vertices) {
            v.p.x = -v.p.x;
            v.bulge = -v.bulge;
        }
    }
    pl.const_width = real_or(tags, 43, 0.0);
    pl.elevation = real_or(tags, 38, 0.0);

    const std::span<const Tag> group = dxf_ext::xdata(tags, dxf_ext::APP);
    if (has_marker(group, "REGIONPART")) return std::nullopt;
    if (has_marker(group, "REGION")) {
        std::vector<PolyVertex> vertices = std::move(pl.vertices);
        std::erase_if(vertices, [](const PolyVertex& v) { return !finite_vertex(v); });
        return EntityKind{region_from(std::move(vertices), group)};
    }
    return EntityKind{std::move(pl)};
}

Spline spline(std::span<const Tag> tags) {
    namespace fit = plinwark_geom::spline_fit;

    const std::int64_t d = std::clamp<std::int64_t>(int_of(tags, 71).value_or(3), 1, 10);
    const auto planar = [&](std::int32_t n) -> std::optional<Vec2> {
        if (first(tags, n) == nullptr) return std::nullopt;
        return Vec2{real_or(tags, n, 0.0), real_or(tags, n + 10, 0.0)};
    };

    Spline s;
    s.degree = static_cast<std::size_t>(d);
    s.knots = reals_of(tags, 40);
    s.control = points_of(tags, 10);
    s.weights = reals_of(tags, 41);
    s.fit = points_of(tags, 11);
    fit::FitOptions opts;
    opts.knots = fit::KnotParam::Chord;
    opts.start_tangent = planar(12);
    opts.end_tangent = planar(13);
    opts.tolerance = real_or(tags, 44, 0.0);
    s.fit_opts = opts.sanitized();
    s.closed = (int_of(tags, 70).value_or(0) & 1) != 0;

    const std::size_t n = s.control.size();
    const bool consistent = n > s.degree && s.knots.size() == n + s.degree + 1 &&
                            std::adjacent_find(s.knots.begin(), s.knots.end(),
                                               [](double a, double b) { return !(b >= a); }) == s.knots.end();

    if (!consistent && s.fit.size() >= 2) return Spline::fit_with(s.fit, s.closed, s.fit_opts);
    if (consistent) {
        if (s.fit.size() >= 3) s.fit_opts.knots = s.infer_knot_param();
        return s;
    }
    if (s.control.size() >= 2) return Spline::from_control(std::move(s.control), s.degree);
    return s;
}

}  // namespace plinwark_io::dxf_entities
