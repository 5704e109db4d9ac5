#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plinwark_render/paper.hpp"
#include "plinwark_render/space.hpp"

using namespace plinwark_render;
using namespace plinwark_render::paper;
using plinwark_doc::Drawing;

namespace {

Drawing with_page(double w, double h, bool landscape, std::array<double, 4> margins, std::int64_t measurement) {
    Drawing d = Drawing::bare();
    d.header.set("MEASUREMENT", plinwark_doc::header::HVal::integer(measurement));
    auto& page = d.layouts.front().page;
    page.widthMm = w;
    page.heightMm = h;
    page.landscape = landscape;
    page.marginsMm = margins;
    return d;
}

}  // namespace

TEST(Paper, TableOfSizes) {
    const struct {
        std::string_view name;
        std::string_view alias;
        double w;
        double h;
    } rows[] = {
        {"ISO A0 (841.00 x 1189.00 MM)", "A0", 841, 1189},   {"ISO A1 (594.00 x 841.00 MM)", "A1", 594, 841},
        {"ISO A2 (420.00 x 594.00 MM)", "A2", 420, 594},     {"ISO A3 (297.00 x 420.00 MM)", "A3", 297, 420},
        {"ISO A4 (210.00 x 297.00 MM)", "A4", 210, 297},     {"ISO A5 (148.00 x 210.00 MM)", "A5", 148, 210},
        {"ISO A6 (105.00 x 148.00 MM)", "A6", 105, 148},     {"ISO B0 (1000.00 x 1414.00 MM)", "B0", 1000, 1414},
        {"ISO B1 (707.00 x 1000.00 MM)", "B1", 707, 1000},   {"ISO B2 (500.00 x 707.00 MM)", "B2", 500, 707},
        {"ISO B3 (353.00 x 500.00 MM)", "B3", 353, 500},     {"ISO B4 (250.00 x 353.00 MM)", "B4", 250, 353},
        {"ISO B5 (176.00 x 250.00 MM)", "B5", 176, 250},     {"ANSI A (8.50 x 11.00 Inches)", "Letter", 8.5, 11},
        {"Legal (8.50 x 14.00 Inches)", "Legal", 8.5, 14},   {"ANSI B (11.00 x 17.00 Inches)", "B-size", 11, 17},
        {"ANSI C (17.00 x 22.00 Inches)", "C-size", 17, 22}, {"ANSI D (22.00 x 34.00 Inches)", "D-size", 22, 34},
        {"ANSI E (34.00 x 44.00 Inches)", "E-size", 34, 44}, {"ARCH A (9.00 x 12.00 Inches)", "ARCH A", 9, 12},
        {"ARCH B (12.00 x 18.00 Inches)", "ARCH B", 12, 18}, {"ARCH C (18.00 x 24.00 Inches)", "ARCH C", 18, 24},
        {"ARCH D (24.00 x 36.00 Inches)", "ARCH D", 24, 36}, {"ARCH E1 (30.00 x 42.00 Inches)", "ARCH E1", 30, 42},
        {"ARCH E (36.00 x 48.00 Inches)", "ARCH E", 36, 48},
    };
    ASSERT_EQ(std::size(rows), PAPER_SIZES.size());
    for (std::size_t i = 0; i < PAPER_SIZES.size(); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(PAPER_SIZES[i].name, r.name);
        const bool inches = r.name.ends_with("Inches)");
        EXPECT_EQ(PAPER_SIZES[i].width_mm, inches ? r.w * 25.4 : r.w) << r.name;
        EXPECT_EQ(PAPER_SIZES[i].height_mm, inches ? r.h * 25.4 : r.h) << r.name;
        EXPECT_EQ(paper_size(r.name), &PAPER_SIZES[i]);
        EXPECT_EQ(paper_size(r.alias), &PAPER_SIZES[i]) << r.alias;
    }
    EXPECT_EQ(PAPER_SIZES[13].width_mm, 215.89999999999998);
}

TEST(Paper, NameKeys) {
    const PaperSize* a4 = &PAPER_SIZES[4];
    const PaperSize* ansi_a = &PAPER_SIZES[13];
    const PaperSize* ansi_b = &PAPER_SIZES[15];
    const struct {
        std::string_view name;
        const PaperSize* want;
    } cases[] = {
        {"A4", a4},
        {"a4", a4},
        {"ISO_A4", a4},
        {"iso-a4", a4},
        {" ISO A4 ", a4},
        {"LETTER", ansi_a},
        {"A-SIZE", ansi_a},
        {"Tabloid", ansi_b},
        {"Ledger", ansi_b},
        {"B size", ansi_b},
        {"ARCH E1", &PAPER_SIZES[23]},
        {"ARCH E", &PAPER_SIZES[24]},
        {"", nullptr},
        {"   ", nullptr},
        {"-_-", nullptr},
        {"A7", nullptr},
        {"\xe3\x80\x80"
         "A4",
         a4},
    };
    for (const auto& c : cases) EXPECT_EQ(paper_size(c.name), c.want) << c.name;
}

TEST(Paper, Sheets) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Metric portrait A4 without margins.
    auto s = sheet(with_page(210, 297, false, {0, 0, 0, 0}, 1), "Layout1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size, (Vec2{210, 297}));
    EXPECT_EQ(s->printable_min, (Vec2{0, 0}));
    EXPECT_EQ(s->printable_max, (Vec2{210, 297}));
    EXPECT_EQ(s->unit_mm, 1.0);
    // Imperial paper units.
    s = sheet(with_page(210, 297, false, {0, 0, 0, 0}, 0), "Layout1");
    EXPECT_EQ(s->size, (Vec2{210 / 25.4, 297 / 25.4}));
    EXPECT_EQ(s->unit_mm, 25.4);
    // Landscape with margins.
    s = sheet(with_page(210, 297, true, {10, 20, 30, 40}, 1), "Layout1");
    EXPECT_EQ(s->size, (Vec2{297, 210}));
    EXPECT_EQ(s->printable_min, (Vec2{10, 20}));
    EXPECT_EQ(s->printable_max, (Vec2{267, 170}));
    // Unusable sides and margins.
    for (double bad : {0.0, -3.0, nan, inf}) {
        s = sheet(with_page(bad, bad, false, {0, 0, 0, 0}, 1), "Layout1");
        EXPECT_EQ(s->size, (Vec2{215.9, 279.4})) << bad;
    }
    s = sheet(with_page(250000, 300000, false, {0, 0, 0, 0}, 1), "Layout1");
    EXPECT_EQ(s->size, (Vec2{100000, 100000}));
    s = sheet(with_page(210, 297, false, {100, 0, 110, 0}, 1), "Layout1");
    EXPECT_EQ(s->printable_max, (Vec2{210, 297}));
    s = sheet(with_page(210, 297, false, {-5, nan, 0, 0}, 1), "Layout1");
    EXPECT_EQ(s->printable_min, (Vec2{0, 0}));
}

TEST(Paper, LayoutLookup) {
    Drawing d = Drawing::bare();
    d.layouts.clear();
    EXPECT_FALSE(sheet(d, "Layout1"));
    auto lower = plinwark_doc::tables::Layout::make("layout1", 1);
    lower.page.widthMm = 100;
    auto upper = plinwark_doc::tables::Layout::make("Layout1", 2);
    upper.page.widthMm = 120;
    d.layouts.push_back(lower);
    d.layouts.push_back(upper);
    EXPECT_EQ(sheet(d, "Layout1")->size.x * sheet(d, "Layout1")->unit_mm, std::max(120.0, 279.4));
    EXPECT_EQ(sheet(d, "Layout1")->size.y * sheet(d, "Layout1")->unit_mm, 120.0);
    EXPECT_EQ(sheet(d, "LAYOUT1")->size.y * sheet(d, "LAYOUT1")->unit_mm, 100.0);
    EXPECT_FALSE(sheet(d, "Nowhere"));
    // A layout build carries the sheet; a case-different name finds only it.
    const DisplayList l = build_space(d, std::string("LAYOUT1"), Options{}, false);
    EXPECT_TRUE(l.sheet);
    EXPECT_TRUE(l.items.empty());
}
