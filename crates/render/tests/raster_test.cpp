#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"
#include "raster_support.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
using raster::Rgb8;
using raster::View;
namespace ent = plinwark_doc::entity;
using plinwark_color::Color;

namespace {

DrawItem item(Rgb8 c, bool contrast = false, std::uint8_t transparency = 0, float width = 0.0f) {
    DrawItem it;
    it.r = c.r;
    it.g = c.g;
    it.b = c.b;
    it.contrast = contrast;
    it.transparency = transparency;
    it.width = width;
    return it;
}

// Lit pixels of one image row.
int lit_in_row(const raster::Image& img, std::uint32_t y, Rgb8 bg) {
    int n = 0;
    for (std::uint32_t x = 0; x < img.width; ++x) n += lit(img, bg, x, y) ? 1 : 0;
    return n;
}

const View VIEW10{{5, 5}, 10.0, 100, 100};  // (0,0)-(10,10) fills the image

}  // namespace

TEST(View, Fit) {
    const View v = View::fit({{0, 0}, {100, 50}}, 200, 200, 0.1);
    EXPECT_DOUBLE_EQ(v.scale, 1.8);
    EXPECT_EQ(v.center, (Vec2{50, 25}));
    const View point = View::fit({{3, 4}, {3, 4}}, 100, 100, 0.0);
    EXPECT_NEAR(point.scale, 1e11, 1e-3);
    EXPECT_EQ(point.center, (Vec2{3, 4}));
    EXPECT_DOUBLE_EQ(View::fit({{0, 0}, {1, 1}}, 100, 100, 1.0).scale, 1.0);
    EXPECT_EQ(View::fit(Bounds2{}, 10, 20, 0.1), (View{{0, 0}, 1.0, 10, 20}));
}

TEST(View, OfWindow) {
    const Bounds2 w{{0, 0}, {200, 100}};
    const struct {
        std::optional<std::uint32_t> width, height;
        std::uint32_t want_w, want_h;
    } cases[] = {
        {std::nullopt, std::nullopt, 1600, 800}, {std::nullopt, 10, 20, 16}, {100000, std::nullopt, 8192, 8192}};
    for (const auto& c : cases) {
        const View v = View::of_window(w, c.width, c.height);
        EXPECT_EQ(v.width, c.want_w);
        EXPECT_EQ(v.height, c.want_h);
    }
}

TEST(Raster, SizeLimits) {
    DisplayList l;
    EXPECT_FALSE(raster::render(l, View{{0, 0}, 1, 0, 10}, raster::RasterStyle{}));
    EXPECT_FALSE(raster::render(l, View{{0, 0}, 1, 16385, 10}, raster::RasterStyle{}));
    EXPECT_FALSE(raster::render_png(l, View{{0, 0}, 1, 10, 16385}, raster::RasterStyle{}));
    const auto wide = raster::render(l, View{{0, 0}, 1, 16384, 1}, raster::RasterStyle{});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->rgba.size(), 16384u * 4);
}

TEST(Raster, ContrastInkFollowsTheBackground) {
    const struct {
        raster::RasterStyle style;
        std::uint8_t want;
    } cases[] = {{raster::RasterStyle::dark(), 255}, {raster::RasterStyle::white(0), 0}};
    for (const auto& c : cases) {
        DisplayList l;
        push_raw(l, item({200, 0, 0}, true), DrawKind::Fill, {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}});
        const auto img = raster::render(l, VIEW10, c.style);
        ASSERT_TRUE(img);
        const std::uint8_t* p = img->pixel(50, 50);
        EXPECT_EQ(p[0], c.want);
        EXPECT_EQ(p[1], c.want);
        EXPECT_EQ(p[2], c.want);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(Raster, TransparencyBlends) {
    const struct {
        std::uint8_t t;
        int want;  // red over white: 255, green = 255 - alpha
    } cases[] = {{0, 0}, {50, 127}, {90, 229}, {95, 229}};
    for (const auto& c : cases) {
        DisplayList l;
        push_raw(l, item({255, 0, 0}, false, c.t), DrawKind::Fill,
                 {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}});
        const auto img = raster::render(l, VIEW10, raster::RasterStyle::white(0));
        EXPECT_NEAR(img->pixel(50, 50)[1], c.want, 1) << int(c.t);
    }
}

// A transparent polyline paints every pixel once, its corners included: the
// segments of a path join, they do not overlap. Pixel centres on the path
// are fully covered, those a pixel away not at all.
TEST(Raster, StrokesPaintEachPixelOnce) {
    DisplayList l;
    // In pixels of a 40 x 40 view at scale 1: (10.5, 29.5), (30.5, 29.5),
    // (30.5, 9.5), a corner turning up.
    push_raw(l, item({255, 0, 0}, false, 50), DrawKind::Polyline, {{10.5, 10.5}, {30.5, 10.5}, {30.5, 30.5}});
    const View view{{20, 20}, 1.0, 40, 40};
    const auto img = raster::render(l, view, raster::RasterStyle::white(0));
    const struct {
        std::uint32_t x, y;
        int green;
    } cases[] = {
        {20, 29, 127},  // along the first segment
        {30, 29, 127},  // the corner
        {30, 20, 127},  // along the second segment
        {20, 28, 255},  // a pixel beside the path
        {20, 30, 255}, {31, 20, 255},
    };
    for (const auto& c : cases) EXPECT_NEAR(img->pixel(c.x, c.y)[1], c.green, 1) << c.x << ',' << c.y;
}

TEST(Raster, CullingInfiniteLinesAndTriangles) {
    const Rgb8 white{255, 255, 255};
    DisplayList outside;
    push_raw(outside, item({0, 0, 0}), DrawKind::Polyline, {{100, 100}, {200, 100}});
    const auto untouched = raster::render(outside, VIEW10, raster::RasterStyle::white(0));
    for (std::uint32_t y = 0; y < 100; ++y) EXPECT_EQ(lit_in_row(*untouched, y, white), 0);

    DisplayList xl;
    push_raw(xl, item({0, 0, 0}), DrawKind::XLine, {{1e6, 5.05}, {1, 0}});
    const auto across = raster::render(xl, VIEW10, raster::RasterStyle::white(0));
    EXPECT_EQ(lit_in_row(*across, 49, white), 100);

    DisplayList tris;
    push_raw(tris, item({0, 0, 0}), DrawKind::Fill, {{0, 0}, {5, 0}, {0, 5}, {5, 5}, {10, 5}, {5, 10}, {9, 9}});
    const auto two = raster::render(tris, VIEW10, raster::RasterStyle::white(0));
    EXPECT_TRUE(lit(*two, white, 10, 90));  // first triangle
    EXPECT_TRUE(lit(*two, white, 60, 40));  // second triangle
    EXPECT_FALSE(lit(*two, white, 95, 5));

    // Triangles reaching past both sides of the image, edges running either way.
    DisplayList big;
    push_raw(big, item({0, 0, 0}), DrawKind::Fill, {{15, 0}, {-5, 0}, {-5, 10}, {15, 0}, {-5, 10}, {15, 10}});
    const auto covered = raster::render(big, VIEW10, raster::RasterStyle::white(0));
    for (std::uint32_t y = 0; y < 100; y += 7) EXPECT_EQ(lit_in_row(*covered, y, white), 100) << y;

    DisplayList nan;
    push_raw(nan, item({0, 0, 0}), DrawKind::Polyline, {{1, 1}, {std::nan(""), 2}, {9, 9}});
    const auto skipped = raster::render(nan, VIEW10, raster::RasterStyle::white(0));
    for (std::uint32_t y = 0; y < 100; ++y) EXPECT_EQ(lit_in_row(*skipped, y, white), 0);
}

TEST(Raster, StrokeWidths) {
    const struct {
        float width;
        float ppw;
        int px;
    } cases[] = {{0.5f, 4.0f, 2}, {0.5f, 0.0f, 1}, {0.1f, 4.0f, 1}, {2.0f, 4.0f, 8}};
    for (const auto& c : cases) {
        DisplayList l;
        push_raw(l, item({0, 0, 0}, false, 0, c.width), DrawKind::Polyline, {{5.05, 1}, {5.05, 9}});
        const auto img = raster::render(l, VIEW10, raster::RasterStyle::white(c.ppw));
        // The ink summed over a row is the stroke's width in pixels.
        double ink = 0.0;
        for (std::uint32_t x = 0; x < 100; ++x) ink += (255 - img->pixel(x, 50)[0]) / 255.0;
        EXPECT_NEAR(ink, c.px, 0.02) << c.width << " " << c.ppw;
    }
}

TEST(Raster, PngRoundTrip) {
    DisplayList l;
    push_raw(l, item({10, 20, 30}), DrawKind::Fill, {{0, 0}, {10, 0}, {10, 10}});
    const auto png = raster::render_png(l, VIEW10, raster::RasterStyle::dark());
    ASSERT_TRUE(png);
    const auto back = decode_png(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, raster::render(l, VIEW10, raster::RasterStyle::dark())->rgba);
}

namespace {

plinwark_doc::Drawing reference_drawing() {
    plinwark_doc::Drawing d = plinwark_doc::Drawing::bare();
    plinwark_doc::tables::TextStyle sans;
    sans.name = "Sans";
    sans.font = "DejaVu Sans";
    d.text_styles.push_back(sans);
    ent::Common red;
    red.color = Color::index(1);
    ent::Common blue;
    blue.color = Color::index(5);
    add(d, ent::Line{{1, 1, 0}, {19, 1, 0}});
    add(d, ent::Line{{1, 1, 0}, {1, 11, 0}}, red);
    add(d, ent::Line{{2, 2, 0}, {18, 10, 0}}, blue);
    add(d, ent::Arc{{10, 6, 0}, 4.0, 0.3, 2.8}, red);
    ent::Solid s;
    s.corners = {{{12, 2, 0}, {18, 2, 0}, {12, 5, 0}, {17, 6, 0}}};
    ent::Common green;
    green.color = Color::index(3);
    add_kind(d, ent::EntityKind::make<ent::KindId::Solid>(s), green);
    ent::Text t;
    t.insert = {2, 7, 0};
    t.height = 1.5;
    t.value = "Plinwark 42";
    t.style = "Sans";
    add(d, t);
    return d;
}

}  // namespace

// The same display content drawn by rsvg-convert from SVG is the pixel
// reference; tests/data/make_references.sh regenerates the PNGs.
TEST(Raster, MatchesTheSvgReference) {
    const plinwark_doc::Drawing d = reference_drawing();
    Options o;
    o.tolerance = 0.01;
    o.pixel_size = 20.0 / 320.0;
    const DisplayList l = build_space(d, std::nullopt, o, false);
    ASSERT_GE(l.items.size(), 6u);
    std::size_t fills = 0;
    for (const auto& it : l.items) fills += it.kind == DrawKind::Fill ? 1 : 0;
    EXPECT_GE(fills, 1u + 10u);  // the solid and the glyphs of the text
    const View view = View::fit({{0, 0}, {20, 12}}, 320, 200, 0.0);
    const raster::RasterStyle style = raster::RasterStyle::white(0);
    maybe_write_svg("basic", to_svg(l, view, style));
    const auto png = raster::render_png(l, view, style);
    ASSERT_TRUE(png);
    if (const char* dir = std::getenv("PLINWARK_WRITE_SVG")) {
        std::ofstream(std::string(dir) + "/basic.ours.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    const auto ours = decode_png(*png);
    const auto ref = read_png("data/basic.png");
    ASSERT_TRUE(ref) << "reference data/basic.png missing";
    const ImageDiff diff = compare(*ours, *ref, style.background);
    EXPECT_LT(diff.mean_abs, 2.0);
    EXPECT_GT(diff.lit, 500u);
    EXPECT_EQ(diff.unmatched, 0u);
    RecordProperty("mean_abs_difference", std::to_string(diff.mean_abs));
    RecordProperty("unmatched", std::to_string(diff.unmatched));
}

namespace {

// A layout on a metric A4-landscape sheet with two viewports onto a small
// model space: one rectangular at 1:1, one clipped by a circle at 2:1.
plinwark_doc::Drawing layout_drawing() {
    plinwark_doc::Drawing d = plinwark_doc::Drawing::bare();
    d.header.set("MEASUREMENT", plinwark_doc::header::HVal::integer(1));
    ent::Common red;
    red.color = Color::index(1);
    ent::Common blue;
    blue.color = Color::index(5);
    add(d, ent::Line{{-40, -30, 0}, {40, 30, 0}}, red);
    add(d, ent::Circle{{0, 0, 0}, 20}, blue);
    ent::Hatch h;
    h.solid = true;
    ent::HatchLoop loop;
    for (Vec2 p : {Vec2{-10, -10}, Vec2{10, -10}, Vec2{10, 10}, Vec2{-10, 10}}) loop.vertices.push_back({p, 0, 0, 0});
    h.loops = {loop};
    ent::Common green;
    green.color = Color::index(3);
    add(d, h, green);
    const std::string name = d.layouts.front().name;
    auto& page = d.layouts.front().page;
    page.widthMm = 210;
    page.heightMm = 297;
    page.landscape = true;
    ent::Viewport a;
    a.center = {75, 105, 0};
    a.width = 120;
    a.height = 100;
    a.viewHeight = 100;
    a.id = 2;
    (void)d.add(plinwark_doc::Space::paper(name), {}, ent::EntityKind{a});
    const auto circle =
        d.add(plinwark_doc::Space::paper(name), {}, ent::EntityKind{ent::Circle{{215, 105, 0}, 50}}).value();
    ent::Viewport b = a;
    b.center = {215, 105, 0};
    b.width = 100;
    b.height = 100;
    b.viewHeight = 50;
    b.id = 3;
    b.clip = circle;
    (void)d.add(plinwark_doc::Space::paper(name), {}, ent::EntityKind{b});
    return d;
}

}  // namespace

// A layout with its viewports drawn against rsvg-convert's drawing of the
// same display list.
TEST(Raster, LayoutMatchesTheSvgReference) {
    const plinwark_doc::Drawing d = layout_drawing();
    Options o;
    o.tolerance = 0.05;
    o.pixel_size = 297.0 / 400.0;
    const DisplayList l = build_space(d, d.layouts.front().name, o, false);
    ASSERT_TRUE(l.sheet);
    EXPECT_EQ(l.sheet->size, (Vec2{297, 210}));
    const View view = View::fit({{0, 0}, {297, 210}}, 400, 283, 0.0);
    const raster::RasterStyle style = raster::RasterStyle::white(0);
    maybe_write_svg("layout", to_svg(l, view, style));
    const auto png = raster::render_png(l, view, style);
    ASSERT_TRUE(png);
    const auto ours = decode_png(*png);
    const auto ref = read_png("data/layout.png");
    ASSERT_TRUE(ref) << "reference data/layout.png missing";
    const ImageDiff diff = compare(*ours, *ref, style.background);
    EXPECT_LT(diff.mean_abs, 2.0);
    EXPECT_GT(diff.lit, 500u);
    EXPECT_EQ(diff.unmatched, 0u);
    RecordProperty("mean_abs_difference", std::to_string(diff.mean_abs));
    RecordProperty("unmatched", std::to_string(diff.unmatched));
}
