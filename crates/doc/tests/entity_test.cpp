#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/entity.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace entity_test {

using namespace plinwark_doc::entity;

namespace {

Entity mtext_entity(Vec3 insert, double height, double rotation, std::string contents) {
    MText m;
    m.insert = insert;
    m.height = height;
    m.rotation = rotation;
    m.contents = std::move(contents);
    m.style = "Notes";
    m.attach = 5;
    m.width = 40.0;
    Entity e{Handle(0x2A), Common{}, EntityKind{std::move(m)}};
    e.common.layer = "TEXT";
    return e;
}

}  // namespace

TEST(Handle, ParseHex) {
    const std::optional<std::uint64_t> none;
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"1F", 31},
        {"1f", 31},
        {"  1F  ", 31},
        {"\n1F\n", 31},
        {"\xC2\xA0"
         "1F\xE3\x80\x80",
         31},  // no-break and ideographic spaces
        {"+1F", 31},
        {"0", 0},
        {"FFFFFFFFFFFFFFFF", 18446744073709551615ull},
        {"00000000000000001F", 31},
        {"0000000000000000FFFFFFFFFFFFFFFF", 18446744073709551615ull},
        {"", none},
        {"   ", none},
        {"+", none},
        {"-", none},
        {"-1", none},
        {"++1F", none},
        {"0x1F", none},
        {"1 F", none},
        {"1G", none},
        {"\xC3\xA9", none},
        {"10000000000000000", none},  // 17 significant digits
    };
    for (const auto& c : cases) {
        const auto h = Handle::parse_hex(c.text);
        if (c.value) {
            ASSERT_TRUE(h.has_value()) << c.text;
            EXPECT_EQ(h->value, *c.value) << c.text;
        } else {
            EXPECT_FALSE(h.has_value()) << c.text;
        }
    }
}

TEST(Handle, HexTextRoundTrips) {
    EXPECT_EQ(Handle(42).hex(), "2A");
    EXPECT_EQ(Handle(0).hex(), "0");
    for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xABCDEF}, std::uint64_t{1} << 53,
                                  std::numeric_limits<std::uint64_t>::max()}) {
        const auto back = Handle::parse_hex(Handle(v).hex());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, Handle(v));
    }
}

TEST(Properties, LineweightAndTransparencyNames) {
    EXPECT_EQ(Lineweight::width(25).name(), "0.25 mm");
    EXPECT_EQ(Lineweight::width(0).name(), "0.00 mm");
    EXPECT_EQ(Lineweight::width(100).name(), "1.00 mm");
    EXPECT_EQ(Lineweight::width(211).name(), "2.11 mm");
    EXPECT_EQ(Lineweight::width(65535).name(), "655.35 mm");
    EXPECT_EQ(Lineweight::by_layer().name(), "ByLayer");
    EXPECT_EQ(Lineweight::by_block().name(), "ByBlock");
    EXPECT_EQ(Lineweight::default_width().name(), "Default");
    EXPECT_EQ(Transparency::percentage(0).name(), "0");
    EXPECT_EQ(Transparency::percentage(90).name(), "90");
    EXPECT_EQ(Transparency::percentage(255).name(), "255");
    EXPECT_EQ(Transparency::by_block().name(), "ByBlock");
    // The payload only counts for the variant that carries it.
    EXPECT_EQ((Lineweight{Lineweight::Kind::ByLayer, 7}), Lineweight::by_layer());
    EXPECT_NE(Lineweight::width(25), Lineweight::width(30));
    EXPECT_NE(Transparency::percentage(0), Transparency::by_layer());
}

// Lineweight codes as drawings and files store them: the three negative
// codes with a meaning, the widths 0 to 211, the codes around them, and codes
// past 16 bits (only the low 16 bits count, read as a signed number).
TEST(Properties, LineweightFromCode) {
    const struct {
        std::int64_t code;
        Lineweight want;
    } cases[] = {
        {-1, Lineweight::by_layer()},
        {-2, Lineweight::by_block()},
        {-3, Lineweight::default_width()},
        {-4, Lineweight::by_layer()},
        {-32768, Lineweight::by_layer()},
        {0, Lineweight::width(0)},
        {5, Lineweight::width(5)},
        {25, Lineweight::width(25)},
        {33, Lineweight::width(33)},
        {211, Lineweight::width(211)},
        {212, Lineweight::by_layer()},
        {300, Lineweight::by_layer()},
        {32767, Lineweight::by_layer()},
        {0xFFFD, Lineweight::default_width()},
        {0xFFFE, Lineweight::by_block()},
        {0xFFFF, Lineweight::by_layer()},
        {65536 + 25, Lineweight::width(25)},
        {65536 + 212, Lineweight::by_layer()},
        {(std::int64_t{1} << 32) - 2, Lineweight::by_block()},
        {-65536, Lineweight::width(0)},
        {std::numeric_limits<std::int64_t>::min(), Lineweight::width(0)},
        {std::numeric_limits<std::int64_t>::max(), Lineweight::by_layer()},
    };
    for (const auto& c : cases) EXPECT_EQ(Lineweight::from_code(c.code), c.want) << c.code;
}

TEST(Kinds, DisplayNamesAndTags) {
    struct Case {
        EntityKind kind;
        const char* display;
        const char* tag;
    } cases[] = {
        {EntityKind{Insert{}}, "Block Reference", "insert"},
        {EntityKind{Attrib{}}, "Attribute Definition", "attDef"},
        {EntityKind{Unknown{}}, "Proxy", "unknown"},
        {EntityKind::make<KindId::Solid>(Solid{}), "2D Solid", "solid"},
        {EntityKind::make<KindId::Trace>(Solid{}), "Trace", "trace"},
        {EntityKind::make<KindId::XLine>(RayLine{}), "Xline", "xLine"},
        {EntityKind{LwPolyline{}}, "Polyline", "lwPolyline"},
        {EntityKind{MLeader{}}, "Multileader", "mLeader"},
        {EntityKind{Image{}}, "Raster Image", "image"},
        {EntityKind{Face3d{}}, "3D Face", "face3d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind.type_name(), c.display);
        EXPECT_EQ(c.kind.tag(), c.tag);
    }
    EXPECT_EQ(type_name(KindId::Polyline3d), "3D Polyline");
    EXPECT_EQ(kind_tag(KindId::Unknown), "unknown");
    EXPECT_EQ(EntityKind{}.id(), KindId::Line);
}

TEST(Properties, CommonDefaults) {
    const Common c;
    EXPECT_EQ(c.layer, "0");
    EXPECT_EQ(c.color, Color::by_layer());
    EXPECT_EQ(c.linetype, "ByLayer");
    EXPECT_EQ(c.lineweight, Lineweight::by_layer());
    EXPECT_EQ(c.ltscale, 1.0);
    EXPECT_EQ(c.transparency, Transparency::by_layer());
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.thickness(), 0.0);
    EXPECT_EQ(c.extrusion(), (Vec3{0, 0, 1}));
    EXPECT_EQ(c.plotStyle, "ByLayer");
    EXPECT_TRUE(c.annoScales().empty());
    EXPECT_TRUE(c.xdata().empty());
    EXPECT_EQ(c, Common{});
    Common nan;
    nan.ltscale = std::nan("");
    const Common copy = nan;
    EXPECT_NE(nan, copy);
}

TEST(Equality, EntitiesAndRecords) {
    const Line l{{0, 0, 0}, {1, 2, 0}};
    const Entity a{Handle(1), Common{}, EntityKind{l}};
    Entity b = a.clone();
    EXPECT_EQ(a, b);
    b.handle = Handle(2);
    EXPECT_NE(a, b);
    EXPECT_NE(l, (Line{l.b, l.a}));

    const RayLine r{{1, 1, 0}, {1, 0, 0}};
    const Entity ray{Handle(5), Common{}, EntityKind::make<KindId::Ray>(r)};
    const Entity xline{Handle(5), Common{}, EntityKind::make<KindId::XLine>(r)};
    EXPECT_EQ(*ray.kind.get_if<KindId::Ray>(), *xline.kind.get_if<KindId::XLine>());
    EXPECT_EQ(xline.kind.get_if<KindId::Ray>(), nullptr);
    EXPECT_NE(ray, xline);

    // Zero equals negative zero; a NaN member is unequal even to its copy.
    EXPECT_EQ((Circle{{0, 0, 0}, 0.0}), (Circle{{0, 0, 0}, -0.0}));
    const Entity nan{Handle(1), Common{}, EntityKind{Circle{{0, 0, 0}, std::nan("")}}};
    EXPECT_NE(nan, nan.clone());
}

TEST(Equality, DimensionOverridesByKeyAssociationsByOrder) {
    namespace json = plinwark_support::json;
    Dimension a;
    a.overrides.emplace("dimtxt", json::Value(2.5));
    a.overrides.emplace("dimasz", json::Value(1.0));
    Dimension b;
    b.overrides.emplace("dimasz", json::Value(1.0));
    b.overrides.emplace("dimtxt", json::Value(2.5));
    EXPECT_EQ(a, b);

    const DimAssoc first{"defpt", Handle(1), AssocSnap::plain(AssocSnap::Kind::End)};
    const DimAssoc second{"p13", Handle(2), AssocSnap::vertex(2)};
    a.assoc = {first, second};
    b.assoc = {second, first};
    EXPECT_NE(a, b);

    EXPECT_NE(AssocSnap::vertex(2), AssocSnap::vertex(3));
    EXPECT_EQ(DimKind::plain(DimKind::Kind::Radius), (DimKind{DimKind::Kind::Radius, 4.0, true}));
    EXPECT_NE(DimKind::linear(0.0), DimKind::linear(1.0));
}

TEST(Attributes, PropertyOverrides) {
    Common base;
    base.layer = "A";
    base.ltscale = 2.0;
    base.set_xdata({{1000, "x"}});
    EXPECT_EQ(AttribProps{}.over(base), base);

    AttribProps only_color;
    only_color.color = Color::index(3);
    Common expected = base;
    expected.color = Color::index(3);
    EXPECT_EQ(only_color.over(base), expected);

    const AttribProps all{"L", Color::by_block(), "Dashed", Lineweight::width(50)};
    const Common c = all.over(base);
    EXPECT_EQ(c.layer, "L");
    EXPECT_EQ(c.color, Color::by_block());
    EXPECT_EQ(c.linetype, "Dashed");
    EXPECT_EQ(c.lineweight, Lineweight::width(50));
    EXPECT_EQ(c.ltscale, 2.0);
    EXPECT_EQ(c.xdata(), base.xdata());
}

TEST(Attributes, MultilineText) {
    Attrib a;
    a.text.value = "one";
    EXPECT_FALSE(a.multiline_text().has_value());

    MText stored;
    stored.insert = {5, 6, 0};
    stored.height = 2.0;
    stored.width = 30.0;
    stored.attach = 7;
    stored.rotation = 0.5;
    stored.style = "Title";
    stored.contents = "{\\fArial;one}\\Ptwo";
    stored.lineSpacing = 1.5;
    stored.lineSpacingExact = true;
    stored.columns = MTextColumns{MTextColumnType::Dynamic, 2, 1.0, 10.0, false, {}, false};
    a.multiline = MultilineAttrib{stored, "one"};
    EXPECT_EQ(a.multiline_text(), stored);

    a.text.value = "new\nvalue {x}";
    MText rebuilt = stored;
    rebuilt.contents = "new\\Pvalue \\{x\\}";
    EXPECT_EQ(a.multiline_text(), rebuilt);
}

TEST(Attributes, MTextLiteral) {
    EXPECT_EQ(mtext_literal(""), "");
    EXPECT_EQ(mtext_literal("a\r\nb\r\n"), "a\\Pb\\P");
    EXPECT_EQ(mtext_literal("\\P"), "\\\\P");
    EXPECT_EQ(mtext_literal("{x}"), "\\{x\\}");
    EXPECT_EQ(mtext_literal("Stra\xC3\x9F"
                            "e \xE2\x8C\x80 20"),
              "Stra\xC3\x9F"
              "e \xE2\x8C\x80 20");
}

TEST(SplitMText, OneTextPerLine) {
    const Entity m = mtext_entity({10, 20, 5}, 3.0, 0.0, "first\\Psecond");
    const auto texts = split_mtext(m);
    ASSERT_EQ(texts.size(), 2u);
    const double first_y[] = {17.0, 12.0};
    const char* values[] = {"first", "second"};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const Entity& e = texts[k];
        EXPECT_EQ(e.handle, Handle(0));
        EXPECT_EQ(e.common, m.common);
        const Text* t = e.kind.get_if<KindId::Text>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->value, values[k]);
        EXPECT_NEAR(t->insert.x, 10.0, 1e-12);
        EXPECT_NEAR(t->insert.y, first_y[k], 1e-12);
        EXPECT_EQ(t->insert.z, 0.0);
        EXPECT_FALSE(t->alignPt.has_value());
        EXPECT_EQ(t->height, 3.0);
        EXPECT_EQ(t->style, "Notes");
        EXPECT_EQ(t->widthFactor, 1.0);
        EXPECT_EQ(t->oblique, 0.0);
        EXPECT_EQ(t->halign, HAlign::Left);
        EXPECT_EQ(t->valign, VAlign::Baseline);
    }

    const auto turned = split_mtext(mtext_entity({10, 20, 5}, 3.0, std::numbers::pi / 2.0, "a"));
    ASSERT_EQ(turned.size(), 1u);
    const Text* t = turned[0].kind.get_if<KindId::Text>();
    EXPECT_NEAR(t->insert.x, 13.0, 1e-12);
    EXPECT_NEAR(t->insert.y, 20.0, 1e-12);
    EXPECT_EQ(t->rotation, std::numbers::pi / 2.0);
}

TEST(SplitMText, EmptyPiecesCount) {
    auto values = [](const std::string& contents) {
        std::vector<std::string> out;
        for (const Entity& e : split_mtext(mtext_entity({0, 0, 0}, 1.0, 0.0, contents)))
            out.push_back(e.kind.get_if<KindId::Text>()->value);
        return out;
    };
    EXPECT_EQ(values(""), (std::vector<std::string>{""}));
    EXPECT_EQ(values("a\\P"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(values("a\\P\\Pb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(values("a\nb\\Nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(values("{\\fArial|b1;bold}"), (std::vector<std::string>{"bold"}));

    const Entity line{Handle(1), Common{}, EntityKind{Line{}}};
    EXPECT_TRUE(split_mtext(line).empty());
}

TEST(Tables, CellsIntoRows) {
    std::vector<TableCell> cells;
    for (int k = 0; k < 7; ++k) cells.push_back(TableCell{std::to_string(k), std::nullopt, "s", std::nullopt, 1.5});
    cells[0].merged = std::pair<std::uint32_t, std::uint32_t>{2, 3};
    cells[0].formula = "=A1";

    auto sizes = [](const std::vector<std::vector<TableCell>>& rows) {
        std::vector<std::size_t> out;
        for (const auto& r : rows) out.push_back(r.size());
        return out;
    };
    const auto rows = cells_into_rows(cells, 3);
    EXPECT_EQ(sizes(rows), (std::vector<std::size_t>{3, 3, 1}));
    EXPECT_EQ(rows[0][0], cells[0]);  // copied whole
    EXPECT_EQ(rows[2][0].text, "6");
    const std::vector<TableCell> six(cells.begin(), cells.begin() + 6);
    EXPECT_EQ(sizes(cells_into_rows(six, 3)), (std::vector<std::size_t>{3, 3}));
    EXPECT_EQ(sizes(cells_into_rows(six, 1)), (std::vector<std::size_t>(6, 1)));
    EXPECT_TRUE(cells_into_rows({}, 3).empty());
}

TEST(Records, DefaultsOfRecordsWithDefaults) {
    const MLineStyle s;
    EXPECT_EQ(s.name, "STANDARD");
    ASSERT_EQ(s.elements.size(), 2u);
    EXPECT_EQ(s.elements[0].offset, 0.5);
    EXPECT_EQ(s.elements[1].offset, -0.5);
    EXPECT_EQ(s.elements[1].linetype, "ByLayer");
    EXPECT_EQ(s.startCaps.angle, std::numbers::pi / 2.0);
    EXPECT_FALSE(s.fill.has_value());

    const Insert i;
    EXPECT_EQ(i.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(i.cols, 1u);
    EXPECT_EQ(i.rows, 1u);
    const Text t;
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.widthFactor, 1.0);
    const TableBreak b;
    EXPECT_TRUE(b.repeatTop);
    EXPECT_EQ(b.spacing, 0.5);
    EXPECT_EQ(standard(), "Standard");
}

}  // namespace entity_test
