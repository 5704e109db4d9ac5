// Multiline styles: the listing, creating and changing styles, deleting and
// renaming them, and the protection of styles that multilines use.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"
#include "plinwark_support/shared.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mlstyle_test {

namespace {

using namespace draw2_fixture;
namespace mline = plinwark_engine::cmd::draw2::mline;

const ent::MLineStyle* style_of(const pe::Session& s, std::string_view name) {
    return ent::mline_style(s.drawing()->mline_styles, name);
}

std::string cmlstyle(const pe::Session& s) { return s.drawing()->header.str("CMLSTYLE", "<none>"); }

std::vector<double> offsets(const ent::MLineStyle& style) {
    std::vector<double> out;
    for (const auto& e : style.elements) out.push_back(e.offset);
    return out;
}

json::Value run(pe::Session& s, std::string_view params) {
    auto r = s.execute("mlstyle", parse(params));
    EXPECT_TRUE(r) << params << ": " << (r ? "" : r.error().message());
    return r ? *r : json::Value();
}

// A multiline drawn with the style in model space, or inside a block.
void use_style(pe::Session& s, std::string_view style, bool in_block) {
    ent::MLine ml =
        ent::MLine::make(ent::MLineStyle{}, std::vector<Vec2>{{0, 0}, {1, 0}}, false, ent::MLineJust::Top, 1.0);
    ml.style = std::string(style);
    if (!in_block) {
        ASSERT_TRUE(s.add_entity(ent::EntityKind{std::move(ml)}));
        return;
    }
    auto d = s.doc_mut();
    ASSERT_TRUE(d);
    pd::tables::Block block = pd::tables::Block::make("Holder");
    block.entities.push(pd::Entity{pd::Handle{0xABC}, pd::Common{}, ent::EntityKind{std::move(ml)}});
    (*d)->blocks["Holder"] = plinwark_support::make_shared_value<pd::tables::Block>(std::move(block));
}

TEST(MlstyleJson, ListingAndCreatingStyles) {
    pe::Session s = drawing_session();
    (*s.doc_mut())->mline_styles.clear();
    for (std::string_view params : {R"({})", R"({"name":"   "})", R"({"name":5})", R"([1])"}) {
        EXPECT_EQ(json::print(run(s, params)), R"({"current":"STANDARD","styles":[]})") << params;
    }

    const json::Value listed = run(s, R"({"name":"Walls"})");
    const ent::MLineStyle* walls = style_of(s, "Walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->name, "Walls");
    EXPECT_EQ(offsets(*walls), (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(cmlstyle(s), "Walls");
    EXPECT_EQ(listed.find("current")->as_string(), "Walls");
    ASSERT_EQ(listed.find("styles")->as_array().size(), 1U);
    const json::Value& first = listed.find("styles")->as_array()[0];
    EXPECT_EQ(first.find("name")->as_string(), "Walls");
    EXPECT_EQ(json::print(*first.find("elements")->as_array()[0].find("color")), R"({"kind":"byLayer"})");
    EXPECT_NE(first.find("startCaps")->find("angle"), nullptr);

    // The same style, found in another case, keeps its name.
    run(s, R"({"name":"walls","description":"outer walls"})");
    ASSERT_EQ(s.drawing()->mline_styles.size(), 1U);
    EXPECT_EQ(style_of(s, "WALLS")->name, "Walls");
    EXPECT_EQ(style_of(s, "WALLS")->description, "outer walls");

    // A copy of another style, not made current.
    run(s, R"({"name":" Brick ","copyFrom":"walls","current":false})");
    EXPECT_EQ(style_of(s, "Brick")->name, "Brick");
    EXPECT_EQ(style_of(s, "Brick")->description, "outer walls");
    EXPECT_EQ(cmlstyle(s), "Walls");

    // Each change is one undo step.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(style_of(s, "Brick"), nullptr);
    EXPECT_NE(style_of(s, "Walls"), nullptr);
}

TEST(MlstyleJson, PropertiesAreReadAndNormalised) {
    constexpr double DEG = 0.017453292519943295;
    pe::Session s = drawing_session();
    run(s, R"({"name":"A","elements":[{"offset":-1},{"offset":2,"color":7,"linetype":" DASHED "},
        {"offset":0,"color":"#FF0000","linetype":"  ","extra":1}],"fill":true,"joints":true,
        "startCaps":{"line":true,"angle":10,"outerArc":"yes"},"endCaps":{"innerArcs":true,"angle":170},
        "description":")" +
               std::string(300, 'd') + R"("})");
    const ent::MLineStyle* a = style_of(s, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(offsets(*a), (std::vector<double>{2, 0, -1}));
    EXPECT_EQ(a->elements[0].color, ent::Color::index(7));
    EXPECT_EQ(a->elements[0].linetype, "DASHED");
    EXPECT_EQ(a->elements[1].color, ent::Color::true_color({255, 0, 0}));
    EXPECT_EQ(a->elements[1].linetype, "ByLayer");
    EXPECT_EQ(a->elements[2].color, ent::Color::by_layer());
    EXPECT_EQ(a->fill, ent::Color::by_layer());
    EXPECT_TRUE(a->joints);
    EXPECT_TRUE(a->startCaps.line);
    EXPECT_FALSE(a->startCaps.outerArc);
    EXPECT_NEAR(a->startCaps.angle, 10 * DEG, 1e-15);
    EXPECT_TRUE(a->endCaps.innerArcs);
    EXPECT_NEAR(a->endCaps.angle, 170 * DEG, 1e-15);
    EXPECT_EQ(a->description.size(), 255U);

    struct Fill {
        std::string_view value;
        std::optional<ent::Color> want;
    };
    for (const Fill& f :
         {Fill{"null", ent::Color::by_layer()}, Fill{"3", ent::Color::index(3)}, Fill{"true", ent::Color::index(3)},
          Fill{"false", std::nullopt}, Fill{"true", ent::Color::by_layer()}, Fill{R"("blue")", ent::Color::index(5)}}) {
        SCOPED_TRACE(f.value);
        run(s, R"({"name":"A","fill":)" + std::string(f.value) + "}");
        EXPECT_EQ(style_of(s, "A")->fill, f.want);
    }
}

TEST(MlstyleJson, ColourValues) {
    struct Case {
        std::string_view value;
        std::optional<ent::Color> want;
    };
    const Case cases[] = {
        {"7", ent::Color::index(7)},
        {"255", ent::Color::index(255)},
        {"0", std::nullopt},
        {"256", std::nullopt},
        {"300", std::nullopt},
        {"-1", std::nullopt},
        {"2.5", std::nullopt},
        {"true", std::nullopt},
        {R"("red")", ent::Color::index(1)},
        {R"("ByBlock")", ent::Color::by_block()},
        {R"("10,20,30")", ent::Color::true_color({10, 20, 30})},
        {R"("mauve")", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(mline::color_value(parse(c.value)), c.want);
    }
}

TEST(MlstyleJson, RefusalsChangeNothing) {
    const std::string names_text = "mlstyle: style names have up to 31 characters and none of <>/\\\":;?*|,=`";
    struct Case {
        std::string params;
        std::string want;
    };
    const std::vector<Case> cases = {
        {R"({"name":")" + std::string(32, 'n') + R"("})", names_text},
        {R"({"name":"a/b"})", names_text},
        {R"({"name":"a=b","rename":"c"})", names_text},
        {R"({"name":"New","elements":{"offset":1}})", "mlstyle: `elements` must be an array"},
        {R"({"name":"New","elements":[]})", "mlstyle: a style has 1 to 16 elements"},
        {R"({"name":"New","elements":[)" + std::string(16 * 13, ' ') + "]}", "mlstyle: a style has 1 to 16 elements"},
        {R"({"name":"New","elements":[{"offset":1e12}]})", "mlstyle: each element needs a finite `offset`"},
        {R"({"name":"New","elements":[{"offset":"1"}]})", "mlstyle: each element needs a finite `offset`"},
        {R"({"name":"New","elements":[{"color":1}]})", "mlstyle: each element needs a finite `offset`"},
        {R"({"name":"New","elements":[{"offset":1,"color":0}]})", "mlstyle: unknown colour 0"},
        {R"({"name":"New","elements":[{"offset":1,"color":300}]})", "mlstyle: unknown colour 300"},
        {R"({"name":"New","elements":[{"offset":1,"color":"mauve"}]})", "mlstyle: unknown colour \"mauve\""},
        {R"({"name":"New","fill":"mauve"})", "mlstyle: unknown fill colour \"mauve\""},
        {R"({"name":"New","startCaps":true})", "mlstyle: `startCaps` must be an object"},
        {R"({"name":"New","endCaps":{"angle":9.99}})", "mlstyle: cap angles must be 10..170 degrees"},
        {R"({"name":"New","startCaps":{"angle":170.01}})", "mlstyle: cap angles must be 10..170 degrees"},
        {R"({"name":"New","copyFrom":"Nope"})", "<Cannot find multiline style \"Nope\".>"},
        {R"({"delete":" nope "})", "<Cannot find multiline style \"nope\".>"},
        {R"({"delete":"standard"})", "<The STANDARD and the current multiline style can't be deleted (STANDARD).>"},
        {R"({"delete":"walls"})", "<The STANDARD and the current multiline style can't be deleted (Walls).>"},
        {R"({"delete":"Used"})", "<Multiline style Used is in use and can't be deleted.>"},
        {R"({"name":"Used","joints":true})",
         "<Multiline style Used is in use: its elements and properties can't be changed.>"},
        {R"({"name":"Nope","rename":"X"})", "<Cannot find multiline style \"Nope\".>"},
        {R"({"name":"standard","rename":"X"})", "<The STANDARD multiline style can't be renamed.>"},
        {R"({"name":"Spare","rename":" WALLS "})", "<A multiline style named WALLS already exists.>"},
        {R"({"name":"Used","rename":"Other"})", "<Multiline style Used is in use and can't be renamed.>"},
        {R"({"name":"Spare","rename":"  "})", "mlstyle: `rename` needs a name of up to 31 characters"},
        {R"({"name":"Spare","rename":")" + std::string(32, 'r') + R"("})",
         "mlstyle: `rename` needs a name of up to 31 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        pe::Session s = drawing_session();
        run(s, R"({"name":"STANDARD"})");
        run(s, R"({"name":"Used"})");
        run(s, R"({"name":"Spare"})");
        run(s, R"({"name":"Walls"})");
        use_style(s, "USED", false);
        const auto styles = s.drawing()->mline_styles;
        std::string params = c.params;
        // Seventeen elements where the case asks for more than sixteen.
        if (const auto at = params.find(std::string(16 * 13, ' ')); at != std::string::npos) {
            std::string list;
            for (int i = 0; i < 17; ++i)
                list += std::string(i == 0 ? "" : ",") + R"({"offset":)" + std::to_string(i) + "}";
            params.replace(at, 16 * 13, list);
        }
        auto r = s.execute("mlstyle", parse(params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), c.want);
        EXPECT_EQ(s.drawing()->mline_styles, styles);
        EXPECT_EQ(cmlstyle(s), "Walls");
    }
}

TEST(MlstyleJson, DeleteRenameAndUse) {
    for (bool in_block : {false, true}) {
        SCOPED_TRACE(in_block);
        pe::Session s = drawing_session();
        run(s, R"({"name":"Walls"})");
        run(s, R"({"name":"Brick","current":false})");
        use_style(s, "walls", in_block);
        EXPECT_TRUE(mline::mline_in_use(*s.drawing(), "WALLS"));
        EXPECT_FALSE(mline::mline_in_use(*s.drawing(), "Brick"));
        // Only the description of a style in use may change.
        run(s, R"({"name":"Walls","description":"kept"})");
        EXPECT_EQ(style_of(s, "Walls")->description, "kept");
        auto r = s.execute("mlstyle", parse(R"({"name":"Walls","elements":[{"offset":1}]})"));
        ASSERT_FALSE(r);

        // Renaming to a name with a slash is allowed; deleting a style not
        // in use and not current removes it.
        run(s, R"({"name":"Brick","rename":"Brick/2"})");
        EXPECT_NE(style_of(s, "Brick/2"), nullptr);
        const json::Value listed = run(s, R"({"delete":"brick/2"})");
        EXPECT_EQ(style_of(s, "Brick/2"), nullptr);
        EXPECT_EQ(listed.find("styles")->as_array().size(), 2U) << "STANDARD and Walls";
    }

    // A rename in another case is the same style, and follows CMLSTYLE.
    pe::Session s = drawing_session();
    run(s, R"({"name":"Walls"})");
    run(s, R"({"name":"Walls","rename":"WALLS"})");
    EXPECT_EQ(style_of(s, "walls")->name, "WALLS");
    EXPECT_EQ(cmlstyle(s), "WALLS");
    // Deleting the current style is refused although nothing uses it.
    EXPECT_FALSE(s.execute("mlstyle", parse(R"({"delete":"walls"})")));
}

}  // namespace

}  // namespace mlstyle_test
