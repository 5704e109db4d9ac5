// Writes the DXF files that the ezdxf peer check reads (check_dxf_write.py):
// new metric and imperial drawings, a drawing of every kind the writer
// writes, and every DXF file of the sample corpus after our read, in the
// releases and forms listed below. Beside each file it writes what we wrote,
// summarised from our own tag list: the version, the entity types of every
// block record in order, the table and block names and the layouts in tab
// order. The summaries go to manifest.json in the output folder.
//
// Usage: dxf_write_peer_dump <output folder> [<corpus folder>]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/table.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace fs = std::filesystem;
namespace dw = plinwark_io::dxf_write;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_doc::Drawing;
using plinwark_dxf::Tag;

json::Value strings(const std::vector<std::string>& list) {
    json::Value::Array a;
    for (const auto& s : list) a.emplace_back(s);
    return json::Value(std::move(a));
}

// What the tag list says: version, entity types per block record (in file
// order, subordinate records left out), table names, block names and the
// layouts in tab order.
json::Value summary(const std::vector<Tag>& tags, std::string_view file) {
    std::map<std::string, std::string> record_names;  // block record handle -> name
    std::map<std::string, std::vector<std::string>> tables;
    std::vector<std::pair<std::string, std::vector<std::string>>> spaces;
    std::vector<std::pair<std::int64_t, std::string>> layouts;
    std::string version;
    std::string section;
    const auto records = plinwark_dxf::record_views(tags);
    for (std::size_t k = 0; k + 1 < tags.size(); ++k) {
        if (tags[k].code == 9 && tags[k].str() == "$ACADVER") version = tags[k + 1].str();
    }
    for (const auto& r : records) {
        // The first group of a code outside the 102 groups (reactors and
        // extension dictionaries come before a record's owner).
        const auto field = [&r](int code) -> std::string {
            bool in_group = false;
            for (const auto& t : r.tags) {
                if (t.code == 102) {
                    const std::string text = t.str();
                    in_group = !text.empty() && text.front() == '{';
                    continue;
                }
                if (!in_group && t.code == code) return t.str();
            }
            return {};
        };
        if (r.name == "SECTION") {
            section = field(2);
            continue;
        }
        if (section == "TABLES") {
            if (r.name == "BLOCK_RECORD") record_names[field(5)] = field(2);
            if (r.name != "TABLE" && r.name != "ENDTAB" && r.name != "ENDSEC" && r.name != "BLOCK_RECORD") {
                tables[std::string(r.name)].push_back(field(2));
            }
        } else if (section == "BLOCKS" || section == "ENTITIES") {
            if (r.name == "BLOCK" || r.name == "ENDBLK" || r.name == "VERTEX" || r.name == "ATTRIB" ||
                r.name == "SEQEND" || r.name == "ENDSEC") {
                continue;
            }
            // The owner is the first 330 outside the 102 brace groups
            // (reactors of a hatch's boundary objects come before it).
            std::string owner_handle;
            bool in_group = false;
            for (const auto& t : r.tags) {
                if (t.code == 102) {
                    in_group = t.str().starts_with("{");
                } else if (t.code == 330 && !in_group) {
                    owner_handle = t.str();
                    break;
                }
            }
            const std::string owner = record_names[owner_handle];
            auto it = std::find_if(spaces.begin(), spaces.end(), [&owner](const auto& s) { return s.first == owner; });
            if (it == spaces.end()) {
                spaces.emplace_back(owner, std::vector<std::string>{});
                it = std::prev(spaces.end());
            }
            it->second.push_back(std::string(r.name));
        } else if (section == "OBJECTS" && r.name == "LAYOUT") {
            std::int64_t tab = 0;
            bool in_layout = false;
            for (const auto& t : r.tags) {
                if (t.code == 100 && t.str() == "AcDbLayout") in_layout = true;
                if (in_layout && t.code == 71) tab = t.value.as_i64();
            }
            std::string name;
            in_layout = false;
            for (const auto& t : r.tags) {
                if (t.code == 100 && t.str() == "AcDbLayout") in_layout = true;
                if (in_layout && t.code == 1) {
                    name = t.str();
                    break;
                }
            }
            layouts.emplace_back(tab, name);
        }
    }
    std::stable_sort(layouts.begin(), layouts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    json::Value::Object out;
    out.emplace_back("file", json::Value(std::string(file)));
    out.emplace_back("version", json::Value(version));
    json::Value::Object sp;
    for (const auto& [name, types] : spaces) sp.emplace_back(name, strings(types));
    out.emplace_back("spaces", json::Value(std::move(sp)));
    json::Value::Object tb;
    for (const auto& [name, list] : tables) tb.emplace_back(name, strings(list));
    out.emplace_back("tables", json::Value(std::move(tb)));
    std::vector<std::string> blocks;
    for (const auto& [h, name] : record_names) blocks.push_back(name);
    std::sort(blocks.begin(), blocks.end());
    out.emplace_back("blocks", strings(blocks));
    std::vector<std::string> names;
    for (const auto& [tab, name] : layouts) names.push_back(name);
    out.emplace_back("layouts", strings(names));
    return json::Value(std::move(out));
}

void write(const fs::path& dir, const std::string& stem, const Drawing& d, std::uint8_t version, bool binary,
           json::Value::Array& manifest) {
    const auto tags = dw::tags_for(d, version, version);
    const std::string name =
        stem + "_" + std::string(dw::version_text(version)) + (binary ? "_bin" : "_ascii") + ".dxf";
    const std::string bytes = binary ? plinwark_dxf::write_binary(tags, version >= dw::R2007)
                                     : plinwark_dxf::write_ascii_as(tags, version >= dw::R2007);
    std::ofstream(dir / name, std::ios::binary) << bytes;
    manifest.push_back(summary(tags, name));
}

Drawing every_kind() {
    Drawing d = Drawing::new_metric();
    const auto add = [&d](ent::EntityKind k) { (void)d.add(plinwark_doc::Space::model(), {}, std::move(k)); };
    add(ent::EntityKind{ent::Line{{0, 0, 0}, {10, 10, 0}}});
    add(ent::EntityKind{ent::Point{{1, 1, 0}, 0.0}});
    add(ent::EntityKind{ent::Circle{{5, 5, 0}, 2.0}});
    add(ent::EntityKind{ent::Arc{{5, 5, 0}, 2.0, 0.0, 1.5}});
    add(ent::EntityKind{ent::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, 6.283185307179586}});
    ent::LwPolyline lw;
    lw.vertices = {{{0, 0}, 0.5, 0.0, 0.0}, {{4, 0}, 0.0, 0.1, 0.2}, {{4, 3}}};
    lw.closed = true;
    add(ent::EntityKind{lw});
    ent::Polyline3d p3;
    p3.points = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
    add(ent::EntityKind{p3});
    add(ent::EntityKind{ent::Spline::from_control({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3)});
    ent::Helix hx;
    hx.baseRadius = 2.0;
    hx.topRadius = 2.0;
    hx.height = 5.0;
    hx.turns = 3.0;
    add(ent::EntityKind{hx});
    ent::Region rg;
    rg.loops = {ent::HatchLoop{{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true, {}},
                ent::HatchLoop{{{{2, 2}}, {{4, 2}}, {{4, 4}}, {{2, 4}}}, false, {}}};
    add(ent::EntityKind{rg});
    add(ent::EntityKind::make<ent::KindId::Ray>(ent::RayLine{{1, 2, 0}, {1, 0, 0}}));
    add(ent::EntityKind::make<ent::KindId::XLine>(ent::RayLine{{1, 2, 0}, {0, 1, 0}}));
    ent::Text t;
    t.value = "Text";
    t.height = 2.5;
    add(ent::EntityKind{t});
    ent::MText m;
    m.contents = "Multi\\Pline";
    m.height = 2.5;
    add(ent::EntityKind{m});
    add(ent::EntityKind::make<ent::KindId::Solid>(ent::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}));
    add(ent::EntityKind::make<ent::KindId::Trace>(ent::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}));
    add(ent::EntityKind{ent::Face3d{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 0}});
    add(ent::EntityKind{ent::Wipeout{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}}});
    // A block with an attribute definition, and a reference with its
    // attribute.
    auto block = plinwark_doc::tables::Block::make("TAG");
    ent::Attrib def;
    def.tag = "NAME";
    def.prompt = "Name?";
    def.text.height = 1.0;
    block.entities.push(ent::Entity{ent::Handle{0x9000}, {}, ent::EntityKind::make<ent::KindId::AttDef>(def)});
    block.entities.push(ent::Entity{ent::Handle{0x9001}, {}, ent::EntityKind{ent::Circle{{0, 0, 0}, 1.0}}});
    d.blocks.emplace("TAG", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    d.handseed = 0x9002;
    ent::Insert ins;
    ins.block = "TAG";
    ent::Attrib a = def;
    a.prompt.clear();
    a.text.value = "value";
    ins.attribs = {a};
    add(ent::EntityKind{ins});
    // Tables and objects beyond the defaults: a complex linetype, a view, a
    // coordinate system, a group, a named arrowhead, a layer with a true
    // colour and transparency, a table style with its own cell style.
    plinwark_doc::tables::DashElement text_el;
    text_el.length = 0.0;
    text_el.text = "GAS";
    text_el.style = "Standard";
    text_el.scale = 0.1;
    text_el.offset = {-0.1, -0.05};
    plinwark_doc::tables::DashElement dash;
    dash.length = 0.5;
    plinwark_doc::tables::DashElement gap;
    gap.length = -0.25;
    d.linetypes.push_back(plinwark_doc::tables::Linetype{"GASLINE", "Gas ----GAS----", {dash, text_el, gap}});
    auto layer = plinwark_doc::tables::Layer::make("Colours");
    layer.color = plinwark_color::Color::true_color({255, 128, 0});
    layer.transparency = 50;
    layer.description = "layer with a description";
    layer.linetype = "GASLINE";
    d.layers.push_back(layer);
    d.views.push_back(plinwark_doc::tables::NamedView{"Front", {5, 5}, 10, 16, std::nullopt, 0.0, std::nullopt});
    d.ucss.push_back(plinwark_doc::tables::Ucs{"Tilted", {1, 2, 0}, {1, 0, 0}, {0, 1, 0}});
    d.dim_styles.front().arrowBlock = "_Dot";
    d.dim_styles.front().arrowBlock1 = "Oblique";
    auto cell = plinwark_doc::tables::TableStyle{}.cell_style("Data");
    cell.name = "Notes";
    d.table_styles.front().cellStyles.push_back(cell);
    auto style = plinwark_doc::entity::MLineStyle{};
    style.name = "Wall";
    style.fill = plinwark_color::Color::index(3);
    d.mline_styles.push_back(style);
    // Annotation kinds: a leader, a tolerance frame, a multiline of the
    // style above, hatches solid, patterned (with a boundary object) and
    // graded.
    ent::Leader leader;
    leader.vertices = {{0, 0, 0}, {5, 5, 0}, {8, 5, 0}};
    add(ent::EntityKind::make<ent::KindId::Leader>(leader));
    ent::Tolerance tol;
    tol.insert = {1, 2, 0};
    tol.text = "{\\Fgdt;j}%%v0.1";
    add(ent::EntityKind::make<ent::KindId::Tolerance>(tol));
    const std::vector<plinwark_geom::Vec2> path{{0, 0}, {10, 0}, {10, 5}};
    add(ent::EntityKind::make<ent::KindId::MLine>(ent::MLine::make(style, path, false, ent::MLineJust::Zero, 1.0)));
    ent::Hatch solid;
    solid.pattern = "SOLID";
    solid.solid = true;
    solid.loops = {ent::HatchLoop{{{{0, 0}, 0.5}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true, {}}};
    add(ent::EntityKind::make<ent::KindId::Hatch>(solid));
    ent::Hatch ansi = solid;
    ansi.pattern = "ANSI31";
    ansi.solid = false;
    ansi.associative = true;
    ansi.loops[0].sources = {d.model.begin()->get()->handle};
    add(ent::EntityKind::make<ent::KindId::Hatch>(ansi));
    ent::Hatch graded = solid;
    graded.gradient = ent::Gradient{"CYLINDER", plinwark_color::Color::index(1),
                                    plinwark_color::Color::true_color({10, 20, 30}), 0.5, true};
    add(ent::EntityKind::make<ent::KindId::Hatch>(graded));
    ent::MLeader note;
    note.leaders = {{{0, 0, 0}, {3, 3, 0}}, {{6, 0, 0}, {4, 3, 0}}};
    note.landing = {5, 3, 0};
    note.dogleg = 1.0;
    ent::MText note_text;
    note_text.insert = {6.5, 3.5, 0};
    note_text.height = 0.5;
    note_text.contents = "Note";
    note.text = note_text;
    add(ent::EntityKind::make<ent::KindId::MLeader>(note));
    ent::MLeader tagged = note;
    tagged.text.reset();
    ent::Insert content;
    content.block = "TAG";
    content.insert = {7, 3, 0};
    content.attribs = {a};
    tagged.block = content;
    add(ent::EntityKind::make<ent::KindId::MLeader>(tagged));
    ent::Dimension dim;
    dim.kind = ent::DimKind::linear(0.0);
    dim.defpt = {0, 3, 0};
    dim.p13 = {0, 0, 0};
    dim.p14 = {5, 0, 0};
    dim.measurement = 5.0;
    dim.overrides.emplace("arrowSize", plinwark_support::json::Value(0.3));
    add(ent::EntityKind::make<ent::KindId::Dimension>(dim));
    ent::Image photo;
    photo.insert = {20, 0, 0};
    photo.u = {0.01, 0, 0};
    photo.v = {0, 0.01, 0};
    photo.size = {640, 480};
    photo.path = "pictures/site.png";
    add(ent::EntityKind::make<ent::KindId::Image>(photo));
    add(ent::EntityKind::make<ent::KindId::Image>(photo));
    ent::Viewport vp;
    vp.center = {5, 4, 0};
    vp.width = 6;
    vp.height = 4;
    vp.viewCenter = {5, 5};
    vp.viewHeight = 10;
    vp.id = 2;
    (void)d.add(plinwark_doc::Space::paper("Layout1"), {}, ent::EntityKind::make<ent::KindId::Viewport>(vp));
    // Paper space entities in both layouts.
    (void)d.add(plinwark_doc::Space::paper("Layout1"), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 1, 0}}});
    (void)d.add(plinwark_doc::Space::paper("Layout2"), {}, ent::EntityKind{ent::Circle{{1, 1, 0}, 0.5}});
    std::vector<ent::Handle> members;
    for (const auto& e : d.model) members.push_back(e->handle);
    members.resize(3);
    d.groups.push_back(plinwark_doc::tables::Group{"Three", "the first three", true, members});
    return d;
}

// A line and a ray typed into a session, written as 2018 ASCII; the
// manifest entry says which entities ezdxf must find, with their handles
// and points.
void session_file(const fs::path& dir, json::Value::Array& manifest) {
    plinwark_engine::Session session = plinwark_engine::Session::empty();
    session.new_drawing(true);
    if (!session.cmdline("line 0,0 10,10 \r\n") || !session.cmdline("ray 1,1 4,5 \r\n")) {
        std::fprintf(stderr, "the session did not draw the line and the ray\n");
        std::exit(1);
    }
    const Drawing& d = *session.drawing();
    const auto tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const std::string name = "session_line_ray_AC1032_ascii.dxf";
    std::ofstream(dir / name, std::ios::binary) << plinwark_dxf::write_ascii_as(tags, true);
    json::Value entry = summary(tags, name);
    json::Value::Array expect;
    for (const auto& e : d.model) {
        json::Value::Object o;
        o.emplace_back("handle", json::Value(e->handle.hex()));
        if (const auto* l = e->kind.get_if<ent::KindId::Line>()) {
            o.emplace_back("type", json::Value("LINE"));
            o.emplace_back("a", json::Value(json::Value::Array{json::Value(l->a.x), json::Value(l->a.y)}));
            o.emplace_back("b", json::Value(json::Value::Array{json::Value(l->b.x), json::Value(l->b.y)}));
        } else if (const auto* r = e->kind.get_if<ent::KindId::Ray>()) {
            o.emplace_back("type", json::Value("RAY"));
            o.emplace_back("a", json::Value(json::Value::Array{json::Value(r->base.x), json::Value(r->base.y)}));
            o.emplace_back("b", json::Value(json::Value::Array{json::Value(r->dir.x), json::Value(r->dir.y)}));
        }
        expect.emplace_back(std::move(o));
    }
    entry.as_object().emplace_back("expect", json::Value(std::move(expect)));
    manifest.push_back(std::move(entry));
}

// The renderer's dimension geometry as the writer takes it: what the
// layer above both packages installs.
std::optional<dw::DimGeometry> rendered_dimension(const Drawing& d, const ent::Dimension& dim, dw::DimGeometryUse) {
    const auto g = plinwark_render::dimension_in(d, dim);
    dw::DimGeometry out;
    out.measurement = g.measurement;
    out.text_position = g.text_pos;
    out.polylines = g.lines;
    out.fills = g.fills;
    out.text = g.text;
    out.text_at = g.text_pos;
    out.text_rotation = g.text_angle;
    out.text_height = g.text_height;
    return out;
}

// The renderer's table geometry as the writer takes it.
std::optional<dw::TableGeometry> rendered_table(const Drawing& d, const ent::Table& t) {
    const auto g = plinwark_render::table::table_geometry(d, t);
    dw::TableGeometry out;
    for (const auto& f : g.fills) out.fills.push_back(dw::TableFill{f.corners, f.color});
    for (const auto& l : g.lines) out.lines.push_back(dw::TableLine{l.from, l.to});
    for (const auto& x : g.texts) {
        out.texts.push_back(dw::TableText{x.text_style, x.text, x.position, x.height, x.color, x.align});
    }
    out.covered = plinwark_render::table::table_covered(t);
    return out;
}

// A table whose first cell spans two columns, and a linear dimension from
// a line's end to a circle's centre, associated with both, written in every
// version and form with the renderer's geometry. The manifest entry lists
// the table (its block, rows, columns and spans) and the dimension (its
// association mask and object snaps).
void tables_and_associations(const fs::path& dir, json::Value::Array& manifest) {
    Drawing d = Drawing::new_metric();
    const auto add = [&d](ent::EntityKind k) { return *d.add(plinwark_doc::Space::model(), {}, std::move(k)); };
    const auto line = add(ent::EntityKind{ent::Line{{0, 0, 0}, {10, 0, 0}}});
    const auto circle = add(ent::EntityKind{ent::Circle{{30, 0, 0}, 2.0}});
    ent::Dimension dim;
    dim.kind = ent::DimKind::linear(0.0);
    dim.defpt = {30, 8, 0};
    dim.p13 = {10, 0, 0};
    dim.p14 = {30, 0, 0};
    dim.assoc = {ent::DimAssoc{"p13", line, ent::AssocSnap::plain(ent::AssocSnap::Kind::End)},
                 ent::DimAssoc{"p14", circle, ent::AssocSnap::plain(ent::AssocSnap::Kind::Center)}};
    const auto dimension = add(ent::EntityKind::make<ent::KindId::Dimension>(dim));
    ent::Table t;
    t.insert = {50, 40, 0};
    t.rowHeights = {1.0, 1.0, 1.0};
    t.colWidths = {4.0, 3.0};
    t.cells.assign(3, std::vector<ent::TableCell>(2));
    t.cells[0][0].text = "Title";
    t.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{1, 2};
    t.cells[1][0].text = "a";
    t.cells[1][1].text = "b";
    t.cells[2][0].text = "c";
    t.title = true;
    const auto table = add(ent::EntityKind::make<ent::KindId::Table>(t));
    dw::set_dim_geometry_source(&rendered_dimension);
    dw::set_table_geometry_source(&rendered_table);
    for (std::uint8_t v = dw::R2000; v <= dw::R2018; ++v) {
        for (const bool binary : {false, true}) {
            write(dir, "tables_assoc", d, v, binary, manifest);
            json::Value::Object o;
            o.emplace_back("table", json::Value(table.hex()));
            o.emplace_back("rows", json::Value(std::int64_t{3}));
            o.emplace_back("cols", json::Value(std::int64_t{2}));
            o.emplace_back("dimension", json::Value(dimension.hex()));
            o.emplace_back("mask", json::Value(std::int64_t{3}));
            o.emplace_back("osnaps",
                           json::Value(json::Value::Array{json::Value(std::int64_t{1}), json::Value(std::int64_t{3})}));
            o.emplace_back("targets",
                           json::Value(json::Value::Array{json::Value(line.hex()), json::Value(circle.hex())}));
            manifest.back().as_object().emplace_back("annotations", json::Value(std::move(o)));
        }
    }
    dw::set_table_geometry_source(nullptr);
    dw::set_dim_geometry_source(nullptr);
}

// The ezdxf fixture with dimensions of every kind opened in a session,
// "line 0,0 10,10" typed, written as 2018 ASCII; the manifest entry lists
// every model-space entity, the dimensions with their measurements.
void session_dimensions_file(const fs::path& dir, json::Value::Array& manifest) {
    const fs::path fixture = fs::path(IO_FIXTURES) / "r2018_annotation.dxf";
    std::ifstream in(fixture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto read = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!read) {
        std::fprintf(stderr, "the fixture %s does not read\n", fixture.c_str());
        std::exit(1);
    }
    dw::set_dim_geometry_source(&rendered_dimension);
    plinwark_engine::Session session = plinwark_engine::Session::empty();
    session.open_drawing(std::move(*read), "r2018_annotation", std::nullopt);
    if (!session.cmdline("line 0,0 10,10 \r\n")) {
        std::fprintf(stderr, "the session did not draw the line\n");
        std::exit(1);
    }
    const Drawing& d = *session.drawing();
    const auto tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const std::string name = "session_dimensions_AC1032_ascii.dxf";
    std::ofstream(dir / name, std::ios::binary) << plinwark_dxf::write_ascii_as(tags, true);
    json::Value entry = summary(tags, name);
    json::Value::Array expect;
    for (const auto& e : d.model) {
        json::Value::Object o;
        o.emplace_back("handle", json::Value(e->handle.hex()));
        // An image is written with the definitions planned for the file,
        // which a single entity's groups have none of.
        auto [type, groups] = dw::entity_groups(d, *e);
        if (e->kind.id() == ent::KindId::Image) type = "IMAGE";
        // An entity of a type without a reader (the arc dimension) is
        // carried whole by the merge of kept content, under its own type.
        if (const auto* u = e->kind.get_if<ent::KindId::Unknown>()) type = u->dxf_type;
        if (type.empty()) continue;
        o.emplace_back("type", json::Value(type));
        if (const auto* l = e->kind.get_if<ent::KindId::Line>()) {
            o.emplace_back("a", json::Value(json::Value::Array{json::Value(l->a.x), json::Value(l->a.y)}));
            o.emplace_back("b", json::Value(json::Value::Array{json::Value(l->b.x), json::Value(l->b.y)}));
        } else if (const auto* dim = e->kind.get_if<ent::KindId::Dimension>()) {
            o.emplace_back("measurement", json::Value(plinwark_render::dimension_in(d, *dim).measurement));
        }
        expect.emplace_back(std::move(o));
    }
    entry.as_object().emplace_back("expect", json::Value(std::move(expect)));
    manifest.push_back(std::move(entry));
    dw::set_dim_geometry_source(nullptr);
}

// The drawing of a DXF file as our reader gives it; exits when it fails.
Drawing read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!d) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.string().c_str(), d.error().message().c_str());
        std::exit(1);
    }
    return std::move(*d);
}

// Names the file a written drawing was read from in its manifest entry,
// for the round-trip check against ezdxf's reading of that file.
void add_source(json::Value::Array& manifest, const fs::path& source) {
    manifest.back().as_object().emplace_back("source", json::Value(fs::absolute(source).string()));
}

// example_2018.dxf opened in a session, a line typed, undone and redone,
// written as 2018 ASCII: the source's entities and the line come back.
void session_round_trip(const fs::path& dir, const fs::path& corpus, json::Value::Array& manifest) {
    const fs::path source = corpus / "example_2018.dxf";
    if (!fs::exists(source)) return;
    plinwark_engine::Session session = plinwark_engine::Session::empty();
    session.open_drawing(read_file(source), "example_2018", source);
    if (!session.cmdline("line 0,0 10,10 \r\n") || !session.undo() || !session.redo()) {
        std::fprintf(stderr, "the session did not draw, undo and redo the line\n");
        std::exit(1);
    }
    const Drawing& d = *session.drawing();
    write(dir, "session_example_2018", d, dw::R2018, false, manifest);
    add_source(manifest, source);
    json::Value::Array added;
    const Drawing before = read_file(source);
    for (const auto& e : d.model) {
        if (before.model.get(e->handle) == nullptr) added.emplace_back(e->handle.hex());
    }
    manifest.back().as_object().emplace_back("added", json::Value(std::move(added)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dxf_write_peer_dump <output folder> [<corpus folder>]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    json::Value::Array manifest;
    for (std::uint8_t v = dw::R2000; v <= dw::R2018; ++v) {
        for (const bool binary : {false, true}) {
            write(dir, "new_metric", Drawing::new_metric(), v, binary, manifest);
            write(dir, "new_imperial", Drawing::new_imperial(), v, binary, manifest);
            write(dir, "every_kind", every_kind(), v, binary, manifest);
        }
    }
    session_file(dir, manifest);
    session_dimensions_file(dir, manifest);
    tables_and_associations(dir, manifest);
    // The file of foreign content made by ezdxf (tests/data).
    const fs::path fixture = FOREIGN_FIXTURE;
    if (fs::exists(fixture)) {
        const Drawing d = read_file(fixture);
        for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
            for (const bool binary : {false, true}) {
                write(dir, "foreign_content", d, v, binary, manifest);
                add_source(manifest, fixture);
            }
        }
    }
    if (argc >= 3 && fs::is_directory(argv[2])) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(argv[2])) {
            if (e.path().extension() == ".dxf") files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto d = plinwark_io::dxf::read(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            if (!d) continue;
            for (const std::uint8_t v : {dw::R2000, dw::R2018}) {
                for (const bool binary : {false, true}) {
                    write(dir, "corpus_" + path.stem().string(), *d, v, binary, manifest);
                    add_source(manifest, path);
                }
            }
        }
        session_round_trip(dir, argv[2], manifest);
    }
    std::ofstream(dir / "manifest.json") << json::print(json::Value(std::move(manifest)));
    return 0;
}
