#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_fonts/place.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_render/text.hpp"
#include "plinwark_render/text_entity.hpp"
#include "test_drawings.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace text_test {

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_color::Color;
using plinwark_doc::Drawing;

namespace {

plinwark_fonts::TextGlyph dejavu_glyph(const char* text) {
    const auto font = plinwark_fonts::TextFont::resolve("DejaVu Sans");
    plinwark_fonts::TextParams p;
    const auto placed = plinwark_fonts::place(font, text, p);
    EXPECT_FALSE(placed.shaped.glyphs.empty());
    return placed.shaped.glyphs.front();
}

std::size_t count(const DisplayList& l, DrawKind k) {
    std::size_t n = 0;
    for (const auto& it : l.items) n += it.kind == k ? 1 : 0;
    return n;
}

Drawing with_sans() {
    Drawing d = Drawing::bare();
    plinwark_doc::tables::TextStyle sans;
    sans.name = "Standard";
    sans.font = "DejaVu Sans";
    sans.widthFactor = 0.5;
    d.text_styles = {sans};
    return d;
}

}  // namespace

TEST(GlyphMesh, LevelOfDetail) {
    const double s = 0.01;
    const double id[4] = {s, 0, 0, s};
    const double h = std::hypot(std::hypot(s, 0.0), std::hypot(0.0, s));
    EXPECT_EQ(text::detail_for(id, 0.0).tag, 0);
    EXPECT_EQ(text::detail_for(id, -1.0).tag, 0);
    EXPECT_EQ(text::detail_for(id, std::nan("")).tag, 0);
    const double zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(text::detail_for(zero, 1.0).tag, 0);
    EXPECT_EQ(text::detail_for(id, 500 * h).tag, 2);
    EXPECT_EQ(text::detail_for(id, std::nextafter(500 * h, 0.0)).tag, 1);
    const text::MeshDetail lowest = text::detail_for(id, 0.25 * h);
    EXPECT_EQ(lowest.tag, 1);
    EXPECT_EQ(lowest.level, -4);
    EXPECT_EQ(text::detail_for(id, std::nextafter(0.25 * h, 0.0)).tag, 0);
}

TEST(GlyphMesh, Simplify) {
    const std::vector<Vec2> four{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(text::simplify(four, 10.0), four);
    const std::vector<Vec2> ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}};
    EXPECT_EQ(text::simplify(ring, 1.0), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // A point exactly at the tolerance is dropped.
    const std::vector<Vec2> bump{{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(text::simplify(bump, 1.0).size(), 5u);  // (5,1) dropped, ring closed
}

TEST(GlyphMesh, SharedFromTheCacheAndBounded) {
    text::clear_cache();
    const auto g = dejavu_glyph("A");
    const double lin[4] = {0.01, 0, 0, 0.01};
    const double h = 0.01 * std::sqrt(2.0);
    // Two resolutions with the same floor(log2(o)) share one mesh.
    const auto a = text::mesh(g, lin, 4 * h * 1.1);
    const auto b = text::mesh(g, lin, 4 * h * 1.9);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_FALSE(a->triangles.empty());
    const auto box = text::mesh(g, lin, 1000 * h);
    EXPECT_EQ(box->triangles.size(), 6u);
    EXPECT_EQ(text::cache_stats().entries, 2u);
    // Filling the cache to its limit empties it at the next insert.
    auto other = g;
    for (std::uint32_t id = 1; text::cache_stats().entries < text::CACHE_MAX_ENTRIES; ++id) {
        other.glyph_id = static_cast<std::uint16_t>(id % 60000);
        other.font.index = id / 60000;
        (void)text::mesh(other, lin, 0.0);
    }
    EXPECT_EQ(text::cache_stats().entries, text::CACHE_MAX_ENTRIES);
    EXPECT_LE(text::cache_stats().bytes, text::CACHE_MAX_BYTES);
    (void)text::mesh(g, lin, 0.0);
    EXPECT_EQ(text::cache_stats().entries, 1u);
}

TEST(TextEntity, StylesAndPlacement) {
    Drawing d = with_sans();
    EXPECT_EQ(text_style(d, "standard").font, "DejaVu Sans");
    EXPECT_EQ(text_style(d, "Missing").font, "Plinwark Stroke");
    ent::Text t;
    t.height = 1.0;
    t.value = "HH";
    t.widthFactor = 0.8;
    const auto narrow = place_text_entity(d, t, "HH");
    t.widthFactor = 1.0;
    const auto normal = place_text_entity(d, t, "HH");
    ASSERT_FALSE(narrow.glyphs.empty());
    EXPECT_NEAR(narrow.glyphs[1].origin.x / normal.glyphs[1].origin.x, 0.8, 1e-6);
    // A missing style draws in the stroke font.
    t.style = "Nope";
    const auto stroke = place_text_entity(d, t, "HH");
    EXPECT_TRUE(stroke.glyphs.empty());
    EXPECT_FALSE(stroke.lines.empty());
}

TEST(TextEntity, TextAndMTextAreGlyphFills) {
    Drawing d = with_sans();
    ent::Text t;
    t.height = 2.0;
    t.value = "Ab";
    add(d, t);
    ent::MText m;
    m.height = 1.0;
    m.insert = {0, 10, 0};
    m.contents = "x{\\C1;y}{\\c16744448;z}{\\C7;w}";
    add(d, m);
    ent::Attrib def;
    def.tag = "TAG";
    def.text.height = 1.0;
    def.text.value = "default";
    add_kind(d, ent::EntityKind::make<ent::KindId::AttDef>(def));

    Options o;
    const DisplayList l = build_space(d, std::nullopt, o, false);
    // A, b, x, y, z, w and T, A, G: every glyph one fill.
    EXPECT_EQ(count(l, DrawKind::Fill), 9u);
    bool red = false, orange = false, contrast = false;
    for (const auto& it : l.items) {
        red = red || (it.r == 255 && it.g == 0 && it.b == 0 && !it.contrast);
        orange = orange || (it.r == 255 && it.g == 128 && it.b == 0);
        contrast = contrast || it.contrast;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(orange);
    EXPECT_TRUE(contrast);

    o.text = false;
    EXPECT_EQ(count(build_space(d, std::nullopt, o, false), DrawKind::Fill), 3u);  // the tag only

    // TEXTFILL 0 outlines the glyphs instead.
    d.header.set("TEXTFILL", plinwark_doc::header::HVal::integer(0));
    o.text = true;
    const DisplayList outlined = build_space(d, std::nullopt, o, false);
    EXPECT_EQ(count(outlined, DrawKind::Fill), 0u);
    EXPECT_GT(count(outlined, DrawKind::Polyline), 9u);
}

TEST(TextEntity, PlotBuildsKeepGlyphsAsText) {
    Drawing d = with_sans();
    ent::Text t;
    t.height = 2.0;
    t.value = "Ab";
    add(d, t);
    const DisplayList l = build_space(d, std::nullopt, Options{}, true);
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.texts[0].ch, U'A');
    EXPECT_EQ(l.texts[1].item, 1u);
    EXPECT_EQ(l.texts[1].vertex_count, l.items[1].count);
    ASSERT_EQ(l.layer_ids.size(), l.items.size());
    EXPECT_EQ(l.layer_ids[0], 0u);
}

}  // namespace text_test
