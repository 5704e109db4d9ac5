#include "dxf_hatch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dxf_text.hpp"
#include "dxf_xdata.hpp"
#include "plinwark_color/color.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_hatch {

namespace {

namespace ent = plinwark_doc::entity;
using dxf_text::wrap_angle;
using plinwark_color::Color;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * PI;
constexpr double DEG = PI / 180.0;
// Two boundary points this close are one.
constexpr double NEAR = 1e-9;

bool near(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= NEAR; }

// Reads the tags of one record by position.
class Cursor {
public:
    explicit Cursor(std::span<const Tag> tags) : tags_(tags) {}

    [[nodiscard]] std::size_t size() const { return tags_.size(); }
    [[nodiscard]] bool is(std::size_t i, std::int32_t code) const { return i < tags_.size() && tags_[i].code == code; }
    // The real at a position; 0 past the end.
    [[nodiscard]] double real(std::size_t i) const { return i < tags_.size() ? tags_[i].f64() : 0.0; }
    [[nodiscard]] std::int64_t integer(std::size_t i) const { return i < tags_.size() ? tags_[i].value.as_i64() : 0; }
    [[nodiscard]] const Tag& at(std::size_t i) const { return tags_[i]; }
    // The position of the next tag with the code from `from` on.
    [[nodiscard]] std::optional<std::size_t> next(std::size_t from, std::int32_t code) const {
        for (std::size_t i = from; i < tags_.size(); ++i) {
            if (tags_[i].code == code) return i;
        }
        return std::nullopt;
    }

private:
    std::span<const Tag> tags_;
};

std::int64_t clamp_count(std::int64_t v, std::int64_t most) { return std::clamp<std::int64_t>(v, 0, most); }

// Appends a point unless it repeats the loop's last vertex.
void append_unless_repeat(std::vector<PolyVertex>& loop, Vec2 p) {
    if (!loop.empty() && near(loop.back().p, p)) return;
    loop.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
}

void line_edge(const Cursor& c, std::size_t p, std::vector<PolyVertex>& loop) {
    append_unless_repeat(loop, Vec2{c.real(p + 1), c.real(p + 2)});
    loop.push_back(PolyVertex{Vec2{c.real(p + 3), c.real(p + 4)}, 0.0, 0.0, 0.0});
}

void arc_edge(const Cursor& c, std::size_t p, std::vector<PolyVertex>& loop) {
    const Vec2 centre{c.real(p + 1), c.real(p + 2)};
    const double r = c.real(p + 3);
    double s = c.real(p + 4) * DEG;
    double e = c.real(p + 5) * DEG;
    const bool ccw = p + 6 >= c.size() || c.integer(p + 6) != 0;
    double d = e - s;
    d = std::isfinite(d) ? std::fmod(d, TAU) : d;
    if (std::isfinite(d)) {
        if (d < 0.0) d += TAU;
        if (d >= TAU) d = 0.0;
    }
    const bool whole = !std::isfinite(d) || d <= 1e-9;
    double sweep = whole ? TAU : d;
    if (!ccw) {
        sweep = -sweep;
        s = -s;
        e = -e;
    }
    const auto on = [&](double a) { return Vec2{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}; };
    append_unless_repeat(loop, on(s));
    if (std::abs(std::abs(sweep) - TAU) <= 1e-9) {
        const double b = std::tan(sweep / 8.0);
        loop.back().bulge = b;
        loop.push_back(PolyVertex{on(s + sweep / 2.0), b, 0.0, 0.0});
    } else {
        loop.back().bulge = std::tan(sweep / 4.0);
    }
    loop.push_back(PolyVertex{on(e), 0.0, 0.0, 0.0});
}

void ellipse_edge(const Cursor& c, std::size_t p, std::vector<PolyVertex>& loop) {
    plinwark_geom::Ellipse el;
    el.center = Vec2{c.real(p + 1), c.real(p + 2)};
    el.major = Vec2{c.real(p + 3), c.real(p + 4)};
    el.ratio = c.real(p + 5);
    double s = c.real(p + 6) * DEG;
    double e = c.real(p + 7) * DEG;
    const bool clockwise = c.is(p + 8, 73) && c.integer(p + 8) == 0;
    if (clockwise) {
        const double s0 = s;
        s = -e;
        e = -s0;
    }
    el.start_param = s;
    el.end_param = e;
    std::vector<Vec2> points;
    el.tessellate(points, 0.001 * std::hypot(el.major.x, el.major.y));
    if (clockwise) std::reverse(points.begin(), points.end());
    for (const Vec2& q : points) loop.push_back(PolyVertex{q, 0.0, 0.0, 0.0});
}

// A spline edge whose 72 tag stands at `p`; gives the position after the
// last tag read.
std::size_t spline_edge(const Cursor& c, std::size_t p, std::vector<PolyVertex>& loop) {
    std::size_t i = p + 1;
    std::int64_t degree = 3;
    std::int64_t knot_count = 0;
    std::int64_t control_count = 0;
    while (i < c.size()) {
        const std::int32_t code = c.at(i).code;
        if (code == 94) {
            degree = clamp_count(c.integer(i), MAX_SPLINE_ITEMS);
        } else if (code == 95) {
            knot_count = clamp_count(c.integer(i), MAX_SPLINE_ITEMS);
        } else if (code == 96) {
            control_count = clamp_count(c.integer(i), MAX_SPLINE_ITEMS);
        } else if (code != 73 && code != 74) {
            break;
        }
        ++i;
    }
    std::vector<double> knots;
    while (static_cast<std::int64_t>(knots.size()) < knot_count && c.is(i, 40)) knots.push_back(c.real(i++));
    std::vector<Vec2> control;
    std::vector<double> weights;
    while (static_cast<std::int64_t>(control.size()) < control_count && c.is(i, 10)) {
        control.push_back(Vec2{c.real(i), c.real(i + 1)});
        i += 2;
        if (c.is(i, 42)) weights.push_back(c.real(i++));
    }
    i = std::min(i, c.size());
    std::vector<Vec2> fit;
    if (c.is(i, 97)) {
        const std::int64_t fit_count = clamp_count(c.integer(i), MAX_SPLINE_ITEMS);
        ++i;
        while (static_cast<std::int64_t>(fit.size()) < fit_count && c.is(i, 11)) {
            fit.push_back(Vec2{c.real(i), c.real(i + 1)});
            i += 2;
        }
        i = std::min(i, c.size());
    }
    if (weights.size() != control.size()) weights.clear();

    plinwark_geom::spline::Spline curve;
    const auto n = static_cast<std::int64_t>(control.size());
    const bool as_read = degree >= 1 && degree < n && static_cast<std::int64_t>(knots.size()) == n + degree + 1 &&
                         std::is_sorted(knots.begin(), knots.end());
    if (as_read) {
        curve.degree = static_cast<std::size_t>(degree);
        curve.knots = std::move(knots);
        curve.control = std::move(control);
        curve.weights = std::move(weights);
    } else if (!control.empty() || fit.size() < 2) {
        curve = plinwark_geom::spline::Spline::from_control(std::move(control), static_cast<std::size_t>(degree));
    } else {
        curve = plinwark_geom::spline::Spline::fit_with(fit, false, plinwark_geom::spline_fit::FitOptions{});
    }
    const std::vector<Vec2> points = curve.tessellate(0.001);
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k == 0 && !loop.empty() && near(loop.back().p, points[k])) continue;
        loop.push_back(PolyVertex{points[k], 0.0, 0.0, 0.0});
    }
    return i;
}

// The source handles after a path, scanned from `pos`, which moves past
// the tags examined.
std::vector<ent::Handle> sources(const Cursor& c, std::size_t& pos) {
    std::vector<ent::Handle> out;
    int examined = 0;
    for (std::size_t i = pos; i < c.size(); ++i) {
        const std::int32_t code = c.at(i).code;
        if (code == 75 || code == 92) return out;
        if (code != 97) continue;
        const bool accepted = i + 1 == c.size() || c.is(i + 1, 330) || c.is(i + 1, 75) || c.is(i + 1, 92);
        if (!accepted) {
            if (++examined >= 2) return out;
            continue;
        }
        const std::int64_t count = clamp_count(c.integer(i), MAX_SOURCES);
        std::size_t k = i + 1;
        while (c.is(k, 330) && static_cast<std::int64_t>(out.size()) < count) {
            const auto h = ent::Handle::parse_hex(c.at(k).str());
            if (h && h->value != 0) out.push_back(*h);
            ++k;
        }
        pos = k;
        return out;
    }
    return out;
}

// Reads the boundary paths; none when one cannot be followed.
std::optional<std::vector<ent::HatchLoop>> paths(const Cursor& c, std::int64_t count) {
    std::vector<ent::HatchLoop> loops;
    std::size_t pos = 0;
    while (static_cast<std::int64_t>(loops.size()) < count) {
        const auto at92 = c.next(pos, 92);
        if (!at92) return std::nullopt;
        const std::int64_t flags = c.integer(*at92);
        if (*at92 + 1 >= c.size()) return std::nullopt;
        ent::HatchLoop loop;
        loop.outer = (flags & 1) != 0;
        if ((flags & 2) != 0) {
            const bool bulges = c.is(*at92 + 1, 72) && c.integer(*at92 + 1) != 0;
            const auto at93 = c.next(*at92 + 1, 93);
            if (!at93) return std::nullopt;
            const std::int64_t n = clamp_count(c.integer(*at93), MAX_PATH_ITEMS);
            std::size_t i = *at93 + 1;
            for (std::int64_t k = 0; k < n; ++k) {
                if (!c.is(i, 10) || !c.is(i + 1, 20)) break;
                PolyVertex v{Vec2{c.real(i), c.real(i + 1)}, 0.0, 0.0, 0.0};
                i += 2;
                if (bulges && c.is(i, 42)) v.bulge = c.real(i++);
                loop.vertices.push_back(v);
            }
            pos = i;
        } else {
            const auto at93 = c.next(*at92 + 1, 93);
            if (!at93) return std::nullopt;
            const std::int64_t n = clamp_count(c.integer(*at93), MAX_PATH_ITEMS);
            pos = *at93 + 1;
            for (std::int64_t k = 0; k < n; ++k) {
                const auto p = c.next(pos, 72);
                if (!p) return std::nullopt;
                switch (c.integer(*p)) {
                    case 1:
                        line_edge(c, *p, loop.vertices);
                        pos = *p + 5;
                        break;
                    case 2:
                        arc_edge(c, *p, loop.vertices);
                        pos = *p + 7;
                        break;
                    case 3:
                        ellipse_edge(c, *p, loop.vertices);
                        pos = *p + 9;
                        break;
                    case 4:
                        pos = spline_edge(c, *p, loop.vertices);
                        break;
                    default:
                        pos = *p + 1;
                        break;
                }
            }
        }
        if (loop.vertices.size() >= 2 && near(loop.vertices.back().p, loop.vertices.front().p)) {
            loop.vertices.pop_back();
        }
        pos = std::min(pos, c.size());
        loop.sources = sources(c, pos);
        loops.push_back(std::move(loop));
    }
    return loops;
}

std::vector<ent::PatternLine> pattern_lines(const Cursor& c) {
    std::vector<ent::PatternLine> lines;
    const auto at78 = c.next(0, 78);
    if (!at78 || !c.is(*at78 + 1, 53)) return lines;
    for (std::size_t i = *at78 + 1; i < c.size(); ++i) {
        const std::int32_t code = c.at(i).code;
        if (code == 53) {
            if (lines.size() >= MAX_PATTERN_LINES) break;
            lines.push_back(ent::PatternLine{c.real(i), {}, {}, {}});
        } else if (code == 43) {
            lines.back().origin[0] = c.real(i);
        } else if (code == 44) {
            lines.back().origin[1] = c.real(i);
        } else if (code == 45) {
            lines.back().delta[0] = c.real(i);
        } else if (code == 46) {
            lines.back().delta[1] = c.real(i);
        } else if (code == 49) {
            if (lines.back().dashes.size() < MAX_DASHES) lines.back().dashes.push_back(c.real(i));
        } else if (code != 79) {
            break;
        }
    }
    return lines;
}

Vec2 rotated(Vec2 v, double a) {
    const double cs = std::cos(a);
    const double sn = std::sin(a);
    return Vec2{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

// Brings a line from the scaled and rotated form of the record into the
// form of a pattern definition.
void to_definition(ent::PatternLine& line, Vec2 origin, double angle, double scale) {
    const double read_angle = line.angle;
    line.angle = read_angle - angle / DEG;
    const Vec2 o = rotated(Vec2{line.origin[0] - origin.x, line.origin[1] - origin.y}, -angle);
    line.origin = {o.x / scale, o.y / scale};
    const Vec2 d = rotated(Vec2{line.delta[0], line.delta[1]}, -read_angle * DEG);
    line.delta = {d.x / scale, d.y / scale};
    for (double& dash : line.dashes) dash /= scale;
}

Color index_color(std::int64_t v) {
    if (v >= 1 && v <= 255) return Color::index(static_cast<std::uint8_t>(v));
    if (v == 0) return Color::by_block();
    return Color::by_layer();
}

std::optional<ent::Gradient> dxf_gradient(const Cursor& c, std::size_t at450) {
    if (c.integer(at450) != 1) return std::nullopt;
    ent::Gradient g;
    g.name = "LINEAR";
    g.angle = 0.0;
    g.centered = true;
    std::optional<Color> colors[2];
    std::optional<Color> trues[2];
    int current = -1;  // -1: colour reading off
    for (std::size_t i = at450 + 1; i < c.size(); ++i) {
        const std::int32_t code = c.at(i).code;
        if (code == 1001) break;
        if (code == 460) {
            g.angle = c.real(i);
        } else if (code == 461) {
            g.centered = std::abs(c.real(i)) < 1e-9;
        } else if (code == 470) {
            g.name = c.at(i).str();
        } else if (code == 463) {
            current = current < 0 ? 0 : current + 1;
        } else if (current == 0 || current == 1) {
            if (code == 421) {
                const auto v = static_cast<std::uint64_t>(c.integer(i));
                trues[current] = Color::true_color(plinwark_color::Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                                                       static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                                                       static_cast<std::uint8_t>(v & 0xFF)});
            } else if (code == 63) {
                colors[current] = index_color(c.integer(i));
            }
        }
    }
    g.color1 = trues[0] ? *trues[0] : colors[0] ? *colors[0] : Color::index(5);
    g.color2 = trues[1] ? *trues[1] : colors[1] ? *colors[1] : Color::index(7);
    return g;
}

std::optional<ent::Gradient> program_gradient(std::span<const Tag> group) {
    std::size_t i = 0;
    while (i < group.size() && !(group[i].code == 1000 && group[i].str() == "GRADIENT")) ++i;
    if (i == group.size()) return std::nullopt;
    std::vector<std::string> texts;
    std::optional<double> angle;
    std::optional<std::int64_t> centered;
    for (std::size_t k = i + 1; k < group.size(); ++k) {
        if (group[k].code == 1000 && texts.size() < 3) texts.push_back(group[k].str());
        if (group[k].code == 1040 && !angle) angle = group[k].f64();
        if (group[k].code == 1070 && !centered) centered = group[k].value.as_i64();
    }
    ent::Gradient g;
    g.name = !texts.empty() ? texts[0] : "LINEAR";
    const auto color = [&](std::size_t k, Color fallback) {
        if (k >= texts.size()) return fallback;
        return Color::parse(texts[k]).value_or(fallback);
    };
    g.color1 = color(1, Color::index(5));
    g.color2 = color(2, Color::index(7));
    g.angle = angle.value_or(0.0);
    g.centered = !centered || *centered != 0;
    return g;
}

}  // namespace

std::optional<ent::Hatch> hatch(std::span<const Tag> tags) {
    const Cursor c(tags);
    ent::Hatch h;

    const auto group = dxf_ext::xdata(tags, dxf_ext::APP);
    if (group.size() >= 2) {
        for (std::size_t j = 0; j + 1 < group.size(); ++j) {
            if (group[j].code != 1000 || group[j].str() != "HATCH" || group[j + 1].code != 1011) continue;
            h.origin =
                Vec2{group[j + 1].f64(), j + 2 < group.size() && group[j + 2].code == 1021 ? group[j + 2].f64() : 0.0};
            if (j + 4 < group.size() && group[j + 4].code == 1000) h.background = Color::parse(group[j + 4].str());
            break;
        }
    }

    const Tag* g2 = detail::first(tags, 2);
    const std::string read_name = g2 != nullptr ? g2->str() : std::string("SOLID");
    h.pattern = plinwark_support::unicode::ascii_upper(read_name);
    const Tag* g70 = detail::first(tags, 70);
    h.solid = (g70 != nullptr && g70->value.as_i64() == 1) ||
              plinwark_support::unicode::eq_ignore_ascii_case(read_name, "solid");

    const Tag* g91 = detail::first(tags, 91);
    if (g91 == nullptr) return std::nullopt;
    const std::int64_t count = clamp_count(g91->value.as_i64(), MAX_PATHS);
    if (count >= 1) {
        auto loops = paths(c, count);
        if (!loops) return std::nullopt;
        h.loops = std::move(*loops);
    }
    h.scale = detail::real_or(tags, 41, 1.0);
    h.angle = detail::real_or(tags, 52, 0.0) * DEG;
    if (!h.solid) {
        h.patternLines = pattern_lines(c);
        const double a = std::isfinite(h.angle) ? h.angle : 0.0;
        const double f = h.scale > 1e-9 ? h.scale : 1.0;
        for (auto& line : h.patternLines) to_definition(line, h.origin, a, f);
    }
    const Tag* g71 = detail::first(tags, 71);
    h.associative = g71 != nullptr && g71->value.as_i64() != 0;
    const Tag* g75 = detail::first(tags, 75);
    h.style = g75 != nullptr ? static_cast<std::uint8_t>(g75->value.as_i64() & 0xFF) : 0;
    h.elevation = detail::real_or(tags, 30, 0.0);
    if (const auto at450 = c.next(0, 450)) {
        h.gradient = dxf_gradient(c, *at450);
    } else {
        h.gradient = program_gradient(group);
    }
    return h;
}

void mirror(ent::Hatch& h) {
    for (auto& loop : h.loops) {
        for (auto& v : loop.vertices) {
            v.p.x = -v.p.x;
            v.bulge = -v.bulge;
        }
    }
    h.angle = wrap_angle(PI - h.angle);
}

}  // namespace plinwark_io::dxf_hatch
