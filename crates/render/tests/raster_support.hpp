#pragma once
// Test helpers for raster output: the display content written as SVG (the
// pixel reference renders it with rsvg-convert), PNG reading, and the
// comparison of two images.

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "plinwark_render/raster.hpp"

namespace plinwark_render::testing {

inline std::optional<raster::Image> decode_png(const std::vector<std::uint8_t>& bytes) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&pi, bytes.data(), bytes.size())) return std::nullopt;
    pi.format = PNG_FORMAT_RGBA;
    raster::Image img;
    img.width = pi.width;
    img.height = pi.height;
    img.rgba.resize(PNG_IMAGE_SIZE(pi));
    if (!png_image_finish_read(&pi, nullptr, img.rgba.data(), 0, nullptr)) return std::nullopt;
    return img;
}

inline std::optional<raster::Image> read_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_png(bytes);
}

// The list as an SVG of the view's size, drawing what the raster output
// draws: round-capped strokes, non-zero triangle fills, dots, masks.
inline std::string to_svg(const DisplayList& list, const raster::View& view, const raster::RasterStyle& style) {
    std::ostringstream s;
    s.precision(9);
    const double W = view.width;
    const double H = view.height;
    auto px = [&](Vec2 p) {
        std::ostringstream o;
        o.precision(9);
        o << W / 2.0 + (p.x - view.center.x) * view.scale << ',' << H / 2.0 - (p.y - view.center.y) * view.scale;
        return o.str();
    };
    auto rgb = [](int r, int g, int b) {
        return "rgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
    };
    const auto bg = style.background;
    const double lum = (0.2126 * bg.r + 0.7152 * bg.g + 0.0722 * bg.b) / 255.0;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << view.width << "\" height=\"" << view.height << "\">\n";
    s << "<rect width=\"" << W << "\" height=\"" << H << "\" fill=\"" << rgb(bg.r, bg.g, bg.b) << "\"/>\n";
    for (const DrawItem& it : list.items) {
        const int c = lum < 0.5 ? 255 : 0;
        const std::string col = it.contrast ? rgb(c, c, c) : rgb(it.r, it.g, it.b);
        const double alpha = ((100 - std::min<unsigned>(it.transparency, 90)) * 255 + 50) / 100 / 255.0;
        const auto& buf = uses_tri_points(it.kind) ? list.tri_points : list.points;
        if (static_cast<std::size_t>(it.start) + it.count > buf.size()) continue;
        if (it.kind == DrawKind::Polyline) {
            double w = style.line_px;
            if (style.px_per_width > 0 && it.width > 0) w = std::max(w, double(it.width) * style.px_per_width);
            s << "<polyline fill=\"none\" stroke=\"" << col << "\" stroke-opacity=\"" << alpha << "\" stroke-width=\""
              << w << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
            for (std::uint32_t i = 0; i < it.count; ++i) s << px(buf[it.start + i]) << ' ';
            s << "\"/>\n";
        } else if (it.kind == DrawKind::Fill || it.kind == DrawKind::Mask) {
            const bool mask = it.kind == DrawKind::Mask;
            s << "<path fill-rule=\"nonzero\" fill=\"" << (mask ? rgb(bg.r, bg.g, bg.b) : col) << "\" fill-opacity=\""
              << (mask ? 1.0 : alpha) << "\" d=\"";
            for (std::uint32_t i = 0; i + 2 < it.count; i += 3) {
                s << 'M' << px(buf[it.start + i]) << 'L' << px(buf[it.start + i + 1]) << 'L'
                  << px(buf[it.start + i + 2]) << 'Z';
            }
            s << "\"/>\n";
        } else if (it.kind == DrawKind::Dot) {
            const Vec2 p = buf[it.start];
            const double x = W / 2.0 + (p.x - view.center.x) * view.scale;
            const double y = H / 2.0 - (p.y - view.center.y) * view.scale;
            s << "<rect x=\"" << x - 0.5 << "\" y=\"" << y - 0.5 << "\" width=\"1.5\" height=\"1.5\" fill=\"" << col
              << "\" fill-opacity=\"" << alpha << "\"/>\n";
        }
    }
    s << "</svg>\n";
    return s.str();
}

struct ImageDiff {
    double mean_abs = 0.0;      // per channel, over all pixels
    std::size_t unmatched = 0;  // lit pixels with no lit pixel within one pixel in the other image
    std::size_t lit = 0;
};

inline bool lit(const raster::Image& img, raster::Rgb8 bg, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = img.pixel(x, y);
    return std::abs(p[0] - bg.r) + std::abs(p[1] - bg.g) + std::abs(p[2] - bg.b) > 96;
}

inline ImageDiff compare(const raster::Image& a, const raster::Image& b, raster::Rgb8 bg) {
    ImageDiff d;
    if (a.width != b.width || a.height != b.height) {
        d.mean_abs = 255.0;
        return d;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    }
    d.mean_abs = sum / (double(a.width) * a.height * 3.0);
    auto near_lit = [&](const raster::Image& img, std::uint32_t x, std::uint32_t y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const long nx = long(x) + dx;
                const long ny = long(y) + dy;
                if (nx < 0 || ny < 0 || nx >= long(img.width) || ny >= long(img.height)) continue;
                if (lit(img, bg, std::uint32_t(nx), std::uint32_t(ny))) return true;
            }
        }
        return false;
    };
    for (std::uint32_t y = 0; y < a.height; ++y) {
        for (std::uint32_t x = 0; x < a.width; ++x) {
            if (lit(a, bg, x, y)) {
                ++d.lit;
                if (!near_lit(b, x, y)) ++d.unmatched;
            }
            if (lit(b, bg, x, y) && !near_lit(a, x, y)) ++d.unmatched;
        }
    }
    return d;
}

// When PLINWARK_WRITE_SVG names a folder, writes the SVG there for the
// reference script to render.
inline void maybe_write_svg(const std::string& name, const std::string& svg) {
    const char* dir = std::getenv("PLINWARK_WRITE_SVG");
    if (dir == nullptr) return;
    std::ofstream(std::string(dir) + "/" + name + ".svg") << svg;
}

}  // namespace plinwark_render::testing
