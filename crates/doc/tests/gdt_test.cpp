#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/gdt.hpp"
#include "plinwark_doc/entity/gdt_layout.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace gdt_test {

using namespace plinwark_doc::entity;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
using plinwark_doc::tables::DimStyle;
using plinwark_doc::tables::TextStyle;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

GdtRun T(std::string s) { return GdtRun::text(std::move(s)); }
GdtRun S(GdtSymbol s) { return GdtRun::symbol(s); }

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The texts of a parsed frame, one string per cell, symbols as "<name>".
std::vector<std::vector<std::string>> flat(const std::vector<GdtRow>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const GdtRow& row : rows) {
        auto& r = out.emplace_back();
        for (const GdtCell& cell : row) {
            std::string s;
            for (const GdtRun& run : cell) {
                if (const auto sym = run.as_symbol()) {
                    s += "<" + std::string(name(*sym)) + ">";
                } else {
                    s += *run.as_text();
                }
            }
            r.push_back(s);
        }
    }
    return out;
}

using Flat = std::vector<std::vector<std::string>>;

void expect_near(Vec2 a, Vec2 b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// The two points of a border.
std::pair<Vec2, Vec2> ends(const GdtPrim& p) {
    const auto& pl = std::get<GdtPrim::Polyline>(p.shape);
    EXPECT_EQ(pl.points.size(), 2u);
    return {pl.points.at(0), pl.points.at(1)};
}

// Every text measures 0.7 per character at height 1, scaled with the height.
const GdtWidthFn per_char = [](std::string_view s, double h) { return 0.7 * h * static_cast<double>(s.size()); };

}  // namespace

// ----------------------------------------------------------------- symbols

TEST(GdtSymbol, NamesAndLetters) {
    const char* names[] = {"position",
                           "concentricity",
                           "symmetry",
                           "parallelism",
                           "perpendicularity",
                           "angularity",
                           "cylindricity",
                           "flatness",
                           "circularity",
                           "straightness",
                           "surfaceprofile",
                           "lineprofile",
                           "circularrunout",
                           "totalrunout",
                           "diameter",
                           "mmc",
                           "lmc",
                           "rfs",
                           "projected"};
    const std::string letters = "jrifbagceudkhtnmlsp";
    for (std::size_t i = 0; i < GDT_SYMBOL_COUNT; ++i) {
        const auto s = static_cast<GdtSymbol>(i);
        EXPECT_EQ(name(s), names[i]);
        EXPECT_EQ(font_letter(s), letters[i]);
        EXPECT_EQ(parse_gdt_symbol(names[i]), s);
        EXPECT_EQ(gdt_symbol_from_code(static_cast<char32_t>(letters[i])), s);
    }
    // o, q, every letter after u, upper case and other characters name none.
    for (char32_t c : {U'o', U'q', U'v', U'w', U'z', U'J', U'A', U'0', U' ', U'\u00f8'}) {
        EXPECT_EQ(gdt_symbol_from_code(c), std::nullopt);
    }
}

TEST(GdtSymbol, ParseNames) {
    const std::optional<GdtSymbol> none;
    struct Case {
        const char* text;
        std::optional<GdtSymbol> symbol;
    } cases[] = {
        {"True Position", GdtSymbol::Position},
        {"true_position", GdtSymbol::Position},
        {"TRUE-POSITION", GdtSymbol::Position},
        {"pos", GdtSymbol::Position},
        {"Coaxiality", GdtSymbol::Concentricity},
        {"roundness", GdtSymbol::Circularity},
        {"Profile of a Surface", GdtSymbol::SurfaceProfile},
        {"profile", GdtSymbol::SurfaceProfile},
        {"surface", GdtSymbol::SurfaceProfile},
        {"profile-of-a-line", GdtSymbol::LineProfile},
        {"LINE", GdtSymbol::LineProfile},
        {"runout", GdtSymbol::CircularRunout},
        {"Total", GdtSymbol::TotalRunout},
        {"dia", GdtSymbol::Diameter},
        {"\u00d8", GdtSymbol::Diameter},  // capital Ø lower-cases to ø
        {"\u00f8", GdtSymbol::Diameter},
        {"\u2300", GdtSymbol::Diameter},
        {"%%C", GdtSymbol::Diameter},
        {"M", GdtSymbol::Mmc},
        {"l", GdtSymbol::Lmc},
        {" s ", GdtSymbol::Rfs},
        {"Perpendicular", none},
        {"Maximum", none},
        {"", none},
        {"   ", none},
        {"positions", none},
        {"pos\t", none},
        {"\xff", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_gdt_symbol(c.text), c.symbol);
    }
}

// ------------------------------------------------------------ frame parsing

TEST(GdtParse, FeatureControlFrame) {
    const std::vector<GdtRow> rows = parse_frame("{\\Fgdt;j}%%v%%c0.05{\\Fgdt;m}%%vA");
    const std::vector<GdtRow> expected{{
        {S(GdtSymbol::Position)},
        {S(GdtSymbol::Diameter), T("0.05"), S(GdtSymbol::Mmc)},
        {T("A")},
    }};
    EXPECT_EQ(rows, expected);
}

TEST(GdtParse, Markup) {
    struct Case {
        const char* text;
        Flat rows;
    } cases[] = {
        {"ab%%vcd^Jef", {{"ab", "cd"}, {"ef"}}},
        {"x%%%y", {{"x%y"}}},
        {"%%d45", {{"\u00b045"}}},
        {"%%p0.1%%D%%P", {{"\u00b10.1\u00b0\u00b1"}}},
        {"%%C5", {{"<diameter>5"}}},
        {"a%%Vb", {{"a", "b"}}},
        {"%%x%%Q", {{"%%x%%q"}}},
        {"%%\u00c9", {{"%%\u00e9"}}},
        {"50%", {{"50%"}}},
        {"a%", {{"a%"}}},
        {"a%%", {{"a"}}},
        {"a%%v", {{"a", ""}}},
        {"", {{""}}},
        {"a^jb^Jc\\Pd\ne", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}},
        {"a^b^", {{"a^b^"}}},
        {"a\r\nb\r", {{"a"}, {"b"}}},
        {"\\\\\\{\\}", {{"\\{}"}}},
        {"a\\~b", {{"a b"}}},
        {"a\\qb", {{"a\\qb"}}},
        {"a\\pb", {{"a\\pb"}}},
        {"a\\", {{"a"}}},
        {"a\\H2.5;b\\A1;c\\C1;\\c2;\\Q15;\\S1^2;\\T1.1;\\W0.8;d", {{"abcd"}}},
        {"a\\H2.5", {{"a"}}},
        {"a\\Fgdt", {{"a"}}},
        {"\\Lu\\lv\\Ow\\ox\\Ky\\kz", {{"uvwxyz"}}},
        {"\\L", {{""}}},
        {"{a}", {{"a"}}},
        // The symbol font.
        {"{\\Fgdt;a}b", {{"<angularity>b"}}},
        {"\\Fgdt;jab", {{"<position><angularity><perpendicularity>"}}},
        {"\\Fgdt;oq vz", {{"oq vz"}}},
        {"\\Fgdt;J", {{"J"}}},
        {"\\fGDT ;j", {{"<position>"}}},
        {"\\F gdtsymbols |b0|i0;j", {{"<position>"}}},
        {"\\Fgd;j", {{"j"}}},
        {"\\Fgdt;j\\Farial|b1;j", {{"<position>j"}}},
        {"\\Fgdt;j}j", {{"<position>j"}}},
        {"{\\Fgdt;{j}j}j", {{"<position><position>j"}}},
        {"{\\Fgdt;j\\Fgdt;", {{"<position>"}}},
        {"\\Fgdt;\\\\j", {{"\\<position>"}}},
        {"\\Fgdt;%%cn", {{"<diameter><diameter>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(flat(parse_frame(c.text)), c.rows);
    }
}

TEST(GdtParse, TextRunsMerge) {
    // Everything appended after a text run extends it: no two text runs in a
    // row.
    const std::vector<GdtRow> rows = parse_frame("a%%db\\{c\\~{d}");
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0][0], (GdtCell{T("a\u00b0b{c d")}));
}

TEST(GdtParse, CellAndRowLimits) {
    // Thirteen cells: the twelfth separator is ignored.
    std::string thirteen = "c0";
    for (int i = 1; i < 13; ++i) thirteen += "%%vc" + std::to_string(i);
    const auto row = flat(parse_frame(thirteen));
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(row[0].size(), GDT_MAX_CELLS);
    EXPECT_EQ(row[0][10], "c10");
    EXPECT_EQ(row[0][11], "c11c12");

    // Exactly twelve cells all stay apart.
    std::string twelve = "c0";
    for (int i = 1; i < 12; ++i) twelve += "%%vc" + std::to_string(i);
    EXPECT_EQ(flat(parse_frame(twelve))[0].back(), "c11");

    // Nine rows: parsing stops at the eighth row break.
    std::string nine = "r0";
    for (int i = 1; i < 9; ++i) nine += "^Jr" + std::to_string(i);
    const auto rows = flat(parse_frame(nine + "%%vlost"));
    ASSERT_EQ(rows.size(), GDT_MAX_ROWS);
    EXPECT_EQ(rows.back(), std::vector<std::string>{"r7"});

    // Each row has its own cell count.
    const auto wide = flat(parse_frame(repeat("x%%v", 20) + "^J" + repeat("y%%v", 3)));
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].size(), GDT_MAX_CELLS);
    EXPECT_EQ(wide[1].size(), 4u);
}

TEST(GdtParse, OnlyTheFirstCharactersAreRead) {
    const auto long_text = flat(parse_frame(std::string(5000, 'a') + "%%vb"));
    ASSERT_EQ(long_text.size(), 1u);
    ASSERT_EQ(long_text[0].size(), 1u);
    EXPECT_EQ(long_text[0][0], std::string(GDT_MAX_FRAME_CHARS, 'a'));

    // Characters, not bytes, are counted: 4096 two-byte characters are read
    // whole, the separator after them is not.
    const std::string oe = "\u00f8";
    const auto wide_chars = flat(parse_frame(repeat(oe, 4096) + "%%vb"));
    ASSERT_EQ(wide_chars[0].size(), 1u);
    EXPECT_EQ(wide_chars[0][0], repeat(oe, 4096));

    // A "%%" cut off by the limit ends parsing.
    const auto cut = flat(parse_frame(std::string(4094, 'a') + "%%v"));
    EXPECT_EQ(cut, (Flat{{std::string(4094, 'a')}}));
}

TEST(GdtParse, HostileInputStaysBounded) {
    // Deep braces: only 64 states are saved, and unmatched closings reset
    // the font.
    const auto deep = parse_frame("\\Fgdt;" + repeat("{", 100) + repeat("}", 200) + "j");
    EXPECT_EQ(flat(deep), (Flat{{"j"}}));
    const auto restored = parse_frame("\\Fgdt;" + repeat("{", 64) + repeat("}", 64) + "j");
    EXPECT_EQ(flat(restored), (Flat{{"<position>"}}));
    // Beyond 64 a "{" saves nothing, but its "}" still restores a saved
    // state: 65 opening braces inside the symbol font need 64 closings to
    // leave the font on, the 65th turns it off.
    const auto over = parse_frame("\\Fgdt;" + repeat("{", 65) + repeat("}", 65) + "j");
    EXPECT_EQ(flat(over), (Flat{{"j"}}));

    // Bytes that are not UTF-8 are carried through as text.
    const auto bad = parse_frame("a\xff\xc3%%vb\xe2\x82");
    EXPECT_EQ(flat(bad), (Flat{{"a\xff\xc3", "b\xe2\x82"}}));

    // Many rows and cells and codes without end.
    const auto rows = parse_frame(repeat("%%v^J\\H;{\\Fgdt;n}", 1000));
    EXPECT_LE(rows.size(), GDT_MAX_ROWS);
    for (const GdtRow& r : rows) {
        EXPECT_GE(r.size(), 1u);
        EXPECT_LE(r.size(), GDT_MAX_CELLS);
    }
    EXPECT_EQ(flat(parse_frame(repeat("\\", 5001))).size(), 1u);
}

// ------------------------------------------------------- escape and compose

TEST(GdtEscape, Cases) {
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"50%", "50%%%"},           {"{x}", "\\{x\\}"},           {"a\\b", "a\\\\b"},
        {"a^Jb\nc\rd", "a Jb c d"}, {"\u00f8 0.1", "\u00f8 0.1"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escape(c.text), c.escaped);
    }
    EXPECT_EQ(escape(std::string(300, 'x')), std::string(GDT_MAX_ESCAPE_CHARS, 'x'));
    EXPECT_EQ(escape(repeat("\u00f8", 300)), repeat("\u00f8", 256));
    EXPECT_EQ(escape(std::string(300, '%')), repeat("%%%", 256));
}

TEST(GdtCompose, Cases) {
    GdtLine only_tol2;
    only_tol2.tol2 = GdtTol{"0.1", std::nullopt, false};

    GdtLine fourth_datum_only;
    fourth_datum_only.datums = {GdtDatum{" ", std::nullopt}, GdtDatum{"", std::nullopt}, GdtDatum{"", std::nullopt},
                                GdtDatum{"D", std::nullopt}};

    GdtLine full;
    full.symbol = GdtSymbol::Position;
    full.tol1 = GdtTol{" 0.05 ", std::string("MMC"), true};
    full.tol2 = GdtTol{"", std::string("Maximum"), false};
    full.datums = {GdtDatum{"A", std::string("l")}, GdtDatum{" B ", std::nullopt}, GdtDatum{"C", std::string("rfs")},
                   GdtDatum{"D", std::nullopt}};

    GdtLine diameter_only;
    diameter_only.tol1 = GdtTol{"  ", std::nullopt, true};

    GdtLine material_only;
    material_only.tol1 = GdtTol{"", std::string("L M C"), false};
    material_only.tol2 = GdtTol{"", std::string("diameter"), false};

    GdtLine escaped;
    escaped.symbol = GdtSymbol::Flatness;
    escaped.tol1 = GdtTol{"5%{^}", std::nullopt, false};

    struct Case {
        const char* what;
        GdtFrame frame;
        std::string text;
    } cases[] = {
        {"only tol2", GdtFrame{{only_tol2}, "", false, ""}, "%%v%%v0.1"},
        {"fourth datum only", GdtFrame{{fourth_datum_only}, "", false, ""}, ""},
        {"full", GdtFrame{{full}, "", false, ""},
         "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%v%%vA{\\Fgdt;l}%%vB%%vC{\\Fgdt;s}"},
        {"diameter only", GdtFrame{{diameter_only}, "", false, ""}, "%%v{\\Fgdt;n}"},
        {"material only", GdtFrame{{material_only}, "", false, ""}, "%%v{\\Fgdt;l}"},
        {"escaped", GdtFrame{{escaped}, "", false, ""}, "{\\Fgdt;c}%%v5%%%\\{ \\}"},
        {"two lines and extra rows", GdtFrame{{only_tol2, fourth_datum_only, only_tol2}, " 12 ", true, " A "},
         "%%v%%v0.1^J%%v%%v0.1^J12{\\Fgdt;p}^JA"},
        {"projected alone", GdtFrame{{}, "  ", true, ""}, "{\\Fgdt;p}"},
        {"height alone", GdtFrame{{}, "8", false, ""}, "8"},
        {"blank", GdtFrame{{}, " ", false, "\t"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compose_frame(c.frame), c.text);
    }
}

TEST(GdtCompose, RoundTrip) {
    GdtLine a;
    a.symbol = GdtSymbol::TotalRunout;
    a.tol1 = GdtTol{"0.02 x 45\u00b0", std::string("m"), true};
    a.tol2 = GdtTol{"50% {max}\\", std::string("s"), false};
    a.datums = {GdtDatum{"A-B", std::string("lmc")}, GdtDatum{"C", std::nullopt}, GdtDatum{"D", std::string("mmc")}};
    GdtLine b;
    b.symbol = GdtSymbol::Parallelism;
    b.tol1 = GdtTol{"0.1", std::nullopt, false};
    b.datums = {GdtDatum{"E", std::nullopt}};
    const GdtFrame frame{{a, b}, "15", true, "F"};

    const std::vector<GdtRow> rows = parse_frame(compose_frame(frame));
    const std::vector<GdtRow> expected{
        {{S(GdtSymbol::TotalRunout)},
         {S(GdtSymbol::Diameter), T("0.02 x 45\u00b0"), S(GdtSymbol::Mmc)},
         {T("50% {max}\\"), S(GdtSymbol::Rfs)},
         {T("A-B"), S(GdtSymbol::Lmc)},
         {T("C")},
         {T("D"), S(GdtSymbol::Mmc)}},
        {{S(GdtSymbol::Parallelism)}, {T("0.1")}, {}, {T("E")}},
        {{T("15"), S(GdtSymbol::Projected)}},
        {{T("F")}},
    };
    EXPECT_EQ(rows, expected);

    // Markup characters and letters of the symbol font in user text stay
    // text.
    GdtLine tricky;
    tricky.tol1 = GdtTol{"%%v\\P{\\Fgdt;j}jab", std::nullopt, false};
    EXPECT_EQ(parse_frame(compose_frame(GdtFrame{{tricky}, "", false, ""})),
              (std::vector<GdtRow>{{{}, {T("%%v\\P{\\Fgdt;j}jab")}}}));
}

// ------------------------------------------------------------------ layout

TEST(GdtLayout, SingleTextCell) {
    const GdtLayout l = layout_frame("A", per_char, 0, 0, 0, 1.0, 0.5);
    const std::pair<Vec2, Vec2> borders[] = {
        {{0, 1}, {0, -1}}, {{2, 1}, {2, -1}}, {{0, 1}, {2, 1}}, {{0, -1}, {2, -1}}};
    ASSERT_EQ(l.borders.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto [a, b] = ends(l.borders[i]);
        expect_near(a, borders[i].first);
        expect_near(b, borders[i].second);
    }
    EXPECT_TRUE(l.strokes.empty());
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "A");
    expect_near(l.texts[0].at, {0.65, -0.5});
    EXPECT_EQ(l.texts[0].height, 1.0);
    EXPECT_EQ(l.texts[0].rotation, 0.0);
    EXPECT_EQ(l.bounds.min, (Vec2{0, -1}));
    EXPECT_EQ(l.bounds.max, (Vec2{2, 1}));
}

TEST(GdtLayout, SymbolCell) {
    const GdtLayout l = layout_frame("{\\Fgdt;j}", per_char, 0, 0, 0, 1.0, 1.0);
    const auto [a, b] = ends(l.borders.at(1));
    expect_near(a, {3, 1});
    expect_near(b, {3, -1});
    ASSERT_EQ(l.strokes.size(), 3u);
    const auto& c = std::get<GdtPrim::Circle>(l.strokes[0].shape);
    EXPECT_DOUBLE_EQ(c.radius, 0.3);
    expect_near(c.center, {1.5, 0.0});
    EXPECT_TRUE(l.texts.empty());
}

TEST(GdtLayout, RunsAreCentredAndSpaced) {
    // Diameter symbol, "0.05" (2.8 wide), mmc symbol at height 1, gap 0.5:
    // content 1 + 2.8 + 1 + 2 * 0.25 = 5.3, cell 6.3.
    const GdtLayout l = layout_frame("%%c0.05{\\Fgdt;m}", per_char, 0, 0, 0, 1.0, 0.5);
    ASSERT_EQ(l.texts.size(), 1u);
    expect_near(l.texts[0].at, {0.5 + 1.25, -0.5});
    // Diameter: circle and line; mmc: circle and polyline.
    ASSERT_EQ(l.strokes.size(), 4u);
    expect_near(std::get<GdtPrim::Circle>(l.strokes[0].shape).center, {1.0, 0.0});
    expect_near(std::get<GdtPrim::Circle>(l.strokes[2].shape).center, {0.5 + 1.25 + 2.8 + 0.25 + 0.5, 0.0});
    expect_near(l.bounds.max, {6.3, 1.0});
}

TEST(GdtLayout, RowsStackWithTopBordersWhereWider) {
    // Cell widths are 2 at height 1 unless the text is wider; "xxxx" is 2.8
    // plus the margins of 0.25.
    struct Case {
        const char* text;
        double first_right;
        double second_right;
        bool second_top;
    } cases[] = {
        {"a%%vb^Ja%%vb%%vc", 4, 6, true},
        {"a%%vb%%vc^Ja%%vb", 6, 4, false},
        {"a%%vb^Ja%%vb", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GdtLayout l = layout_frame(c.text, per_char, 0, 0, 0, 1.0, 0.25);
        const std::size_t first_cells = static_cast<std::size_t>(c.first_right / 2);
        const std::size_t second_cells = static_cast<std::size_t>(c.second_right / 2);
        ASSERT_EQ(l.borders.size(), first_cells + 3 + second_cells + 2 + (c.second_top ? 1 : 0));
        // First row: left borders, right, top, bottom.
        std::size_t i = first_cells;
        expect_near(ends(l.borders[i]).first, {c.first_right, 1});
        expect_near(ends(l.borders[i + 1]).second, {c.first_right, 1});
        expect_near(ends(l.borders[i + 2]).second, {c.first_right, -1});
        // Second row, from y -1 to -3.
        i += 3;
        expect_near(ends(l.borders[i]).first, {0, -1});
        expect_near(ends(l.borders[i]).second, {0, -3});
        i += second_cells;
        expect_near(ends(l.borders[i]).first, {c.second_right, -1});
        ++i;
        if (c.second_top) {
            expect_near(ends(l.borders[i]).first, {c.first_right, -1});
            expect_near(ends(l.borders[i]).second, {c.second_right, -1});
            ++i;
        }
        expect_near(ends(l.borders[i]).first, {0, -3});
        expect_near(ends(l.borders[i]).second, {c.second_right, -3});
        EXPECT_EQ(l.bounds.min, (Vec2{0, -3}));
        EXPECT_EQ(l.bounds.max, (Vec2{std::max(c.first_right, c.second_right), 1}));
    }
}

TEST(GdtLayout, BlankCellsAndRowsAreDropped) {
    // A cell of spaces gives nothing; blank cells between others vanish.
    const GdtLayout spaces = layout_frame("   ", per_char, 5, 6, 0, 1, 0.5);
    EXPECT_TRUE(spaces.borders.empty());
    EXPECT_TRUE(spaces.texts.empty());
    EXPECT_EQ(spaces.bounds.min, (Vec2{5, 6}));
    EXPECT_EQ(spaces.bounds.max, (Vec2{5, 6}));

    for (const char* empty : {"", "%%v%%v", "^J^J", "\\H2;", " %%v ^J\t"}) {
        SCOPED_TRACE(empty);
        const GdtLayout l = layout_frame(empty, per_char, 5, 6, 1.0, 1, 0.5);
        EXPECT_EQ(l, (GdtLayout{{}, {}, {}, plinwark_geom::Bounds2::from_points({Vec2{5, 6}})}));
    }

    // Blank rows and cells do not take places: "b" lands in the first row's
    // second cell, "c" in the second row.
    const GdtLayout l = layout_frame(" %%va%%v %%vb^J ^Jc", per_char, 0, 0, 0, 1, 0.5);
    ASSERT_EQ(l.texts.size(), 3u);
    expect_near(l.texts[1].at, {2 + 0.65, -0.5});
    expect_near(l.texts[2].at, {0.65, -2.5});
}

TEST(GdtLayout, HeightAndMargin) {
    // The width function reports 3 text heights so the cell width shows the
    // margin: 2m + 3h.
    const GdtWidthFn three = [](std::string_view, double h) { return 3.0 * h; };
    struct Case {
        double height;
        double gap;
        double h;
        double m;
    } cases[] = {
        {1, 0.5, 1, 0.5},
        {0, 0.5, 0.18, 2 * 0.18},
        {-2, 0.09, 0.18, 0.09},
        {NaN, 0.09, 0.18, 0.09},
        {INF, 0.01, 0.18, 0.25 * 0.18},
        {1e13, 1e12, 1e12, 1e12},
        {1, 0, 1, 0.25},
        {1, 10, 1, 2},
        {1, NaN, 1, 0.5},
        {1, -INF, 1, 0.5},
        {1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.gap);
        const GdtLayout l = layout_frame("x", three, 0, 0, 0, c.height, c.gap);
        ASSERT_EQ(l.texts.size(), 1u);
        EXPECT_DOUBLE_EQ(l.texts[0].height, c.h);
        EXPECT_DOUBLE_EQ(l.bounds.max.x, 2 * c.m + 3 * c.h);
        EXPECT_DOUBLE_EQ(l.bounds.max.y, c.h);
        EXPECT_DOUBLE_EQ(l.texts[0].at.x, c.m);
    }
}

TEST(GdtLayout, TextWidthsAreBounded) {
    struct Case {
        double width;
        double cell;
    } cases[] = {
        {NaN, 2}, {-5, 2}, {INF, 2}, {-INF, 2}, {1e9, 4096 + 1}, {1.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const double w = c.width;
        const GdtWidthFn fixed = [w](std::string_view, double) { return w; };
        const GdtLayout l = layout_frame("x", fixed, 0, 0, 0, 1, 0.5);
        EXPECT_DOUBLE_EQ(l.bounds.max.x, c.cell);
    }
    // No width function measures every text as 0.
    EXPECT_DOUBLE_EQ(layout_frame("x", GdtWidthFn{}, 0, 0, 0, 1, 0.5).bounds.max.x, 2.0);
}

TEST(GdtLayout, Rotation) {
    const double X = 10, Y = 20;
    const GdtLayout l = layout_frame("A%%v{\\Fgdt;p}", per_char, X, Y, PI / 2, 1.0, 0.5);
    // Frame point (2, 1), the top of the second cell's left border, lands at
    // (X - 1, Y + 2).
    expect_near(ends(l.borders.at(1)).first, {X - 1, Y + 2});
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(l.texts[0].rotation, PI / 2);
    expect_near(l.texts[0].at, {X + 0.5, Y + 0.65});
    // The projected symbol's arc, from -90 to 90 degrees, turns with the
    // frame.
    const auto& arc = std::get<GdtPrim::Arc>(l.strokes.at(2).shape);
    EXPECT_NEAR(arc.start, 0.0, 1e-15);
    EXPECT_NEAR(arc.end, PI, 1e-15);
    EXPECT_NEAR(l.bounds.min.x, X - 1, 1e-12);
    EXPECT_NEAR(l.bounds.max.x, X + 1, 1e-12);
    EXPECT_NEAR(l.bounds.min.y, Y, 1e-12);
    EXPECT_NEAR(l.bounds.max.y, Y + 4, 1e-12);

    // A non-finite rotation counts as 0 and a non-finite insertion point as
    // the origin.
    const GdtLayout plain = layout_frame("A", per_char, 0, 0, 0, 1.0, 0.5);
    EXPECT_EQ(layout_frame("A", per_char, 0, 0, NaN, 1.0, 0.5), plain);
    EXPECT_EQ(layout_frame("A", per_char, INF, 3, 0, 1.0, 0.5), plain);
    EXPECT_EQ(layout_frame("A", per_char, 3, NaN, INF, 1.0, 0.5), plain);
}

TEST(GdtLayout, SymbolStrokes) {
    for (std::size_t i = 0; i < GDT_SYMBOL_COUNT; ++i) {
        const auto s = static_cast<GdtSymbol>(i);
        SCOPED_TRACE(name(s));
        const std::vector<GdtPrim> prims = symbol_prims(s);
        EXPECT_FALSE(prims.empty());
        // Every point lies in (or, for the tilted cylinder lines, just
        // beyond) the unit box.
        auto inside = [](Vec2 p) {
            EXPECT_GE(p.x, -0.1);
            EXPECT_LE(p.x, 1.1);
            EXPECT_GE(p.y, -0.1);
            EXPECT_LE(p.y, 1.1);
        };
        for (const GdtPrim& p : prims) {
            std::visit(
                [&](const auto& shape) {
                    using Shape = std::decay_t<decltype(shape)>;
                    if constexpr (std::is_same_v<Shape, GdtPrim::Polyline>) {
                        EXPECT_GE(shape.points.size(), 2u);
                        for (Vec2 q : shape.points) inside(q);
                    } else if constexpr (std::is_same_v<Shape, GdtPrim::Triangle>) {
                        inside(shape.a);
                        inside(shape.b);
                        inside(shape.c);
                    } else {
                        inside(shape.center);
                        EXPECT_GT(shape.radius, 0.0);
                    }
                },
                p.shape);
        }
    }

    // The cylinder lines are unit long at 65 degrees.
    const auto cyl = symbol_prims(GdtSymbol::Cylindricity);
    for (std::size_t k : {1u, 2u}) {
        const auto& pts = std::get<GdtPrim::Polyline>(cyl[k].shape).points;
        const Vec2 d = pts[1] - pts[0];
        EXPECT_NEAR(d.len(), 1.0, 1e-12);
        EXPECT_NEAR(std::atan2(d.y, d.x), 65.0 * PI / 180.0, 1e-12);
    }

    // Arrowheads: tip first, the other corners 0.3 back along the shaft and
    // 0.1 to either side.
    const auto runout = symbol_prims(GdtSymbol::CircularRunout);
    ASSERT_EQ(runout.size(), 2u);
    const auto& tri = std::get<GdtPrim::Triangle>(runout[1].shape);
    expect_near(tri.a, {0.7, 0.95});
    const Vec2 shaft = Vec2{0.5, 0.9} / Vec2{0.5, 0.9}.len();
    const Vec2 base = tri.a - shaft * 0.3;
    expect_near(Vec2::mid(tri.b, tri.c), base);
    EXPECT_NEAR((tri.b - base).len(), 0.1, 1e-12);
    EXPECT_NEAR((tri.b - base).dot(shaft), 0.0, 1e-12);
    const auto total = symbol_prims(GdtSymbol::TotalRunout);
    ASSERT_EQ(total.size(), 5u);
    expect_near(std::get<GdtPrim::Triangle>(total[3].shape).a, {0.45, 0.95});
    expect_near(std::get<GdtPrim::Triangle>(total[4].shape).a, {0.9, 0.95});

    const auto rfs = symbol_prims(GdtSymbol::Rfs);
    const auto& upper = std::get<GdtPrim::Arc>(rfs.at(1).shape);
    EXPECT_DOUBLE_EQ(upper.start, 20.0 * PI / 180.0);
    EXPECT_DOUBLE_EQ(upper.end, 270.0 * PI / 180.0);
}

TEST(GdtLayout, MapPrim) {
    const GdtPrim arc{GdtPrim::Arc{0.5, 0.1, 0.2, {1, 0}}};
    const GdtPrim mapped = map_prim(arc, {2, 3}, 2.0, PI / 2, {10, 10});
    const auto& m = std::get<GdtPrim::Arc>(mapped.shape);
    EXPECT_DOUBLE_EQ(m.radius, 1.0);
    EXPECT_DOUBLE_EQ(m.start, 0.1 + PI / 2);
    EXPECT_DOUBLE_EQ(m.end, 0.2 + PI / 2);
    // (1, 0) * 2 + (2, 3) = (4, 3), turned a quarter: (-3, 4).
    expect_near(m.center, {7, 14});

    const GdtPrim tri{GdtPrim::Triangle{{0, 0}, {1, 0}, {0, 1}}};
    const GdtPrim moved = map_prim(tri, {1, 1}, 3.0, 0.0, {0, 0});
    const auto& t = std::get<GdtPrim::Triangle>(moved.shape);
    EXPECT_EQ(t.a, (Vec2{1, 1}));
    EXPECT_EQ(t.b, (Vec2{4, 1}));
    EXPECT_EQ(t.c, (Vec2{1, 4}));
}

TEST(GdtLayout, TextSize) {
    DimStyle zero_scale;
    zero_scale.name = "Frames";
    zero_scale.scale = 0.0;
    zero_scale.textHeight = 0.2;
    zero_scale.textGap = 0.1;
    zero_scale.textStyle = "Plain";

    DimStyle fixed_text = zero_scale;
    fixed_text.name = "Fixed";
    fixed_text.scale = 4.0;
    fixed_text.textStyle = "big";

    DimStyle no_height = zero_scale;
    no_height.name = "NoHeight";
    no_height.scale = 2.0;
    no_height.textHeight = 0.0;

    TextStyle plain;
    plain.name = "Plain";
    TextStyle big;
    big.name = "BIG";
    big.height = 3.5;
    const std::vector<DimStyle> dims{zero_scale, fixed_text, no_height};
    const std::vector<TextStyle> texts{plain, big};

    Header text_scale;
    text_scale.set("DIMSCALE", HVal::str(" 2.5 "));
    Header int_scale;
    int_scale.set("$dimscale", HVal::integer(3));
    Header real_scale;
    real_scale.set("DIMSCALE", HVal::real(1.5));
    Header bad_scale;
    bad_scale.set("DIMSCALE", HVal::str("big"));
    Header negative_scale;
    negative_scale.set("DIMSCALE", HVal::real(-2));
    Header point_scale;
    point_scale.set("DIMSCALE", HVal::point({2, 2, 2}));
    Header inf_scale;
    inf_scale.set("DIMSCALE", HVal::str("inf"));
    const Header none;

    auto tol = [](const char* style) {
        Tolerance t;
        t.style = style;
        return t;
    };
    struct Case {
        const char* style;
        const Header* header;
        double height;
        double gap;
    } cases[] = {
        {"frames", &text_scale, 0.2 * 2.5, 0.1 * 2.5},
        {"FRAMES", &int_scale, 0.2 * 3, 0.1 * 3},
        {"Frames", &real_scale, 0.2 * 1.5, 0.1 * 1.5},
        {"Frames", &bad_scale, 0.2, 0.1},
        {"Frames", &negative_scale, 0.2, 0.1},
        {"Frames", &point_scale, 0.2, 0.1},
        {"Frames", &inf_scale, 0.2, 0.1},
        {"Frames", &none, 0.2, 0.1},
        // A fixed text style height wins whatever the scale.
        {"fixed", &text_scale, 3.5, 0.4},
        {"NoHeight", &none, 0.18, 0.2},
        // Names are not trimmed; an unknown style is the default one.
        {" Frames", &none, 0.18, 0.09},
        {"Missing", &text_scale, 0.18, 0.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const auto [h, g] = text_size(tol(c.style), dims, texts, *c.header);
        EXPECT_DOUBLE_EQ(h, c.height);
        EXPECT_DOUBLE_EQ(g, c.gap);
    }

    // The default style's scale is 1, so DIMSCALE plays no part.
    const auto [h, g] = text_size(tol("Standard"), {}, {}, text_scale);
    EXPECT_DOUBLE_EQ(h, 0.18);
    EXPECT_DOUBLE_EQ(g, 0.09);

    // A style of non-finite sizes.
    DimStyle broken;
    broken.textHeight = NaN;
    broken.textGap = INF;
    broken.scale = NaN;
    const std::vector<DimStyle> only_broken{broken};
    const auto [bh, bg] = text_size(tol("Standard"), only_broken, {}, none);
    EXPECT_DOUBLE_EQ(bh, 0.18);
    EXPECT_EQ(bg, INF);
}

}  // namespace gdt_test
