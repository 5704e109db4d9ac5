#include <gtest/gtest.h>

#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace drawing_test {

namespace json = plinwark_support::json;
using plinwark_doc::DocError;
using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_geom::Vec3;
using plinwark_support::make_shared_value;

namespace {

EntityKind a_line(double x = 0) { return EntityKind{Line{Vec3{x, 0, 0}, Vec3{x + 1, 1, 0}}}; }

Common on_layer(std::string layer) {
    Common c;
    c.layer = std::move(layer);
    return c;
}

std::vector<std::string> names_of(const auto& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.name);
    return out;
}

// Reads a drawing text and returns the error text (empty on success).
std::string read_error(const std::string& text) {
    auto d = json::from_text<Drawing>(text);
    return d ? std::string() : d.error().text();
}

// Replaces the first occurrence of `from` in `text`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

TEST(Drawing, BareMetricAndImperialContents) {
    const Drawing bare = Drawing::bare();
    EXPECT_EQ(names_of(bare.layers), (std::vector<std::string>{"0", "Defpoints"}));
    EXPECT_TRUE(bare.layers[0].plot);
    EXPECT_FALSE(bare.layers[1].plot);
    EXPECT_EQ(names_of(bare.linetypes), (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
    EXPECT_EQ(bare.linetypes[2].description, "Solid line");
    EXPECT_EQ(names_of(bare.layouts), (std::vector<std::string>{"Layout1", "Layout2"}));
    EXPECT_EQ(bare.layouts[1].tabOrder, 2u);
    EXPECT_EQ(bare.handseed, 256u);
    EXPECT_TRUE(bare.header.vars.empty());
    EXPECT_EQ(bare.scales, plinwark_doc::anno::imperial_scales());
    EXPECT_EQ(bare.text_styles[0].font, "Plinwark Stroke");
    EXPECT_EQ(bare.mleader_styles[0].dogleg, 0.36);

    const Drawing metric = Drawing::new_metric();
    EXPECT_EQ(names_of(metric.dim_styles), (std::vector<std::string>{"Standard", "ISO-25"}));
    EXPECT_EQ(metric.header.str("DIMSTYLE", ""), "ISO-25");
    EXPECT_EQ(metric.scales, plinwark_doc::anno::metric_scales());
    Drawing same_as_bare = metric;
    same_as_bare.header = bare.header;
    same_as_bare.scales = bare.scales;
    same_as_bare.dim_styles.pop_back();
    EXPECT_EQ(same_as_bare, bare);

    const Drawing imperial = Drawing::new_imperial();
    EXPECT_EQ(names_of(imperial.dim_styles), (std::vector<std::string>{"Standard"}));
    EXPECT_EQ(imperial.scales, plinwark_doc::anno::imperial_scales());
}

TEST(Drawing, CopiesShareAndCompareByContent) {
    Drawing d = Drawing::new_metric();
    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(Entity{Handle{900}, Common{}, a_line()});
    d.blocks.emplace("B", make_shared_value<plinwark_doc::tables::Block>(std::move(block)));

    Drawing copy = d;
    EXPECT_EQ(copy, d);
    EXPECT_TRUE(ptr_eq(copy.blocks.at("B"), d.blocks.at("B")));
    copy.hidden_objects.insert(Handle{1});
    EXPECT_NE(copy, d);
    EXPECT_EQ(json::to_text(copy), json::to_text(d));

    // Changing a block of the copy leaves the original's block alone.
    Drawing other = d;
    other.blocks.at("B").make_mut().base = Vec3{5, 5, 0};
    EXPECT_EQ(d.blocks.at("B")->base, Vec3{});
}

TEST(Drawing, AddTakesHandlesFromTheSeed) {
    Drawing d = Drawing::bare();
    auto h = d.add(Space::model(), Common{}, a_line());
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, Handle{256});
    EXPECT_EQ(d.handseed, 257u);

    // Paper spaces are found by the exact layout name; the layer is still
    // created and the handle consumed.
    auto bad = d.add(Space::paper("layout1"), on_layer("New"), a_line());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "no such space Paper(\"layout1\")");
    EXPECT_EQ(d.handseed, 258u);
    EXPECT_EQ(d.layers.back().name, "New");
    EXPECT_NE(d.layout("layout1"), nullptr);

    // "defpoints" matches the existing "Defpoints": no new layer.
    const auto layers = d.layers.size();
    ASSERT_TRUE(d.add(Space::paper("Layout1"), on_layer("defpoints"), a_line()));
    EXPECT_EQ(d.layers.size(), layers);
    EXPECT_EQ(d.space_of(Handle{258}), Space::paper("Layout1"));
}

TEST(Drawing, AddNeverReplacesAnExistingEntity) {
    // A seed that lags behind the stored handles skips them.
    Drawing d = Drawing::bare();
    d.model.push(Entity{Handle{256}, Common{}, a_line(1)});
    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(Entity{Handle{257}, Common{}, a_line(2)});
    d.blocks.emplace("B", make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    auto h = d.add(Space::model(), Common{}, a_line(3));
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, Handle{258});
    EXPECT_EQ(d.handseed, 259u);
    EXPECT_EQ((*d.entity(Handle{256}))->kind, a_line(1));
    EXPECT_EQ(d.model.len(), 2u);

    // At the largest handle the seed stops, and a taken handle is refused.
    Drawing full = Drawing::bare();
    full.handseed = UINT64_MAX;
    ASSERT_TRUE(full.add(Space::model(), Common{}, a_line()));
    EXPECT_EQ(full.handseed, UINT64_MAX);
    auto none = full.add(Space::model(), Common{}, a_line());
    ASSERT_FALSE(none);
    EXPECT_EQ(full.model.len(), 1u);
}

TEST(Drawing, LookupsVisibilityAndNames) {
    Drawing d = Drawing::bare();
    EXPECT_NE(d.text_style("STANDARD"), nullptr);
    EXPECT_EQ(d.linetype("continuous")->name, "Continuous");
    EXPECT_EQ(d.dim_style("x"), nullptr);

    Entity e{Handle{7}, on_layer("Absent"), a_line()};
    EXPECT_TRUE(d.is_visible(e));
    d.ensure_layer("L");
    e.common.layer = "l";
    d.layer_mut("L")->frozen = true;
    EXPECT_FALSE(d.is_visible(e));
    d.layer_mut("L")->frozen = false;
    d.layer_mut("L")->on = false;
    EXPECT_FALSE(d.is_visible(e));
    d.layer_mut("L")->on = true;
    EXPECT_TRUE(d.is_visible(e));
    d.hidden_objects.insert(Handle{7});
    EXPECT_FALSE(d.is_visible(e));
    EXPECT_TRUE(d.is_hidden_object(Handle{7}));

    d.blocks.emplace("*u1", make_shared_value<plinwark_doc::tables::Block>(plinwark_doc::tables::Block::make("*u1")));
    EXPECT_EQ(d.anonymous_block_name("*U"), "*U2");
    EXPECT_NE(d.block("*U1"), nullptr);

    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(Entity{Handle{900}, Common{}, a_line()});
    d.blocks.emplace("B", make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    EXPECT_FALSE(d.remove_entity(Handle{900}));
    EXPECT_EQ(d.blocks.at("B")->entities.len(), 1u);

    EXPECT_EQ(DocError::no_such_entity(Handle{4660}).message(), "no such entity Handle(4660)");
    EXPECT_EQ(DocError::no_such_layer("A").message(), "no such layer `A`");
    EXPECT_EQ(DocError::no_such_block("B").message(), "no such block `B`");
}

TEST(DrawingJson, ExactFormAndRoundTrip) {
    Drawing d = Drawing::new_metric();
    const std::string text = json::to_text(d);
    EXPECT_EQ(text.substr(0, 10), R"({"solids":)");
    EXPECT_EQ(text.substr(text.size() - 16), R"(,"handseed":256})");
    EXPECT_EQ(text.find("\"meshes\""), std::string::npos);
    EXPECT_EQ(text.find("\"web_source\""), std::string::npos);

    auto back = json::from_text<Drawing>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, d);
    EXPECT_EQ(json::to_text(*back), text);

    // Every project sink writes the same bytes.
    json::ByteCount count;
    ASSERT_TRUE(json::write_text(d, count));
    EXPECT_EQ(count.count(), text.size());
    json::shape::State shape(4'000'000);
    EXPECT_TRUE(json::check_shape(d, shape));
}

TEST(DrawingJson, OptionalMembersAndBlockOrder) {
    Drawing d = Drawing::bare();
    d.meshes.next_id = 2;
    d.web_source = make_shared_value<std::string>("");
    for (const char* name : {"b", "A", "a"})
        d.blocks.emplace(name, make_shared_value<plinwark_doc::tables::Block>(plinwark_doc::tables::Block::make(name)));
    const std::string text = json::to_text(d);
    EXPECT_EQ(text.substr(0, 16), R"({"web_source":"")");
    EXPECT_NE(text.find(R"("meshes":{)"), std::string::npos);
    const auto a_upper = text.find(R"("A":{)");
    const auto a_lower = text.find(R"("a":{)");
    const auto b_lower = text.find(R"("b":{)");
    EXPECT_LT(a_upper, a_lower);
    EXPECT_LT(a_lower, b_lower);
    auto back = json::from_text<Drawing>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, d);

    // web_source null reads as absent.
    auto null_source = json::from_text<Drawing>(replaced(text, R"("web_source":"")", R"("web_source":null)"));
    ASSERT_TRUE(null_source);
    EXPECT_FALSE(null_source->web_source);
}

TEST(DrawingJson, ReadingRefusals) {
    const std::string text = json::to_text(Drawing::new_metric());
    EXPECT_EQ(read_error(replaced(text, R"("layers":)", R"("layer":)")),
              "unknown field `layer`, expected one of `web_source`, `solids`, `meshes`, `header`, `foreign`, "
              "`layers`, `linetypes`, `text_styles`, `dim_styles`, `mleader_styles`, `table_styles`, "
              "`mline_styles`, `blocks`, `model`, `layouts`, `views`, `vports`, `ucss`, `layer_states`, `groups`, "
              "`plot_style_tables`, `constraints`, `parametric`, `scales`, `handseed`");
    EXPECT_EQ(read_error(replaced(text, R"("handseed":256})", R"("handseed":256,"layers":[]})")),
              "duplicate field `layers`");
    EXPECT_EQ(read_error(replaced(text, R"(,"handseed":256})", "}")), "missing field `handseed`");
    EXPECT_EQ(read_error(R"({"solids":{"bodies":[],"next_id":1}})"), "missing field `header`");
    EXPECT_EQ(read_error("[null,{\"bodies\":[],\"next_id\":1}]"),
              "invalid length 3, expected struct Drawing with 25 elements");
    EXPECT_EQ(read_error("7"), "invalid type: integer `7`, expected struct Drawing");
    EXPECT_EQ(read_error(replaced(text, R"("header":{"vars":{)", R"("header":{"vars":{"X":null,)")),
              "data did not match any variant of untagged enum HVal");
}

TEST(DrawingJson, ReadingMendsHandleSeedAndRefusesRepeatedHandles) {
    Drawing d = Drawing::bare();
    d.model.push(Entity{Handle{300}, Common{}, a_line()});
    d.layouts[0].entities.push(Entity{Handle{500}, Common{}, a_line()});
    d.handseed = 256;
    auto back = json::from_text<Drawing>(json::to_text(d));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->handseed, 501u);
    auto h = back->add(Space::model(), Common{}, a_line());
    EXPECT_EQ(*h, Handle{501});

    // The same handle in two stores: lookups would find only one of them.
    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(Entity{Handle{300}, Common{}, a_line(9)});
    d.blocks.emplace("B", make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    EXPECT_EQ(read_error(json::to_text(d)), "duplicate or zero entity handle in native project");
}

}  // namespace drawing_test
