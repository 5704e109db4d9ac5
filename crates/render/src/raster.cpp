#include "plinwark_render/raster.hpp"

#include <png.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "prefault.hpp"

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
// The accumulation buffers of one thread, kept between items and images;
// painting clears every cell it reads, so they are all zero between uses.
struct Scratch {
    std::vector<float> acc;
    std::vector<int> row_min, row_max;
};

Scratch& thread_scratch() {
    thread_local Scratch s;
    return s;
}

class Rasterizer {
public:
    Rasterizer(Image& img, bool aa)
        : img_(img),
          aa_(aa),
          acc_(thread_scratch().acc),
          row_min_(thread_scratch().row_min),
          row_max_(thread_scratch().row_max) {}

    // Starts a path whose pixels all lie in the image box (x0, y0)-(x1, y1)
    // (clipped here to the image); the accumulation works in that box only,
    // so a small item stays within a small, cache-resident buffer.
    void begin(double bx0, double by0, double bx1, double by1) {
        const double W = img_.width;
        const double H = img_.height;
        const int x0 = static_cast<int>(std::floor(std::clamp(bx0, 0.0, W)));
        const int y0 = static_cast<int>(std::floor(std::clamp(by0, 0.0, H)));
        const int x1 = static_cast<int>(std::ceil(std::clamp(bx1, 0.0, W)));
        const int y1 = static_cast<int>(std::ceil(std::clamp(by1, 0.0, H)));
        ox_ = x0;
        oy_ = y0;
        w_ = static_cast<std::uint32_t>(std::max(x1 - x0, 0));
        h_ = static_cast<std::uint32_t>(std::max(y1 - y0, 0));
        stride_ = static_cast<std::size_t>(w_) + 2;
        if (acc_.size() < stride_ * h_) acc_.resize(stride_ * h_, 0.0f);
        if (row_min_.size() < h_) {
            row_min_.resize(h_, INT_MAX);
            row_max_.resize(h_, -1);
        }
    }

    void edge(Pt a, Pt b) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
            bad_ = true;
            return;
        }
        a.x -= ox_;
        b.x -= ox_;
        a.y -= oy_;
        b.y -= oy_;
        if (a.y == b.y) return;
        if (std::max(a.y, b.y) <= 0.0 || std::min(a.y, b.y) >= h_) return;
        // Split at the left and right sides of the box; pieces beyond them
        // become vertical runs on the side, which carry the same winding.
        const double W = w_;
        double ts[2];
        int cuts = 0;
        for (double cut : {0.0, W}) {
            if ((a.x < cut && b.x > cut) || (a.x > cut && b.x < cut)) ts[cuts++] = (cut - a.x) / (b.x - a.x);
        }
        if (cuts == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
        Pt pts[4] = {a, {}, {}, b};
        int n = 1;
        for (int i = 0; i < cuts; ++i) pts[n++] = {a.x + (b.x - a.x) * ts[i], a.y + (b.y - a.y) * ts[i]};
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
    // The colour and opacity the next strokes and paint use.
    void ink(Rgb8 c, std::uint8_t alpha) {
        ink_ = c;
        alpha_ = alpha / 255.0f;
        const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        ink_even_ = word & 0x00FF00FFu;
        ink_odd_ = (word >> 8) & 0x00FF00FFu;
    }

    // Paints the accumulated path and clears it.
    void paint(Rgb8 c, std::uint8_t alpha) {
        ink(c, alpha);
        if (ymin_ <= ymax_) {
            for (int y = ymin_; y <= ymax_; ++y) {
                if (row_max_[y] < 0) continue;
                float* row = acc_.data() + static_cast<std::size_t>(y) * stride_;
                const int x0 = row_min_[y];
                const int x1 = std::min(row_max_[y], static_cast<int>(w_) + 1);
                float sum = 0.0f;
                std::uint8_t* px = pixel_row(y);
                for (int x = x0; x <= x1; ++x) {
                    sum = direct_ ? row[x] : sum + row[x];
                    row[x] = 0.0f;
                    if (x >= static_cast<int>(w_) || bad_) continue;
                    put(px + static_cast<std::size_t>(x) * 4, std::abs(sum));
                }
                row_min_[y] = INT_MAX;
                row_max_[y] = -1;
            }
        }
        ymin_ = INT_MAX;
        ymax_ = -1;
        bad_ = false;
        direct_ = false;
    }

    // A closed polygon.
    void polygon(const Pt* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) edge(p[i], p[(i + 1) % n]);
    }

    // The image pixels of row y of the box.
    std::uint8_t* pixel_row(int y) const {
        return img_.rgba.data() + (static_cast<std::size_t>(y + oy_) * img_.width + ox_) * 4;
    }

    // Blends the ink over one pixel at the given coverage (clamped to one).
    void put(std::uint8_t* p, float cov) const {
        cov = std::min(cov, 1.0f);
        if (!aa_) cov = cov >= 0.5f ? 1.0f : 0.0f;
        const float k = cov * alpha_;
        // Below half a level of one 8-bit channel nothing changes.
        if (k < 1.0f / 512.0f) return;
        if (k >= 1.0f) {
            p[0] = ink_.r;
            p[1] = ink_.g;
            p[2] = ink_.b;
            return;
        }
        // (c k + p (1 - k)) rounded, in 8-bit fixed point, two channels at a
        // time in the halves of one word. Alpha blends too: it is 255 on
        // both sides and stays so.
        const auto kk = static_cast<std::uint32_t>(k * 256.0f + 0.5f);
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        const std::uint32_t even =
            ((ink_even_ * kk + (v & 0x00FF00FFu) * (256u - kk) + 0x00800080u) >> 8) & 0x00FF00FFu;
        const std::uint32_t odd = (ink_odd_ * kk + ((v >> 8) & 0x00FF00FFu) * (256u - kk) + 0x00800080u) & 0xFF00FF00u;
        v = even | odd;
        std::memcpy(p, &v, 4);
    }

    // A segment stroked with round caps, `hw` pixels to either side. Strokes
    // are not accumulated as edges: each pixel the stroke reaches keeps the
    // largest coverage any segment of the path gives it, and a segment gives
    // a pixel clamp(hw + 0.5 - d, 0, 1), d being the distance from the
    // pixel's centre to the segment. That is the area a stroke covers of a
    // pixel across a straight run, and taking the largest value makes the
    // segments of a polyline join round without painting any pixel twice.
    // Strokes thinner than a pixel keep their weight: the one-pixel profile
    // scaled by their width. Paths of strokes are painted as they are, not
    // as winding sums. A stroke of one segment (`Immediate`) has nothing to
    // join and is blended into the image at once, in the ink set last.
    template <bool Immediate>
    void capsule(Pt a, Pt b, double hw) {
        if (!Immediate) direct_ = true;
        a.x -= ox_;
        b.x -= ox_;
        a.y -= oy_;
        b.y -= oy_;
        const double w = 2.0 * hw;
        const double R = w >= 1.0 ? hw + 0.5 : 1.0;
        const double gain = w >= 1.0 ? 1.0 : w;
        if (std::max(a.x, b.x) + R <= 0.0 || std::min(a.x, b.x) - R >= w_ || std::max(a.y, b.y) + R <= 0.0 ||
            std::min(a.y, b.y) - R >= h_) {
            return;
        }
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const bool point = !(len2 > 1e-18);
        const double inv = point ? 0.0 : 1.0 / len2;
        const double len = std::sqrt(len2);
        const int ys = static_cast<int>(std::max(0.0, std::floor(std::min(a.y, b.y) - R)));
        const int ye = static_cast<int>(std::min(static_cast<double>(h_), std::ceil(std::max(a.y, b.y) + R)));
        const double right = static_cast<double>(w_) - 1.0;
        // Along a row the band within R across the segment runs from
        // a.x + ey dx/dy - R len/|dy| to that + 2 R len/|dy|, and the strip
        // between the perpendiculars at the ends from a.x - ey dy/dx over
        // len2/dx (ey being the row's height above a).
        const bool slanted = !point && dy != 0.0;
        const double band_slope = slanted ? dx / dy : 0.0;
        const double band_half = slanted ? R * len / std::abs(dy) : 0.0;
        const bool crossing = slanted && dx != 0.0;
        const double strip_slope = crossing ? -dy / dx : 0.0;
        const double strip_span = crossing ? len2 / dx : 0.0;
        for (int y = ys; y < ye; ++y) {
            const double yc = y + 0.5;
            const double ey = yc - a.y;
            // The centres of this row within R of the segment form one run
            // (the stroke is convex): the union of what the two end discs
            // and the band along the segment cut from the row.
            double lo = INFINITY;
            double hi = -INFINITY;
            for (const Pt& c : {a, b}) {
                const double e = yc - c.y;
                const double q = R * R - e * e;
                if (q >= 0.0) {
                    const double h = std::sqrt(q);
                    lo = std::min(lo, c.x - h);
                    hi = std::max(hi, c.x + h);
                }
            }
            if (slanted) {
                const double mid = a.x + ey * band_slope;
                double x1 = mid - band_half;
                double x2 = mid + band_half;
                if (crossing) {
                    const double t1 = a.x + ey * strip_slope;
                    const double t2 = t1 + strip_span;
                    x1 = std::max(x1, std::min(t1, t2));
                    x2 = std::min(x2, std::max(t1, t2));
                } else if (ey * dy < 0.0 || ey * dy > len2) {
                    x2 = -INFINITY;
                }
                if (x1 <= x2) {
                    lo = std::min(lo, x1);
                    hi = std::max(hi, x2);
                }
            } else if (!point && std::abs(ey) <= R) {
                lo = std::min(lo, std::min(a.x, b.x));
                hi = std::max(hi, std::max(a.x, b.x));
            }
            // The pixels whose centres x + 0.5 lie in [lo, hi].
            const double l = lo - 0.5;
            const double r = hi - 0.5;
            if (!(l <= right && r >= 0.0 && l <= r)) continue;
            int x0 = 0;
            if (l > 0.0) {
                x0 = static_cast<int>(l);
                x0 += x0 < l ? 1 : 0;
            }
            const int x1 = r >= right ? static_cast<int>(right) : static_cast<int>(r);
            if (x0 > x1) continue;
            float* row = acc_.data() + static_cast<std::size_t>(y) * stride_;
            std::uint8_t* px = Immediate ? pixel_row(y) : nullptr;
            double ex = x0 + 0.5 - a.x;
            for (int x = x0; x <= x1; ++x, ex += 1.0) {
                const double t = std::clamp((ex * dx + ey * dy) * inv, 0.0, 1.0);
                const double qx = ex - t * dx;
                const double qy = ey - t * dy;
                const double c = gain * std::min(R - std::sqrt(qx * qx + qy * qy), 1.0);
                const float cf = static_cast<float>(c);
                if (Immediate) {
                    if (cf > 0.0f) put(px + static_cast<std::size_t>(x) * 4, cf);
                } else if (cf > row[x]) {
                    row[x] = cf;
                }
            }
            if (!Immediate) touch(y, x0, x1);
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
    int ox_ = 0;
    int oy_ = 0;
    std::uint32_t w_ = 0, h_ = 0;
    std::size_t stride_ = 0;
    std::vector<float>& acc_;
    std::vector<int>& row_min_;
    std::vector<int>& row_max_;
    int ymin_ = INT_MAX;
    int ymax_ = -1;
    bool bad_ = false;
    // The path is a stroke whose coverage is kept per pixel, not summed.
    bool direct_ = false;
    Rgb8 ink_;
    float alpha_ = 1.0f;
    // The ink's bytes 0 and 2, and 1 and 3, spread over the halves of a word.
    std::uint32_t ink_even_ = 0;
    std::uint32_t ink_odd_ = 0;
};

}  // namespace

namespace {

// Images are drawn tile by tile, each tile on a worker of the thread pool,
// with the items that reach into it in list order; a tile's pixels stay in
// the worker's cache while its items are painted.
constexpr int TILE = 128;

// One item ready to paint: its pixel box and how to draw it.
struct Prepared {
    std::uint32_t item = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel box, inclusive of the stroke
    Rgb8 color;
    std::uint8_t alpha = 255;
    double half_width = 0.0;
    Vec2 from, to;  // the segment of an infinite line, in drawing units
};

}  // namespace

std::optional<Image> render(const DisplayList& list, const View& view, const RasterStyle& style) {
    if (view.width < 1 || view.width > MAX_SIDE || view.height < 1 || view.height > MAX_SIDE) return std::nullopt;
    Image img;
    img.width = view.width;
    img.height = view.height;
    const std::size_t size = static_cast<std::size_t>(img.width) * img.height * 4;
    img.rgba.reserve(size);
    detail::prefault(img.rgba);
    img.rgba.resize(size);
    const std::uint8_t bg[4] = {style.background.r, style.background.g, style.background.b, 255};
    std::uint32_t bg_word;
    std::memcpy(&bg_word, bg, 4);
    // The background, in bands of rows on the workers for a large image.
    constexpr std::size_t BAND = 64;
    const std::size_t row_bytes = static_cast<std::size_t>(img.width) * 4;
    auto fill_rows = [&](std::size_t band) {
        std::uint8_t* from = img.rgba.data() + band * BAND * row_bytes;
        const std::size_t bytes = std::min(BAND * row_bytes, img.rgba.size() - band * BAND * row_bytes);
        for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(from + i, &bg_word, 4);
    };
    const std::size_t bands = (img.height + BAND - 1) / BAND;
    if (img.rgba.size() < (std::size_t{1} << 22)) {
        for (std::size_t k = 0; k < bands; ++k) fill_rows(k);
    } else {
        tbb::parallel_for(std::size_t{0}, bands, fill_rows);
    }
    if (list.items.empty()) return img;

    const double W = view.width;
    const double H = view.height;
    auto map = [&](Vec2 p) {
        return Pt{static_cast<float>(W / 2.0 + (p.x - view.center.x) * view.scale),
                  static_cast<float>(H / 2.0 - (p.y - view.center.y) * view.scale)};
    };
    auto finite = [](Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const Vec2 half{W / 2.0 / view.scale, H / 2.0 / view.scale};
    const Vec2 c1 = view.center - half;
    const Vec2 c2 = view.center + half;
    const Bounds2 win{{std::min(c1.x, c2.x), std::min(c1.y, c2.y)}, {std::max(c1.x, c2.x), std::max(c1.y, c2.y)}};
    const bool win_ok =
        !std::isnan(win.min.x) && !std::isnan(win.min.y) && !std::isnan(win.max.x) && !std::isnan(win.max.y);
    const double lum =
        (0.2126 * style.background.r + 0.7152 * style.background.g + 0.0722 * style.background.b) / 255.0;
    const Rgb8 contrast = lum < 0.5 ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};

    // Pass 1: what each item draws and where.
    std::vector<Prepared> prepared;
    prepared.reserve(list.items.size());
    for (std::uint32_t index = 0; index < list.items.size(); ++index) {
        const DrawItem& it = list.items[index];
        const std::vector<Vec2>& buf = uses_tri_points(it.kind) ? list.tri_points : list.points;
        const std::uint64_t end = static_cast<std::uint64_t>(it.start) + it.count;
        if (end > buf.size()) continue;
        const Vec2* v = buf.data() + it.start;
        const std::size_t n = it.count;
        Prepared pr;
        pr.item = index;
        pr.color = it.contrast ? contrast : Rgb8{it.r, it.g, it.b};
        const unsigned t = std::min<unsigned>(it.transparency, 90);
        pr.alpha = static_cast<std::uint8_t>(((100 - t) * 255 + 50) / 100);
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        auto grow = [&](Pt p) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        };
        bool ok = true;
        switch (it.kind) {
            case DrawKind::Polyline: {
                if (n < 2 || !win_ok) {
                    ok = false;
                    break;
                }
                Bounds2 bb;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) continue;
                    bb.min = {std::min(bb.min.x, v[i].x), std::min(bb.min.y, v[i].y)};
                    bb.max = {std::max(bb.max.x, v[i].x), std::max(bb.max.y, v[i].y)};
                }
                if (bb.is_empty() || bb.max.x < win.min.x || bb.min.x > win.max.x || bb.max.y < win.min.y ||
                    bb.min.y > win.max.y) {
                    ok = false;
                    break;
                }
                double width = style.line_px;
                if (style.px_per_width > 0.0f && it.width > 0.0f) {
                    width = std::max(width, double(it.width) * style.px_per_width);
                }
                pr.half_width = width / 2.0;
                for (std::size_t i = 0; i < n && ok; ++i) {
                    const Pt p = map(v[i]);
                    ok = finite(p);
                    grow(p);
                }
                break;
            }
            case DrawKind::XLine:
            case DrawKind::Ray: {
                if (n < 2) {
                    ok = false;
                    break;
                }
                const Vec2 base = v[0];
                const Vec2 dir = v[1];
                const Vec2 from = win_ok ? win.center() : Vec2{0, 0};
                const double r =
                    (base - from).len() + (win_ok ? 2.0 * ((win.max.x - win.min.x) + (win.max.y - win.min.y)) : 0.0);
                pr.from = it.kind == DrawKind::Ray ? base : base - dir * r;
                pr.to = base + dir * r;
                pr.half_width = style.line_px / 2.0;
                ok = finite(map(pr.from)) && finite(map(pr.to));
                x0 = 0;
                y0 = 0;
                x1 = W;
                y1 = H;
                break;
            }
            case DrawKind::Fill:
            case DrawKind::Mask: {
                if (n < 3) {
                    ok = false;
                    break;
                }
                for (std::size_t i = 0; i < n - n % 3 && ok; ++i) {
                    const Pt p = map(v[i]);
                    ok = finite(p);
                    grow(p);
                }
                if (it.kind == DrawKind::Mask) {
                    pr.color = style.background;
                    pr.alpha = 255;
                }
                break;
            }
            case DrawKind::Dot: {
                const Pt p = map(v[0]);
                ok = n >= 1 && finite(p);
                grow(p);
                break;
            }
        }
        if (!ok || !(x0 <= x1)) continue;
        const double m = pr.half_width + 2.0;
        pr.x0 = x0 - m;
        pr.y0 = y0 - m;
        pr.x1 = x1 + m;
        pr.y1 = y1 + m;
        if (pr.x1 < 0 || pr.y1 < 0 || pr.x0 > W || pr.y0 > H) continue;
        prepared.push_back(pr);
    }

    // Pass 2: the items of each tile, in list order.
    const int tiles_x = (static_cast<int>(view.width) + TILE - 1) / TILE;
    const int tiles_y = (static_cast<int>(view.height) + TILE - 1) / TILE;
    std::vector<std::vector<std::uint32_t>> bins(static_cast<std::size_t>(tiles_x) * tiles_y);
    for (std::uint32_t k = 0; k < prepared.size(); ++k) {
        const Prepared& pr = prepared[k];
        const int tx0 = std::clamp(static_cast<int>(std::floor(pr.x0 / TILE)), 0, tiles_x - 1);
        const int ty0 = std::clamp(static_cast<int>(std::floor(pr.y0 / TILE)), 0, tiles_y - 1);
        const int tx1 = std::clamp(static_cast<int>(std::floor(pr.x1 / TILE)), 0, tiles_x - 1);
        const int ty1 = std::clamp(static_cast<int>(std::floor(pr.y1 / TILE)), 0, tiles_y - 1);
        for (int ty = ty0; ty <= ty1; ++ty) {
            for (int tx = tx0; tx <= tx1; ++tx) bins[static_cast<std::size_t>(ty) * tiles_x + tx].push_back(k);
        }
    }

    // Pass 3: paint the tiles.
    auto paint_tile = [&](std::size_t tile) {
        if (bins[tile].empty()) return;
        const double tx = static_cast<double>(tile % tiles_x) * TILE;
        const double ty = static_cast<double>(tile / tiles_x) * TILE;
        Rasterizer ras(img, style.anti_alias);
        std::vector<Pt> path;
        for (std::uint32_t k : bins[tile]) {
            const Prepared& pr = prepared[k];
            const DrawItem& it = list.items[pr.item];
            const std::vector<Vec2>& buf = uses_tri_points(it.kind) ? list.tri_points : list.points;
            const Vec2* v = buf.data() + it.start;
            const std::size_t n = it.count;
            ras.begin(std::max(pr.x0, tx), std::max(pr.y0, ty), std::min(pr.x1, tx + TILE), std::min(pr.y1, ty + TILE));
            switch (it.kind) {
                case DrawKind::Polyline:
                    path.clear();
                    for (std::size_t i = 0; i < n; ++i) path.push_back(map(v[i]));
                    if (n == 2) {
                        ras.ink(pr.color, pr.alpha);
                        ras.capsule<true>(path[0], path[1], pr.half_width);
                    } else {
                        for (std::size_t i = 0; i + 1 < n; ++i) ras.capsule<false>(path[i], path[i + 1], pr.half_width);
                    }
                    break;
                case DrawKind::XLine:
                case DrawKind::Ray:
                    ras.bar(map(pr.from), map(pr.to), pr.half_width);
                    break;
                case DrawKind::Fill:
                case DrawKind::Mask:
                    for (std::size_t i = 0; i + 2 < n; i += 3) {
                        const Pt tri[3] = {map(v[i]), map(v[i + 1]), map(v[i + 2])};
                        ras.polygon(tri, 3);
                    }
                    break;
                case DrawKind::Dot: {
                    const Pt p = map(v[0]);
                    const Pt q[4] = {
                        {p.x - 0.5, p.y - 0.5}, {p.x + 1.0, p.y - 0.5}, {p.x + 1.0, p.y + 1.0}, {p.x - 0.5, p.y + 1.0}};
                    ras.polygon(q, 4);
                    break;
                }
            }
            ras.paint(pr.color, pr.alpha);
        }
    };
    if (prepared.size() < 64) {
        for (std::size_t t = 0; t < bins.size(); ++t) paint_tile(t);
    } else {
        tbb::parallel_for(std::size_t{0}, bins.size(), paint_tile);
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
