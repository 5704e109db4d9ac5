#include "plinwark_ui/grip_dyn.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "plinwark_engine/assoc.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace plinwark_ui::grip_dyn {

namespace gd = plinwark_engine::grip_dims;
namespace units = plinwark_engine::units;
namespace uni = plinwark_support::unicode;

namespace {

constexpr double PI = std::numbers::pi;
constexpr float LABEL_SIZE = 11.5F;

bool is_angle(const GripDim& d) { return d.kind == gd::ABSOLUTE_ANGLE || d.kind == gd::ANGLE_CHANGE; }

// The current prompt when dynamic input applies to it: dynamic input on, no
// selection window pending, and a prompt that asks for a point and not for
// objects.
std::optional<plinwark_engine::Prompt> frame_prompt(CadApp& app) {
    if (!app.session.settings().dynmode || app.session.window_corner()) return std::nullopt;
    auto prompt = app.session.current_prompt();
    if (!prompt) return std::nullopt;
    if (!prompt->accept.point || prompt->accept.select) return std::nullopt;
    if (prompt->message.size() > 5 && prompt->message.starts_with("Select")) return std::nullopt;
    return prompt;
}

void reset(GripDyn& g) {
    g.typed.clear();
    g.field = 0;
    g.active = false;
}

bool same_bits(Vec2 a, Vec2 b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

std::string_view trimmed_line(const CadApp& app) { return uni::trim(app.command_line.buffer); }

// The cursor for a delivered point: the canvas pointer while over the
// canvas, else the session's last point.
Vec2 delivery_cursor(const CadApp& app) {
    if (app.canvas.cursor) return *app.canvas.cursor;
    if (auto p = app.session.last_point()) return *p;
    return app.session.cursor();
}

}  // namespace

std::vector<GripDim> dims(CadApp& app) {
    GripDyn& g = app.grip_dyn;
    const auto prompt = frame_prompt(app);
    if (!prompt) {
        if (g.active) reset(g);
        return {};
    }
    const std::optional<Vec2> b = prompt->grip_base();
    if (g.active && b && same_bits(*b, g.base)) {
        std::vector<GripDim> out = gd::grip_dims(app.session);
        if (g.field >= out.size()) g.field = 0;
        return out;
    }
    if (!g.active && !b) return {};
    g.typed.clear();
    g.field = 0;
    if (!b) {
        g.active = false;
        return {};
    }
    g.base = *b;
    g.active = true;
    return gd::grip_dims(app.session);
}

std::optional<double> read(const CadApp& app, const GripDim& dim, std::string_view text) {
    text = uni::trim(text);
    std::optional<double> v;
    const units::AngleSettings angles = app.session.angle_settings();
    if (dim.kind == gd::ABSOLUTE_ANGLE) {
        v = angles.direction(text);
    } else if (dim.kind == gd::ANGLE_CHANGE) {
        if (auto a = units::parse_units(text, angles.units)) v = angles.clockwise ? -a->radians : a->radians;
    } else {
        v = units::parse_distance(text);
    }
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::vector<gd::Typed> values(CadApp& app, std::span<const GripDim> ds) {
    std::vector<gd::Typed> out;
    for (const auto& [field, text] : app.grip_dyn.typed) {
        if (field >= ds.size()) continue;
        if (auto v = read(app, ds[field], text)) out.emplace_back(field, *v);
    }
    const std::size_t field = app.grip_dyn.field;
    if (field < ds.size() && !trimmed_line(app).empty()) {
        if (auto v = read(app, ds[field], trimmed_line(app))) out.emplace_back(field, *v);
    }
    return out;
}

bool tab(CadApp& app) {
    const std::vector<GripDim> ds = dims(app);
    if (ds.empty()) return false;
    GripDyn& g = app.grip_dyn;
    const std::string line(trimmed_line(app));
    if (g.field < ds.size() && !line.empty() && read(app, ds[g.field], line)) {
        std::erase_if(g.typed, [&](const auto& kept) { return kept.first == g.field; });
        g.typed.emplace_back(g.field, line);
        app.command_line.buffer.clear();
    }
    g.field = (g.field + 1) % ds.size();
    return true;
}

bool submit(CadApp& app) {
    const std::vector<GripDim> ds = dims(app);
    if (ds.empty()) return false;
    GripDyn& g = app.grip_dyn;
    const std::string_view line = trimmed_line(app);
    if (!line.empty() && (g.field >= ds.size() || !read(app, ds[g.field], line))) return false;
    const std::vector<gd::Typed> vs = values(app, ds);
    if (vs.empty()) return false;
    const Vec2 point = gd::resolve(ds, vs, delivery_cursor(app));
    app.command_line.buffer.clear();
    reset(g);
    if (auto r = app.session.input(plinwark_engine::Input::point(point)); !r) app.session.echo(r.error().message());
    return true;
}

std::optional<Vec2> constrain(CadApp& app, Vec2 cursor) {
    const std::vector<GripDim> ds = dims(app);
    const std::vector<gd::Typed> vs = values(app, ds);
    if (vs.empty()) return std::nullopt;
    const Vec2 p = gd::resolve(ds, vs, cursor);
    if (!p.is_finite()) return std::nullopt;
    return p;
}

std::string degrees(double radians) {
    double d = std::round(radians * 180.0 / PI * 10.0) / 10.0;
    if (d == 0.0) d = 0.0;
    return fmt::format("{}\u00B0", d);
}

std::string shown(const CadApp& app, const GripDim& dim, Vec2 cursor) {
    const Vec2 rel = cursor - dim.reference;
    if (is_angle(dim)) {
        const double u = plinwark_engine::assoc::normalise(std::atan2(rel.y, rel.x));
        if (dim.kind == gd::ABSOLUTE_ANGLE) return degrees(u);
        double change = std::fmod(u - dim.value, 2.0 * PI);
        if (change < 0.0) change += 2.0 * PI;
        if (change > PI) change -= 2.0 * PI;
        return degrees(change);
    }
    double d = rel.len();
    if (dim.kind == gd::LENGTH_CHANGE) d -= dim.value;
    const auto* drawing = app.session.drawing();
    const std::int64_t lunits = drawing != nullptr ? drawing->header.i64("LUNITS", 2) : 2;
    const std::int64_t luprec = drawing != nullptr ? drawing->header.i64("LUPREC", 4) : 4;
    return units::format_distance(lunits, luprec, d);
}

Tokens tokens(bool light) {
    if (light)
        return {{29, 35, 43, 255}, {71, 80, 92, 255}, {98, 106, 118, 255}, {47, 124, 246, 255}, {213, 217, 223, 255}};
    return {{215, 219, 224, 255}, {163, 170, 180, 255}, {135, 141, 150, 255}, {0, 215, 246, 255}, {10, 11, 15, 255}};
}

void draw(CadApp& app, Painter& painter) {
    if (!app.canvas.xf || !app.canvas.cursor) return;
    const std::vector<GripDim> ds = dims(app);
    if (ds.empty()) return;
    const auto& xf = *app.canvas.xf;
    const Tokens t = tokens(app.ui.theme == theme::ThemePref::Light);
    const double rcx = (static_cast<double>(xf.rect.min_x) + xf.rect.max_x) / 2.0;
    const double rcy = (static_cast<double>(xf.rect.min_y) + xf.rect.max_y) / 2.0;
    auto screen = [&](Vec2 p) {
        return Vec2{rcx + (p.x - xf.center.x) * xf.scale, rcy - (p.y - xf.center.y) * xf.scale};
    };
    auto pt = [](Vec2 v) { return Point{static_cast<float>(v.x), static_cast<float>(v.y)}; };
    const Vec2 cursor = *app.canvas.cursor;
    const Vec2 c = screen(cursor);
    const GripDyn& g = app.grip_dyn;
    const std::string& line = app.command_line.buffer;
    int length_index = 0;
    for (std::size_t i = 0; i < ds.size(); ++i) {
        const GripDim& dim = ds[i];
        const Vec2 a = screen(dim.reference);
        const auto kept = std::ranges::find_if(g.typed, [&](const auto& k) { return k.first == i; });
        const bool has_kept = kept != g.typed.end();
        const bool typing = i == g.field && !line.empty();
        const std::string label = typing ? line : has_kept ? kept->second : shown(app, dim, cursor);

        Vec2 at;
        if (is_angle(dim)) {
            const double b = dim.kind == gd::ANGLE_CHANGE ? dim.value : 0.0;
            const Vec2 rel = cursor - dim.reference;
            const double u = plinwark_engine::assoc::normalise(std::atan2(rel.y, rel.x));
            double r = std::min(std::max((a - c).len(), 24.0), 70.0) * 0.6;
            if (dim.kind == gd::ANGLE_CHANGE) r *= 2.2;
            double s = b - u;
            while (s > PI) s -= 2.0 * PI;
            while (s < -PI) s += 2.0 * PI;
            std::vector<Point> arc;
            for (int j = 0; j <= 24; ++j) {
                const double ang = -b + s * j / 24.0;
                arc.push_back(pt(a + Vec2{std::cos(ang), std::sin(ang)} * r));
            }
            painter.path(arc, t.text_secondary, 1.0F);
            const double mid = -b + s / 2.0;
            at = a + Vec2{std::cos(mid), std::sin(mid)} * (r + 24.0);
        } else {
            const int k = ++length_index;
            const Vec2 along = c - a;
            const double len = along.len();
            const Vec2 n = len <= 0.001 ? Vec2{0.0, -1.0} : Vec2{-along.y, along.x} / len;
            const Vec2 o = n * (24.0 * k);
            painter.line(pt(a + o), pt(c + o), t.text_secondary, 1.0F);
            painter.line(pt(a + o * 0.2), pt(a + o * 1.1), t.text_muted, 1.0F);
            painter.line(pt(c + o * 0.2), pt(c + o * 1.1), t.text_muted, 1.0F);
            at = a + o + along * (0.25 + 0.25 * std::min(k, 2));
        }

        const Point size = painter.text_size(label, LABEL_SIZE);
        const float w = std::max(size.x + 10.0F + (has_kept ? 11.0F : 0.0F), 40.0F);
        const float h = size.y + 6.0F;
        const Point lo{static_cast<float>(at.x) - w / 2, static_cast<float>(at.y) - h / 2};
        const Point hi{lo.x + w, lo.y + h};
        const bool current = i == g.field;
        painter.rect_filled(lo, hi, 2.0F, t.field_fill);
        painter.rect_outline(lo, hi, 2.0F, current ? t.accent : t.text_muted, current ? 1.5F : 1.0F);
        painter.text({lo.x + 5.0F, lo.y + (h - size.y) / 2}, label, LABEL_SIZE,
                     has_kept || typing ? t.text : t.text_muted);
        if (current) {
            const float x = lo.x + 6.0F + size.x;
            painter.line({x, lo.y + 3.0F}, {x, hi.y - 3.0F}, t.text, 1.0F);
        }
        if (has_kept) {
            const float r = hi.x;
            const float m = (lo.y + hi.y) / 2;
            painter.rect_filled({r - 10.5F, m - 1.0F}, {r - 3.5F, m + 4.0F}, 1.0F, t.accent);
            const Point shackle[] = {{r - 9, m - 1}, {r - 9, m - 4}, {r - 5, m - 4}, {r - 5, m - 1}};
            painter.path(shackle, t.accent, 1.2F);
        }
    }
}

}  // namespace plinwark_ui::grip_dyn
