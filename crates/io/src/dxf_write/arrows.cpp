#include "arrows.hpp"

#include <cmath>
#include <numbers>

namespace plinwark_io::dxf_write {

namespace {

using plinwark_geom::Vec2;
using A = dxf_dimvars::Arrowhead;

constexpr double PI = std::numbers::pi;

Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 mul(double s, Vec2 a) { return {s * a.x, s * a.y}; }
Vec2 rot(Vec2 d, double c, double s) { return {d.x * c - d.y * s, d.x * s + d.y * c}; }

std::vector<Vec2> circle(Vec2 c, double r) {
    std::vector<Vec2> out;
    for (int k = 0; k <= 24; ++k) {
        const double a = 2.0 * PI * k / 24.0;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

std::vector<Vec2> disc(Vec2 c, double r) {
    std::vector<Vec2> out;
    for (int k = 0; k < 24; ++k) {
        const double a0 = 2.0 * PI * k / 24.0;
        const double a1 = 2.0 * PI * (k + 1) / 24.0;
        out.push_back(c);
        out.push_back({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
        out.push_back({c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
    }
    return out;
}

}  // namespace

ArrowGeom unit_arrowhead(A kind) {
    const Vec2 p{0.0, 0.0};
    const Vec2 d{1.0, 0.0};
    const double s = 1.0;
    const Vec2 n{-d.y, d.x};
    const Vec2 b = add(p, mul(-s, d));
    // D turned by 45 degrees; never reversed for this direction.
    const double tl = std::sqrt(2.0);
    const Vec2 u{(d.x - d.y) / tl, (d.x + d.y) / tl};
    ArrowGeom g;
    switch (kind) {
        case A::ClosedFilled:
            g.tris = {p, add(b, mul(s / 6, n)), add(b, mul(-s / 6, n))};
            break;
        case A::ClosedBlank:
            g.lines.push_back({p, add(b, mul(s / 6, n)), add(b, mul(-s / 6, n)), p});
            break;
        case A::Closed:
            g.lines.push_back({p, add(b, mul(s / 6, n)), add(b, mul(-s / 6, n)), p});
            g.lines.push_back({b, p});
            break;
        case A::Dot:
            g.tris = disc(p, s / 4);
            break;
        case A::DotSmall:
            g.tris = disc(p, s / 8);
            break;
        case A::DotBlank:
            g.lines.push_back(circle(p, s / 4));
            break;
        case A::Oblique:
            g.lines.push_back({add(p, mul(-s / 2, u)), add(p, mul(s / 2, u))});
            break;
        case A::ArchTick: {
            const Vec2 a = mul(s / 2, u);
            const double al = std::hypot(a.x, a.y);
            const Vec2 w = al > 1e-9 ? mul(s / 16, Vec2{-a.y / al, a.x / al}) : Vec2{0.0, 0.0};
            const Vec2 m = mul(-1, a);
            const Vec2 nw = mul(-1, w);
            g.tris = {add(add(p, m), nw), add(add(p, a), nw), add(add(p, a), w),
                      add(add(p, m), nw), add(add(p, a), w),  add(add(p, m), w)};
            break;
        }
        case A::Open: {
            const double c = 0.9863939238321437;
            const double sn = 0.1643989873053573;
            g.lines.push_back({add(p, mul(-s, rot(d, c, sn))), p, add(p, mul(-s, rot(d, c, -sn)))});
            break;
        }
        case A::Open90: {
            const double c = std::sqrt(0.5);
            g.lines.push_back({add(p, mul(-s / tl, rot(d, c, c))), p, add(p, mul(-s / tl, rot(d, c, -c)))});
            break;
        }
        case A::Open30: {
            const double c = 0.9659258262890683;
            const double sn = 0.25881904510252074;
            g.lines.push_back({add(p, mul(-s, rot(d, c, sn))), p, add(p, mul(-s, rot(d, c, -sn)))});
            break;
        }
        case A::Origin:
            g.lines.push_back(circle(p, s / 2));
            break;
        case A::Origin2:
            g.lines.push_back(circle(p, s / 2));
            g.lines.push_back(circle(p, s / 4));
            break;
        case A::Small: {
            const Vec2 bb = add(p, mul(-s / 2, d));
            g.tris = {p, add(bb, mul(s / 12, n)), add(bb, mul(-s / 12, n))};
            break;
        }
        case A::BoxFilled:
        case A::BoxBlank: {
            const double q = s / 4;
            const Vec2 c1 = add(add(p, mul(-q, d)), mul(-q, n));
            const Vec2 c2 = add(add(p, mul(q, d)), mul(q, n));
            const Vec2 c3 = add(add(p, mul(q, d)), mul(-q, n));
            const Vec2 c4 = add(add(p, mul(-q, d)), mul(q, n));
            if (kind == A::BoxFilled) {
                g.tris = {c1, c3, c2, c1, c2, c4};
            } else {
                g.lines.push_back({c1, c3, c2, c4, c1});
            }
            break;
        }
        case A::DatumFilled:
            g.tris = {add(p, mul(s / 2, n)), add(p, mul(-s / 2, n)), add(p, mul(-s, d))};
            break;
        case A::DatumBlank:
            g.lines.push_back(
                {add(p, mul(s / 2, n)), add(p, mul(-s / 2, n)), add(p, mul(-s, d)), add(p, mul(s / 2, n))});
            break;
        case A::Integral: {
            std::vector<Vec2> pts;
            const Vec2 nu{-u.y, u.x};
            for (int i = -8; i <= 8; ++i) {
                const double t = i / 8.0;
                pts.push_back(add(add(p, mul(t * s / 2, u)), mul(0.12 * s * std::sin(PI * t), nu)));
            }
            g.lines.push_back(std::move(pts));
            break;
        }
        case A::None:
            break;
    }
    return g;
}

}  // namespace plinwark_io::dxf_write
