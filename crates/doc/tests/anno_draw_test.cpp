#include "plinwark_doc/anno_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace anno_draw_test {

namespace {

using plinwark_doc::AnnoDraw;
using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::anno::AnnoScale;
using plinwark_doc::anno::make_scale;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::header::HVal;
using plinwark_geom::Vec3;
namespace entity = plinwark_doc::entity;
namespace tables = plinwark_doc::tables;
namespace json = plinwark_support::json;

const AnnoScale S1 = make_scale("1:1", 1.0, 1.0);
const AnnoScale S2 = make_scale("1:2", 1.0, 2.0);

Common supporting(std::vector<AnnoScale> scales) {
    Common c;
    c.set_annoScales(std::move(scales));
    return c;
}

entity::Text text_of_height(double h) {
    entity::Text t;
    t.height = h;
    return t;
}

// A metric drawing whose current scale is `current`.
Drawing at_scale(std::string_view current) {
    Drawing d = Drawing::new_metric();
    d.header.set_str("CANNOSCALE", current);
    return d;
}

// Adds an entity to a space and returns the stored copy.
Entity add(Drawing& d, const Space& s, Common c, EntityKind k) {
    const Handle h = d.add(s, std::move(c), std::move(k)).value();
    return **d.space(s)->get(h);
}

TEST(CurrentAnnoScale, FindsTheNamedScaleOrFallsBackTo1To1) {
    Drawing d = Drawing::new_metric();
    const AnnoScale one_to_one = make_scale("1:1", 1.0, 1.0);

    // No CANNOSCALE, or one that is no text: "1:1" from the list.
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), one_to_one);
    d.header.set("CANNOSCALE", HVal::integer(50));
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), one_to_one);

    // Trimmed, ASCII case ignored; the stored name is returned.
    d.scales.push_back(make_scale("Detail", 1.0, 3.0));
    d.header.set_str("CANNOSCALE", " \u00a0DETAIL\t");
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), make_scale("Detail", 1.0, 3.0));
    d.header.set_str("CANNOSCALE", " 1:50 ");
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), make_scale("1:50", 1.0, 50.0));

    // A name no scale has.
    d.header.set_str("CANNOSCALE", "1:7");
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), one_to_one);

    // The first match decides even when its units are not valid.
    d.scales = {make_scale("1:2", 0.0, 2.0), make_scale("1:2", 1.0, 2.0)};
    d.header.set_str("CANNOSCALE", "1:2");
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), one_to_one);

    // With an empty list the fallback is made from nothing.
    d.scales.clear();
    EXPECT_EQ(plinwark_doc::current_anno_scale(d), one_to_one);
}

TEST(AnnoScaleLookup, TrimsTheGivenNameOnly) {
    Drawing d = Drawing::new_metric();
    d.scales.push_back(make_scale(" padded ", 1.0, 1.0));
    const AnnoScale* s = plinwark_doc::anno_scale(d, " 1:100\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, &d.scales[11]);
    EXPECT_EQ(plinwark_doc::anno_scale(d, "padded"), nullptr);
    EXPECT_EQ(plinwark_doc::anno_scale(d, ""), nullptr);
}

TEST(AnnoDraw, CurrentScaleAndAnnoAllVisible) {
    struct Case {
        const char* what;
        const char* current;
        std::vector<AnnoScale> supported;
        std::optional<HVal> all_visible;
        AnnoDraw want;
    };
    const Case cases[] = {
        {"supported", "1:2", {S2}, std::nullopt, AnnoDraw::scaled(2.0)},
        {"second listed supported", "1:2", {S1, S2}, std::nullopt, AnnoDraw::scaled(2.0)},
        {"unsupported, ANNOALLVISIBLE absent", "1:2", {S1}, std::nullopt, AnnoDraw::scaled(1.0)},
        {"unsupported, ANNOALLVISIBLE 1", "1:2", {S1}, HVal::integer(1), AnnoDraw::scaled(1.0)},
        {"unsupported, ANNOALLVISIBLE 0", "1:2", {S1}, HVal::integer(0), AnnoDraw::hidden()},
        {"unsupported, ANNOALLVISIBLE text 0", "1:2", {S1}, HVal::str(" 0 "), AnnoDraw::hidden()},
        {"unsupported, ANNOALLVISIBLE real 0.2", "1:2", {S1}, HVal::real(0.2), AnnoDraw::hidden()},
        {"unsupported, ANNOALLVISIBLE unreadable", "1:2", {S1}, HVal::str("no"), AnnoDraw::scaled(1.0)},
        {"unsupported, first listed decides",
         "1:1",
         {make_scale("1:5", 1.0, 5.0), S2},
         std::nullopt,
         AnnoDraw::scaled(5.0)},
        {"same factor within 1e-9", "odd", {make_scale("x", 0.1, 0.3)}, HVal::integer(0), AnnoDraw::scaled(3.0)},
        {"listed scale with invalid units counts as 1",
         "1:1",
         {make_scale("bad", 0.0, 0.0)},
         HVal::integer(0),
         AnnoDraw::scaled(1.0)},
    };
    for (const Case& c : cases) {
        Drawing d = at_scale(c.current);
        d.scales.push_back(make_scale("odd", 1.0, 3.0));
        if (c.all_visible) d.header.set("ANNOALLVISIBLE", *c.all_visible);
        const Entity e = add(d, Space::model(), supporting(c.supported), EntityKind{text_of_height(2.5)});
        EXPECT_EQ(plinwark_doc::anno_draw(d, e), c.want) << c.what;
    }
}

TEST(AnnoDraw, ToleranceOfTheFactorComparison) {
    // 0.3 / 0.1 is 2.9999999999999996, the same factor as 3 within 1e-9.
    EXPECT_NE(plinwark_doc::anno::factor(make_scale("a", 0.1, 0.3)), 3.0);
    Drawing d = at_scale("big");
    d.header.set("ANNOALLVISIBLE", HVal::integer(0));
    d.scales.push_back(make_scale("big", 1.0, 1e12));
    const Entity near =
        add(d, Space::model(), supporting({make_scale("n", 1.0, 1e12 + 900.0)}), EntityKind{text_of_height(1.0)});
    const Entity far =
        add(d, Space::model(), supporting({make_scale("f", 1.0, 1e12 + 1100.0)}), EntityKind{text_of_height(1.0)});
    EXPECT_EQ(plinwark_doc::anno_draw(d, near), AnnoDraw::scaled(1e12));
    EXPECT_EQ(plinwark_doc::anno_draw(d, far), AnnoDraw::hidden());
}

TEST(AnnoDraw, PlainUnlessAnAnnotativeKindListsScales) {
    Drawing d = at_scale("1:2");
    d.text_styles[0].annotative = true;
    const Entity text = add(d, Space::model(), Common{}, EntityKind{text_of_height(1.0)});
    EXPECT_EQ(plinwark_doc::anno_draw(d, text), AnnoDraw::plain());
    const Entity line = add(d, Space::model(), supporting({S2}), EntityKind{entity::Line{}});
    EXPECT_EQ(plinwark_doc::anno_draw(d, line), AnnoDraw::plain());
}

TEST(AnnoDraw, PaperSpaceAtStoredSizeBlockContentAsModel) {
    Drawing d = at_scale("1:2");
    d.header.set("ANNOALLVISIBLE", HVal::integer(0));
    const Entity on_paper = add(d, Space::paper("Layout2"), supporting({S1}), EntityKind{text_of_height(1.0)});
    EXPECT_EQ(plinwark_doc::anno_draw(d, on_paper), AnnoDraw::scaled(1.0));

    // Held by no space (a block definition's entity): treated as model space.
    const Entity loose{Handle{0x9999}, supporting({S1}), EntityKind{text_of_height(1.0)}};
    EXPECT_EQ(plinwark_doc::anno_draw(d, loose), AnnoDraw::hidden());
    const Entity loose2{Handle{0x9998}, supporting({S2}), EntityKind{text_of_height(1.0)}};
    EXPECT_EQ(plinwark_doc::anno_draw(d, loose2), AnnoDraw::scaled(2.0));
}

TEST(AnnotativeByStyle, FollowsStyleBlockAndSetting) {
    Drawing d = Drawing::new_metric();
    d.text_styles.push_back(tables::TextStyle{});
    d.text_styles.back().name = "NOTES";
    d.text_styles.back().annotative = true;
    d.dim_styles[1].annotative = true;  // ISO-25
    tables::MLeaderStyle ml;
    ml.name = "Callout";
    ml.annotative = true;
    d.mleader_styles.push_back(ml);
    tables::Block door = tables::Block::make("DOOR");
    door.annotative = true;
    d.blocks.emplace("DOOR", plinwark_support::make_shared_value<tables::Block>(door));

    entity::Text t;
    t.style = "notes";
    entity::MText m;
    m.style = "Notes";
    entity::Text plain_text;
    entity::Insert ins;
    ins.block = "door";
    entity::Insert missing_block;
    missing_block.block = "WINDOW";
    entity::Dimension dim;
    dim.style = "iso-25";
    entity::MLeader leader;
    leader.style = "CALLOUT";
    entity::MLeader unknown_style;
    unknown_style.style = "none";

    struct Case {
        const char* what;
        EntityKind kind;
        bool want;
    };
    const Case cases[] = {
        {"text", EntityKind{t}, true},
        {"mtext", EntityKind{m}, true},
        {"text in Standard", EntityKind{plain_text}, false},
        {"insert", EntityKind{ins}, true},
        {"insert of a missing block", EntityKind{missing_block}, false},
        {"dimension", EntityKind{dim}, true},
        {"multileader", EntityKind{leader}, true},
        {"multileader of a missing style", EntityKind{unknown_style}, false},
        {"hatch without HPANNOTATIVE", EntityKind{entity::Hatch{}}, false},
        {"line", EntityKind{entity::Line{}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(plinwark_doc::annotative_by_style(d, c.kind), c.want) << c.what;

    struct HatchCase {
        HVal value;
        bool want;
    };
    const HatchCase hatch_cases[] = {
        {HVal::integer(1), true},  {HVal::integer(0), false}, {HVal::str("2"), true},
        {HVal::str("yes"), false}, {HVal::real(0.4), false},
    };
    for (const HatchCase& c : hatch_cases) {
        d.header.set("HPANNOTATIVE", c.value);
        EXPECT_EQ(plinwark_doc::annotative_by_style(d, EntityKind{entity::Hatch{}}), c.want);
    }
}

TEST(AnnoScaled, TextsAndInvalidFactors) {
    const Entity text{Handle{7}, supporting({S2}), EntityKind{text_of_height(2.5)}};
    const Entity doubled = plinwark_doc::anno::anno_scaled(text, 2.0);
    EXPECT_EQ(doubled.kind.get_if<entity::KindId::Text>()->height, 5.0);
    EXPECT_EQ(doubled.handle, text.handle);
    EXPECT_EQ(doubled.common, text.common);
    EXPECT_EQ(text.kind.get_if<entity::KindId::Text>()->height, 2.5);

    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(plinwark_doc::anno::anno_scaled(text, bad), text) << bad;
    }

    entity::MText m;
    m.height = 1.0;
    m.width = 10.0;
    m.insert = Vec3{1.0, 2.0, 0.0};
    m.columns = entity::MTextColumns{};
    m.columns->gutter = 0.5;
    m.columns->height = 4.0;
    m.columns->heights = {1.0, 2.0};
    const Entity mt = plinwark_doc::anno::anno_scaled(Entity{Handle{8}, Common{}, EntityKind{m}}, 3.0);
    const entity::MText& got = *mt.kind.get_if<entity::KindId::MText>();
    EXPECT_EQ(got.height, 3.0);
    EXPECT_EQ(got.width, 30.0);
    EXPECT_EQ(got.insert, m.insert);
    EXPECT_EQ(got.columns->gutter, 1.5);
    EXPECT_EQ(got.columns->height, 12.0);
    EXPECT_EQ(got.columns->heights, (std::vector<double>{3.0, 6.0}));

    // Kinds outside annotation scaling come back unchanged.
    const Entity line{Handle{9}, supporting({S2}), EntityKind{entity::Line{Vec3{}, Vec3{1.0, 1.0, 0.0}}}};
    EXPECT_EQ(plinwark_doc::anno::anno_scaled(line, 2.0), line);
}

TEST(AnnoScaled, BlockReferenceScalesAttributesAboutItsInsertion) {
    entity::Insert ins;
    ins.insert = Vec3{10.0, 10.0, 0.0};
    ins.scale = Vec3{1.0, 2.0, 3.0};
    ins.colSpacing = 5.0;
    ins.rowSpacing = 6.0;
    ins.rotation = 0.5;
    entity::Attrib a;
    a.text.insert = Vec3{12.0, 11.0, 1.0};
    a.text.alignPt = Vec3{14.0, 10.0, 0.0};
    a.text.height = 0.5;
    entity::MultilineAttrib ml;
    ml.mtext.insert = Vec3{9.0, 10.0, 0.0};
    ml.mtext.height = 0.5;
    ml.mtext.width = 4.0;
    ml.mtext.columns = entity::MTextColumns{};
    ml.mtext.columns->gutter = 1.0;
    a.multiline = ml;
    ins.attribs = {a};

    const Entity out = plinwark_doc::anno::anno_scaled(Entity{Handle{1}, Common{}, EntityKind{ins}}, 2.0);
    const entity::Insert& got = *out.kind.get_if<entity::KindId::Insert>();
    EXPECT_EQ(got.insert, ins.insert);
    EXPECT_EQ(got.rotation, 0.5);
    EXPECT_EQ(got.scale, (Vec3{2.0, 4.0, 6.0}));
    EXPECT_EQ(got.colSpacing, 10.0);
    EXPECT_EQ(got.rowSpacing, 12.0);
    const entity::Attrib& ga = got.attribs[0];
    EXPECT_EQ(ga.text.insert, (Vec3{14.0, 12.0, 2.0}));
    EXPECT_EQ(ga.text.alignPt, (Vec3{18.0, 10.0, 0.0}));
    EXPECT_EQ(ga.text.height, 1.0);
    EXPECT_EQ(ga.multiline->mtext.insert, (Vec3{8.0, 10.0, 0.0}));
    EXPECT_EQ(ga.multiline->mtext.height, 1.0);
    EXPECT_EQ(ga.multiline->mtext.width, 8.0);
    EXPECT_EQ(ga.multiline->mtext.columns->gutter, 1.0);  // columns are left alone
}

TEST(AnnoScaled, DimensionIsRedrawnFromItsStyle) {
    entity::Dimension dim;
    dim.block = "*D12";
    dim.overrides.emplace("scale", json::Value(std::uint64_t{4}));
    dim.overrides.emplace("arrowSize", json::Value(0.5));
    for (double k : {1.0, 2.5}) {
        const Entity out = plinwark_doc::anno::anno_scaled(Entity{Handle{2}, Common{}, EntityKind{dim}}, k);
        const entity::Dimension& got = *out.kind.get_if<entity::KindId::Dimension>();
        EXPECT_FALSE(got.block.has_value());
        ASSERT_EQ(got.overrides.size(), 2U);
        EXPECT_EQ(got.overrides.at("scale"), json::Value(k));
        EXPECT_TRUE(got.overrides.at("scale").type() == json::Value::Type::Float);
        EXPECT_EQ(got.overrides.at("arrowSize"), json::Value(0.5));
    }
}

TEST(AnnoScaled, MultileaderAboutItsLandingAndHatchPattern) {
    entity::MLeader ml;
    ml.landing = Vec3{5.0, 5.0, 0.0};
    ml.leaders = {{Vec3{0.0, 0.0, 0.0}, Vec3{5.0, 5.0, 0.0}}};
    ml.dogleg = 1.0;
    ml.arrowSize = 0.25;
    entity::MText t;
    t.insert = Vec3{6.0, 5.0, 0.0};
    t.height = 0.2;
    t.width = 3.0;
    t.columns = entity::MTextColumns{};
    t.columns->heights = {1.0};
    ml.text = t;
    entity::Insert content;
    content.insert = Vec3{5.0, 7.0, 0.0};
    ml.block = content;

    const Entity out = plinwark_doc::anno::anno_scaled(Entity{Handle{3}, Common{}, EntityKind{ml}}, 4.0);
    const entity::MLeader& got = *out.kind.get_if<entity::KindId::MLeader>();
    EXPECT_EQ(got.landing, ml.landing);
    EXPECT_EQ(got.leaders, ml.leaders);
    EXPECT_EQ(got.dogleg, 4.0);
    EXPECT_EQ(got.arrowSize, 1.0);
    EXPECT_EQ(got.text->insert, (Vec3{9.0, 5.0, 0.0}));
    EXPECT_EQ(got.text->height, 0.8);
    EXPECT_EQ(got.text->width, 12.0);
    EXPECT_EQ(got.text->columns->heights, std::vector<double>{4.0});
    EXPECT_EQ(got.block->insert, (Vec3{5.0, 13.0, 0.0}));
    EXPECT_EQ(got.block->scale, (Vec3{4.0, 4.0, 4.0}));

    entity::Hatch pattern;
    pattern.scale = 2.0;
    const Entity hp = plinwark_doc::anno::anno_scaled(Entity{Handle{4}, Common{}, EntityKind{pattern}}, 3.0);
    EXPECT_EQ(hp.kind.get_if<entity::KindId::Hatch>()->scale, 6.0);
    entity::Hatch solid = pattern;
    solid.solid = true;
    const Entity hs{Handle{5}, Common{}, EntityKind{solid}};
    EXPECT_EQ(plinwark_doc::anno::anno_scaled(hs, 3.0), hs);
}

TEST(SetAnnotative, OnAddsOnlyToAnEmptyListOfAnAnnotativeKind) {
    Entity text{Handle{1}, Common{}, EntityKind{text_of_height(1.0)}};
    plinwark_doc::anno::set_annotative(text, true, S1);
    EXPECT_EQ(text.common.annoScales(), std::vector<AnnoScale>{S1});
    plinwark_doc::anno::set_annotative(text, true, S2);
    EXPECT_EQ(text.common.annoScales(), std::vector<AnnoScale>{S1});
    plinwark_doc::anno::set_annotative(text, false, S2);
    EXPECT_TRUE(text.common.annoScales().empty());

    Entity line{Handle{2}, Common{}, EntityKind{entity::Line{}}};
    plinwark_doc::anno::set_annotative(line, true, S1);
    EXPECT_TRUE(line.common.annoScales().empty());
    line.common.set_annoScales({S2});
    plinwark_doc::anno::set_annotative(line, false, S1);
    EXPECT_TRUE(line.common.annoScales().empty());
}

}  // namespace

}  // namespace anno_draw_test
