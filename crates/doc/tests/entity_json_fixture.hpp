#pragma once
// Sample entity records and reading helpers shared by the entity JSON tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json_records.hpp"

namespace entity_json_fixture {

namespace json = plinwark_support::json;
using namespace plinwark_doc::entity;

inline PolyVertex pv(double x, double y, double bulge = 0.0, double sw = 0.0, double ew = 0.0) {
    return PolyVertex{Vec2{x, y}, bulge, sw, ew};
}

inline Text sample_text() {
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

inline MText sample_mtext() {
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

inline Attrib sample_attrib() {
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

inline Insert sample_insert() {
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

inline HatchLoop sample_loop(bool outer) {
    return HatchLoop{{pv(0, 0), pv(10, 0, 0.5), pv(10, 10), pv(0, 10)},
                     outer,
                     outer ? std::vector<Handle>{} : std::vector<Handle>{Handle(42), Handle(43)}};
}

// One entity of every kind, in variant order, with most members away from
// their defaults and optional members both present and absent.
inline std::vector<Entity> one_of_each_kind() {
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
    c.set_thickness(1.5);
    c.set_extrusion({0, 0, -1});
    c.plotStyle = "Style_1";
    c.set_annoScales({AnnoScale{"1:2", 1.0, 2.0}});
    c.set_xdata({{1001, "APP"}, {1040, "2.5"}});
    out[1].common.lineweight = Lineweight::by_block();
    out[1].common.transparency = Transparency::by_block();
    out[2].common.lineweight = Lineweight::default_width();
    out[2].common.color = Color::index(3);
    return out;
}

inline Entity with_kind(EntityKind kind) { return Entity{Handle(7), Common{}, std::move(kind)}; }

inline std::string kind_text(const EntityKind& k) { return json::to_text(k); }

template <class T>
inline std::string read_error(std::string_view text) {
    auto r = json::from_text<T>(text);
    if (r) return "read";
    return r.error().text();
}

// The kind object of text held in an entity envelope: read, or the error.
inline std::string kind_error(std::string_view kind) {
    return read_error<Entity>(R"({"handle":1,"kind":)" + std::string(kind) + "}");
}

template <class T>
inline T read_ok(std::string_view text) {
    auto r = json::from_text<T>(text);
    EXPECT_TRUE(r) << text << ": " << r.error().message();
    return r ? *r : T{};
}

inline EntityKind read_kind(std::string_view text) { return read_ok<EntityKind>(text); }

inline constexpr const char* ORIGIN = R"({"x":0,"y":0,"z":0})";

}  // namespace entity_json_fixture
