// The DXF writer's annotation records: leaders, tolerance frames,
// multilines, hatches and viewports, checked group by group where a group
// carries a rule and read back by our reader to the records written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"

namespace {

namespace dw = plinwark_io::dxf_write;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_dxf::Tag;
using Tags = std::vector<Tag>;

std::vector<Tags> records_of(const Tags& tags, std::string_view type) {
    std::vector<Tags> out;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].code != 0 || tags[k].str() != type) continue;
        Tags rec;
        for (std::size_t j = k + 1; j < tags.size() && tags[j].code != 0; ++j) rec.push_back(tags[j]);
        out.push_back(std::move(rec));
    }
    return out;
}

std::vector<std::string> values(const Tags& rec, int code) {
    std::vector<std::string> out;
    for (const auto& t : rec) {
        if (t.code == code) out.push_back(t.str());
    }
    return out;
}

Drawing read_back(const std::string& bytes) {
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
    return d ? std::move(*d) : Drawing{};
}

ent::HatchLoop square(double size, bool outer) {
    ent::HatchLoop loop;
    loop.outer = outer;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}}) {
        loop.vertices.push_back(plinwark_geom::PolyVertex{{x, y}, 0.0, 0.0, 0.0});
    }
    return loop;
}

// A drawing holding one entity of each kind checked here, the viewport in
// the paper space of the first layout.
Drawing sample(std::uint32_t viewport_id = 7) {
    Drawing d = Drawing::new_metric();
    const auto add = [&d](ent::EntityKind k, plinwark_doc::Space space = plinwark_doc::Space::model()) {
        ASSERT_TRUE(d.add(space, {}, std::move(k)).has_value());
    };
    ent::Leader leader;
    leader.vertices = {{0, 0, 0}, {5, 5, 0}, {8, 5, 0}};
    leader.spline = true;
    add(ent::EntityKind::make<ent::KindId::Leader>(leader));
    ent::Tolerance tol;
    tol.insert = {1, 2, 0};
    tol.dir = {0, 1, 0};
    tol.text = "{\\Fgdt;j}%%v0.1";
    add(ent::EntityKind::make<ent::KindId::Tolerance>(tol));
    ent::Hatch solid;
    solid.pattern = "SOLID";
    solid.solid = true;
    solid.loops = {square(4.0, true)};
    solid.loops[0].vertices[1].bulge = 0.5;
    add(ent::EntityKind::make<ent::KindId::Hatch>(solid));
    ent::Hatch gradient = solid;
    gradient.gradient = ent::Gradient{"CYLINDER", plinwark_color::Color::index(1),
                                      plinwark_color::Color::true_color({10, 20, 30}), 0.5, false};
    gradient.origin = {2.0, 3.0};
    gradient.background = plinwark_color::Color::index(3);
    add(ent::EntityKind::make<ent::KindId::Hatch>(gradient));
    const std::vector<plinwark_geom::Vec2> path{{0, 0}, {10, 0}, {10, 5}};
    add(ent::EntityKind::make<ent::KindId::MLine>(
        ent::MLine::make(ent::MLineStyle{}, path, false, ent::MLineJust::Zero, 2.0)));
    ent::Viewport vp;
    vp.center = {5, 4, 0};
    vp.width = 6;
    vp.height = 4;
    vp.viewCenter = {100, 50};
    vp.viewHeight = 80;
    // Group 69 is a 16-bit group in binary files: a number above 32767
    // survives ASCII files only.
    vp.id = viewport_id;
    vp.locked = true;
    vp.frozenLayers = {"0"};
    add(ent::EntityKind::make<ent::KindId::Viewport>(vp), plinwark_doc::Space::paper("Layout1"));
    return d;
}

std::vector<ent::EntityKind> kinds(const plinwark_doc::store::EntityStore& store) {
    std::vector<ent::EntityKind> out;
    for (const auto& e : store) out.push_back(e->kind);
    return out;
}

TEST(DxfWriteAnnotation, ReadBackAsWrittenInEveryVersionAndForm) {
    const Drawing d = sample();
    EXPECT_TRUE(dw::left_out(d).empty());
    for (const std::uint8_t version : {dw::R2000, dw::R2004, dw::R2018}) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (binary ? " binary" : " ascii"));
            const Drawing back = read_back(binary ? dw::write_binary(d, version) : dw::write_ascii(d, version));
            EXPECT_EQ(kinds(back.model), kinds(d.model));
            const auto* layout = back.layout("Layout1");
            ASSERT_NE(layout, nullptr);
            // The overall viewport the writer adds is no entity of the drawing.
            EXPECT_EQ(kinds(layout->entities), kinds(d.layout("Layout1")->entities));
        }
    }
}

TEST(DxfWriteAnnotation, GroupsOfTheirRules) {
    const Drawing d = sample(40000);
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);

    const auto hatches = records_of(tags, "HATCH");
    ASSERT_EQ(hatches.size(), 2u);
    EXPECT_EQ(values(hatches[0], 70), std::vector<std::string>{"1"});
    EXPECT_EQ(values(hatches[0], 92), std::vector<std::string>{"3"});
    EXPECT_EQ(values(hatches[0], 93), std::vector<std::string>{"4"});
    // One bulged vertex: every vertex writes its bulge.
    EXPECT_EQ(values(hatches[0], 42).size(), 4u);
    EXPECT_TRUE(values(hatches[0], 78).empty());
    EXPECT_EQ(values(hatches[1], 421), std::vector<std::string>{"660510"});

    const auto viewports = records_of(tags, "VIEWPORT");
    ASSERT_EQ(viewports.size(), 2u);
    // The layout's overall viewport comes first.
    EXPECT_EQ(values(viewports[0], 1000), std::vector<std::string>{"PAPERVIEW"});
    EXPECT_EQ(values(viewports[1], 68), std::vector<std::string>{"32767"});
    EXPECT_EQ(values(viewports[1], 69), std::vector<std::string>{"40000"});
    EXPECT_EQ(values(viewports[1], 90), std::vector<std::string>{std::to_string(32768 + 16384)});
    EXPECT_EQ(values(viewports[1], 341).size(), 1u);

    const auto leaders = records_of(tags, "LEADER");
    ASSERT_EQ(leaders.size(), 1u);
    EXPECT_EQ(values(leaders[0], 76), std::vector<std::string>{"3"});
    EXPECT_EQ(values(leaders[0], 72), std::vector<std::string>{"1"});

    const auto mlines = records_of(tags, "MLINE");
    ASSERT_EQ(mlines.size(), 1u);
    EXPECT_EQ(values(mlines[0], 72), std::vector<std::string>{"3"});
    EXPECT_EQ(values(mlines[0], 73), std::vector<std::string>{"2"});
}

TEST(DxfWriteAnnotation, PatternLinesInTheRecordsForm) {
    Drawing d = Drawing::new_metric();
    ent::Hatch h;
    h.pattern = "MINE";
    h.loops = {square(1.0, true)};
    h.angle = std::numbers::pi / 2;
    h.scale = 2.0;
    h.origin = {10.0, 10.0};
    h.patternLines = {ent::PatternLine{45.0, {1.0, 0.0}, {0.0, 0.5}, {0.25, -0.125}}};
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Hatch>(h)));
    const auto recs = records_of(dw::tags_for(d, dw::R2018, dw::R2018), "HATCH");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_NEAR(std::stod(values(recs[0], 53).at(0)), 135.0, 1e-9);
    EXPECT_NEAR(std::stod(values(recs[0], 43).at(0)), 10.0, 1e-9);
    EXPECT_NEAR(std::stod(values(recs[0], 44).at(0)), 12.0, 1e-9);

    // Read back, the lines come back in the form of a pattern definition.
    const Drawing back = read_back(dw::write_ascii(d, dw::R2018));
    ASSERT_EQ(back.model.len(), 1u);
    const auto* got = (*back.model.begin())->kind.get_if<ent::KindId::Hatch>();
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->patternLines.size(), 1u);
    const auto& line = got->patternLines[0];
    EXPECT_NEAR(line.angle, 45.0, 1e-9);
    EXPECT_NEAR(line.origin[0], 1.0, 1e-9);
    EXPECT_NEAR(line.origin[1], 0.0, 1e-9);
    EXPECT_NEAR(line.delta[0], 0.0, 1e-9);
    EXPECT_NEAR(line.delta[1], 0.5, 1e-9);
    ASSERT_EQ(line.dashes.size(), 2u);
    EXPECT_NEAR(line.dashes[1], -0.125, 1e-12);
}

ent::Image image(std::string path, std::string name) {
    ent::Image im;
    im.insert = {1, 2, 0};
    im.u = {0.01, 0, 0};
    im.v = {0, 0.01, 0};
    im.size = {640, 480};
    im.path = std::move(path);
    im.name = std::move(name);
    im.pixelSize = {0.5, 0.5};
    im.resolutionUnits = 2;
    return im;
}

TEST(DxfWriteAnnotation, ImagesShareDefinitionsByPathAndName) {
    Drawing d = Drawing::new_metric();
    const auto add = [&d](ent::Image im) {
        ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Image>(std::move(im))));
    };
    add(image("a.png", "Photo"));
    add(image("a.png", "Photo"));
    add(image("b.png", " photo "));
    add(image("c.png", "PHOTO"));
    add(image("C:\\pics\\site.plan.png", ""));
    EXPECT_TRUE(dw::left_out(d).empty());
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto defs = records_of(tags, "IMAGEDEF");
    ASSERT_EQ(defs.size(), 4u);
    // The first definition holds the reactors of both images of its path and
    // name, after the dictionary's handle.
    EXPECT_EQ(values(defs[0], 330).size(), 4u);
    const auto dicts = records_of(tags, "DICTIONARY");
    const auto image_dict = std::find_if(dicts.begin(), dicts.end(), [](const Tags& r) {
        return values(r, 3) == std::vector<std::string>{"Photo", "photo_2", "PHOTO_3", "site.plan"};
    });
    EXPECT_NE(image_dict, dicts.end());
    EXPECT_EQ(records_of(tags, "IMAGEDEF_REACTOR").size(), 5u);
    EXPECT_EQ(records_of(tags, "RASTERVARIABLES").size(), 1u);

    // Read back, every image keeps its placement and path; a name comes
    // back as its definition was planned, and an image without a clip
    // boundary comes back with the rectangle written for it.
    const Drawing back = read_back(dw::write_binary(d, dw::R2013));
    const auto got = kinds(back.model);
    const auto want = kinds(d.model);
    ASSERT_EQ(got.size(), want.size());
    const std::vector<std::string> names{"Photo", "Photo", "photo_2", "PHOTO_3", "site.plan"};
    for (std::size_t k = 0; k < got.size(); ++k) {
        ent::Image expected = *want[k].get_if<ent::KindId::Image>();
        expected.name = names[k];
        expected.clip = {{-0.5, -0.5}, {639.5, 479.5}};
        EXPECT_EQ(*got[k].get_if<ent::KindId::Image>(), expected) << k;
    }
}

TEST(DxfWriteAnnotation, NoImageTakesNoHandle) {
    const Drawing d = Drawing::new_metric();
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    EXPECT_TRUE(records_of(tags, "IMAGEDEF").empty());
    EXPECT_TRUE(records_of(tags, "RASTERVARIABLES").empty());
    for (const auto& dict : records_of(tags, "DICTIONARY")) {
        for (const auto& name : values(dict, 3)) EXPECT_FALSE(name.starts_with("ACAD_IMAGE")) << name;
    }
}

ent::MLeader text_mleader(std::size_t lines) {
    ent::MLeader m;
    for (std::size_t k = 0; k < lines; ++k) {
        m.leaders.push_back({{static_cast<double>(k), 0.0, 0.0}, {static_cast<double>(k), 2.0, 0.0}});
    }
    m.landing = {10, 5, 0};
    m.dogleg = 1.5;
    m.arrowSize = 0.25;
    ent::MText t;
    t.insert = {12, 5, 0};
    t.height = 0.5;
    t.width = 4.0;
    t.attach = 4;
    t.contents = "Note";
    m.text = t;
    return m;
}

TEST(DxfWriteAnnotation, MultileadersAsRecordsOrAsLeadersBefore2007) {
    Drawing d = Drawing::new_metric();
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::MLeader>(text_mleader(70))));
    EXPECT_TRUE(dw::left_out(d).empty());
    const Tags old = dw::tags_for(d, dw::R2004, dw::R2004);
    EXPECT_EQ(records_of(old, "LEADER").size(), 64u);
    EXPECT_EQ(records_of(old, "MTEXT").size(), 1u);
    EXPECT_TRUE(records_of(old, "MULTILEADER").empty());
    const Tags now = dw::tags_for(d, dw::R2007, dw::R2007);
    EXPECT_TRUE(records_of(now, "LEADER").empty());
    const auto records = records_of(now, "MULTILEADER");
    ASSERT_EQ(records.size(), 1u);
    const auto texts = values(records[0], 304);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "LEADER_LINE{"), 70);
}

TEST(DxfWriteAnnotation, TextMultileaderReadsBackAsWritten) {
    Drawing d = Drawing::new_metric();
    const ent::MLeader m = text_mleader(2);
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::MLeader>(m)));
    for (const bool binary : {false, true}) {
        const Drawing back = read_back(binary ? dw::write_binary(d, dw::R2018) : dw::write_ascii(d, dw::R2018));
        ASSERT_EQ(back.model.len(), 1u);
        const auto* got = (*back.model.begin())->kind.get_if<ent::KindId::MLeader>();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(*got, m);
    }
}

TEST(DxfWriteAnnotation, DimensionRecordsAndTheirBlocks) {
    using DK = ent::DimKind::Kind;
    Drawing d = Drawing::new_metric();
    for (const char* name : {"*D1", "*D2"}) {
        auto block = plinwark_doc::tables::Block::make(name);
        block.entities.push(ent::Entity{ent::Handle{0x7000 + static_cast<std::uint64_t>(name[2])},
                                        {},
                                        ent::EntityKind{ent::Line{{0, 0, 0}, {1, 0, 0}}}});
        d.blocks.emplace(name, plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    }
    d.handseed = 0x8000;
    const auto add = [&d](ent::Dimension dim) {
        ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Dimension>(dim)));
    };
    ent::Dimension linear;
    linear.kind = ent::DimKind::linear(std::numbers::pi / 2);
    linear.p14 = {0, 5, 0};
    linear.marks.oblique = std::numbers::pi / 2;
    linear.measurement = 5.0;
    add(linear);
    ent::Dimension arc;
    arc.kind = ent::DimKind::plain(DK::ArcLength);
    arc.marks.oblique = 1.0;
    add(arc);
    ent::Dimension ordinate;
    ordinate.kind = ent::DimKind::ordinate(true);
    ordinate.userTextPos = true;
    ordinate.text = "X";
    add(ordinate);
    EXPECT_TRUE(dw::left_out(d).empty());

    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto dims = records_of(tags, "DIMENSION");
    ASSERT_EQ(dims.size(), 3u);
    EXPECT_EQ(values(dims[0], 70), std::vector<std::string>{"32"});
    EXPECT_NEAR(std::stod(values(dims[0], 50).at(0)), 90.0, 1e-9);
    EXPECT_NEAR(std::stod(values(dims[0], 52).at(0)), 0.0, 1e-9);
    EXPECT_EQ(values(dims[1], 70), std::vector<std::string>{"33"});
    EXPECT_TRUE(values(dims[1], 52).empty());
    EXPECT_EQ(values(dims[2], 70), std::vector<std::string>{"230"});
    // The blocks *D1 and *D2 exist: the new dimensions get 3, 4 and 5.
    EXPECT_EQ(values(dims[0], 2), std::vector<std::string>{"*D3"});
    EXPECT_EQ(values(dims[1], 2), std::vector<std::string>{"*D4"});
    EXPECT_EQ(values(dims[2], 2), std::vector<std::string>{"*D5"});

    // Read back: the dimensions as written, each with its block.
    const Drawing back = read_back(dw::write_ascii(d, dw::R2018));
    std::vector<ent::Dimension> got;
    for (const auto& e : back.model) {
        if (const auto* x = e->kind.get_if<ent::KindId::Dimension>()) got.push_back(*x);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, linear.kind);
    // An oblique angle along the dimension line is written as 52 0, which
    // reads as upright extension lines.
    EXPECT_FALSE(got[0].marks.oblique.has_value());
    EXPECT_DOUBLE_EQ(got[0].measurement, 5.0);
    EXPECT_EQ(got[0].block, std::optional<std::string>("*D3"));
    EXPECT_EQ(got[1].kind.kind, DK::ArcLength);
    EXPECT_EQ(got[2].kind, ordinate.kind);
    EXPECT_TRUE(got[2].userTextPos);
    EXPECT_EQ(got[2].text, "X");
}

}  // namespace
