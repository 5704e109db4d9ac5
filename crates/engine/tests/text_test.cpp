// The single-line text command: justification words, the JSON form and
// the machine placing line after line.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/draw/text.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace text_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace draw = plinwark_engine::cmd::draw;
using ent::HAlign;
using ent::VAlign;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

std::vector<const ent::Text*> texts(const pe::Session& s) {
    std::vector<const ent::Text*> out;
    for (const auto& e : s.drawing()->model) {
        if (const auto* t = e->kind.get_if<ent::KindId::Text>()) out.push_back(t);
    }
    return out;
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

TEST(TextJustify, Words) {
    struct Case {
        std::string_view word;
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {{"L", HAlign::Left, VAlign::Baseline},    {"center", HAlign::Center, VAlign::Baseline},
                          {"A", HAlign::Aligned, VAlign::Baseline}, {"fit", HAlign::Fit, VAlign::Baseline},
                          {"mc", HAlign::Center, VAlign::Middle},   {"BR", HAlign::Right, VAlign::Bottom},
                          {"Tl", HAlign::Left, VAlign::Top}};
    for (const Case& c : cases) {
        const auto got = draw::justify(c.word);
        ASSERT_TRUE(got.has_value()) << c.word;
        EXPECT_EQ(got->first, c.h) << c.word;
        EXPECT_EQ(got->second, c.v) << c.word;
    }
    for (std::string_view bad : {"", "X", "TOP", "LL"}) EXPECT_FALSE(draw::justify(bad).has_value()) << bad;
}

TEST(TextJson, FormsAndRefusals) {
    pe::Session s = drawing_session();
    (*s.doc_mut())->header.set("TEXTSIZE", pd::header::HVal::str("  2.5 "));
    ASSERT_TRUE(s.execute("text", *json::parse(R"({"at":[1,2],"text":"a","height":"x","justify":7,"rotation":90})")));
    const ent::Text* t = texts(s).back();
    EXPECT_EQ(t->height, 2.5);
    EXPECT_EQ(t->rotation, 1.5707963267948966);
    EXPECT_EQ(t->halign, HAlign::Left);
    EXPECT_FALSE(t->alignPt.has_value());
    EXPECT_EQ(t->style, "Standard");
    ASSERT_TRUE(s.execute("text", *json::parse(R"({"at":[1,2],"text":"b","justify":"mc"})")));
    EXPECT_EQ(texts(s).back()->valign, VAlign::Middle);
    ASSERT_TRUE(texts(s).back()->alignPt.has_value());
    EXPECT_EQ(texts(s).back()->alignPt->x, 1.0);

    const std::pair<std::string_view, std::string_view> refusals[] = {
        {R"({"text":"a"})", "invalid parameters for `text`: `at` ([x, y]) is required"},
        {R"({"at":[0,0]})", "invalid parameters for `text`: `text` is required"},
        {R"({"at":[0,0],"text":"a","height":0})", "invalid parameters for `text`: height must be positive"},
        {R"({"at":[0,0],"text":"a","justify":""})", "invalid parameters for `text`: unknown justification"},
    };
    for (const auto& [params, want] : refusals) {
        auto r = s.execute("text", *json::parse(params));
        ASSERT_FALSE(r) << params;
        EXPECT_EQ(r.error().message(), want);
    }
    EXPECT_EQ(texts(s).size(), 2U);
}

TEST(TextTyped, ThreeLinesAtFiveThirdsOfTheHeightAndTextsizeRemembered) {
    pe::Session s = drawing_session();
    type(s, {"text"});
    EXPECT_EQ(s.history().back(),
              "Current text style:  \"Standard\"  Text height:  2.5000  Annotative:  No  Justify:  Left");
    type(s, {"0,0"});
    // A metric drawing starts with TEXTSIZE 2.5.
    EXPECT_EQ(s.prompt_text(), "TEXT Specify height <2.5000>:");
    type(s, {"3"});
    EXPECT_EQ(s.drawing()->header.get("TEXTSIZE")->as_f64(), 3.0);
    type(s, {"0", "first line", "second", "third", ""});
    EXPECT_EQ(s.running(), nullptr);
    const auto all = texts(s);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0]->value, "first line");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(all[i]->insert.x, 0.0, 1e-12);
        EXPECT_NEAR(all[i]->insert.y, -5.0 * static_cast<double>(i), 1e-12);
        EXPECT_EQ(all[i]->height, 3.0);
    }
    // One undo step takes all three lines back.
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(texts(s).empty());
}

TEST(TextTyped, OptionsPickedValuesAndRefusals) {
    pe::Session s = drawing_session();
    {
        auto d = s.doc_mut();
        auto style = (*d)->text_styles.front();
        style.name = "Notes";
        style.annotative = true;
        (*d)->text_styles.push_back(style);
    }
    type(s, {"text", "j", "zz"});
    EXPECT_EQ(s.prompt_text(), "TEXT Specify start point of text or [Justify/Style]:");
    type(s, {"j", "mc", "s", "?"});
    EXPECT_EQ(s.history().back(), "Text styles: Standard, Notes");
    ASSERT_TRUE(s.cmdline("nothing"));
    EXPECT_EQ(s.history().back(), "Cannot find text style \"nothing\".");
    type(s, {"NOTES", "0,0"});
    ASSERT_TRUE(s.cmdline("-1"));
    EXPECT_EQ(s.history().back(), "Requires a positive height.");
    ASSERT_TRUE(s.input(pe::Input::point(0.0, 0.0)));
    ASSERT_TRUE(s.input(pe::Input::point(0.0, -2.0)));
    type(s, {"x", ""});
    const ent::Text* t = texts(s).back();
    EXPECT_EQ(t->height, 1e-9);
    EXPECT_NEAR(t->rotation, 3 * std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(t->style, "Notes");
    EXPECT_EQ(t->halign, HAlign::Center);
    EXPECT_EQ(t->valign, VAlign::Middle);
    // A picked height is not remembered.
    EXPECT_EQ(s.drawing()->header.get("TEXTSIZE")->as_f64(), 2.5);
    EXPECT_EQ(s.drawing()->header.get("TEXTSTYLE")->if_str() == nullptr ||
                  *s.drawing()->header.get("TEXTSTYLE")->if_str() != "Notes",
              true);

    // With a Lisp routine running the command ends after one line.
    s.set_lisp_running(true);
    type(s, {"text", "0,0", "", "", "only"});
    EXPECT_EQ(s.running(), nullptr);
}

}  // namespace

}  // namespace text_test
