#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json_records.hpp"

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;

namespace {

PolyVertex pv(double x, double y, double bulge = 0.0, double sw = 0.0, double ew = 0.0) {
    return PolyVertex{Vec2{x, y}, bulge, sw, ew};
}

Text sample_text() {
    Text t;
    t.insert = {1, 2, 0};
    t.alignPt = Vec3{5, 2, 0};
    t.height = 2.5;
    t.value = "Hello \"world\"";
    t.rotation = 0.25;
    t.widthFactor = 0.8;
    t.oblique = 0.1;
    t.style = "Romans";
    t.halign = HAlign::Center;
    t.valign = VAlign::Top;
    return t;
}

MText sample_mtext() {
    MText m;
    m.insert = {3, 4, 0};
    m.height = 1.5;
    m.width = 20.0;
    m.attach = 5;
    m.rotation = 0.5;
    m.style = "Notes";
    m.contents = "{\\fArial;one}\\Ptwo";
    m.lineSpacing = 1.25;
    m.lineSpacingExact = true;
    m.columns = MTextColumns{MTextColumnType::Dynamic, 2, 0.5, 12.0, true, {6.0, 5.5}, true};
    return m;
}

Attrib sample_attrib() {
    Attrib a;
    a.tag = "PART";
    a.text = sample_text();
    a.invisible = true;
    a.constant = false;
    a.prompt = "Part number";
    a.props.color = Color::true_color({255, 128, 0});
    a.props.lineweight = Lineweight::width(35);
    MText m = sample_mtext();
    m.columns.reset();
    a.multiline = MultilineAttrib{m, "Hello"};
    a.modes.lockPosition = true;
    return a;
}

Insert sample_insert() {
    Insert i;
    i.block = "BOLT";
    i.insert = {10, 20, 0};
    i.scale = {2, 2, 1};
    i.rotation = 1.0;
    i.attribs = {sample_attrib()};
    i.cols = 3;
    i.rows = 2;
    i.colSpacing = 5.0;
    i.rowSpacing = 4.0;
    return i;
}

HatchLoop sample_loop(bool outer) {
    return HatchLoop{{pv(0, 0), pv(10, 0, 0.5), pv(10, 10), pv(0, 10)},
                     outer,
                     outer ? std::vector<Handle>{} : std::vector<Handle>{Handle(42), Handle(43)}};
}

// One entity of every kind, in variant order, with most members away from
// their defaults and optional members both present and absent.
std::vector<Entity> one_of_each_kind() {
    std::vector<EntityKind> kinds;
    kinds.emplace_back(Line{{1, 2, 3}, {4, 5, 6}});
    kinds.emplace_back(Point{{1, 2, 0}, 0.5});
    kinds.emplace_back(Circle{{0, 0, 1}, 2.5});
    kinds.emplace_back(Arc{{1, 1, 0}, 3.0, 5.5, 0.25});
    kinds.emplace_back(Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 2.0 * std::numbers::pi});
    kinds.emplace_back(LwPolyline{{pv(0, 0, 0.5, 0.1, 0.2), pv(5, 0), pv(5, 5, -1.0)}, true, 0.1, 2.0, true});
    kinds.emplace_back(Polyline3d{{{0, 0, 0}, {1, 1, 1}, {2, 0, 3}}, true});
    {
        Spline s;
        s.degree = 3;
        s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
        s.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
        s.weights = {1, 0.5, 0.5, 1};
        s.fit = {{0, 0}, {4, 0}};
        s.closed = false;
        s.fit_opts.knots = plinwark_geom::spline_fit::KnotParam::SqrtChord;
        s.fit_opts.start_tangent = Vec2{1, 0};
        s.fit_opts.tolerance = 0.01;
        kinds.emplace_back(s);
    }
    kinds.emplace_back(Helix{{1, 2, 0}, 5.0, 3.0, 10.0, 4.5, 0.75, false, HelixConstrain::Turns});
    kinds.push_back(EntityKind::make<KindId::Ray>(RayLine{{1, 1, 0}, {1, 0, 0}}));
    kinds.push_back(EntityKind::make<KindId::XLine>(RayLine{{1, 1, 0}, {0, 1, 0}}));
    kinds.emplace_back(sample_text());
    kinds.emplace_back(sample_mtext());
    kinds.emplace_back(sample_attrib());
    kinds.emplace_back(sample_insert());
    {
        Dimension d;
        d.kind = DimKind::linear(0.5);
        d.defpt = {1, 2, 0};
        d.textMid = {3, 4, 0};
        d.p13 = {0, 0, 0};
        d.p14 = {10, 0, 0};
        d.p15 = {0, 1, 0};
        d.p16 = {-1, 1, 0};
        d.text = "<> mm";
        d.style = "ISO-25";
        d.measurement = 10.0;
        d.textRotation = 0.1;
        d.userTextPos = true;
        d.block = "*D12";
        d.overrides.emplace("dimtxt", json::Value(2.5));
        d.overrides.emplace("dimblk", json::Value("_DOT"));
        d.overrides.emplace("dimtad", json::Value(1));
        d.assoc = {DimAssoc{"p13", Handle(18446744073709551615ull), AssocSnap::vertex(2)},
                   DimAssoc{"p14", Handle(9), AssocSnap::on_circle(1.5)},
                   DimAssoc{"defpt", Handle(10), AssocSnap::intersection(11)},
                   DimAssoc{"p15", Handle(12), AssocSnap::plain(AssocSnap::Kind::Mid)}};
        d.marks.oblique = 0.5;
        d.marks.jogLine = Vec3{5, 5, 0};
        d.marks.jogged = JoggedRadius{{1, 1, 0}, {2, 2, 0}};
        d.marks.breaks = {DimBreak{{3, 3, 0}, 0.25, true}};
        d.marks.inspect = Inspection{1, "A", "100%"};
        kinds.emplace_back(std::move(d));
    }
    {
        MLine m;
        m.style = "WALL";
        m.def.name = "WALL";
        m.def.description = "two lines";
        m.def.elements = {MLineElement{1.0, Color::index(1), "Dashed"},
                          MLineElement{-1.0, Color::by_block(), "ByLayer"}};
        m.def.startCaps = MLineCaps{true, true, false, 1.0};
        m.def.joints = true;
        m.def.fill = Color::index(8);
        m.scale = 2.0;
        m.justification = MLineJust::Bottom;
        m.closed = true;
        m.noStartCaps = true;
        m.vertices = {MLineVertex{{0, 0, 0}, {MLineCut{0, 1.5, 2.0}}}, MLineVertex{{10, 0, 0}, {}}};
        kinds.emplace_back(std::move(m));
    }
    kinds.emplace_back(Leader{{{0, 0, 0}, {5, 5, 0}}, false, true, "Arch"});
    {
        MLeader m;
        m.leaders = {{{0, 0, 0}, {2, 2, 0}}, {}};
        m.landing = {2, 2, 0};
        m.dogleg = 0.5;
        MText t = sample_mtext();
        t.columns.reset();
        m.text = t;
        m.style = "Callout";
        m.arrowSize = 0.2;
        m.spline = true;
        Insert b = sample_insert();
        b.attribs.clear();
        m.block = b;
        kinds.emplace_back(std::move(m));
    }
    {
        Hatch h;
        h.pattern = "ANSI31";
        h.solid = false;
        h.loops = {sample_loop(true), sample_loop(false)};
        h.scale = 2.0;
        h.angle = 0.5;
        h.associative = true;
        h.style = 1;
        h.elevation = 3.0;
        h.gradient = Gradient{"LINEAR", Color::index(5), Color::true_color({1, 2, 3}), 0.5, true};
        h.origin = {1, 1};
        h.background = Color::index(7);
        h.patternLines = {PatternLine{45.0, {0, 0}, {0, 3.175}, {}}, PatternLine{135.0, {1, 0}, {0, 3}, {1.5, -0.5}}};
        kinds.emplace_back(std::move(h));
    }
    kinds.push_back(
        EntityKind::make<KindId::Solid>(Solid{{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}}));
    kinds.push_back(
        EntityKind::make<KindId::Trace>(Solid{{Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 1, 0}, Vec3{2, 1, 0}}}));
    kinds.emplace_back(Face3d{{Vec3{0, 0, 0}, Vec3{1, 0, 1}, Vec3{1, 1, 2}, Vec3{0, 1, 3}}, 5});
    kinds.emplace_back(Region{{sample_loop(true), sample_loop(false), HatchLoop{}}});
    kinds.emplace_back(Viewport{{100, 80, 0},
                                200.0,
                                150.0,
                                {50, 50},
                                75.0,
                                3,
                                true,
                                {"HIDDEN", "DIM"},
                                {{"WALLS", Color::index(1)}, {"DOORS", Color::true_color({9, 9, 9})}},
                                Handle(77),
                                false});
    kinds.emplace_back(Image{{0, 0, 0},
                             {0.1, 0, 0},
                             {0, 0.1, 0},
                             {640, 480},
                             "photo.png",
                             "photo",
                             {{0, 0}, {640, 0}, {640, 480}},
                             true,
                             15,
                             60,
                             40,
                             10,
                             {0.5, 0.5},
                             2});
    kinds.emplace_back(Wipeout{{{0, 0}, {1, 0}, {1, 1}}});
    {
        Table t;
        t.insert = {5, 5, 0};
        t.colWidths = {10, 20};
        t.rowHeights = {3, 4};
        t.cells = {{TableCell{"A", std::pair<std::uint32_t, std::uint32_t>{1, 2}, "Title", std::nullopt, 2.0},
                    TableCell{"", std::nullopt, "", std::nullopt, std::nullopt}},
                   {TableCell{"1", std::nullopt, "", "=B1*2", std::nullopt}, TableCell{"2", {}, "", {}, {}}},
                   {}};
        t.style = "Parts";
        t.textHeight = 0.25;
        t.title = true;
        t.header = true;
        t.rowStyles = {"_TITLE", "_DATA"};
        t.breaks = TableBreak{true, BreakDirection::Down, false, true, 30.0, {10, 12}, 1.0, {{0, 0}, {40, 0}}};
        t.dataLink = DataLink{"parts.xlsx", 3};
        kinds.emplace_back(std::move(t));
    }
    kinds.emplace_back(Tolerance{{1, 2, 0}, {0, 1, 0}, "ISO", "{\\Fgdt;j}%%v0.1%%vA"});
    kinds.emplace_back(Unknown{"ACAD_PROXY_ENTITY", {{-3, "ACAD"}, {1000, "x"}, {90, "12"}}});

    std::vector<Entity> out;
    std::uint64_t handle = 0x100;
    for (auto& k : kinds) {
        Entity e{Handle(handle++), Common{}, std::move(k)};
        out.push_back(std::move(e));
    }
    // One entity with every common property away from its default.
    Common& c = out[0].common;
    c.layer = "WALLS";
    c.color = Color::true_color({10, 20, 30});
    c.linetype = "Dashed";
    c.lineweight = Lineweight::width(25);
    c.ltscale = 0.5;
    c.transparency = Transparency::percentage(40);
    c.visible = false;
    c.thickness = 1.5;
    c.extrusion = {0, 0, -1};
    c.plotStyle = "Style_1";
    c.annoScales = {AnnoScale{"1:2", 1.0, 2.0}};
    c.xdata = {{1001, "APP"}, {1040, "2.5"}};
    out[1].common.lineweight = Lineweight::by_block();
    out[1].common.transparency = Transparency::by_block();
    out[2].common.lineweight = Lineweight::default_width();
    out[2].common.color = Color::index(3);
    return out;
}

Entity with_kind(EntityKind kind) { return Entity{Handle(7), Common{}, std::move(kind)}; }

std::string kind_text(const EntityKind& k) { return json::to_text(k); }

template <class T>
std::string read_error(std::string_view text) {
    auto r = json::from_text<T>(text);
    if (r) return "read";
    return r.error().text();
}

// The kind object of text held in an entity envelope: read, or the error.
std::string kind_error(std::string_view kind) {
    return read_error<Entity>(R"({"handle":1,"kind":)" + std::string(kind) + "}");
}

template <class T>
T read_ok(std::string_view text) {
    auto r = json::from_text<T>(text);
    EXPECT_TRUE(r) << text << ": " << r.error().message();
    return r ? *r : T{};
}

EntityKind read_kind(std::string_view text) { return read_ok<EntityKind>(text); }

constexpr const char* ORIGIN = R"({"x":0,"y":0,"z":0})";

}  // namespace

TEST(EntityJson, EveryKindRoundTrips) {
    const auto entities = one_of_each_kind();
    ASSERT_EQ(entities.size(), KIND_COUNT);
    std::set<std::size_t> seen;
    for (const Entity& e : entities) {
        const std::size_t index = e.kind.index();
        seen.insert(index);
        SCOPED_TRACE(std::string(e.kind.tag()));
        const std::string text = json::to_text(e);
        const std::string head = "{\"handle\":" + std::to_string(e.handle.value) + ",\"common\":{";
        EXPECT_EQ(text.substr(0, head.size()), head);
        const std::string kind_head = "\"kind\":{\"type\":\"" + std::string(e.kind.tag()) + "\"";
        EXPECT_NE(text.find(kind_head), std::string::npos) << text;

        auto from_text = json::from_text<Entity>(text);
        ASSERT_TRUE(from_text) << from_text.error().message() << "\n" << text;
        EXPECT_EQ(*from_text, e);
        EXPECT_EQ(json::to_text(*from_text), text);

        const json::Value tree = json::to_value(e);
        auto from_tree = json::from_value<Entity>(tree);
        ASSERT_TRUE(from_tree) << from_tree.error().message();
        EXPECT_EQ(*from_tree, e);
        // The tree holds the same members, printed in key order.
        EXPECT_EQ(json::print(tree), json::print(*json::parse(text)));

        auto buffered = json::from_buffered<Entity>(*json::parse_buffered(text));
        ASSERT_TRUE(buffered) << buffered.error().message();
        EXPECT_EQ(*buffered, e);

        json::ByteCount count;
        ASSERT_TRUE(json::write_text(e, count));
        EXPECT_EQ(count.count(), text.size());
        json::shape::State shape(4'000'000);
        EXPECT_TRUE(json::check_shape(e, shape));
    }
    EXPECT_EQ(seen.size(), KIND_COUNT);
}

TEST(EntityJson, KindsReadFromTheirArrayForm) {
    // Each kind record also reads from the tag followed by its member values
    // (every sample writes all of its members, so positions line up).
    for (const Entity& e : one_of_each_kind()) {
        SCOPED_TRACE(std::string(e.kind.tag()));
        json::Value tree = *json::parse_buffered(kind_text(e.kind));
        json::Value array = json::Value::array();
        for (auto& [key, value] : tree.as_object()) array.push(std::move(value));
        const std::string text = json::print(array);
        auto back = json::from_text<EntityKind>(text);
        ASSERT_TRUE(back) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, e.kind);
    }
}

TEST(EntityJson, EnvelopeAndCommonProperties) {
    const Entity plain = with_kind(EntityKind{Line{{0, 0, 0}, {1, 0, 0}}});
    EXPECT_EQ(json::to_text(plain),
              R"({"handle":7,"common":{"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer",)"
              R"("lineweight":"byLayer","ltscale":1.0,"transparency":"byLayer","visible":true,"thickness":0.0,)"
              R"("extrusion":{"x":0.0,"y":0.0,"z":1.0},"plotStyle":"ByLayer"},)"
              R"("kind":{"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0}}})");
    Entity tagged = plain;
    tagged.common.xdata = {{1000, "note"}};
    tagged.common.lineweight = Lineweight::width(25);
    tagged.common.transparency = Transparency::percentage(40);
    const std::string text = json::to_text(tagged);
    EXPECT_NE(text.find(R"("plotStyle":"ByLayer","xdata":[{"code":1000,"value":"note"}]})"), std::string::npos);
    EXPECT_NE(text.find(R"("lineweight":{"mm100":25})"), std::string::npos);
    EXPECT_NE(text.find(R"("transparency":{"percent":40})"), std::string::npos);
    EXPECT_EQ(text.find("annoScales"), std::string::npos);

    const std::string kind = kind_text(plain.kind);
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"kind":)" + kind + "}"), plain);
    EXPECT_EQ(read_ok<Entity>(R"({"kind":)" + kind + R"(,"handle":7})"), plain);
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"common":{},"extra":[1,{"a":2}],"kind":)" + kind + "}"), plain);
    EXPECT_EQ(read_ok<Entity>("[7,{}," + kind + "]"), plain);

    Entity layered = plain;
    layered.common.layer = "L1";
    EXPECT_EQ(read_ok<Entity>(R"({"handle":7,"common":{"layer":"L1","colour":5},"kind":)" + kind + "}"), layered);
}

TEST(EntityJson, EnvelopeErrors) {
    const std::string kind = kind_text(EntityKind{Line{}});
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {R"({"handle":"7","kind":)" + kind + "}", "invalid type: string \"7\", expected u64"},
        {R"({"handle":-1,"kind":)" + kind + "}", "invalid value: integer `-1`, expected u64"},
        {R"({"handle":1.5,"kind":)" + kind + "}", "invalid type: floating point `1.5`, expected u64"},
        {R"({"common":{},"kind":)" + kind + "}", "missing field `handle`"},
        {R"({"handle":7})", "missing field `kind`"},
        {R"({"handle":7,"handle":8,"kind":)" + kind + "}", "duplicate field `handle`"},
        {R"({"handle":7,"common":{},"common":{},"kind":)" + kind + "}", "duplicate field `common`"},
        {"[7]", "invalid length 2, expected struct Entity with 3 elements"},
        {"[7,{}]", "invalid length 2, expected struct Entity with 3 elements"},
        {"[]", "invalid length 0, expected struct Entity with 3 elements"},
        {"[7,{}," + kind + ",1]", "trailing characters"},
        {R"("x")", "invalid type: string \"x\", expected struct Entity"},
        {R"({"handle":7,"common":{"layer":null},"kind":)" + kind + "}", "invalid type: null, expected a string"},
        {R"({"handle":7,"common":{"visible":1},"kind":)" + kind + "}", "invalid type: integer `1`, expected a boolean"},
        {R"({"handle":7,"common":{"ltscale":null},"kind":)" + kind + "}", "invalid type: null, expected f64"},
        {R"({"handle":7,"common":{"layer":"a","layer":"b"},"kind":)" + kind + "}", "duplicate field `layer`"},
        {R"({"handle":7,"common":{"annoScales":[{"name":"1:2","paperUnits":1}]},"kind":)" + kind + "}",
         "missing field `drawingUnits`"},
        {R"({"handle":7,"common":{"xdata":[[1000]]},"kind":)" + kind + "}",
         "invalid length 1, expected struct RawTag with 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Entity>(c.text), c.message) << c.text;

    // The text path adds the position.
    auto r = json::from_text<Entity>("{\"handle\":7,\n\"kind\":{\"type\":\"line\"}}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "missing field `a` at line 2 column 22");

    // A non-finite number is written as null and does not read back.
    Entity nan = with_kind(EntityKind{Line{}});
    nan.common.ltscale = std::numeric_limits<double>::infinity();
    const std::string text = json::to_text(nan);
    EXPECT_NE(text.find(R"("ltscale":null)"), std::string::npos);
    EXPECT_EQ(read_error<Entity>(text), "invalid type: null, expected f64");

    // Big handles are written exactly.
    const Entity big{Handle(18446744073709551615ull), Common{}, EntityKind{Line{}}};
    EXPECT_EQ(json::to_text(big).substr(0, 31), R"({"handle":18446744073709551615,)");
    EXPECT_EQ(read_ok<Entity>(json::to_text(big)), big);
}

TEST(EntityJson, LineweightAndTransparencyForms) {
    struct Case {
        const char* lineweight;
        const char* result;  // the name read, or the error
    } cases[] = {
        {R"({"mm100":25})", "0.25 mm"},
        {R"({"byLayer":null})", "ByLayer"},
        {R"("byBlock")", "ByBlock"},
        {R"("default")", "Default"},
        {R"({"mm100":65535})", "655.35 mm"},
        {R"("mm100")", "invalid type: unit variant, expected newtype variant"},
        {R"("ByLayer")", "unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `default`, `mm100`"},
        {"25", "expected value"},
        {"null", "expected value"},
        {"{}", "expected value"},
        {R"({"mm100":25,"byLayer":null})", "expected value"},
        {R"({"mm100":65536})", "invalid value: integer `65536`, expected u16"},
        {R"({"mm100":-1})", "invalid value: integer `-1`, expected u16"},
        {R"({"mm100":2.5})", "invalid type: floating point `2.5`, expected u16"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<Lineweight>(c.lineweight);
        EXPECT_EQ(r ? r->name() : r.error().text(), c.result) << c.lineweight;
    }
    struct TCase {
        const char* transparency;
        const char* result;
    } tcases[] = {
        {R"({"percent":255})", "255"},
        {R"("byLayer")", "ByLayer"},
        {R"({"byBlock":null})", "ByBlock"},
        {R"({"percent":256})", "invalid value: integer `256`, expected u8"},
        {R"("percent")", "invalid type: unit variant, expected newtype variant"},
        {R"("default")", "unknown variant `default`, expected one of `byLayer`, `byBlock`, `percent`"},
    };
    for (const auto& c : tcases) {
        auto r = json::from_text<Transparency>(c.transparency);
        EXPECT_EQ(r ? r->name() : r.error().text(), c.result) << c.transparency;
    }
}

TEST(EntityJson, KindDispatch) {
    const std::string a = std::string(R"("a":)") + ORIGIN + R"(,"b":{"x":1,"y":2,"z":3})";
    const EntityKind line{Line{{0, 0, 0}, {1, 2, 3}}};
    EXPECT_EQ(read_kind(R"({"type":"line",)" + a + "}"), line);
    EXPECT_EQ(read_kind("{" + a + R"(,"type":"line"})"), line);
    EXPECT_EQ(read_kind(std::string(R"(["circle",)") + ORIGIN + ",2.5]"), (EntityKind{Circle{{0, 0, 0}, 2.5}}));
    EXPECT_EQ(read_kind(std::string(R"({"type":"circle","radius":2,"center":)") + ORIGIN + "}"),
              (EntityKind{Circle{{0, 0, 0}, 2.0}}));

    const std::string rayline = std::string(R"("base":)") + ORIGIN + R"(,"dir":{"x":1,"y":0,"z":0})";
    const EntityKind ray = read_kind(R"({"type":"ray",)" + rayline + "}");
    const EntityKind xline = read_kind(R"({"type":"xLine",)" + rayline + "}");
    EXPECT_EQ(ray.id(), KindId::Ray);
    EXPECT_EQ(xline.id(), KindId::XLine);
    EXPECT_EQ(*ray.get_if<KindId::Ray>(), *xline.get_if<KindId::XLine>());
    EXPECT_TRUE(kind_text(xline).starts_with(R"({"type":"xLine","base":)"));

    const std::string corners = std::string("[") + ORIGIN + "," + ORIGIN + "," + ORIGIN + "," + ORIGIN;
    EXPECT_EQ(read_kind(R"({"type":"solid","note":{"x":[1]},"corners":)" + corners + "]}").id(), KindId::Solid);
    EXPECT_EQ(read_kind(R"({"type":"trace","corners":)" + corners + "]}").id(), KindId::Trace);

    struct Case {
        std::string kind;
        const char* message;
    } cases[] = {
        {R"({"type":"Line",)" + a + "}",
         "unknown variant `Line`, expected one of `line`, `point`, `circle`, `arc`, `ellipse`, `lwPolyline`, "
         "`polyline3d`, `spline`, `helix`, `ray`, `xLine`, `text`, `mText`, `attDef`, `insert`, `dimension`, "
         "`mLine`, `leader`, `mLeader`, `hatch`, `solid`, `trace`, `face3d`, `region`, `viewport`, `image`, "
         "`wipeout`, `table`, `tolerance`, `unknown`"},
        {R"({"type":3,)" + a + "}", "invalid type: integer `3`, expected variant identifier"},
        {"{" + a + "}", "missing field `type`"},
        {"[]", "missing field `type`"},
        {"[3]", "invalid type: integer `3`, expected variant identifier"},
        {R"(["Circle"])",
         "unknown variant `Circle`, expected one of `line`, `point`, `circle`, `arc`, `ellipse`, "
         "`lwPolyline`, `polyline3d`, `spline`, `helix`, `ray`, `xLine`, `text`, `mText`, "
         "`attDef`, `insert`, `dimension`, `mLine`, `leader`, `mLeader`, `hatch`, `solid`, "
         "`trace`, `face3d`, `region`, `viewport`, `image`, `wipeout`, `table`, `tolerance`, "
         "`unknown`"},
        {std::string(R"(["circle",)") + ORIGIN + ",2.5,1]", "invalid length 3, expected 2 elements in sequence"},
        {std::string(R"(["region",[],[]])"), "invalid length 2, expected 1 element in sequence"},
        {std::string(R"(["circle",)") + ORIGIN + "]", "invalid length 1, expected struct Circle with 2 elements"},
        {R"({"type":"line","type":"line",)" + a + "}", "duplicate field `type`"},
        {R"({"type":"line","a":{"x":0,"y":0,"z":0},"a":{"x":0,"y":0,"z":0}})", "duplicate field `a`"},
        {R"({"type":"line","a":{"x":0,"y":0,"z":0}})", "missing field `b`"},
        {R"("line")", "invalid type: string \"line\", expected internally tagged enum EntityKind"},
        {R"({"type":"trace","corners":)" + corners + "," + ORIGIN + "]}",
         "invalid length 5, expected fewer elements in array"},
        {std::string(R"({"type":"solid","corners":[)") + ORIGIN + "," + ORIGIN + "," + ORIGIN + "]}",
         "invalid length 3, expected an array of length 4"},
        {R"({"type":"circle","center":{"x":0,"y":0,"z":0},"radius":"2"})", "invalid type: string \"2\", expected f64"},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_error(c.kind), c.message) << c.kind;
}

TEST(EntityJson, MemberOrderInTextAndTree) {
    const EntityKind line{Line{{0, 0, 0}, {1, 0, 0}}};
    EXPECT_EQ(kind_text(line), R"({"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0}})");
    EXPECT_EQ(json::print(json::to_value(line)),
              R"({"a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":0.0,"z":0.0},"type":"line"})");
    const json::Value nan = json::to_value(EntityKind{Circle{{std::nan(""), 0, 0}, 1.0}});
    EXPECT_TRUE(nan.find("center")->find("x")->is_null());
}

TEST(EntityJson, CurveKindMembers) {
    EXPECT_EQ(
        kind_text(EntityKind{LwPolyline{}}),
        R"({"type":"lwPolyline","vertices":[],"closed":false,"const_width":0.0,"elevation":0.0,"plinegen":false})");
    EXPECT_EQ(kind_text(EntityKind{Polyline3d{}}), R"({"type":"polyline3d","points":[],"closed":false})");
    Spline s;
    s.degree = 1;
    s.knots = {0, 0, 1, 1};
    s.control = {{0, 0}, {1, 1}};
    EXPECT_EQ(
        kind_text(EntityKind{s}),
        R"({"type":"spline","degree":1,"knots":[0.0,0.0,1.0,1.0],"control":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}],)"
        R"("weights":[],"fit":[],"closed":false,"fit_opts":{"knots":"Chord","start_tangent":null,)"
        R"("end_tangent":null,"tolerance":0.0}})");
    EXPECT_EQ(read_kind(R"({"type":"spline","degree":1,"knots":[0,0,1,1],"control":[[0,0],[1,1]]})"), EntityKind{s});

    const LwPolyline lw = *read_kind(R"({"type":"lwPolyline","vertices":[{"p":{"x":1,"y":2}}],"closed":true})")
                               .get_if<KindId::LwPolyline>();
    EXPECT_EQ(lw, (LwPolyline{{PolyVertex{{1, 2}, 0, 0, 0}}, true, 0, 0, false}));
    EXPECT_EQ(kind_error(R"({"type":"lwPolyline","vertices":[]})"), "missing field `closed`");

    const Point p = *read_kind(std::string(R"({"type":"point","p":)") + ORIGIN + "}").get_if<KindId::Point>();
    EXPECT_EQ(p.angle, 0.0);

    const Helix h = *read_kind(std::string(R"({"type":"helix","center":)") + ORIGIN +
                               R"(,"baseRadius":1,"topRadius":1,"height":5,"turns":2})")
                         .get_if<KindId::Helix>();
    EXPECT_EQ(h.startAngle, 0.0);
    EXPECT_TRUE(h.ccw);
    EXPECT_EQ(h.constrain, HelixConstrain::Height);
    EXPECT_EQ(kind_error(std::string(R"({"type":"helix","center":)") + ORIGIN +
                         R"(,"baseRadius":1,"topRadius":1,"height":5})"),
              "missing field `turns`");
    EXPECT_EQ(kind_error(std::string(R"({"type":"helix","center":)") + ORIGIN +
                         R"(,"baseRadius":1,"topRadius":1,"height":5,"turns":1,"constrain":"Height"})"),
              "unknown variant `Height`, expected one of `turnHeight`, `turns`, `height`");
}

TEST(EntityJson, TextAndAttributeRecords) {
    Text t;
    t.insert = {1, 2, 0};
    t.height = 2.5;
    t.value = "v";
    EXPECT_EQ(
        kind_text(EntityKind{t}),
        R"({"type":"text","insert":{"x":1.0,"y":2.0,"z":0.0},"alignPt":null,"height":2.5,"value":"v",)"
        R"("rotation":0.0,"widthFactor":1.0,"oblique":0.0,"style":"Standard","halign":"left","valign":"baseline"})");
    EXPECT_EQ(read_kind(R"({"type":"text","insert":{"x":1,"y":2,"z":0},"height":2.5,"value":"v"})"), EntityKind{t});
    EXPECT_EQ(read_kind(R"({"type":"text","insert":{"x":1,"y":2,"z":0},"alignPt":null,"height":2.5,"value":"v"})"),
              EntityKind{t});
    EXPECT_EQ(read_ok<Text>(R"([{"x":1,"y":2,"z":0},null,2.5,"v"])"), t);
    EXPECT_EQ(read_error<Text>(R"([{"x":1,"y":2,"z":0}])"), "invalid length 1, expected struct Text with 10 elements");
    EXPECT_EQ(read_error<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":"2","value":"v"})"),
              "invalid type: string \"2\", expected f64");
    EXPECT_EQ(read_error<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":2,"value":"v","halign":"Left"})"),
              "unknown variant `Left`, expected one of `left`, `center`, `right`, `aligned`, `middle`, `fit`");
    EXPECT_EQ(read_ok<Text>(R"({"insert":{"x":1,"y":2,"z":0},"height":2,"value":"v","halign":{"center":null}})").halign,
              HAlign::Center);

    MText m;
    m.insert = {0, 0, 0};
    m.height = 1.0;
    m.contents = "x";
    EXPECT_EQ(kind_text(EntityKind{m}).find("columns"), std::string::npos);
    const MText read = *read_kind(R"({"type":"mText","insert":{"x":0,"y":0,"z":0},"height":1,"contents":"x"})")
                            .get_if<KindId::MText>();
    EXPECT_EQ(read, m);
    EXPECT_EQ(read.attach, 1);
    EXPECT_EQ(read.lineSpacing, 1.0);
    EXPECT_EQ(read.style, "Standard");

    MTextColumns cols;
    EXPECT_EQ(json::to_text(cols),
              R"({"type":"static","count":0,"gutter":0.0,"height":0.0,"autoHeight":false,"flowReversed":false})");
    EXPECT_EQ(read_ok<MTextColumns>("{}"), cols);
    EXPECT_EQ(read_ok<MTextColumns>("[]"), cols);
    EXPECT_EQ(read_error<MTextColumns>(R"({"type":"columns"})"),
              "unknown variant `columns`, expected `static` or `dynamic`");

    Attrib a;
    a.tag = "T";
    a.text = t;
    const std::string bare = json::to_text(a);
    EXPECT_EQ(bare, R"({"tag":"T","text":)" + json::to_text(t) + R"(,"invisible":false,"constant":false,"prompt":""})");
    EXPECT_EQ(kind_text(EntityKind{a}), R"({"type":"attDef",)" + bare.substr(1));
    EXPECT_EQ(read_ok<Attrib>(R"({"tag":"T","text":)" + json::to_text(t) + "}"), a);
    EXPECT_EQ(read_error<Attrib>(R"({"text":)" + json::to_text(t) + "}"), "missing field `tag`");

    a.props.color = Color::index(1);
    a.modes.lockPosition = true;
    const std::string set = json::to_text(a);
    EXPECT_NE(set.find(R"("props":{"color":{"kind":"index","value":1}})"), std::string::npos) << set;
    EXPECT_NE(set.find(R"("modes":{"verify":false,"preset":false,"lockPosition":true})"), std::string::npos) << set;
    EXPECT_EQ(read_ok<Attrib>(set), a);
}

TEST(EntityJson, BlockReferenceHatchAndTableCellRecords) {
    Insert i;
    i.block = "B";
    const std::string text = json::to_text(i);
    EXPECT_EQ(text, R"({"block":"B","insert":{"x":0.0,"y":0.0,"z":0.0},"scale":{"x":1.0,"y":1.0,"z":1.0},)"
                    R"("rotation":0.0,"attribs":[],"cols":1,"rows":1,"colSpacing":0.0,"rowSpacing":0.0})");
    EXPECT_EQ(read_ok<Insert>(R"({"block":"B","insert":{"x":0,"y":0,"z":0}})"), i);
    i.insert = {1, 2, 0};
    EXPECT_EQ(read_ok<Insert>(R"(["B",{"x":1,"y":2,"z":0}])"), i);
    EXPECT_EQ(read_error<Insert>(R"(["B"])"), "invalid length 1, expected struct Insert with 9 elements");
    EXPECT_EQ(read_error<Insert>(R"({"block":"B"})"), "missing field `insert`");
    EXPECT_EQ(read_error<Insert>(R"({"block":"B","insert":{"x":0,"y":0,"z":0},"cols":-1})"),
              "invalid value: integer `-1`, expected u32");

    HatchLoop loop{{PolyVertex{{0, 0}, 0, 0, 0}}, false, {}};
    EXPECT_EQ(json::to_text(loop).find("sources"), std::string::npos);
    loop.sources = {Handle(42), Handle(43)};
    EXPECT_TRUE(json::to_text(loop).ends_with(R"(,"sources":[42,43]})"));
    EXPECT_EQ(read_ok<HatchLoop>(R"({"vertices":[]})"), HatchLoop{});

    EXPECT_EQ(read_ok<Gradient>(R"({"name":"G","color1":{"kind":"byLayer"},"color2":{"kind":"index","value":3}})"),
              (Gradient{"G", Color::by_layer(), Color::index(3), 0.0, false}));
    EXPECT_EQ(read_error<Gradient>(R"({"name":"G","color1":{"kind":"byLayer"}})"), "missing field `color2`");

    const TableCell plain{"A", std::nullopt, "", std::nullopt, std::nullopt};
    EXPECT_EQ(json::to_text(plain), R"({"text":"A","merged":null})");
    EXPECT_EQ(read_ok<TableCell>(R"({"text":"A"})"), plain);
    const TableCell merged{"A", std::pair<std::uint32_t, std::uint32_t>{2, 3}, "S", "=1", 2.0};
    EXPECT_EQ(json::to_text(merged), R"({"text":"A","merged":[2,3],"style":"S","formula":"=1","textHeight":2.0})");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[2]})"), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[2,3,4]})"), "trailing characters");
    EXPECT_EQ(read_error<TableCell>(R"({"text":"A","merged":[-1,2]})"), "invalid value: integer `-1`, expected u32");

    Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    const std::string hatch = kind_text(EntityKind{h});
    EXPECT_NE(hatch.find(R"("gradient":null)"), std::string::npos);
    EXPECT_NE(hatch.find(R"("background":null)"), std::string::npos);
    EXPECT_EQ(hatch.find("patternLines"), std::string::npos);
    EXPECT_EQ(read_kind(R"({"type":"hatch","pattern":"SOLID","solid":true,"loops":[]})"), EntityKind{h});
    EXPECT_EQ(kind_error(R"({"type":"hatch","pattern":"P","solid":false,"loops":[],"patternLines":[)"
                         R"({"angle":0,"origin":{"x":0,"y":0},"delta":[0,1],"dashes":[]}]})"),
              "invalid type: map, expected an array of length 2");
    EXPECT_EQ(kind_error(R"({"type":"hatch","pattern":"P","solid":false,"loops":[],"patternLines":[[0,[0,0]]]})"),
              "invalid length 2, expected struct PatternLine with 4 elements");
}

TEST(EntityJson, DimensionRecords) {
    Dimension d;
    d.kind = DimKind::plain(DimKind::Kind::Aligned);
    const std::string minimal = kind_text(EntityKind{d});
    EXPECT_TRUE(minimal.ends_with(R"("userTextPos":false,"block":null})")) << minimal;
    EXPECT_NE(minimal.find(R"("kind":"aligned")"), std::string::npos);
    EXPECT_EQ(read_kind(std::string(R"({"type":"dimension","kind":"aligned","defpt":)") + ORIGIN + R"(,"textMid":)" +
                        ORIGIN + "}"),
              EntityKind{d});

    d.overrides.emplace("zeta", json::Value(1));
    d.overrides.emplace("alpha", json::Value("a"));
    const std::string with = kind_text(EntityKind{d});
    EXPECT_NE(with.find(R"("overrides":{"alpha":"a","zeta":1})"), std::string::npos) << with;

    d.marks.oblique = 0.5;
    EXPECT_NE(kind_text(EntityKind{d}).find(R"("marks":{"oblique":0.5}})"), std::string::npos);
    EXPECT_EQ(json::to_text(DimMarks{}), "{}");
    EXPECT_EQ(read_ok<DimMarks>("{}"), DimMarks{});

    EXPECT_EQ(json::to_text(DimKind::linear(0.5)), R"({"linear":{"rotation":0.5}})");
    EXPECT_EQ(json::to_text(DimKind::ordinate(true)), R"({"ordinate":{"x_type":true}})");
    EXPECT_EQ(json::to_text(AssocSnap::vertex(2)), R"({"vertex":{"index":2}})");
    EXPECT_EQ(json::to_text(AssocSnap::plain(AssocSnap::Kind::Center)), R"("center")");
    EXPECT_EQ(read_ok<DimKind>(R"({"linear":[0.5]})"), DimKind::linear(0.5));
    EXPECT_EQ(read_ok<DimKind>(R"({"aligned":null})"), DimKind::plain(DimKind::Kind::Aligned));
    EXPECT_EQ(read_ok<DimKind>(R"({"radius":{}})"), DimKind::plain(DimKind::Kind::Radius));
    EXPECT_EQ(read_ok<AssocSnap>(R"({"intersection":{"other":18446744073709551615}})"),
              AssocSnap::intersection(18446744073709551615ull));
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"("linear")", "invalid type: unit variant, expected struct variant"},
        {R"("Radius")",
         "unknown variant `Radius`, expected one of `linear`, `aligned`, `angular`, `angular3P`, "
         "`diameter`, `radius`, `ordinate`, `arcLength`"},
        {R"({"linear":[]})", "invalid length 0, expected struct variant DimKind::Linear with 1 element"},
        {R"({"ordinate":{}})", "missing field `x_type`"},
        {R"({"linear":5})", "invalid type: integer `5`, expected struct variant"},
        {"{}", "invalid value: map, expected map with a single key"},
        {R"({"aligned":null,"radius":null})", "invalid value: map, expected map with a single key"},
        {"7", "invalid type: integer `7`, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<DimKind>(c.text), c.message) << c.text;
    EXPECT_EQ(read_error<AssocSnap>(R"({"vertex":[]})"),
              "invalid length 0, expected struct variant AssocSnap::Vertex with 1 element");
    EXPECT_EQ(read_error<AssocSnap>(R"({"vertex":{"index":-2}})"), "invalid value: integer `-2`, expected u64");

    EXPECT_EQ(read_error<DimAssoc>(R"(["p13",4])"), "invalid length 2, expected struct DimAssoc with 3 elements");
    EXPECT_EQ(read_error<DimAssoc>(R"({"point":"p13","handle":4})"), "missing field `snap`");

    const Tolerance tol = read_ok<Tolerance>(std::string(R"({"insert":)") + ORIGIN + R"(,"text":"x"})");
    EXPECT_EQ(tol.dir, (Vec3{1, 0, 0}));
    EXPECT_EQ(tol.style, "Standard");
    EXPECT_EQ(read_error<Tolerance>(std::string("[") + ORIGIN + "]"),
              "invalid length 1, expected struct Tolerance with 4 elements");
    EXPECT_EQ(read_ok<Inspection>("{}"), Inspection{});
    EXPECT_EQ(read_ok<DimBreak>("[]"), DimBreak{});
    EXPECT_EQ(json::to_text(DimBreak{}), R"({"at":{"x":0.0,"y":0.0,"z":0.0},"size":0.0,"auto":false})");
}

TEST(EntityJson, AnnotationAndAreaKinds) {
    MLeader m;
    const std::string ml = kind_text(EntityKind{m});
    EXPECT_NE(ml.find(R"("leaders":[],)"), std::string::npos);
    EXPECT_NE(ml.find(R"("text":null)"), std::string::npos);
    EXPECT_TRUE(ml.ends_with(R"("spline":false,"block":null})")) << ml;
    EXPECT_EQ(read_kind(std::string(R"({"type":"mLeader","leaders":[],"landing":)") + ORIGIN + R"(,"dogleg":0})"),
              EntityKind{m});

    const Leader l = *read_kind(R"({"type":"leader","vertices":[]})").get_if<KindId::Leader>();
    EXPECT_TRUE(l.arrow);
    EXPECT_EQ(l.style, "Standard");

    Viewport v;
    const std::string vp = kind_text(EntityKind{v});
    EXPECT_NE(vp.find(R"("frozenLayers":[])"), std::string::npos);
    EXPECT_EQ(vp.find("layerColors"), std::string::npos);
    EXPECT_EQ(vp.find("clip"), std::string::npos);
    v.layerColors = {{"A", Color::index(2)}};
    v.clip = Handle(9);
    EXPECT_NE(kind_text(EntityKind{v}).find(R"("layerColors":[["A",{"kind":"index","value":2}]],"clip":9)"),
              std::string::npos);

    Image img;
    const std::string im = kind_text(EntityKind{img});
    EXPECT_EQ(im.find("name"), std::string::npos);
    EXPECT_EQ(im.find(R"("clip")"), std::string::npos);
    EXPECT_NE(im.find(R"("clipping":false,"display":7,"brightness":50,"contrast":50,"fade":0)"), std::string::npos);
    img.name = " ";
    EXPECT_NE(kind_text(EntityKind{img}).find(R"("name":" ")"), std::string::npos);

    const Table t = *read_kind(std::string(R"({"type":"table","insert":)") + ORIGIN +
                               R"(,"colWidths":[],"rowHeights":[],"cells":[[]]})")
                         .get_if<KindId::Table>();
    EXPECT_EQ(t.cells.size(), 1u);
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.textHeight, 0.18);
    const std::string table = kind_text(EntityKind{t});
    EXPECT_NE(table.find(R"("cells":[[]])"), std::string::npos);
    EXPECT_EQ(table.find("rowStyles"), std::string::npos);
    EXPECT_EQ(table.find("breaks"), std::string::npos);
    EXPECT_EQ(table.find("dataLink"), std::string::npos);

    EXPECT_EQ(read_ok<TableBreak>("{}"), TableBreak{});
    EXPECT_EQ(read_ok<TableBreak>("[]"), TableBreak{});
    TableBreak down;
    down.enabled = true;
    down.direction = BreakDirection::Down;
    EXPECT_EQ(read_ok<TableBreak>(R"([true,"down"])"), down);
    EXPECT_EQ(read_error<TableBreak>(R"({"direction":"Down"})"),
              "unknown variant `Down`, expected one of `right`, `left`, `down`");
    EXPECT_EQ(read_ok<DataLink>(R"(["x.csv"])"), (DataLink{"x.csv", 0}));
    EXPECT_EQ(read_error<DataLink>(R"({"startRow":-1})"), "invalid value: integer `-1`, expected u64");

    const Face3d f{{Vec3{}, Vec3{}, Vec3{}, Vec3{}}, 0};
    EXPECT_NE(kind_text(EntityKind{f}).find(R"("hidden_edges":0)"), std::string::npos);

    const Unknown u{"X", {{-5, "a"}}};
    EXPECT_EQ(kind_text(EntityKind{u}), R"({"type":"unknown","dxf_type":"X","tags":[{"code":-5,"value":"a"}]})");
    EXPECT_EQ(kind_text(EntityKind{Unknown{"X", {}}}), R"({"type":"unknown","dxf_type":"X","tags":[]})");
    EXPECT_EQ(kind_text(EntityKind{Region{}}), R"({"type":"region","loops":[]})");
    EXPECT_EQ(kind_error(R"({"type":"region"})"), "missing field `loops`");
    EXPECT_EQ(kind_text(EntityKind{Wipeout{}}), R"({"type":"wipeout","boundary":[]})");
}

TEST(EntityJson, MultilineRecords) {
    MLine m;
    m.style = "STANDARD";
    EXPECT_EQ(read_kind(R"({"type":"mLine","style":"STANDARD","vertices":[]})"), EntityKind{m});
    EXPECT_EQ(kind_error(R"({"type":"mLine","style":"S"})"), "missing field `vertices`");
    EXPECT_EQ(kind_error(R"({"type":"mLine","style":"S","vertices":[],"justification":"Top"})"),
              "unknown variant `Top`, expected one of `top`, `zero`, `bottom`");
    const MLine zero = *read_kind(R"({"type":"mLine","style":"S","vertices":[],"justification":{"zero":null}})")
                            .get_if<KindId::MLine>();
    EXPECT_EQ(zero.justification, MLineJust::Zero);

    const MLineVertex v{{1, 2, 0}, {}};
    EXPECT_EQ(json::to_text(v), R"({"p":{"x":1.0,"y":2.0,"z":0.0}})");
    const MLineVertex cut{{0, 0, 0}, {MLineCut{0, 1.5, 2.0}}};
    EXPECT_NE(json::to_text(cut).find(R"("cuts":[{"element":0,"start":1.5,"end":2.0}])"), std::string::npos);

    MLineStyle wall;
    wall.name = "WALL";
    EXPECT_EQ(read_ok<MLineStyle>(R"({"name":"WALL"})"), wall);
    EXPECT_EQ(read_ok<MLineStyle>("{}"), MLineStyle{});
    EXPECT_EQ(read_ok<MLineStyle>("[]"), MLineStyle{});
    EXPECT_NE(json::to_text(MLineStyle{}).find(R"("fill":null)"), std::string::npos);
    EXPECT_EQ(read_ok<MLineCaps>(R"({"angle":0.5})"), (MLineCaps{false, false, false, 0.5}));
    EXPECT_EQ(read_ok<MLineElement>("{}"), MLineElement{});
}
