#include "plinwark_render/hatch.hpp"

#include <algorithm>
#include <cmath>

#include "names.hpp"
#include "plinwark_doc/library.hpp"
#include "plinwark_render/fill.hpp"

namespace plinwark_render::hatch {

namespace {

using plinwark_color::Color;

constexpr double DUPLICATE_GAP = 1e-4;
constexpr double MIN_SPACING = 1e-9;
constexpr double DEG = 0.017453292519943295;
constexpr std::uint64_t MAX_ISLAND_WORK = 20'000'000;

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double pattern_scale(const Hatch& h) { return std::isfinite(h.scale) && h.scale > 1e-9 ? h.scale : 1.0; }

Vec2 rotated(Vec2 v, double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool same_loop(const std::vector<Vec2>& kept, const std::vector<Vec2>& fresh) {
    const std::size_t n = kept.size();
    if (fresh.size() != n) return false;
    const auto near = [](Vec2 a, Vec2 b) { return (a - b).len() <= DUPLICATE_GAP; };
    for (std::size_t off = 0; off < n; ++off) {
        bool fwd = true;
        bool back = true;
        for (std::size_t j = 0; j < n && (fwd || back); ++j) {
            if (fwd && !near(kept[j], fresh[(off + j) % n])) fwd = false;
            if (back && !near(kept[j], fresh[(off + n - j % n) % n])) back = false;
        }
        if (fwd || back) return true;
    }
    return false;
}

// Crossing parity of a point against a ring.
bool inside_ring(const std::vector<Vec2>& ring, Vec2 m) {
    bool odd = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = ring[i];
        const Vec2 q = ring[(i + 1) % n];
        if ((m.y < p.y) == (m.y < q.y)) continue;
        const double x = p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y);
        if (m.x < x) odd = !odd;
    }
    return odd;
}

std::optional<Vec2> test_point(const std::vector<Vec2>& ring) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = ring[i];
        const Vec2 q = ring[(i + 1) % n];
        const Vec2 m = (p + q) * 0.5;
        if ((q - p).len() > 1e-12 && finite(m)) return m;
    }
    return std::nullopt;
}

// The largest scale factor of the transform's linear part.
double largest_scale(const Mat3& m) {
    const Vec2 x{m.a, m.b};
    const Vec2 y{m.c, m.d};
    const double xx = x.len_sq();
    const double yy = y.len_sq();
    const double xy = x.dot(y);
    const double half_diff = (xx - yy) / 2.0;
    return std::sqrt(std::max(0.0, (xx + yy) / 2.0 + std::sqrt(xy * xy + half_diff * half_diff)));
}

std::uint8_t round_channel(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

// An ink of a hatch colour against the layer and block colours.
Ink ink_of(const Color& c, const Color& layer, const Color& block) {
    const auto from = [](const Color& ref, std::uint8_t& aci, bool& contrast) {
        if (const auto i = ref.as_index()) {
            aci = *i;
            contrast = *i == 7;
        } else if (ref.kind() == Color::Kind::True) {
            aci = 0;
            contrast = false;
        } else {
            aci = 7;
            contrast = true;
        }
    };
    Ink ink;
    switch (c.kind()) {
        case Color::Kind::ByLayer:
            from(layer, ink.aci, ink.contrast);
            break;
        case Color::Kind::ByBlock:
            from(block, ink.aci, ink.contrast);
            break;
        default:
            from(c, ink.aci, ink.contrast);
            break;
    }
    const auto rgb = c.resolve(layer, block);
    ink.r = rgb.r;
    ink.g = rgb.g;
    ink.b = rgb.b;
    return ink;
}

std::string upper_trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool cancelled(const std::shared_ptr<std::atomic<bool>>& cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace

std::vector<std::vector<Vec2>> fill_loops(const Hatch& h, double tolerance) {
    std::vector<std::vector<Vec2>> kept;
    for (const auto& loop : h.loops) {
        plinwark_geom::Polyline pl{loop.vertices, true};
        std::vector<Vec2> pts = pl.tessellate(tolerance);
        // The loop closes implicitly: the repeated first point goes.
        if (pts.size() >= 2 && (pts.back() - pts.front()).len() <= 1e-9) pts.pop_back();
        if (pts.size() <= 2) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return same_loop(k, pts); })) continue;
        kept.push_back(std::move(pts));
    }
    if (h.style != 1 && h.style != 2) return kept;
    std::uint64_t total = 0;
    for (const auto& k : kept) total += k.size();
    if (total * kept.size() > MAX_ISLAND_WORK) return kept;
    const std::size_t max_depth = h.style == 1 ? 1 : 0;
    std::vector<std::vector<Vec2>> out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto m = test_point(kept[i]);
        if (!m) {
            out.push_back(kept[i]);
            continue;
        }
        std::size_t depth = 0;
        for (std::size_t j = 0; j < kept.size(); ++j)
            if (j != i && kept[j].size() > 2 && inside_ring(kept[j], *m)) ++depth;
        if (depth <= max_depth) out.push_back(kept[i]);
    }
    return out;
}

std::vector<PatternLine> lines_of(const plinwark_doc::Drawing& d, const Hatch& h) {
    if (!h.patternLines.empty()) {
        const std::size_t n = std::min(h.patternLines.size(), MAX_OWN_FAMILIES);
        return {h.patternLines.begin(), h.patternLines.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    const bool metric = d.header.i64("MEASUREMENT", 1) == 1;
    if (auto p = plinwark_doc::library::pattern_for(metric, h.pattern)) return std::move(p->lines);
    if (auto p = plinwark_doc::library::pattern_for(metric, "ANSI31")) return std::move(p->lines);
    return {};
}

std::vector<std::vector<Vec2>> pattern_lines_until(const plinwark_doc::Drawing& d, const Hatch& h,
                                                   const std::vector<std::vector<Vec2>>& loops,
                                                   const std::optional<Bounds2>& window, double half_pixel,
                                                   const std::shared_ptr<std::atomic<bool>>& cancel) {
    std::vector<std::vector<Vec2>> out;
    if (!std::isfinite(half_pixel) || half_pixel < 0) half_pixel = 0;
    const double s = pattern_scale(h);
    std::vector<double> us;
    std::vector<double> vs;
    std::vector<double> xs;
    for (const PatternLine& fam : lines_of(d, h)) {
        const double theta = fam.angle * DEG + h.angle;
        const double spacing = std::abs(fam.delta[1] * s);
        if (!std::isfinite(spacing) || spacing < MIN_SPACING) continue;
        std::vector<double> dashes = fam.dashes;
        for (double& v : dashes) v *= s;
        const Vec2 base = h.origin + rotated(Vec2{fam.origin[0], fam.origin[1]}, h.angle) * s;
        const Vec2 dir{std::cos(theta), std::sin(theta)};
        const Vec2 across{-dir.y, dir.x};
        const Vec2 step = rotated(Vec2{fam.delta[0], fam.delta[1]}, theta) * s;
        const double shift = step.dot(dir);
        // Loop points in the family's frame.
        Bounds2 box;
        std::vector<std::vector<std::pair<double, double>>> frame(loops.size());
        for (std::size_t li = 0; li < loops.size(); ++li) {
            frame[li].reserve(loops[li].size());
            for (Vec2 p : loops[li]) {
                const double u = (p - base).dot(dir);
                const double v = (p - base).dot(across);
                frame[li].emplace_back(u, v);
                if (std::isfinite(u) && std::isfinite(v)) box = box.united(Bounds2{{u, v}, {u, v}});
            }
        }
        if (box.is_empty()) continue;
        double vmin = box.min.y;
        double vmax = box.max.y;
        double wu0 = 0;
        double wu1 = 0;
        std::int64_t limit = MAX_FAMILY_LINES;
        if (window) {
            Bounds2 wb;
            for (Vec2 c :
                 {window->min, Vec2{window->max.x, window->min.y}, window->max, Vec2{window->min.x, window->max.y}}) {
                const double u = (c - base).dot(dir);
                const double v = (c - base).dot(across);
                if (std::isfinite(u) && std::isfinite(v)) wb = wb.united(Bounds2{{u, v}, {u, v}});
            }
            if (wb.is_empty() || wb.max.x < box.min.x || wb.min.x > box.max.x || wb.max.y < box.min.y ||
                wb.min.y > box.max.y)
                continue;
            vmin = std::max(vmin, wb.min.y);
            vmax = std::min(vmax, wb.max.y);
            wu0 = wb.min.x;
            wu1 = wb.max.x;
            limit = MAX_FAMILY_LINES_WINDOWED;
        }
        const auto to_i64 = [](double v) -> std::int64_t {
            if (std::isnan(v)) return 0;
            if (v >= 9.2e18) return INT64_MAX;
            if (v <= -9.2e18) return INT64_MIN;
            return static_cast<std::int64_t>(v);
        };
        const std::int64_t kmin = to_i64(std::floor(vmin / spacing));
        const std::int64_t kmax = to_i64(std::ceil(vmax / spacing));
        if (kmax > kmin &&
            static_cast<std::uint64_t>(kmax) - static_cast<std::uint64_t>(kmin) > static_cast<std::uint64_t>(limit))
            continue;
        double total = 0;
        bool any_ink = false;
        for (double v : dashes) {
            total += std::abs(v);
            any_ink = any_ink || v >= 0;
        }
        const bool continuous =
            dashes.empty() || total < 1e-12 || (total < 2 * half_pixel && half_pixel > 0 && any_ink);
        for (std::int64_t k = kmin; k <= kmax; ++k) {
            if (out.size() > MAX_PIECES || cancelled(cancel)) break;
            const double v = static_cast<double>(k) * spacing;
            xs.clear();
            for (const auto& ring : frame) {
                const std::size_t n = ring.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const auto [ui, vi] = ring[i];
                    const auto [uj, vj] = ring[(i + 1) % n];
                    if ((v < vi) != (v < vj)) xs.push_back((v - vi) * (uj - ui) / (vj - vi) + ui);
                }
            }
            std::sort(xs.begin(), xs.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
            const auto point = [&](double u) { return base + dir * u + across * v; };
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                double u0 = xs[i];
                double u1 = xs[i + 1];
                if (window) {
                    u0 = std::max(u0, wu0);
                    u1 = std::min(u1, wu1);
                    if (u0 >= u1) continue;
                }
                if (continuous) {
                    out.push_back({point(u0), point(u1)});
                    continue;
                }
                const double anchor = static_cast<double>(k) * shift;
                double pos = std::floor((u0 - anchor) / total) * total + anchor;
                if (u1 <= pos) continue;
                std::size_t steps = 0;
                for (std::size_t di = 0;; di = (di + 1) % dashes.size()) {
                    const double dash = dashes[di];
                    if (dash > 0) {
                        const double a = std::max(u0, pos);
                        const double b = std::min(u1, pos + dash);
                        if (b > a) out.push_back({point(a), point(b)});
                    } else if (dash == 0) {
                        if (u0 <= pos && pos <= u1) out.push_back({point(pos)});
                    }
                    pos += std::abs(dash);
                    if (pos >= u1 || ++steps >= MAX_DASH_STEPS || out.size() > MAX_PIECES) break;
                }
            }
        }
        if (out.size() > MAX_PIECES || cancelled(cancel)) break;
    }
    return out;
}

std::vector<std::vector<Vec2>> pattern_swatch(const std::vector<PatternLine>& families, double size) {
    if (families.empty() || !std::isfinite(size) || !(size > 0)) return {};
    double a = 0;
    for (const auto& f : families) {
        double total = 0;
        for (double v : f.dashes) total += std::abs(v);
        const double dy = std::isnan(f.delta[1]) ? 0.0 : std::abs(f.delta[1]);
        const double m = std::max(total, dy);
        if (std::isfinite(m)) a = std::max(a, m);
    }
    if (a < 1e-9) return {};
    Hatch h;
    h.patternLines = families;
    h.scale = size / (6 * a);
    plinwark_doc::Drawing d = plinwark_doc::Drawing::bare();
    d.header = plinwark_doc::header::Header::imperial();
    const std::vector<std::vector<Vec2>> loop{{{0, 0}, {size, 0}, {size, size}, {0, size}}};
    auto pieces = pattern_lines_until(d, h, loop, std::nullopt, 0.0, nullptr);
    if (pieces.size() > MAX_SWATCH_PIECES) pieces.resize(MAX_SWATCH_PIECES);
    return pieces;
}

void gradient_fill(Builder& b, const Ctx& ctx, const std::vector<Vec2>& tris, const plinwark_doc::entity::Gradient& g,
                   const Ink& ink1, const Ink& ink2) {
    const bool contrast = ink1.contrast && ink2.contrast;
    const auto mix = [&](double f, std::uint8_t aci) {
        Ink ink;
        ink.contrast = contrast;
        ink.r = round_channel(ink1.r + f * (ink2.r - ink1.r));
        ink.g = round_channel(ink1.g + f * (ink2.g - ink1.g));
        ink.b = round_channel(ink1.b + f * (ink2.b - ink1.b));
        ink.aci = aci;
        return ink;
    };
    b.tris_at(ctx.owner, mix(0.5, ink2.aci), tris, ctx.xform);
    if (tris.size() < 3) return;
    const double alpha = std::isfinite(g.angle) ? g.angle : 0.0;
    const double ca = std::cos(alpha);
    const double sa = std::sin(alpha);
    const auto frame = [&](Vec2 p) { return Vec2{p.x * ca + p.y * sa, -p.x * sa + p.y * ca}; };
    Bounds2 ext;
    for (Vec2 p : tris) {
        const Vec2 q = frame(p);
        if (finite(p) && finite(q)) ext = ext.united(Bounds2{q, q});
    }
    if (ext.is_empty()) return;
    const double e = std::max(ext.max.x - ext.min.x, ext.max.y - ext.min.y);
    if (!std::isfinite(e) || e <= 1e-12) return;
    std::string name = upper_trimmed(g.name);
    const bool inverted = name.starts_with("INV");
    if (inverted) name.erase(0, 3);
    const double fu = g.centered ? 0.5 : 0.3;
    const double fv = g.centered ? 0.5 : 0.7;
    const double cu = ext.min.x + fu * (ext.max.x - ext.min.x);
    const double cv = name == "HEMISPHERICAL" ? ext.min.y : ext.min.y + fv * (ext.max.y - ext.min.y);
    const double left = std::max(cu - ext.min.x, 1e-12);
    const double right = std::max(ext.max.x - cu, 1e-12);
    const double r = std::max({cu - ext.min.x, ext.max.x - cu, cv - ext.min.y, ext.max.y - cv, 1e-12});
    const double limit_sq = (e / 64.0) * (e / 64.0);

    std::array<std::vector<Vec2>, GRADIENT_BANDS> bands;
    std::vector<std::array<Vec2, 3>> stack;
    for (std::size_t i = 0; i + 3 <= tris.size(); i += 3) stack.push_back({tris[i], tris[i + 1], tris[i + 2]});
    std::size_t finished = 0;
    while (!stack.empty()) {
        const auto t = stack.back();
        const double l0 = (t[1] - t[0]).len_sq();
        const double l1 = (t[2] - t[1]).len_sq();
        const double l2 = (t[0] - t[2]).len_sq();
        int edge = 0;
        double longest = l0;
        if (l1 >= longest) {
            edge = 1;
            longest = l1;
        }
        if (l2 >= longest) {
            edge = 2;
            longest = l2;
        }
        if (longest > limit_sq && finished + stack.size() + 1 <= MAX_GRADIENT_TRIANGLES) {
            const Vec2 p = t[static_cast<std::size_t>(edge)];
            const Vec2 q = t[static_cast<std::size_t>((edge + 1) % 3)];
            const Vec2 o = t[static_cast<std::size_t>((edge + 2) % 3)];
            const Vec2 m = (p + q) * 0.5;
            stack.back() = {p, m, o};
            stack.push_back({m, q, o});
            continue;
        }
        stack.pop_back();
        ++finished;
        const Vec2 c = frame((t[0] + t[1] + t[2]) / 3.0);
        const double tt = c.x < cu ? 0.5 * (c.x - ext.min.x) / left : 0.5 + 0.5 * (c.x - cu) / right;
        double o = tt;
        if (name == "CYLINDER") {
            o = 1 - 2 * std::abs(tt - 0.5);
        } else if (name == "CURVED") {
            const double m = std::clamp(tt, 0.0, 1.0);
            o = 1 - (1 - m) * (1 - m);
        } else if (name == "SPHERICAL" || name == "HEMISPHERICAL") {
            o = 1 - std::hypot(c.x - cu, c.y - cv) / r;
        }
        o = std::isfinite(o) ? std::clamp(o, 0.0, 1.0) : 0.0;
        if (inverted) o = 1 - o;
        const auto band = std::min<std::size_t>(static_cast<std::size_t>(std::round(63 * o)), 63);
        bands[band].insert(bands[band].end(), t.begin(), t.end());
    }
    for (std::size_t k = 0; k < GRADIENT_BANDS; ++k) {
        if (bands[k].empty()) continue;
        const double f = static_cast<double>(k) / 63.0;
        b.tris_at(ctx.owner, mix(f, f < 0.5 ? ink1.aci : ink2.aci), bands[k], ctx.xform);
    }
}

void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const Hatch& h, const Ink& ink, float width,
          double tolerance) {
    const auto loops = fill_loops(h, tolerance);
    const Color layer_color =
        ctx.layer_color(ctx.effective_layer(detail::sv(e.common.layer))).value_or(Color::index(7));
    const double sigma = largest_scale(ctx.xform);
    const double half_pixel = std::isfinite(sigma) && sigma > 1e-12 ? 0.5 * b.options->pixel_size / sigma : 0.0;
    bool dense = false;
    if (b.options->fill && std::isfinite(half_pixel) && half_pixel > 0) {
        const double s = pattern_scale(h);
        double coverage = 0;
        for (const PatternLine& fam : lines_of(*ctx.drawing, h)) {
            const double spacing = std::abs(fam.delta[1] * s);
            if (!std::isfinite(spacing) || spacing == 0) continue;
            double g = 0;
            if (fam.dashes.empty()) {
                if (half_pixel > spacing) {
                    dense = true;
                    break;
                }
                g = 1;
            } else {
                double total = 0;
                double ink_len = 0;
                double maxgap = 0;
                for (double dash : fam.dashes) {
                    const double v = dash * s;
                    total += std::abs(v);
                    if (v >= 0) {
                        ink_len += std::max(v, half_pixel);
                    } else {
                        maxgap = std::max(maxgap, std::abs(v));
                    }
                }
                if (total < 2 * half_pixel && ink_len > 0) {
                    g = 1;
                } else {
                    g = total > 0 ? std::min(ink_len / total, 1.0) : 0.0;
                }
                if (half_pixel > spacing && ink_len > 0 && (g >= 1 || half_pixel > maxgap)) {
                    dense = true;
                    break;
                }
            }
            coverage += g * half_pixel / spacing;
        }
        if (!dense && std::isfinite(coverage) && coverage >= 2) dense = true;
    }
    const bool filled = h.solid || name_eq(h.pattern, "SOLID") || h.gradient || dense;
    if (filled) {
        if (!b.options->fill) return;
        const auto tris = fill::triangulate_evenodd(loops);
        if (h.gradient) {
            gradient_fill(b, ctx, tris, *h.gradient, ink_of(h.gradient->color1, layer_color, ctx.block_color),
                          ink_of(h.gradient->color2, layer_color, ctx.block_color));
        } else {
            b.tris_at(ctx.owner, ink, tris, ctx.xform);
        }
        return;
    }
    if (h.background && b.options->fill) {
        b.tris_at(ctx.owner, ink_of(*h.background, layer_color, ctx.block_color), fill::triangulate_evenodd(loops),
                  ctx.xform);
    }
    std::optional<Bounds2> window;
    if (b.options->window) {
        const Mat3& m = ctx.xform;
        const double det = m.a * m.d - m.b * m.c;
        if (std::isfinite(det) && std::abs(det) >= 1e-300) {
            if (const auto inv = m.inverse()) {
                const Bounds2& w = *b.options->window;
                Bounds2 wb;
                for (Vec2 c : {w.min, Vec2{w.max.x, w.min.y}, w.max, Vec2{w.min.x, w.max.y}}) {
                    const Vec2 q = inv->apply_point(c);
                    if (finite(q)) wb = wb.united(Bounds2{q, q});
                }
                window = wb;
            }
        }
    }
    for (const auto& piece : pattern_lines_until(*ctx.drawing, h, loops, window, half_pixel, b.options->cancel)) {
        if (piece.size() == 1) {
            b.point(ctx, ink, piece[0]);
        } else {
            b.polyline(ctx, ink, piece, width);
        }
    }
}

}  // namespace plinwark_render::hatch
