#pragma once
// Raster output: a finished display list drawn into an RGBA image by an
// anti-aliased scan-line rasteriser, and encoded as PNG.

#include <cstdint>
#include <optional>
#include <vector>

#include "plinwark_render/display_list.hpp"

namespace plinwark_render::raster {

// Images are at most this many pixels on a side.
inline constexpr std::uint32_t MAX_SIDE = 16'384;
// View::of_window keeps each side within these.
inline constexpr std::uint32_t WINDOW_MIN_SIDE = 16;
inline constexpr std::uint32_t WINDOW_MAX_SIDE = 8'192;

// Which part of the drawing lands in the image: `center` in the middle,
// `scale` pixels per drawing unit.
struct View {
    Vec2 center;
    double scale = 1.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // Shows the box whole, leaving the fraction `margin` of the image free.
    [[nodiscard]] static View fit(const Bounds2& extents, std::uint32_t width, std::uint32_t height, double margin);
    // Shows the window; a missing side follows from its aspect ratio.
    [[nodiscard]] static View of_window(const Bounds2& window, std::optional<std::uint32_t> width,
                                        std::optional<std::uint32_t> height);

    friend bool operator==(const View&, const View&) = default;
};

struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct RasterStyle {
    // Base stroke width in pixels, also the thinnest polyline.
    float line_px = 1.0f;
    // Pixels per millimetre of an item's width; 0 or less ignores widths.
    float px_per_width = 0.0f;
    Rgb8 background{255, 255, 255};
    bool anti_alias = true;

    // The dark screen style: background (33, 40, 48), widths ignored.
    [[nodiscard]] static RasterStyle dark() { return {1.0f, 0.0f, {33, 40, 48}, true}; }
    // The white plotting style.
    [[nodiscard]] static RasterStyle white(float px_per_width) { return {1.0f, px_per_width, {255, 255, 255}, true}; }
};

// 8-bit RGBA pixels, row-major from the top-left pixel.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// None when a side is outside 1 .. MAX_SIDE.
[[nodiscard]] std::optional<Image> render(const DisplayList& list, const View& view, const RasterStyle& style);

// The rendered image as PNG file bytes; none when rendering or encoding fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> render_png(const DisplayList& list, const View& view,
                                                                  const RasterStyle& style);

// An image as PNG file bytes (8-bit RGBA).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_png(const Image& image);

}  // namespace plinwark_render::raster
