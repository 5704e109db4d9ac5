#include "plinwark_render/raster.hpp"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace plinwark_render::raster {

View View::fit(const Bounds2& b, std::uint32_t width, std::uint32_t height, double margin) {
    const bool nan = std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.max.x) || std::isnan(b.max.y);
    if (nan || b.max.x < b.min.x || b.max.y < b.min.y) return View{{0.0, 0.0}, 1.0, width, height};
    const double sx = width / std::max(b.max.x - b.min.x, 1e-9);
    const double sy = height / std::max(b.max.y - b.min.y, 1e-9);
    const double s = std::isnan(sx) ? sy : std::min(sx, sy);
    double scale = (1.0 - margin) * s;
    if (!(std::isfinite(scale) && scale > 0.0)) scale = 1.0;
    return View{b.center(), scale, width, height};
}

View View::of_window(const Bounds2& w, std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
    const double ww = w.max.x - w.min.x;
    const double wh = w.max.y - w.min.y;
    const double a = ww > 1e-12 && wh > 1e-12 ? ww / wh : 1.0;
    double fw;
    double fh;
    if (width && height) {
        fw = *width;
        fh = *height;
    } else if (width) {
        fw = *width;
        fh = fw / a;
    } else if (height) {
        fh = *height;
        fw = a * fh;
    } else {
        fw = 1600.0;
        fh = 1600.0 / a;
    }
    auto side = [](double v) {
        v = std::round(v);
        if (!(v >= WINDOW_MIN_SIDE)) v = WINDOW_MIN_SIDE;
        if (v > WINDOW_MAX_SIDE) v = WINDOW_MAX_SIDE;
        return static_cast<std::uint32_t>(v);
    };
    return fit(w, side(fw), side(fh), 0.0);
}

namespace {

struct Pt {
    double x, y;
};

// Coverage accumulation over the image: every edge adds its signed area
// into the cells it crosses; a running sum along each row gives the
// winding-weighted coverage, clamped to one for the non-zero rule. Only the
// rows and columns an item touched are summed and cleared.
class Rasterizer {
public:
    Rasterizer(Image& img, bool aa) : img_(img), aa_(aa), w_(img.width), h_(img.height) {
        stride_ = static_cast<std::size_t>(w_) + 2;
        acc_.assign(stride_ * h_, 0.0f);
        row_min_.assign(h_, INT_MAX);
        row_max_.assign(h_, -1);
    }

    void edge(Pt a, Pt b) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
            bad_ = true;
            return;
        }
        if (a.y == b.y) return;
        if (std::max(a.y, b.y) <= 0.0 || std::min(a.y, b.y) >= h_) return;
        // Split at the left and right image sides; pieces beyond them become
        // vertical runs on the side, which carry the same winding.
        const double W = w_;
        Pt pts[4] = {a, {}, {}, b};
        int n = 1;
        for (double cut : {0.0, W}) {
            const Pt p = pts[n - 1];
            const Pt q = b;
            if ((p.x < cut && q.x > cut) || (p.x > cut && q.x < cut)) {
                const double t = (cut - p.x) / (q.x - p.x);
                pts[n++] = {cut, p.y + (q.y - p.y) * t};
            }
        }
        // Sort the cut points along the edge.
        if (n == 3 && (pts[1].x - a.x) * (b.x - a.x) > (pts[2].x - a.x) * (b.x - a.x)) std::swap(pts[1], pts[2]);
        pts[n] = b;
        for (int i = 0; i < n; ++i) {
            Pt p = pts[i];
            Pt q = pts[i + 1];
            p.x = std::clamp(p.x, 0.0, W);
            q.x = std::clamp(q.x, 0.0, W);
            line(p, q);
        }
    }

    // Paints the accumulated path and clears it.
    void paint(Rgb8 c, std::uint8_t alpha) {
        if (ymin_ <= ymax_) {
            const float a = alpha / 255.0f;
            for (int y = ymin_; y <= ymax_; ++y) {
                if (row_max_[y] < 0) continue;
                float* row = acc_.data() + static_cast<std::size_t>(y) * stride_;
                const int x0 = row_min_[y];
                const int x1 = std::min(row_max_[y], static_cast<int>(w_) + 1);
                float sum = 0.0f;
                std::uint8_t* px = img_.rgba.data() + (static_cast<std::size_t>(y) * w_) * 4;
                for (int x = x0; x <= x1; ++x) {
                    sum += row[x];
                    row[x] = 0.0f;
                    if (x >= static_cast<int>(w_) || bad_) continue;
                    float cov = std::min(std::abs(sum), 1.0f);
                    if (!aa_) cov = cov >= 0.5f ? 1.0f : 0.0f;
                    if (cov <= 0.0f) continue;
                    const float k = cov * a;
                    std::uint8_t* p = px + static_cast<std::size_t>(x) * 4;
                    p[0] = static_cast<std::uint8_t>(std::lround(c.r * k + p[0] * (1.0f - k)));
                    p[1] = static_cast<std::uint8_t>(std::lround(c.g * k + p[1] * (1.0f - k)));
                    p[2] = static_cast<std::uint8_t>(std::lround(c.b * k + p[2] * (1.0f - k)));
                }
                row_min_[y] = INT_MAX;
                row_max_[y] = -1;
            }
        }
        ymin_ = INT_MAX;
        ymax_ = -1;
        bad_ = false;
    }

    // A closed polygon.
    void polygon(const Pt* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) edge(p[i], p[(i + 1) % n]);
    }

    void disc(Pt c, double r) {
        const int n = std::clamp(static_cast<int>(std::ceil(r * 4.0)), 8, 64);
        Pt prev{c.x + r, c.y};
        for (int i = 1; i <= n; ++i) {
            const double t = 2.0 * std::numbers::pi * i / n;
            const Pt next{c.x + r * std::cos(t), c.y + r * std::sin(t)};
            edge(prev, next);
            prev = next;
        }
    }

    // A segment as a rectangle of the given half width.
    void bar(Pt a, Pt b, double hw) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0.0)) return;
        const double nx = -dy / len * hw;
        const double ny = dx / len * hw;
        const Pt q[4] = {{a.x + nx, a.y + ny}, {a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}};
        polygon(q, 4);
    }

private:
    void touch(int y, int x0, int x1) {
        row_min_[y] = std::min(row_min_[y], x0);
        row_max_[y] = std::max(row_max_[y], x1);
        ymin_ = std::min(ymin_, y);
        ymax_ = std::max(ymax_, y);
    }

    void line(Pt p0, Pt p1) {
        if (p0.y == p1.y) return;
        double dir = 1.0;
        if (p0.y > p1.y) {
            std::swap(p0, p1);
            dir = -1.0;
        }
        const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
        double x = p0.x;
        if (p0.y < 0.0) x -= p0.y * dxdy;
        const int ys = std::max(0, static_cast<int>(std::floor(p0.y)));
        const int ye = std::min(static_cast<int>(h_), static_cast<int>(std::ceil(p1.y)));
        const int maxx = static_cast<int>(w_) + 1;
        for (int y = ys; y < ye; ++y) {
            float* row = acc_.data() + static_cast<std::size_t>(y) * stride_;
            const double dy = std::min(y + 1.0, p1.y) - std::max(static_cast<double>(y), p0.y);
            double xnext = x + dxdy * dy;
            xnext = std::clamp(xnext, 0.0, static_cast<double>(w_));
            const double d = dy * dir;
            const double x0 = std::min(x, xnext);
            const double x1 = std::max(x, xnext);
            const double x0f = std::floor(x0);
            const int x0i = static_cast<int>(x0f);
            const double x1c = std::ceil(x1);
            const int x1i = static_cast<int>(x1c);
            if (x1i <= x0i + 1) {
                const double xmf = 0.5 * (x + xnext) - x0f;
                row[x0i] += static_cast<float>(d - d * xmf);
                row[std::min(x0i + 1, maxx)] += static_cast<float>(d * xmf);
                touch(y, x0i, std::min(x0i + 1, maxx));
            } else {
                const double s = 1.0 / (x1 - x0);
                const double fx0 = x0 - x0f;
                const double a0 = 0.5 * s * (1.0 - fx0) * (1.0 - fx0);
                const double fx1 = x1 - x1c + 1.0;
                const double am = 0.5 * s * fx1 * fx1;
                row[x0i] += static_cast<float>(d * a0);
                if (x1i == x0i + 2) {
                    row[x0i + 1] += static_cast<float>(d * (1.0 - a0 - am));
                } else {
                    const double a1 = s * (1.5 - fx0);
                    row[x0i + 1] += static_cast<float>(d * (a1 - a0));
                    for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += static_cast<float>(d * s);
                    const double a2 = a1 + (x1i - x0i - 3) * s;
                    row[x1i - 1] += static_cast<float>(d * (1.0 - a2 - am));
                }
                row[std::min(x1i, maxx)] += static_cast<float>(d * am);
                touch(y, x0i, std::min(x1i, maxx));
            }
            x = xnext;
        }
    }

    Image& img_;
    bool aa_;
    std::uint32_t w_, h_;
    std::size_t stride_ = 0;
    std::vector<float> acc_;
    std::vector<int> row_min_, row_max_;
    int ymin_ = INT_MAX;
    int ymax_ = -1;
    bool bad_ = false;
};

}  // namespace

std::optional<Image> render(const DisplayList& list, const View& view, const RasterStyle& style) {
    if (view.width < 1 || view.width > MAX_SIDE || view.height < 1 || view.height > MAX_SIDE) return std::nullopt;
    Image img;
    img.width = view.width;
    img.height = view.height;
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = style.background.r;
        img.rgba[i + 1] = style.background.g;
        img.rgba[i + 2] = style.background.b;
        img.rgba[i + 3] = 255;
    }
    if (list.items.empty()) return img;

    const double W = view.width;
    const double H = view.height;
    auto map = [&](Vec2 p) {
        return Pt{static_cast<float>(W / 2.0 + (p.x - view.center.x) * view.scale),
                  static_cast<float>(H / 2.0 - (p.y - view.center.y) * view.scale)};
    };
    const Vec2 half{W / 2.0 / view.scale, H / 2.0 / view.scale};
    const Vec2 c1 = view.center - half;
    const Vec2 c2 = view.center + half;
    const Bounds2 win{{std::min(c1.x, c2.x), std::min(c1.y, c2.y)}, {std::max(c1.x, c2.x), std::max(c1.y, c2.y)}};
    const bool win_ok =
        !std::isnan(win.min.x) && !std::isnan(win.min.y) && !std::isnan(win.max.x) && !std::isnan(win.max.y);
    const double lum =
        (0.2126 * style.background.r + 0.7152 * style.background.g + 0.0722 * style.background.b) / 255.0;
    const Rgb8 contrast = lum < 0.5 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};

    Rasterizer ras(img, style.anti_alias);
    std::vector<Pt> path;
    for (const DrawItem& it : list.items) {
        const Rgb8 color = it.contrast ? contrast : Rgb8{it.r, it.g, it.b};
        const unsigned t = std::min<unsigned>(it.transparency, 90);
        const auto alpha = static_cast<std::uint8_t>(((100 - t) * 255 + 50) / 100);
        const std::vector<Vec2>& buf = uses_tri_points(it.kind) ? list.tri_points : list.points;
        const std::uint64_t end = static_cast<std::uint64_t>(it.start) + it.count;
        if (end > buf.size()) continue;
        const Vec2* v = buf.data() + it.start;
        const std::size_t n = it.count;
        switch (it.kind) {
            case DrawKind::Polyline: {
                if (n < 2 || !win_ok) break;
                Bounds2 bb;
                for (std::size_t i = 0; i < n; ++i) {
                    if (std::isfinite(v[i].x) && std::isfinite(v[i].y)) bb = bb.united(Bounds2{v[i], v[i]});
                }
                if (bb.is_empty() || bb.max.x < win.min.x || bb.min.x > win.max.x || bb.max.y < win.min.y ||
                    bb.min.y > win.max.y)
                    break;
                double width = style.line_px;
                if (style.px_per_width > 0.0f && it.width > 0.0f)
                    width = std::max(width, double(it.width) * style.px_per_width);
                const double hw = width / 2.0;
                path.clear();
                bool finite = true;
                for (std::size_t i = 0; i < n; ++i) {
                    path.push_back(map(v[i]));
                    finite = finite && std::isfinite(path.back().x) && std::isfinite(path.back().y);
                }
                if (!finite) break;
                for (std::size_t i = 0; i + 1 < n; ++i) ras.bar(path[i], path[i + 1], hw);
                for (const Pt& p : path) ras.disc(p, hw);
                ras.paint(color, alpha);
                break;
            }
            case DrawKind::XLine:
            case DrawKind::Ray: {
                if (n < 2) break;
                const Vec2 base = v[0];
                const Vec2 dir = v[1];
                const Vec2 from = win_ok ? win.center() : Vec2{0, 0};
                const double r =
                    (base - from).len() + (win_ok ? 2.0 * ((win.max.x - win.min.x) + (win.max.y - win.min.y)) : 0.0);
                const Vec2 a = it.kind == DrawKind::Ray ? base : base - dir * r;
                const Vec2 b = base + dir * r;
                const Pt pa = map(a);
                const Pt pb = map(b);
                if (!std::isfinite(pa.x) || !std::isfinite(pa.y) || !std::isfinite(pb.x) || !std::isfinite(pb.y)) break;
                ras.bar(pa, pb, style.line_px / 2.0);
                ras.paint(color, alpha);
                break;
            }
            case DrawKind::Fill:
            case DrawKind::Mask: {
                if (n < 3) break;
                bool finite = true;
                for (std::size_t i = 0; i + 2 < n; i += 3) {
                    const Pt tri[3] = {map(v[i]), map(v[i + 1]), map(v[i + 2])};
                    for (const Pt& p : tri) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                    ras.polygon(tri, 3);
                }
                if (it.kind == DrawKind::Mask) {
                    ras.paint(style.background, 255);
                } else {
                    ras.paint(color, alpha);
                }
                break;
            }
            case DrawKind::Dot: {
                if (n < 1) break;
                const Pt p = map(v[0]);
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) break;
                const Pt q[4] = {
                    {p.x - 0.5, p.y - 0.5}, {p.x + 1.0, p.y - 0.5}, {p.x + 1.0, p.y + 1.0}, {p.x - 0.5, p.y + 1.0}};
                ras.polygon(q, 4);
                ras.paint(color, alpha);
                break;
            }
        }
    }
    return img;
}

std::optional<std::vector<std::uint8_t>> encode_png(const Image& image) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    pi.width = image.width;
    pi.height = image.height;
    pi.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&pi, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&pi, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> render_png(const DisplayList& list, const View& view,
                                                    const RasterStyle& style) {
    const auto img = render(list, view, style);
    if (!img) return std::nullopt;
    return encode_png(*img);
}

}  // namespace plinwark_render::raster
