#include <gtest/gtest.h>

#include "plinwark_render/entity.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_render/text_entity.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_color::Color;
using plinwark_doc::Drawing;

namespace {

ent::Insert block_ref(const std::string& block, ent::Vec3 at = {}) {
    ent::Insert i;
    i.block = block;
    i.insert = at;
    return i;
}

ent::Attrib attrib(const std::string& tag, const std::string& value, bool invisible = false) {
    ent::Attrib a;
    a.tag = tag;
    a.text.value = value;
    a.text.height = 1.0;
    a.invisible = invisible;
    return a;
}

}  // namespace

TEST(Insert, CellPlacement) {
    const struct {
        double rotation;
        ent::Vec3 scale;
        ent::Vec3 base;
        std::uint32_t col;
        Vec2 in;
        Vec2 want;
    } cases[] = {
        {M_PI / 2, {3, 7, 1}, {0, 0, 0}, 1, {0, 0}, {0, 10}},  // spacing rotated, not scaled
        {0, {2, 2, 1}, {5, 5, 0}, 0, {5, 5}, {0, 0}},
        {0, {2, 2, 1}, {5, 5, 0}, 0, {6, 5}, {2, 0}},
    };
    for (const auto& c : cases) {
        ent::Insert ins = block_ref("B");
        ins.rotation = c.rotation;
        ins.scale = c.scale;
        ins.colSpacing = 10;
        const Vec2 got = insert_cell_matrix(ins, c.base, 0, c.col).apply_point(c.in);
        EXPECT_NEAR(got.x, c.want.x, 1e-12);
        EXPECT_NEAR(got.y, c.want.y, 1e-12);
    }
}

TEST(Insert, ArraysAndByBlockAndLayerZero) {
    Drawing d = Drawing::bare();
    auto walls = plinwark_doc::tables::Layer::make("Walls");
    walls.color = Color::index(1);
    d.layers.push_back(walls);
    ent::Common by_block;
    by_block.color = Color::by_block();
    add_block(d, "B",
              {make_entity(ent::Line{{0, 0, 0}, {1, 0, 0}}), make_entity(ent::Line{{0, 0, 0}, {0, 1, 0}}, by_block)});
    ent::Common blue_on_walls;
    blue_on_walls.layer = "Walls";
    blue_on_walls.color = Color::index(5);
    const struct {
        std::uint32_t cols, rows;
        std::size_t items;
    } cases[] = {{0, 0, 2}, {3, 2, 12}};
    for (const auto& c : cases) {
        Drawing dd = d;
        ent::Insert ins = block_ref("B");
        ins.cols = c.cols;
        ins.rows = c.rows;
        add(dd, ins, blue_on_walls);
        const DisplayList l = build_space(dd, std::nullopt, Options{}, false);
        ASSERT_EQ(l.items.size(), c.items);
        EXPECT_EQ(l.items[0].r, 255);  // layer 0 takes Walls: red
        EXPECT_EQ(l.items[1].b, 255);  // ByBlock takes the reference's blue
        EXPECT_EQ(l.entity_count, c.items / 2 * 3);
    }
}

TEST(Insert, BigArrayIsCut) {
    Drawing d = Drawing::bare();
    add_block(d, "P", {make_entity(ent::Point{{0, 0, 0}, 0.0})});
    ent::Insert ins = block_ref("P");
    ins.cols = 20000;
    add(d, ins);
    const DisplayList l = build_space(d, std::nullopt, Options{}, false);
    EXPECT_EQ(l.items.size(), 10000u);
}

TEST(Insert, NestingDepthAndSelfReference) {
    // Block L0 holds a line and a reference to L1, ... up to L19.
    Drawing d = Drawing::bare();
    for (int i = 0; i < 20; ++i) {
        add_block(d, "L" + std::to_string(i),
                  {make_entity(ent::Line{{0, 0, 0}, {1, 0, 0}}), make_entity(block_ref("L" + std::to_string(i + 1)))});
    }
    add(d, block_ref("L0"));
    // References at depths 0 to 15 draw their blocks.
    EXPECT_EQ(build_space(d, std::nullopt, Options{}, false).items.size(), 16u);

    Drawing self = Drawing::bare();
    add_block(self, "S", {make_entity(ent::Line{{0, 0, 0}, {1, 0, 0}}), make_entity(block_ref("S"))});
    add(self, block_ref("S"));
    const DisplayList l = build_space(self, std::nullopt, Options{}, false);
    EXPECT_EQ(l.items.size(), 1u);
    EXPECT_FALSE(l.truncated);
}

TEST(Insert, Attributes) {
    Drawing d = Drawing::bare();
    auto notes = plinwark_doc::tables::Layer::make("Notes");
    notes.color = Color::index(3);
    d.layers.push_back(notes);
    ent::Attrib def = attrib("NAME", "");
    ent::Common on_notes;
    on_notes.layer = "Notes";
    add_block(d, "B", {make_entity(ent::EntityKind::make<ent::KindId::AttDef>(def), on_notes)});
    ent::Insert ins = block_ref("B");
    ins.attribs = {attrib("name", "I"), attrib("OTHER", "I"), attrib("HIDDEN", "I", true)};
    ent::Common red;
    red.color = Color::index(1);
    add(d, ins, red);
    ent::Insert missing = block_ref("Nope");
    missing.attribs = {attrib("X", "I")};
    add(d, missing, red);

    // The strokes of one "I" in the stroke font.
    const std::size_t k = place_text_entity(d, attrib("X", "I").text, "I").lines.size();
    ASSERT_GT(k, 0u);
    const struct {
        std::int64_t attmode;
        bool text;
        std::size_t attributes;
    } cases[] = {{0, true, 0}, {1, true, 3}, {2, true, 4}, {1, false, 0}};
    for (const auto& c : cases) {
        Drawing dd = d;
        dd.header.set("ATTMODE", plinwark_doc::header::HVal::integer(c.attmode));
        Options o;
        o.text = c.text;
        const DisplayList l = build_space(dd, std::nullopt, o, false);
        // The definition itself is never drawn.
        EXPECT_EQ(l.items.size(), c.attributes * k) << c.attmode;
        if (c.attmode == 1 && c.text) {
            EXPECT_EQ(l.items[0].g, 255);      // the definition's layer Notes: green
            EXPECT_EQ(l.items[k].r, 255);      // no definition, no overrides: the reference's red
            EXPECT_EQ(l.items[2 * k].r, 255);  // missing block: attributes still drawn
        }
    }
}

TEST(Insert, EntityLimitTruncates) {
    // 2,000 x 1,001 cells of a one-point block pass two million entities.
    Drawing d = Drawing::bare();
    add_block(d, "P", {make_entity(ent::Point{{0, 0, 0}, 0.0})});
    ent::Insert ins = block_ref("P");
    ins.cols = 2000;
    ins.rows = 1001;
    add(d, ins);
    const DisplayList l = build_space(d, std::nullopt, Options{}, false);
    EXPECT_TRUE(l.truncated);
    EXPECT_LE(l.items.size(), 1'000'000u);
}

TEST(Entity, DimensionBlocksHiddenObjectsAndCancel) {
    Drawing d = Drawing::bare();
    ent::Common by_block;
    by_block.color = Color::by_block();
    add_block(d, "*D1",
              {make_entity(ent::Line{{0, 0, 0}, {1, 0, 0}}, by_block), make_entity(ent::Point{{0, 0, 0}, 0.0})});
    ent::Dimension dim;
    dim.kind = ent::DimKind::linear(0.0);
    dim.block = "*D1";
    ent::Common red;
    red.color = Color::index(1);
    add(d, dim, red);
    ent::Dimension missing = dim;
    missing.block = "*Nope";
    add(d, missing);
    const plinwark_doc::Handle hidden = add(d, ent::Line{{0, 0, 0}, {1, 1, 0}});

    const DisplayList l = build_space(d, std::nullopt, Options{}, false);
    // The block's line (in the dimension's red) and point; a dimension whose
    // block is missing is computed from its definition (its lines, arrows
    // and text); the last line is still shown.
    ASSERT_GT(l.items.size(), 3u);
    EXPECT_EQ(l.items[0].r, 255);
    EXPECT_EQ(l.items[1].kind, DrawKind::Dot);
    EXPECT_EQ(l.entity_count, 2u);

    ent::Dimension alone = missing;
    alone.block.reset();
    Drawing computed = Drawing::bare();
    add(computed, missing);
    Drawing unnamed = Drawing::bare();
    add(unnamed, alone);
    const std::size_t from_definition = build_space(computed, std::nullopt, Options{}, false).items.size();
    EXPECT_GT(from_definition, 0u);
    EXPECT_EQ(build_space(unnamed, std::nullopt, Options{}, false).items.size(), from_definition);
    EXPECT_EQ(l.items.size(), 2u + from_definition + 1u);

    d.hidden_objects.insert(hidden);
    EXPECT_EQ(build_space(d, std::nullopt, Options{}, false).items.size(), l.items.size() - 1);

    Options cancelled;
    cancelled.cancel = std::make_shared<std::atomic<bool>>(true);
    EXPECT_TRUE(build_space(d, std::nullopt, cancelled, false).items.empty());
}
