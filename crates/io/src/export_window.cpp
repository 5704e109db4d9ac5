#include "plinwark_io/export_window.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace plinwark_io {

namespace {

render_source::Build g_build = nullptr;
render_source::Raster g_raster = nullptr;

IoError unavailable() { return IoError::message_of("Rendering is not available in this build"); }

// Plain decimal form of the shortest digits that read back, never with an
// exponent ("0", "-2.5", "100", "0.0000000001").
std::string plain(double v) {
    if (v == 0.0) return "0";
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    std::string_view text(sci, static_cast<std::size_t>(end - sci));
    std::string out;
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    const int exp = std::stoi(std::string(text.substr(e + 1)));
    if (exp < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(exp) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exp) + 1) + "." +
               digits.substr(static_cast<std::size_t>(exp) + 1);
    }
    return out;
}

}  // namespace

namespace render_source {

void set_sources(Build b, Raster r) {
    g_build = b;
    g_raster = r;
}
Build build() { return g_build; }
Raster raster() { return g_raster; }

}  // namespace render_source

std::expected<void, IoError> check_window(const plinwark_geom::Bounds2& w) {
    const double c[] = {w.min.x, w.min.y, w.max.x, w.max.y};
    double m = 0.0;
    for (double v : c) {
        if (!std::isfinite(v))
            return std::unexpected(IoError::message_of("export window: coordinates must be finite numbers"));
        m = std::max(m, std::abs(v));
    }
    if (m > 1e12) return std::unexpected(IoError::message_of("export window: coordinates must lie within \u00b11e12"));
    const double t = std::max(m, 1.0) * 1e-9;
    const double width = w.max.x - w.min.x;
    const double height = w.max.y - w.min.y;
    if (width < t || height < t)
        return std::unexpected(IoError::message_of(fmt::format(
            "export window: width and height must be positive (got {} x {})", plain(width), plain(height))));
    return {};
}

render_source::RasterView framed_view(const plinwark_geom::Bounds2& r, bool window, std::uint32_t width,
                                      std::uint32_t height) {
    render_source::RasterView v{0.0, 0.0, 1.0, width, height};
    if (r.min.x > r.max.x || r.min.y > r.max.y || std::isnan(r.min.x) || std::isnan(r.min.y)) return v;
    const double w = r.max.x - r.min.x;
    const double h = r.max.y - r.min.y;
    const double sx = static_cast<double>(width) / std::max(w, 1e-9);
    const double sy = static_cast<double>(height) / std::max(h, 1e-9);
    double scale = std::isnan(sx) ? sy : std::min(sx, sy);
    if (!window) scale *= 0.95;
    auto mid = [](double lo, double hi) { return (lo < 0) != (hi < 0) ? (lo + hi) / 2 : lo + (hi - lo) / 2; };
    v.cx = mid(r.min.x, r.max.x);
    v.cy = mid(r.min.y, r.max.y);
    v.scale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    return v;
}

std::expected<std::vector<std::uint8_t>, IoError> png_framed(const plinwark_doc::Drawing& drawing,
                                                             const std::optional<std::string>& space,
                                                             std::uint32_t width, std::uint32_t height,
                                                             const std::optional<plinwark_geom::Bounds2>& window) {
    if (g_build == nullptr || g_raster == nullptr) return std::unexpected(unavailable());
    const render_source::Rendered r = g_build(drawing, {space, 0.001, false});
    if (r.over_limit) return std::unexpected(IoError::message_of(std::string(RENDER_LIMIT_REFUSAL)));
    const auto view = window ? framed_view(*window, true, width, height) : framed_view(r.extents, false, width, height);
    auto png = g_raster(r, view);
    if (!png) return std::unexpected(IoError::message_of("render failed"));
    return std::move(*png);
}

}  // namespace plinwark_io
