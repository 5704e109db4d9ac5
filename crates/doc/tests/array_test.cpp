#include "plinwark_doc/array.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/array_json.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/shared.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace array_test {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::array::ArrayParams;
using plinwark_doc::array::ItemPlacement;
using plinwark_doc::array::PolarArray;
using plinwark_doc::array::RectArray;
using plinwark_doc::array::ReplacedItem;
using plinwark_doc::array::SourceEdit;
using plinwark_doc::array::Vec2;
using plinwark_doc::array::Vec3;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

ArrayParams rect(std::uint32_t cols, std::uint32_t rows, double col_spacing, double row_spacing,
                 double axis_angle = 0.0) {
    ArrayParams p;
    p.source = "A";
    p.kind = RectArray{cols, rows, col_spacing, row_spacing, axis_angle, 0.0};
    return p;
}

ArrayParams polar(std::uint32_t items, double fill, Vec2 center = {}, bool rotate = true) {
    ArrayParams p;
    p.source = "A";
    PolarArray k;
    k.center = center;
    k.items = items;
    k.fill = fill;
    k.rotate = rotate;
    p.kind = k;
    return p;
}

ent::Entity reference(std::string block, std::uint64_t handle = 1) {
    ent::Insert insert;
    insert.block = std::move(block);
    return ent::Entity{ent::Handle{handle}, ent::Common{},
                       ent::EntityKind::make<ent::KindId::Insert>(std::move(insert))};
}

ent::Entity line(std::uint64_t handle = 1) {
    return ent::Entity{ent::Handle{handle}, ent::Common{}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 0, 0}}}};
}

std::vector<ent::Entity> references(std::initializer_list<const char*> names) {
    std::vector<ent::Entity> out;
    std::uint64_t h = 1;
    for (const char* n : names) out.push_back(reference(n, h++));
    return out;
}

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

std::string read_error(std::string_view text) {
    auto r = json::from_text<ArrayParams>(text);
    return r ? std::string("(read)") : r.error().text();
}

}  // namespace

// ------------------------------------------------------------------ JSON

TEST(ArrayJson, WrittenFormReadsBackTheSame) {
    const std::string text =
        R"({"source":"A","kind":{"type":"polar","center":{"x":10,"y":0},"items":6,"fill":360,"rotate":true,)"
        R"("rows":1,"rowSpacing":0,"rowElevation":0},"levels":1,"levelSpacing":0})";
    auto p = json::from_text<ArrayParams>(text);
    ASSERT_TRUE(p) << p.error().message();
    const auto& k = std::get<PolarArray>(p->kind);
    EXPECT_EQ(k.center, (Vec2{10, 0}));
    EXPECT_EQ(k.items, 6U);
    EXPECT_EQ(k.fill, 360.0);
    EXPECT_TRUE(k.rotate);
    EXPECT_TRUE(p->replaced.empty());
    // The same members in the same order, numbers in the writer's layout.
    EXPECT_EQ(json::to_text(*p),
              R"({"source":"A","kind":{"type":"polar","center":{"x":10.0,"y":0.0},"items":6,"fill":360.0,)"
              R"("rotate":true,"rows":1,"rowSpacing":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":0.0})");

    ArrayParams r = rect(2, 3, 5, 6, 0.5);
    r.levels = 2;
    r.levelSpacing = 1.25;
    r.replaced = {{1, 2, 0, "B"}, {0, 0, 1, "C"}};
    const std::string rect_text = json::to_text(r);
    EXPECT_EQ(rect_text, R"({"source":"A","kind":{"type":"rect","cols":2,"rows":3,"colSpacing":5.0,"rowSpacing":6.0,)"
                         R"("axisAngle":0.5,"rowElevation":0.0},"levels":2,"levelSpacing":1.25,)"
                         R"("replaced":[{"i":1,"j":2,"level":0,"block":"B"},{"i":0,"j":0,"level":1,"block":"C"}]})");
    auto back = json::from_text<ArrayParams>(rect_text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, r);

    // Through the value tree as well.
    auto tree = json::from_value<ArrayParams>(json::to_value(r));
    ASSERT_TRUE(tree) << tree.error().message();
    EXPECT_EQ(*tree, r);
}

TEST(ArrayJson, AbsentMembersTakeTheirDefaults) {
    auto p = json::from_text<ArrayParams>(
        R"({"source":"A","kind":{"type":"polar","center":{"x":0,"y":0},"items":4,"fill":360,"rotate":false}})");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->levels, 1U);
    EXPECT_EQ(p->levelSpacing, 0.0);
    const auto& k = std::get<PolarArray>(p->kind);
    EXPECT_EQ(k.rows, 1U);
    EXPECT_EQ(k.rowSpacing, 0.0);
    EXPECT_EQ(k.rowElevation, 0.0);

    auto r = json::from_text<ArrayParams>(
        R"({"source":"A","kind":{"type":"rect","cols":2,"rows":3,"colSpacing":5,"rowSpacing":5}})");
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(std::get<RectArray>(r->kind), (RectArray{2, 3, 5, 5, 0, 0}));

    // The tag may stand last, the members in any order; unknown keys are
    // skipped at every level.
    auto late = json::from_text<ArrayParams>(
        R"({"kind":{"cols":2,"rows":1,"colSpacing":1,"rowSpacing":1,"comment":[1],"type":"rect"},"comment":{},)"
        R"("source":"A","replaced":[{"block":"B","j":0,"comment":null,"i":1}]})");
    ASSERT_TRUE(late) << late.error().message();
    EXPECT_EQ(std::get<RectArray>(late->kind), (RectArray{2, 1, 1, 1, 0, 0}));
    EXPECT_EQ(late->replaced, (std::vector<ReplacedItem>{{1, 0, 0, "B"}}));

    // Positional forms: the later members may be left off.
    auto positional = json::from_text<ArrayParams>(R"(["A",["rect",2,1,1,1]])");
    ASSERT_TRUE(positional) << positional.error().message();
    ArrayParams want = *late;
    want.replaced.clear();
    EXPECT_EQ(*positional, want);
}

TEST(ArrayJson, RefusalsNameTheFault) {
    const std::string kind = R"("kind":{"type":"rect","cols":2,"rows":1,"colSpacing":1,"rowSpacing":1})";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"source":"A"})", "missing field `kind`"},
        {R"({"levels":1})", "missing field `source`"},
        {R"({"source":"A","source":"B",)" + kind + "}", "duplicate field `source`"},
        {R"({"source":"A","kind":{"type":"Rect"}})", "unknown variant `Rect`, expected `rect` or `polar`"},
        {R"({"source":"A","kind":{"type":"path"}})", "unknown variant `path`, expected `rect` or `polar`"},
        {R"({"source":"A","kind":{"cols":2}})", "missing field `type`"},
        {R"({"source":"A","kind":{"type":"rect","type":"rect"}})", "duplicate field `type`"},
        {R"({"source":"A","kind":{"type":"rect","rows":1,"colSpacing":1,"rowSpacing":1}})", "missing field `cols`"},
        {R"({"source":"A","kind":{"type":"polar","items":1,"fill":1,"rotate":true}})", "missing field `center`"},
        {R"({"source":"A","kind":{"type":"polar","center":{"x":0,"y":0},"items":1,"fill":1}})",
         "missing field `rotate`"},
        {R"({"source":"A","kind":5})", "invalid type: integer `5`, expected internally tagged enum ArrayKind"},
        {R"({"source":"A",)" + kind + R"(,"replaced":[{"i":0,"j":0}]})", "missing field `block`"},
        {R"({"source":"A",)" + kind + R"(,"replaced":[{"j":0,"block":"B"}]})", "missing field `i`"},
        {R"({"source":"A",)" + kind + R"(,"replaced":{}})", "invalid type: map, expected a sequence"},
        {R"({"source":"A",)" + kind + R"(,"levels":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"source":"A",)" + kind + R"(,"levels":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"source":"A",)" + kind + R"(,"levels":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"(["A",["rect",2,1,1,1],1,0,[],5])", "trailing characters"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.message) << c.text;

    // The largest count reads.
    auto big = json::from_text<ArrayParams>(R"({"source":"A",)" + kind + R"(,"levels":4294967295})");
    ASSERT_TRUE(big) << big.error().message();
    EXPECT_EQ(big->levels, 4294967295U);
}

TEST(ArrayJson, CopyAndEquality) {
    ArrayParams p = rect(2, 2, 1, 1);
    ArrayParams same = p;
    EXPECT_EQ(p, same);

    // Nothing of an edit in progress is written.
    p.sourceEdit = SourceEdit{{ent::Handle{0x30}, ent::Handle{0x31}}, ent::Handle{0x20}, ent::Handle{0x40}, {1, 0, 0}};
    EXPECT_NE(p, same);
    const ArrayParams copy = p;
    EXPECT_EQ(copy, p);
    EXPECT_EQ(json::to_text(p), json::to_text(same));
    auto back = json::from_text<ArrayParams>(json::to_text(p));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->sourceEdit.has_value());
    EXPECT_EQ(*back, same);

    ArrayParams other_case = same;
    other_case.source = "a";
    EXPECT_NE(other_case, same);

    // A kind of the other variant is unequal even with equal counts.
    EXPECT_NE(rect(4, 1, 0, 0), polar(4, 0, {}, false));

    ArrayParams nan = same;
    nan.levelSpacing = NaN;
    const ArrayParams nan_copy = nan;
    EXPECT_FALSE(nan == nan_copy);
}

// -------------------------------------------------------------- validity

TEST(ArrayValidity, LimitsOfTheParameters) {
    auto with = [](ArrayParams p, auto change) {
        change(p);
        return p;
    };
    struct Case {
        const char* what;
        ArrayParams params;
        bool valid;
    } cases[] = {
        {"plain", rect(3, 2, 1, 1), true},
        {"zero columns", rect(0, 2, 1, 1), false},
        {"zero rows", rect(3, 0, 1, 1), false},
        {"zero levels", with(rect(3, 2, 1, 1), [](ArrayParams& p) { p.levels = 0; }), false},
        {"zero polar items", polar(0, 360), false},
        {"ten million", with(rect(1000, 1000, 1, 1), [](ArrayParams& p) { p.levels = 10; }), true},
        {"one more", rect(10'000'001, 1, 1, 1), false},
        {"overflow", with(rect(4294967295U, 4294967295U, 1, 1), [](ArrayParams& p) { p.levels = 4294967295U; }), false},
        {"blank source", with(rect(1, 1, 1, 1), [](ArrayParams& p) { p.source = " \t\xE3\x80\x80"; }), false},
        {"padded source", with(rect(1, 1, 1, 1), [](ArrayParams& p) { p.source = " A "; }), true},
        {"empty source", with(rect(1, 1, 1, 1), [](ArrayParams& p) { p.source.clear(); }), false},
        {"NaN column spacing", rect(2, 2, NaN, 1), false},
        {"infinite axis", rect(2, 2, 1, 1, INF), false},
        {"infinite polar elevation",
         with(polar(4, 360), [](ArrayParams& p) { std::get<PolarArray>(p.kind).rowElevation = INF; }), false},
        {"NaN centre", polar(4, 360, {NaN, 0}), false},
        {"NaN fill", polar(4, NaN), false},
        {"infinite level spacing", with(rect(1, 1, 1, 1), [](ArrayParams& p) { p.levelSpacing = -INF; }), false},
        {"negative and zero spacings, odd fill",
         with(polar(3, -725),
              [](ArrayParams& p) {
                  std::get<PolarArray>(p.kind).rowSpacing = -3;
                  p.replaced.push_back({99, 99, 99, "Nowhere"});
              }),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.params.is_valid(), c.valid) << c.what;
        EXPECT_EQ(c.params.items().has_value(), c.valid) << c.what;
    }
}

// ----------------------------------------------------------------- items

TEST(ArrayItems, RectangularPlacements) {
    const auto items = rect(3, 2, 10, 5).items();
    ASSERT_TRUE(items);
    const std::vector<Vec3> want{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 5, 0}, {10, 5, 0}, {20, 5, 0}};
    ASSERT_EQ(items->size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ((*items)[k].position, want[k]) << k;
        EXPECT_EQ((*items)[k].rotation, 0.0);
        EXPECT_EQ((*items)[k].i, k % 3);
        EXPECT_EQ((*items)[k].j, k / 3);
    }

    const auto turned = rect(3, 2, 10, 5, PI / 2).items();
    ASSERT_TRUE(turned);
    const std::vector<Vec3> want_turned{{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {-5, 0, 0}, {-5, 10, 0}, {-5, 20, 0}};
    for (std::size_t k = 0; k < want_turned.size(); ++k)
        expect_near((*turned)[k].position, want_turned[k], "turned " + std::to_string(k));

    ArrayParams stacked = rect(2, 2, 1, 1);
    std::get<RectArray>(stacked.kind).rowElevation = 2;
    stacked.levels = 2;
    stacked.levelSpacing = 10;
    const auto levels = stacked.items();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 8U);
    for (const ItemPlacement& p : *levels) {
        EXPECT_EQ(p.position.z, p.j * 2.0 + p.level * 10.0);
        if (p.j == 1 && p.level == 1) {
            EXPECT_EQ(p.position.z, 12.0);
        }
    }
    // Level by level, then row by row, i fastest.
    EXPECT_EQ((*levels)[5].i, 1U);
    EXPECT_EQ((*levels)[5].j, 0U);
    EXPECT_EQ((*levels)[5].level, 1U);
}

TEST(ArrayItems, PolarPlacements) {
    const auto full = polar(4, 360, {10, 0}).items();
    ASSERT_TRUE(full);
    const std::vector<Vec3> want{{0, 0, 0}, {10, -10, 0}, {20, 0, 0}, {10, 10, 0}};
    ASSERT_EQ(full->size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        expect_near((*full)[k].position, want[k], "full " + std::to_string(k));
        EXPECT_NEAR((*full)[k].rotation, k * PI / 2, 1e-12);
    }

    const auto unturned = polar(4, 360, {10, 0}, false).items();
    ASSERT_TRUE(unturned);
    for (std::size_t k = 0; k < 4; ++k) {
        expect_near((*unturned)[k].position, want[k], "unturned " + std::to_string(k));
        EXPECT_EQ((*unturned)[k].rotation, 0.0);
    }

    struct Angles {
        std::uint32_t items;
        double fill;
        std::vector<double> want;
    } angle_cases[] = {
        {3, 180, {0, PI / 2, PI}},
        {4, -360, {0, -PI / 2, -PI, -3 * PI / 2}},
        {1, 270, {0}},
        {1, 360, {0}},
        {2, 0, {0, 0}},
    };
    for (const auto& c : angle_cases) {
        const auto items = polar(c.items, c.fill, {10, 0}).items();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), c.want.size());
        for (std::size_t k = 0; k < c.want.size(); ++k)
            EXPECT_NEAR((*items)[k].rotation, c.want[k], 1e-12) << c.items << " over " << c.fill;
    }

    // Rings grow outward from the centre.
    ArrayParams rings = polar(4, 360, {10, 0});
    std::get<PolarArray>(rings.kind).rows = 2;
    std::get<PolarArray>(rings.kind).rowSpacing = 5;
    const auto ring_items = rings.items();
    ASSERT_TRUE(ring_items);
    expect_near((*ring_items)[4].position, {-5, 0, 0}, "ring 1");
    EXPECT_EQ((*ring_items)[4].j, 1U);

    // A centre on the origin: ring 0 collapses onto it, ring 1 starts on +X.
    ArrayParams centred = polar(4, 360, {0, 0});
    std::get<PolarArray>(centred.kind).rows = 2;
    std::get<PolarArray>(centred.kind).rowSpacing = 5;
    const auto centred_items = centred.items();
    ASSERT_TRUE(centred_items);
    for (std::size_t k = 0; k < 4; ++k) expect_near((*centred_items)[k].position, {0, 0, 0}, "ring 0");
    expect_near((*centred_items)[4].position, {5, 0, 0}, "ring 1 start");
    expect_near((*centred_items)[5].position, {0, 5, 0}, "ring 1 second");
}

TEST(ArrayItems, ItemEntities) {
    ArrayParams p = rect(2, 2, 10, 10);
    p.replaced = {{1, 0, 0, "B"}, {7, 7, 0, "Nowhere"}, {1, 0, 0, "C"}, {0, 1, 0, "D"}};
    Drawing d = Drawing::bare();
    d.handseed = 0x500;
    const auto entities = p.item_entities(d);
    ASSERT_TRUE(entities);
    ASSERT_EQ(entities->size(), 4U);
    EXPECT_EQ(d.handseed, 0x504U);
    const char* names[] = {"A", "C", "D", "A"};
    const auto placements = p.items();
    for (std::size_t k = 0; k < 4; ++k) {
        const ent::Entity& e = (*entities)[k];
        EXPECT_EQ(e.handle, ent::Handle{0x500 + k});
        EXPECT_EQ(e.common.layer, "0");
        EXPECT_EQ(e.common.color, plinwark_color::Color::by_block());
        EXPECT_EQ(e.common.linetype, "ByBlock");
        EXPECT_EQ(e.common.lineweight, ent::Lineweight::by_block());
        EXPECT_EQ(e.common.transparency, ent::Common{}.transparency);
        const auto* insert = e.kind.get_if<ent::KindId::Insert>();
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->block, names[k]);
        EXPECT_EQ(insert->insert, (*placements)[k].position);
        EXPECT_EQ(insert->scale, (Vec3{1, 1, 1}));
        EXPECT_TRUE(insert->attribs.empty());
        EXPECT_EQ(insert->cols, 1U);
        EXPECT_EQ(insert->rows, 1U);
    }
    // Rotations follow the placements.
    const auto turned = polar(4, 360, {10, 0}).item_entities(d);
    ASSERT_TRUE(turned);
    EXPECT_NEAR((*turned)[2].kind.get_if<ent::KindId::Insert>()->rotation, PI, 1e-12);

    // Nothing for an invalid record, and the seed stays.
    const std::uint64_t seed = d.handseed;
    EXPECT_FALSE(rect(0, 1, 1, 1).item_entities(d));
    EXPECT_EQ(d.handseed, seed);

    // A seed that cannot supply distinct handles for every item gives
    // nothing rather than repeating the last handle.
    d.handseed = std::numeric_limits<std::uint64_t>::max() - 2;
    EXPECT_FALSE(rect(3, 1, 1, 1).item_entities(d));
    EXPECT_EQ(d.handseed, std::numeric_limits<std::uint64_t>::max() - 2);
    EXPECT_TRUE(rect(2, 1, 1, 1).item_entities(d));
    EXPECT_EQ(d.handseed, std::numeric_limits<std::uint64_t>::max());
}

// ------------------------------------------------------ name synchronising

TEST(ArraySync, NamesFromTheBlocksReferences) {
    ArrayParams replaced = rect(2, 2, 1, 1);
    replaced.replaced = {{1, 0, 0, "Old"}, {1, 0, 0, "Older"}, {5, 5, 5, "Nowhere"}};
    struct Case {
        const char* what;
        ArrayParams params;
        std::vector<ent::Entity> entities;
        bool ok;
        std::string source;
    } cases[] = {
        {"case differs in ASCII only", rect(2, 2, 1, 1), references({"Abc", "ABC", "abc", "ABC"}), true, "Abc"},
        {"too few", rect(2, 2, 1, 1), references({"B", "B", "B"}), false, "A"},
        {"one too many", rect(2, 2, 1, 1), references({"B", "B", "B", "B", "B"}), false, "A"},
        {"non-ASCII case", rect(2, 1, 1, 1), references({"\xC3\x89t", "\xC3\xA9t"}), false, "A"},
        {"other names", rect(2, 1, 1, 1), references({"B", "C"}), false, "A"},
        {"invalid record", rect(0, 1, 1, 1), {}, false, "A"},
        {"replaced item", replaced, references({"Src", "Repl", "src", "SRC"}), true, "Src"},
    };
    for (auto& c : cases) {
        ArrayParams p = c.params;
        EXPECT_EQ(p.sync_names(std::span<const ent::Entity>(c.entities)), c.ok) << c.what;
        EXPECT_EQ(p.source, c.source) << c.what;
        // The same from an entity store.
        plinwark_doc::store::EntityStore store;
        for (const auto& e : c.entities) store.push(e);
        ArrayParams q = c.params;
        EXPECT_EQ(q.sync_names(store), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(p, q) << c.what;
        }
    }

    // The last entry naming the item takes the reference's name; the entry
    // naming no item is kept as it was.
    ArrayParams p = replaced;
    const auto entities = references({"Src", "Repl", "src", "SRC"});
    ASSERT_TRUE(p.sync_names(std::span<const ent::Entity>(entities)));
    EXPECT_EQ(p.replaced, (std::vector<ReplacedItem>{{1, 0, 0, "Old"}, {1, 0, 0, "Repl"}, {5, 5, 5, "Nowhere"}}));

    // Every item replaced: the source stays.
    ArrayParams all = rect(1, 1, 1, 1);
    all.replaced = {{0, 0, 0, "X"}};
    const auto one = references({"Y"});
    ASSERT_TRUE(all.sync_names(std::span<const ent::Entity>(one)));
    EXPECT_EQ(all.source, "A");
    EXPECT_EQ(all.replaced[0].block, "Y");

    // A line among the items, even at a replaced item's place.
    for (std::size_t at : {0U, 1U}) {
        ArrayParams q = replaced;
        auto with_line = references({"Src", "Repl", "Src", "Src"});
        with_line[at] = line(9);
        EXPECT_FALSE(q.sync_names(std::span<const ent::Entity>(with_line))) << at;
    }
}

TEST(ArraySync, DrawingLookupOfAnArrayReference) {
    Drawing d = Drawing::bare();
    plinwark_doc::tables::Block body = plinwark_doc::tables::Block::make("*U1");
    for (const auto& e : references({"Part", "part"})) body.entities.push(e);
    ArrayParams params = rect(2, 1, 5, 5);
    params.source = "Stale";
    body.array = params;
    d.blocks.insert_or_assign("*U1", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(body));
    d.blocks.insert_or_assign(
        "Plain", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(plinwark_doc::tables::Block::make("Plain")));

    const auto found = plinwark_doc::array::array_params(d, reference("*u1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, "Part");
    // The drawing keeps its own record unchanged.
    EXPECT_EQ(d.blocks.at("*U1")->array->source, "Stale");

    EXPECT_FALSE(plinwark_doc::array::array_params(d, line()));
    EXPECT_FALSE(plinwark_doc::array::array_params(d, reference("Plain")));
    EXPECT_FALSE(plinwark_doc::array::array_params(d, reference("Missing")));

    // The block gained an entity since the array was made.
    d.blocks.at("*U1").make_mut().entities.push(reference("Part", 3));
    EXPECT_FALSE(plinwark_doc::array::array_params(d, reference("*U1")));
}

}  // namespace array_test
