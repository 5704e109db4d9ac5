#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/tables/tablebreak.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tablebreak_test {

namespace {

namespace json = plinwark_support::json;
using namespace plinwark_doc::tables::tablebreak;

using Rows = std::vector<std::size_t>;

// Two columns (3 and 2 wide), rows of height 1, title and header rows, and
// break settings with a height of 3.5 placing parts to the right.
Table sample(std::size_t rows = 6) {
    Table t;
    t.colWidths = {3.0, 2.0};
    t.rowHeights.assign(rows, 1.0);
    t.title = true;
    t.header = true;
    TableBreak b;
    b.enabled = true;
    b.height = 3.5;
    b.repeatTop = true;
    b.repeatBottom = false;
    b.spacing = 0.5;
    b.direction = BreakDirection::Right;
    t.breaks = b;
    return t;
}

std::vector<Rows> rows_of(const std::vector<TablePart>& parts) {
    std::vector<Rows> out;
    for (const TablePart& p : parts) out.push_back(p.rows);
    return out;
}

std::vector<Vec2> origins_of(const std::vector<TablePart>& parts) {
    std::vector<Vec2> out;
    for (const TablePart& p : parts) out.push_back(p.origin);
    return out;
}

TEST(TableBreak, EmptyTableIsOnePartAtTheOrigin) {
    const Table t;
    const auto all = parts(t);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].rows.empty());
    EXPECT_EQ(all[0].origin, Vec2(0, 0));
    const Bounds2 box = bounds(t);
    EXPECT_EQ(box.min, Vec2(0, 0));
    EXPECT_EQ(box.max, Vec2(0, 0));
    EXPECT_FALSE(cell_at_point(t, {0, 0}).has_value());
    EXPECT_EQ(grip_points(t), std::vector<Vec2>{Vec2(0, 0)});
}

TEST(TableBreak, InactiveSettingsGiveOnePart) {
    Table disabled = sample();
    disabled.breaks->enabled = false;
    Table no_height = sample();
    no_height.breaks->height = 0.0;
    no_height.breaks->heights = {0.0, -1.0, std::numeric_limits<double>::infinity()};
    Table absent = sample();
    absent.breaks.reset();
    for (Table t : {disabled, no_height, absent}) {
        t.insert = {2, 7, 5};
        const auto all = parts(t);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].rows, (Rows{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(all[0].origin, Vec2(2, 7));
        EXPECT_EQ(grip_points(t), std::vector<Vec2>{Vec2(2, 7)});
        EXPECT_FALSE(breaking_active(t));
    }
}

TEST(TableBreak, DealsRowsOverPartsInEachDirection) {
    const std::vector<Rows> expected{{0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}};
    struct Case {
        BreakDirection direction;
        std::vector<Vec2> origins;
        Vec2 min;
        Vec2 max;
    };
    const Case cases[] = {
        {BreakDirection::Right, {{0, 0}, {5.5, 0}, {11, 0}, {16.5, 0}}, {0, -3}, {21.5, 0}},
        {BreakDirection::Down, {{0, 0}, {0, -3.5}, {0, -7}, {0, -10.5}}, {0, -13.5}, {5, 0}},
        {BreakDirection::Left, {{0, 0}, {-5.5, 0}, {-11, 0}, {-16.5, 0}}, {-16.5, -3}, {5, 0}},
    };
    for (const Case& c : cases) {
        Table t = sample();
        t.breaks->direction = c.direction;
        const auto all = parts(t);
        EXPECT_EQ(rows_of(all), expected);
        EXPECT_EQ(origins_of(all), c.origins);
        const Bounds2 box = bounds(t);
        EXPECT_EQ(box.min, c.min);
        EXPECT_EQ(box.max, c.max);
        std::vector<Vec2> grips{{0, 0}};
        grips.insert(grips.end(), c.origins.begin() + 1, c.origins.end());
        EXPECT_EQ(grip_points(t), grips);
    }
}

TEST(TableBreak, CellAtPointFindsTableRowsAndColumns) {
    const Table t = sample();
    struct Case {
        Vec2 p;
        std::optional<CellIndex> cell;
    };
    const Case cases[] = {
        {{6, -2.5}, CellIndex{3, 0}},       {{6, -0.5}, CellIndex{0, 0}},  // the repeated title row
        {{5.2, -1}, std::nullopt},                                         // in the spacing between parts
        {{3, -1.5}, CellIndex{1, 0}},  // the line between columns belongs to the left one
        {{1, -1}, CellIndex{0, 0}},    // the line between rows belongs to the upper one
        {{4, -2.5}, CellIndex{2, 1}},       {{21.5, -3}, CellIndex{5, 1}}, {{21.6, -1}, std::nullopt},
        {{1, -3.1}, std::nullopt},          {{1, 0.1}, std::nullopt},      {{-0.0, -0.0}, CellIndex{0, 0}},
        {{std::nan(""), -1}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_at_point(t, c.p), c.cell) << c.p.x << ", " << c.p.y;
}

TEST(TableBreak, RepeatFlagsShapeTheParts) {
    Table no_repeat = sample();
    no_repeat.breaks->repeatTop = false;
    EXPECT_EQ(rows_of(parts(no_repeat)), (std::vector<Rows>{{0, 1, 2}, {3, 4, 5}}));

    Table bottom = sample();
    bottom.breaks->repeatBottom = true;
    EXPECT_EQ(rows_of(parts(bottom)), (std::vector<Rows>{{0, 1, 2, 5}, {0, 1, 3, 5}, {0, 1, 4, 5}}));

    // Three rows with title and header leave no bottom row.
    Table short_table = sample(3);
    short_table.breaks->repeatBottom = true;
    EXPECT_EQ(rows_of(parts(short_table)), (std::vector<Rows>{{0, 1, 2}}));

    // Only header rows: no body rows to deal out.
    Table headers_only = sample(2);
    EXPECT_EQ(rows_of(parts(headers_only)), (std::vector<Rows>{{0, 1}}));
}

TEST(TableBreak, RowsHigherThanTheLimitGetAPartOfTheirOwn) {
    Table t = sample(4);
    t.rowHeights = {1, 1, 5, 1};
    EXPECT_EQ(rows_of(parts(t)), (std::vector<Rows>{{0, 1, 2}, {0, 1, 3}}));
    // A height that is not a positive finite number counts as 0.
    t.rowHeights = {1, 1, 1.5, std::nan(""), -4, 1};
    EXPECT_EQ(rows_of(parts(t)), (std::vector<Rows>{{0, 1, 2, 3, 4}, {0, 1, 5}}));
}

TEST(TableBreak, PartHeightsOverrideTheCommonHeight) {
    Table t;
    t.colWidths = {1};
    t.rowHeights.assign(9, 1.0);
    TableBreak b;
    b.enabled = true;
    b.height = 3;
    b.heights = {2, 4};
    t.breaks = b;
    EXPECT_EQ(rows_of(parts(t)), (std::vector<Rows>{{0, 1}, {2, 3, 4, 5}, {6, 7, 8}}));

    // An active break whose first part has no limit takes every row there.
    t.breaks->height = 0;
    t.breaks->heights = {0, 2};
    EXPECT_TRUE(breaking_active(t));
    EXPECT_EQ(rows_of(parts(t)), (std::vector<Rows>{{0, 1, 2, 3, 4, 5, 6, 7, 8}}));
}

TEST(TableBreak, OffsetsMoveOnePartEach) {
    Table t = sample();
    t.breaks->offsets = {{1, 2}};
    EXPECT_EQ(origins_of(parts(t)), (std::vector<Vec2>{{0, 0}, {6.5, 2}, {11, 0}, {16.5, 0}}));
    t.breaks->offsets = {{std::nan(""), 0}, {0, std::numeric_limits<double>::infinity()}, {-1, -1}};
    EXPECT_EQ(origins_of(parts(t)), (std::vector<Vec2>{{0, 0}, {5.5, 0}, {11, 0}, {15.5, -1}}));
    // Moving down uses the height of the part before, not its offset.
    t.breaks->direction = BreakDirection::Down;
    t.breaks->offsets = {{1, 2}};
    EXPECT_EQ(origins_of(parts(t)), (std::vector<Vec2>{{0, 0}, {1, -1.5}, {0, -7}, {0, -10.5}}));
}

TEST(TableBreak, AtMostOneThousandParts) {
    Table t;
    t.colWidths = {1};
    t.rowHeights.assign(2000, 1.0);
    TableBreak b;
    b.enabled = true;
    b.height = 1;
    t.breaks = b;
    const auto all = parts(t);
    ASSERT_EQ(all.size(), MAX_PARTS);
    for (std::size_t k = 0; k < 999; ++k) ASSERT_EQ(all[k].rows, Rows{k});
    ASSERT_EQ(all[999].rows.size(), 1001u);
    EXPECT_EQ(all[999].rows.front(), 999u);
    EXPECT_EQ(all[999].rows.back(), 1999u);
}

TEST(TableBreak, OnlyTheFirstTenThousandRowsAreDivided) {
    Table t;
    t.colWidths = {1};
    t.rowHeights.assign(12'000, 1.0);
    const auto whole = parts(t);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].rows.size(), MAX_DIVIDED_ROWS);
    EXPECT_EQ(bounds(t).min, Vec2(0, -10'000));
    EXPECT_EQ(cell_at_point(t, {0.5, -9'999.5}), (CellIndex{9'999, 0}));
    EXPECT_FALSE(cell_at_point(t, {0.5, -10'500}).has_value());

    TableBreak b;
    b.enabled = true;
    b.height = 100;
    b.repeatBottom = true;
    t.breaks = b;
    const auto broken = parts(t);
    ASSERT_FALSE(broken.empty());
    for (const TablePart& p : broken) ASSERT_EQ(p.rows.back(), 9'999u);
    EXPECT_EQ(broken.front().rows.front(), 0u);
    EXPECT_EQ(broken.back().rows[broken.back().rows.size() - 2], 9'998u);
}

TEST(TableBreakJson, ReadsDefaultsAndRefusesUnknownDirections) {
    const auto empty = json::from_text<TableBreak>("{}");
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_FALSE(empty->enabled);
    EXPECT_EQ(empty->direction, BreakDirection::Right);
    EXPECT_TRUE(empty->repeatTop);
    EXPECT_FALSE(empty->repeatBottom);
    EXPECT_EQ(empty->height, 0.0);
    EXPECT_EQ(empty->spacing, 0.5);
    EXPECT_TRUE(empty->heights.empty());
    EXPECT_TRUE(empty->offsets.empty());

    const auto down = json::from_text<TableBreak>(R"({"direction":"Down"})");
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error().text(), "unknown variant `Down`, expected one of `right`, `left`, `down`");
    const auto boxed = json::from_text<TableBreak>(R"({"direction":{"down":null}})");
    ASSERT_TRUE(boxed) << boxed.error().message();
    EXPECT_EQ(boxed->direction, BreakDirection::Down);

    TableBreak b = *sample().breaks;
    b.heights = {2, 4};
    b.offsets = {{1, 2}};
    EXPECT_EQ(json::to_text(b),
              R"({"enabled":true,"direction":"right","repeatTop":true,"repeatBottom":false,"height":3.5,)"
              R"("heights":[2.0,4.0],"spacing":0.5,"offsets":[{"x":1.0,"y":2.0}]})");

    const auto link = json::from_text<DataLink>(R"({"startRow":3})");
    ASSERT_TRUE(link) << link.error().message();
    EXPECT_EQ(*link, (DataLink{"", 3}));
    EXPECT_EQ(json::to_text(DataLink{"a.csv", 2}), R"({"path":"a.csv","startRow":2})");
}

}  // namespace

}  // namespace tablebreak_test
