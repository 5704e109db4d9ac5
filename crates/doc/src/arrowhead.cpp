#include "plinwark_doc/arrowhead.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace plinwark_doc {

using plinwark_geom::Vec2;

namespace {

constexpr double PI = std::numbers::pi;

constexpr std::array<std::string_view, Arrowhead::COUNT> BLOCK_NAMES{
    "_ClosedFilled", "_ClosedBlank", "_Closed",      "_Dot",        "_DotSmall", "_DotBlank", "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",      "_Open30",     "_Origin",   "_Origin2",  "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

// Every normalized name that selects a kind other than ClosedFilled.
constexpr std::pair<std::string_view, Arrowhead::Kind> NAMES[] = {
    {"blank", Arrowhead::ClosedBlank},
    {"closedblank", Arrowhead::ClosedBlank},
    {"closed", Arrowhead::Closed},
    {"dot", Arrowhead::Dot},
    {"dotsmall", Arrowhead::DotSmall},
    {"dotblank", Arrowhead::DotBlank},
    {"oblique", Arrowhead::Oblique},
    {"tick", Arrowhead::ArchTick},
    {"archtick", Arrowhead::ArchTick},
    {"architecturaltick", Arrowhead::ArchTick},
    {"open", Arrowhead::Open},
    {"open90", Arrowhead::Open90},
    {"rightangle", Arrowhead::Open90},
    {"open30", Arrowhead::Open30},
    {"origin", Arrowhead::Origin},
    {"originindicator", Arrowhead::Origin},
    {"origin2", Arrowhead::Origin2},
    {"originindicator2", Arrowhead::Origin2},
    {"small", Arrowhead::Small},
    {"boxfilled", Arrowhead::BoxFilled},
    {"box", Arrowhead::BoxBlank},
    {"boxblank", Arrowhead::BoxBlank},
    {"datumfilled", Arrowhead::DatumFilled},
    {"datumtrianglefilled", Arrowhead::DatumFilled},
    {"datumblank", Arrowhead::DatumBlank},
    {"datumtriangle", Arrowhead::DatumBlank},
    {"integral", Arrowhead::Integral},
    {"none", Arrowhead::None},
};

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 mul(double s, Vec2 a) { return {s * a.x, s * a.y}; }
// d turned counter-clockwise by the angle whose cosine and sine are given.
Vec2 rot(Vec2 d, double c, double s) { return {d.x * c - d.y * s, d.x * s + d.y * c}; }

std::vector<Vec2> circle(Vec2 c, double r) {
    std::vector<Vec2> out;
    out.reserve(25);
    for (int k = 0; k <= 24; ++k) {
        const double a = 2.0 * PI * k / 24.0;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

}  // namespace

Arrowhead Arrowhead::parse(std::string_view name) {
    while (!name.empty() && space(name.front())) name.remove_prefix(1);
    while (!name.empty() && space(name.back())) name.remove_suffix(1);
    while (!name.empty() && name.front() == '_') name.remove_prefix(1);
    std::string key;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key += c;
        }
    }
    for (const auto& [n, k] : NAMES) {
        if (n == key) return k;
    }
    return ClosedFilled;
}

std::string_view Arrowhead::block_name() const { return kind < COUNT ? BLOCK_NAMES[kind] : BLOCK_NAMES[ClosedFilled]; }

std::vector<Vec2> disc(Vec2 c, double r) {
    std::vector<Vec2> out;
    out.reserve(72);
    for (int k = 0; k < 24; ++k) {
        const double a0 = 2.0 * PI * k / 24.0;
        const double a1 = 2.0 * PI * (k + 1) / 24.0;
        out.push_back(c);
        out.push_back({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
        out.push_back({c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
    }
    return out;
}

ArrowGeom arrowhead(Arrowhead kind, Vec2 p, Vec2 d, double size) {
    if ((d.x == 0.0 && d.y == 0.0) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = {1.0, 0.0};
    const double s = std::isfinite(size) ? std::fabs(size) : 0.0;
    const Vec2 n{-d.y, d.x};
    const Vec2 b = sub(p, mul(s, d));

    // The tick direction: d turned by 45 degrees, reversed so that the ticks
    // at both ends of a dimension line lean the same way.
    const auto tick = [&] {
        Vec2 t{d.x - d.y, d.x + d.y};
        if (t.x < -1e-12 || (std::fabs(t.x) <= 1e-12 && t.y < 0.0)) t = {-t.x, -t.y};
        const double len = std::hypot(t.x, t.y);
        return len <= 1e-9 ? Vec2{0.0, 0.0} : Vec2{t.x / len, t.y / len};
    };

    ArrowGeom g;
    switch (kind.kind) {
        case Arrowhead::ClosedFilled:
            g.tris = {p, add(b, mul(s / 6, n)), sub(b, mul(s / 6, n))};
            break;
        case Arrowhead::ClosedBlank:
            g.lines.push_back({p, add(b, mul(s / 6, n)), sub(b, mul(s / 6, n)), p});
            break;
        case Arrowhead::Closed:
            g.lines.push_back({p, add(b, mul(s / 6, n)), sub(b, mul(s / 6, n)), p});
            g.lines.push_back({b, p});
            break;
        case Arrowhead::Dot:
            g.tris = disc(p, s / 4);
            break;
        case Arrowhead::DotSmall:
            g.tris = disc(p, s / 8);
            break;
        case Arrowhead::DotBlank:
            g.lines.push_back(circle(p, s / 4));
            break;
        case Arrowhead::Oblique: {
            const Vec2 u = tick();
            g.lines.push_back({sub(p, mul(s / 2, u)), add(p, mul(s / 2, u))});
            break;
        }
        case Arrowhead::ArchTick: {
            const Vec2 a = mul(s / 2, tick());
            const Vec2 perp{-a.y, a.x};
            const double len = std::hypot(perp.x, perp.y);
            const Vec2 w = len <= 1e-9 ? Vec2{0.0, 0.0} : mul(s / 16 / len, perp);
            g.tris = {sub(sub(p, a), w), sub(add(p, a), w), add(add(p, a), w),
                      sub(sub(p, a), w), add(add(p, a), w), add(sub(p, a), w)};
            break;
        }
        case Arrowhead::Open: {
            constexpr double c = 0.9863939238321437;
            constexpr double sn = 0.1643989873053573;
            g.lines.push_back({sub(p, mul(s, rot(d, c, sn))), p, sub(p, mul(s, rot(d, c, -sn)))});
            break;
        }
        case Arrowhead::Open90: {
            const double h = std::numbers::sqrt2 / 2.0;
            const double l = s / std::numbers::sqrt2;
            g.lines.push_back({sub(p, mul(l, rot(d, h, h))), p, sub(p, mul(l, rot(d, h, -h)))});
            break;
        }
        case Arrowhead::Open30: {
            constexpr double c = 0.9659258262890683;
            constexpr double sn = 0.25881904510252074;
            g.lines.push_back({sub(p, mul(s, rot(d, c, sn))), p, sub(p, mul(s, rot(d, c, -sn)))});
            break;
        }
        case Arrowhead::Origin:
            g.lines.push_back(circle(p, s / 2));
            break;
        case Arrowhead::Origin2:
            g.lines.push_back(circle(p, s / 2));
            g.lines.push_back(circle(p, s / 4));
            break;
        case Arrowhead::Small: {
            const Vec2 b2 = sub(p, mul(s / 2, d));
            g.tris = {p, add(b2, mul(s / 12, n)), sub(b2, mul(s / 12, n))};
            break;
        }
        case Arrowhead::BoxFilled:
        case Arrowhead::BoxBlank: {
            const double q = s / 4;
            const Vec2 c1 = sub(sub(p, mul(q, d)), mul(q, n));
            const Vec2 c2 = add(add(p, mul(q, d)), mul(q, n));
            const Vec2 c3 = sub(add(p, mul(q, d)), mul(q, n));
            const Vec2 c4 = add(sub(p, mul(q, d)), mul(q, n));
            if (kind.kind == Arrowhead::BoxFilled) {
                g.tris = {c1, c3, c2, c1, c2, c4};
            } else {
                g.lines.push_back({c1, c3, c2, c4, c1});
            }
            break;
        }
        case Arrowhead::DatumFilled:
            g.tris = {add(p, mul(s / 2, n)), sub(p, mul(s / 2, n)), sub(p, mul(s, d))};
            break;
        case Arrowhead::DatumBlank:
            g.lines.push_back({add(p, mul(s / 2, n)), sub(p, mul(s / 2, n)), sub(p, mul(s, d)), add(p, mul(s / 2, n))});
            break;
        case Arrowhead::Integral: {
            const Vec2 u = tick();
            const Vec2 un{-u.y, u.x};
            std::vector<Vec2> pts;
            pts.reserve(17);
            for (int i = -8; i <= 8; ++i) {
                const double t = i / 8.0;
                pts.push_back(add(add(p, mul(t * s / 2, u)), mul(0.12 * s * std::sin(PI * t), un)));
            }
            g.lines.push_back(std::move(pts));
            break;
        }
        case Arrowhead::None:
        default:
            break;
    }
    return g;
}

}  // namespace plinwark_doc
