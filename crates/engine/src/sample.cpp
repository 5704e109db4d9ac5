#include "plinwark_engine/sample.hpp"

#include <array>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/library.hpp"

namespace plinwark_engine::sample {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

plinwark_doc::Common on(std::string_view layer_name) {
    pd::Common c;
    c.layer = layer_name;
    return c;
}

pd::tables::Layer layer(std::string_view name, std::uint8_t color, std::string_view linetype,
                        std::uint16_t lineweight) {
    pd::tables::Layer l = pd::tables::Layer::make(std::string(name));
    l.color = pe::Color::index(color);
    l.linetype = std::string(linetype);
    l.lineweight = pe::Lineweight::width(lineweight);
    return l;
}

namespace {

// A vertex with the bulge of the segment that starts there.
struct V {
    double x;
    double y;
    double bulge = 0.0;
};

pe::EntityKind polyline(std::initializer_list<V> vertices) {
    pe::LwPolyline p;
    for (const V& v : vertices) p.vertices.push_back(PolyVertex{Vec2{v.x, v.y}, v.bulge, 0.0, 0.0});
    p.closed = true;
    return pe::EntityKind{std::move(p)};
}

pe::EntityKind line(double x0, double y0, double x1, double y1) {
    return pe::EntityKind{pe::Line{{x0, y0, 0.0}, {x1, y1, 0.0}}};
}

pe::EntityKind circle(double x, double y, double r) { return pe::EntityKind{pe::Circle{{x, y, 0.0}, r}}; }

pe::EntityKind text(std::string_view value, double x, double y, double height) {
    pe::Text t;
    t.insert = {x, y, 0.0};
    t.height = height;
    t.value = std::string(value);
    return pe::EntityKind{std::move(t)};
}

pe::EntityKind hatch(double x1, double y1, double x2, double y2) {
    pe::Hatch h;
    h.pattern = "ANSI31";
    pe::HatchLoop loop;
    loop.outer = true;
    for (Vec2 p : {Vec2{x1, y1}, Vec2{x2, y1}, Vec2{x2, y2}, Vec2{x1, y2}}) loop.vertices.push_back({p, 0.0, 0.0, 0.0});
    h.loops.push_back(std::move(loop));
    return pe::EntityKind{std::move(h)};
}

pe::Dimension dimension(pe::DimKind kind, Vec2 p13, Vec2 p14, Vec2 defpt) {
    pe::Dimension d;
    d.kind = kind;
    d.p13 = {p13.x, p13.y, 0.0};
    d.p14 = {p14.x, p14.y, 0.0};
    d.defpt = {defpt.x, defpt.y, 0.0};
    return d;
}

pe::Dimension round_dim(pe::DimKind::Kind kind, Vec2 defpt, Vec2 p15, std::string_view value) {
    pe::Dimension d;
    d.kind = pe::DimKind::plain(kind);
    d.defpt = {defpt.x, defpt.y, 0.0};
    d.p15 = {p15.x, p15.y, 0.0};
    d.text = std::string(value);
    return d;
}

}  // namespace

pd::Drawing bracket() {
    pd::Drawing d = pd::Drawing::bare();
    d.header = pd::header::Header::imperial();
    for (auto& lt : pd::library::standard_linetypes()) d.linetypes.push_back(std::move(lt));
    d.layers.push_back(layer("Outline", 7, "Continuous", 50));
    d.layers.push_back(layer("Center", 1, "CENTER", 18));
    d.layers.push_back(layer("Hidden", 2, "HIDDEN", 25));
    d.layers.push_back(layer("Dimensions", 4, "Continuous", 18));
    d.layers.push_back(layer("Hatch", 8, "Continuous", 13));
    d.layers.push_back(layer("Notes", 3, "Continuous", 18));
    d.layers.push_back(layer("Title", 7, "Continuous", 35));
    d.header.set("LTSCALE", pd::header::HVal::real(0.5));
    d.header.set_str("CLAYER", "Outline");
    if (!d.dim_styles.empty()) {
        auto& s = d.dim_styles.front();
        s.arrowSize = 0.12;
        s.extOffset = 0.06;
        s.extExtend = 0.1;
        s.textHeight = 0.14;
        s.textGap = 0.05;
        s.decimals = 2;
        s.textAbove = 1;
    }

    auto add = [&](std::string_view layer_name, pe::EntityKind kind) {
        (void)d.add(pd::Space::model(), on(layer_name), std::move(kind));
    };
    constexpr double Q = 0.4142135623730951;  // tan(pi/8): a quarter arc
    add("Outline",
        polyline({{1.5, 1}, {8.5, 1, Q}, {9, 1.5}, {9, 5.5, Q}, {8.5, 6}, {1.5, 6, Q}, {1, 5.5}, {1, 1.5, Q}}));
    for (Vec2 c : {Vec2{2, 2}, Vec2{8, 2}, Vec2{2, 5}, Vec2{8, 5}}) {
        add("Outline", circle(c.x, c.y, 0.3125));
        add("Center", line(c.x - 0.55, c.y, c.x + 0.55, c.y));
        add("Center", line(c.x, c.y - 0.55, c.x, c.y + 0.55));
    }
    add("Outline", circle(5, 3.5, 1.5));
    add("Outline", circle(5, 3.5, 0.875));
    add("Hidden", circle(5, 3.5, 1.125));
    add("Center", line(3.1, 3.5, 6.9, 3.5));
    add("Center", line(5, 1.6, 5, 5.4));
    add("Outline", polyline({{4, 1.5}, {6, 1.5, 1}, {6, 1.9}, {4, 1.9, 1}}));
    add("Outline", polyline({{11, 1}, {11.5, 1}, {11.5, 6}, {11, 6}}));
    add("Outline", polyline({{11.5, 2}, {13, 2}, {13, 5}, {11.5, 5}}));
    add("Outline", line(11, 2.625, 13, 2.625));
    add("Outline", line(11, 4.375, 13, 4.375));
    add("Center", line(10.6, 3.5, 13.4, 3.5));
    add("Hatch", hatch(11, 4.375, 11.5, 6));
    add("Hatch", hatch(11, 1, 11.5, 2.625));
    add("Hatch", hatch(11.5, 4.375, 13, 5));
    add("Hatch", hatch(11.5, 2, 13, 2.625));
    const double quarter = std::numbers::pi / 2.0;
    add("Dimensions", pe::EntityKind{dimension(pe::DimKind::linear(0.0), {1, 1}, {9, 1}, {5, 0.35})});
    add("Dimensions", pe::EntityKind{dimension(pe::DimKind::linear(quarter), {1, 1}, {1, 6}, {0.3, 3.5})});
    add("Dimensions", pe::EntityKind{dimension(pe::DimKind::linear(0.0), {2, 5}, {8, 5}, {5, 6.6})});
    add("Dimensions", pe::EntityKind{dimension(pe::DimKind::linear(0.0), {11, 6}, {13, 5}, {12, 6.6})});
    add("Dimensions", pe::EntityKind{round_dim(pe::DimKind::Kind::Diameter, {6.045060064020748, 4.576034136349284},
                                               {3.954939935979252, 2.4239658636507158}, "")});
    add("Dimensions",
        pe::EntityKind{round_dim(pe::DimKind::Kind::Radius, {8, 2}, {8.239013183526403, 1.7986819727382215}, "4X <>")});
    add("Notes", text("SECTION A-A", 10.8, -0.3, 0.16));
    add("Notes", text("FRONT VIEW", 4.1, -0.3, 0.16));
    pe::MText notes;
    notes.insert = {14.2, 6.2, 0.0};
    notes.height = 0.12;
    notes.width = 3.4;
    notes.attach = 1;
    notes.lineSpacing = 1.0;
    notes.contents =
        "NOTES:\\P1. MATERIAL: 6061-T6 ALUMINUM.\\P2. BREAK ALL SHARP EDGES 0.02 MAX.\\P3. BORE %%c1.750 THRU, "
        "H7.\\P4. FINISH: CLEAR ANODIZE.";
    add("Notes", pe::EntityKind{std::move(notes)});
    add("Title", polyline({{14, -0.5}, {18, -0.5}, {18, 1.5}, {14, 1.5}}));
    add("Title", line(14, 0.7, 18, 0.7));
    add("Title", line(14, 0.09999999999999998, 18, 0.09999999999999998));
    add("Title", line(16, -0.5, 16, 0.09999999999999998));
    add("Title", text("MOUNTING BRACKET", 14.15, 1, 0.22));
    add("Title", text("PLINWARK SAMPLE  DWG NO. PW-0001", 14.15, 0.31999999999999995, 0.12));
    add("Title", text("SCALE 1:1", 14.15, -0.28, 0.12));
    add("Title", text("SHEET 1 OF 1", 16.15, -0.28, 0.12));
    add("Title", polyline({{-0.5, -0.5}, {18, -0.5}, {18, 7.5}, {-0.5, 7.5}}));
    return d;
}

}  // namespace plinwark_engine::sample
