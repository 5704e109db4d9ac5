#include "plinwark_doc/entity/mline.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <utility>

#include "plinwark_doc/header.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

namespace {

namespace unicode = plinwark_support::unicode;
namespace geom = plinwark_geom;

constexpr double MLINE_PI = std::numbers::pi;
// Directions shorter than this count as zero.
constexpr double ZERO_DIRECTION = 1e-9;
// Lengths and radii at or below this count as zero.
constexpr double ZERO_LENGTH = 1e-12;
// Below this |sin| an end miter would be too long; the left normal is used.
constexpr double MIN_END_SINE = 1e-6;
// The smallest cosine of half the turn a miter is divided by: a miter is
// never longer than 1 / 0.05 = 20.
constexpr double MIN_MITER_COSINE = 0.05;

bool is_zero(Vec2 d) { return d.x == 0.0 && d.y == 0.0; }
Vec2 mline_xy(const Vec3& p) { return {p.x, p.y}; }
Vec2 left_normal(Vec2 d) { return {-d.y, d.x}; }
Segment mline_segment(Vec2 a, Vec2 b) { return Segment{geom::Line{a, b}}; }

// Largest first; equal values keep their order, except that +0 comes before
// -0 (the IEEE total order on the finite values a repaired style keeps).
bool offset_before(double a, double b) {
    if (a != b) return a > b;
    return !std::signbit(a) && std::signbit(b);
}

// The first non-zero direction met scanning cyclically from `from`,
// forwards or backwards; (1, 0) when all are zero.
Vec2 first_nonzero(const std::vector<Vec2>& dirs, std::size_t from, bool forwards) {
    const std::size_t m = dirs.size();
    for (std::size_t step = 0; step < m; ++step) {
        const std::size_t i = forwards ? (from + step) % m : (from + m - step) % m;
        if (!is_zero(dirs[i])) return dirs[i];
    }
    return {1.0, 0.0};
}

// The first non-zero direction among dirs[first..last] (inclusive), scanning
// from `first` towards `last` in either direction, without wrapping.
std::optional<Vec2> first_nonzero_between(const std::vector<Vec2>& dirs, std::size_t first, std::size_t last) {
    for (std::size_t i = first;; i = first <= last ? i + 1 : i - 1) {
        if (!is_zero(dirs[i])) return dirs[i];
        if (i == last) return std::nullopt;
    }
}

// The miter at an open end: d turned counter-clockwise by the cap angle and
// divided by its sine, so that an offset along it is the perpendicular
// distance from the end segment. A non-finite angle gives a square end, as
// the repaired style would.
Vec2 end_miter(Vec2 d, double a) {
    if (!std::isfinite(a)) return left_normal(d);
    const double sa = std::sin(a);
    if (std::fabs(sa) < MIN_END_SINE) return left_normal(d);
    const double ca = std::cos(a);
    return {(d.x * ca - d.y * sa) / sa, (d.x * sa + d.y * ca) / sa};
}

// The miter at a vertex between the incoming and outgoing directions.
Vec2 joint_miter(Vec2 in, Vec2 out) {
    const Vec2 s = left_normal(in) + left_normal(out);
    const double len = s.len();
    // The path turns straight back.
    if (!(len > ZERO_DIRECTION)) return left_normal(in);
    const Vec2 u = s / len;
    const double c = in.x * u.y - in.y * u.x;
    return u / std::max(c, MIN_MITER_COSINE);
}

struct Interval {
    double lo;
    double hi;
};

}  // namespace

// ------------------------------------------------------------------ style

MLineStyle MLineStyle::sanitized() const& { return MLineStyle(*this).sanitized(); }

MLineStyle MLineStyle::sanitized() && {
    MLineStyle s = std::move(*this);
    std::erase_if(s.elements, [](const MLineElement& e) {
        return !std::isfinite(e.offset) || std::fabs(e.offset) >= MLINE_MAX_OFFSET;
    });
    if (s.elements.size() > MLINE_MAX_ELEMENTS) s.elements.resize(MLINE_MAX_ELEMENTS);
    if (s.elements.empty()) s.elements.push_back(MLineElement{0.0, Color::by_layer(), "ByLayer"});
    std::stable_sort(s.elements.begin(), s.elements.end(),
                     [](const MLineElement& a, const MLineElement& b) { return offset_before(a.offset, b.offset); });
    for (MLineCaps* caps : {&s.startCaps, &s.endCaps}) {
        caps->angle = std::isfinite(caps->angle) ? std::clamp(caps->angle, MLINE_MIN_CAP_ANGLE, MLINE_MAX_CAP_ANGLE)
                                                 : MLINE_PI / 2.0;
    }
    return s;
}

const MLineStyle* mline_style(std::span<const MLineStyle> styles, std::string_view name) {
    const std::string_view wanted = unicode::trim(name);
    for (const MLineStyle& s : styles) {
        if (unicode::eq_ignore_ascii_case(s.name, wanted)) return &s;
    }
    return nullptr;
}

MLineStyle current_mline_style(const header::Header& header, std::span<const MLineStyle> styles) {
    std::string wanted = "STANDARD";
    if (const header::HVal* v = header.get("CMLSTYLE")) {
        if (const std::string* text = v->if_str()) wanted = *text;
    }
    if (const MLineStyle* s = mline_style(styles, wanted)) return *s;
    for (const MLineStyle& s : styles) {
        if (unicode::eq_ignore_ascii_case(s.name, "STANDARD")) return s;
    }
    return MLineStyle{};
}

// -------------------------------------------------------------- multiline

MLine MLine::make(const MLineStyle& style, std::span<const Vec2> points, bool closed, MLineJust justification,
                  double scale) {
    MLine ml;
    ml.style = style.name;
    ml.def = style;
    ml.scale = scale;
    ml.justification = justification;
    ml.closed = closed;
    ml.vertices.reserve(points.size());
    for (const Vec2& p : points) ml.vertices.push_back(MLineVertex{Vec3{p.x, p.y, 0.0}, {}});
    return ml;
}

std::vector<Vec2> MLine::directions() const {
    const std::size_t n = vertices.size();
    if (n < 2) return {};
    const std::size_t count = closed ? n : n - 1;
    std::vector<Vec2> dirs;
    dirs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 d = mline_xy(vertices[(i + 1) % n].p) - mline_xy(vertices[i].p);
        const double len = d.len();
        const Vec2 unit = len > ZERO_DIRECTION ? d / len : Vec2{};
        // A non-finite vertex, or a span that overflows, has no direction.
        dirs.push_back(unit.is_finite() ? unit : Vec2{});
    }
    return dirs;
}

std::vector<Vec2> MLine::miters() const {
    const std::size_t n = vertices.size();
    const std::vector<Vec2> dirs = directions();
    const std::size_t m = dirs.size();
    if (m == 0) return std::vector<Vec2>(n, Vec2{0.0, 1.0});
    std::vector<Vec2> out;
    out.reserve(n);
    if (closed) {
        for (std::size_t v = 0; v < n; ++v) {
            out.push_back(joint_miter(first_nonzero(dirs, (v + m - 1) % m, false), first_nonzero(dirs, v, true)));
        }
        return out;
    }
    const Vec2 start = end_miter(first_nonzero(dirs, 0, true), def.startCaps.angle);
    const Vec2 end = end_miter(first_nonzero(dirs, m - 1, false), MLINE_PI - def.endCaps.angle);
    out.push_back(start);
    for (std::size_t v = 1; v + 1 < n; ++v) {
        // An open path does not wrap round: a vertex with only zero-length
        // segments before it sits on the first vertex and takes its miter,
        // so the start cap meets the element lines; likewise at the end.
        const std::optional<Vec2> in = first_nonzero_between(dirs, v - 1, 0);
        const std::optional<Vec2> onward = first_nonzero_between(dirs, v, m - 1);
        if (in && onward) {
            out.push_back(joint_miter(*in, *onward));
        } else if (in) {
            out.push_back(end);
        } else if (onward) {
            out.push_back(start);
        } else {
            out.push_back(joint_miter({1.0, 0.0}, {1.0, 0.0}));
        }
    }
    out.push_back(end);
    return out;
}

std::vector<double> MLine::offsets() const {
    double shift = 0.0;
    if (justification == MLineJust::Top) {
        shift = -MLINE_MAX_OFFSET;
        for (const MLineElement& e : def.elements) {
            if (!std::isnan(e.offset)) shift = std::max(shift, e.offset);
        }
    } else if (justification == MLineJust::Bottom) {
        shift = MLINE_MAX_OFFSET;
        for (const MLineElement& e : def.elements) {
            if (!std::isnan(e.offset)) shift = std::min(shift, e.offset);
        }
    }
    const double factor = std::isfinite(scale) ? scale : 1.0;
    std::vector<double> out;
    out.reserve(def.elements.size());
    for (const MLineElement& e : def.elements) out.push_back((e.offset - shift) * factor);
    return out;
}

MLineGeometry MLine::geometry() const {
    MLineGeometry g;
    const std::size_t n = vertices.size();
    if (n < 2) return g;
    for (const MLineVertex& v : vertices) {
        if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return g;
    }
    const std::vector<Vec2> miter = miters();
    const std::vector<double> offset = offsets();
    const std::size_t count = offset.size();
    // The point of element k at vertex v.
    auto at = [&](std::size_t v, std::size_t k) { return mline_xy(vertices[v].p) + miter[v] * offset[k]; };

    // Element lines, segment by segment, each less its cuts. Offsets of an
    // unrepaired style may be non-finite or overflow; such an element line
    // has no finite length and draws nothing.
    const std::size_t segment_count = closed ? n : n - 1;
    std::vector<Interval> hidden;
    for (std::size_t j = 0; j < segment_count; ++j) {
        const std::size_t next = (j + 1) % n;
        for (std::size_t k = 0; k < count; ++k) {
            const Vec2 a = at(j, k);
            const Vec2 b = at(next, k);
            const double len = (b - a).len();
            if (!(len > ZERO_LENGTH) || !std::isfinite(len)) continue;
            hidden.clear();
            for (const MLineCut& cut : vertices[j].cuts) {
                if (cut.element != k || !std::isfinite(cut.start) || !std::isfinite(cut.end)) continue;
                const double lo = std::max(0.0, std::min(cut.start, cut.end));
                const double hi = std::min(len, std::max(cut.start, cut.end));
                if (lo < hi) hidden.push_back({lo, hi});
            }
            std::stable_sort(hidden.begin(), hidden.end(),
                             [](const Interval& p, const Interval& q) { return p.lo < q.lo; });
            const Vec2 u = (b - a) / len;
            auto visible = [&](double s, double t) { g.lines.push_back(MLinePiece{a + u * s, k, a + u * t}); };
            double cursor = 0.0;
            for (const Interval& h : hidden) {
                if (h.lo > cursor + ZERO_LENGTH) visible(cursor, h.lo);
                cursor = std::max(cursor, h.hi);
            }
            if (len > cursor + ZERO_LENGTH) visible(cursor, len);
        }
    }
    if (count == 0) return g;

    // Elements from the largest scaled offset to the smallest; a NaN offset
    // (from an unrepaired style) sorts last.
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) {
        const double a = offset[p];
        const double b = offset[q];
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a > b;
    });
    const std::size_t first = order.front();
    const std::size_t last = order.back();

    // A line across the band at a vertex; left out when an end is not finite.
    auto across = [&](std::size_t v) {
        const Vec2 a = at(v, first);
        const Vec2 b = at(v, last);
        if (a.is_finite() && b.is_finite()) g.caps.push_back(mline_segment(a, b));
    };

    auto cap = [&](std::size_t v, const MLineCaps& caps, bool at_start) {
        if (caps.line && count > 1) across(v);
        for (std::size_t l = 0; l < count / 2; ++l) {
            if (l == 0 ? !caps.outerArc : !caps.innerArcs) continue;
            const Vec2 a = at(v, order[l]);
            const Vec2 b = at(v, order[count - 1 - l]);
            const double radius = (b - a).len() * 0.5;
            if (!(radius > ZERO_LENGTH) || !std::isfinite(radius)) continue;
            const Vec2 c = Vec2::mid(a, b);
            const double angle_a = geom::curve::norm(std::atan2(a.y - c.y, a.x - c.x));
            const double angle_b = geom::curve::norm(std::atan2(b.y - c.y, b.x - c.x));
            // Both arcs bulge away from the multiline and run from the outer
            // element's point to the inner one.
            if (at_start) {
                g.caps.push_back(Segment{geom::ArcSegment{geom::Arc{c, radius, angle_a, angle_b}, true}});
            } else {
                g.caps.push_back(Segment{geom::ArcSegment{geom::Arc{c, radius, angle_b, angle_a}, false}});
            }
        }
    };

    if (!closed) {
        if (!noStartCaps) cap(0, def.startCaps, true);
        if (!noEndCaps) cap(n - 1, def.endCaps, false);
    }
    if (def.joints && count > 1) {
        const std::size_t from = closed ? 0 : 1;
        const std::size_t to = closed ? n : n - 1;
        for (std::size_t v = from; v < to; ++v) across(v);
    }

    if (def.fill) {
        std::vector<Vec2> outer;
        std::vector<Vec2> inner;
        outer.reserve(n);
        inner.reserve(n);
        for (std::size_t v = 0; v < n; ++v) {
            outer.push_back(at(v, first));
            inner.push_back(at(v, last));
        }
        // A loop with a non-finite point bounds nothing.
        const bool all_finite =
            std::ranges::all_of(outer, &Vec2::is_finite) && std::ranges::all_of(inner, &Vec2::is_finite);
        if (all_finite) {
            if (closed) {
                g.fill_loops.push_back(std::move(outer));
                g.fill_loops.push_back(std::move(inner));
            } else {
                outer.insert(outer.end(), inner.rbegin(), inner.rend());
                g.fill_loops.push_back(std::move(outer));
            }
        }
    }
    return g;
}

std::vector<Segment> MLine::segments() const {
    MLineGeometry g = geometry();
    std::vector<Segment> out;
    out.reserve(g.lines.size() + g.caps.size());
    for (const MLinePiece& piece : g.lines) out.push_back(mline_segment(piece.start, piece.end));
    for (Segment& s : g.caps) out.push_back(std::move(s));
    return out;
}

}  // namespace plinwark_doc::entity
