// The multiline text command and its options: the JSON form with columns
// and paragraph formats, the option sub-prompts and the machine.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cmd/mtext_opts.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mtext_test {

namespace {

namespace pe = plinwark_engine;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace mo = plinwark_engine::cmd::mtext_opts;

pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

const ent::MText* last_mtext(const pe::Session& s) {
    const ent::MText* out = nullptr;
    for (const auto& e : s.drawing()->model) {
        if (const auto* m = e->kind.get_if<ent::KindId::MText>()) out = m;
    }
    return out;
}

void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view l : lines) ASSERT_TRUE(s.cmdline(l)) << l;
}

std::string detail(const pe::EngineError& e) {
    const auto* bad = e.get<pe::EngineError::InvalidParams>();
    return bad != nullptr ? bad->detail : "<" + e.message() + ">";
}

TEST(MTextOptions, TrimAndAttachWords) {
    for (const auto& [v, want] : {std::pair{0.0, "0"}, std::pair{2.5, "2.5"}, std::pair{100.0, "100"},
                                  std::pair{45.0, "45"}, std::pair{1.0 / 3.0, "0.3333"}, std::pair{0.00001, "0"}}) {
        EXPECT_EQ(mo::trim(v), want) << v;
    }
    EXPECT_EQ(mo::attach_code(" mc "), 5);
    EXPECT_EQ(mo::attach_code("br"), 9);
    EXPECT_FALSE(mo::attach_code("middle").has_value());
}

TEST(MTextOptions, FrameCornersAndAttachment) {
    mo::MTextOpts o;
    o.attach = 9;
    const ent::MText br = o.mtext({0, 0}, plinwark_geom::Vec2{4, -2}, "x");
    EXPECT_EQ(br.insert.x, 4.0);
    EXPECT_EQ(br.insert.y, -2.0);
    EXPECT_EQ(br.width, 4.0);
    o.attach = 1;
    const ent::MText tl = o.mtext({0, 0}, plinwark_geom::Vec2{-4, -2}, "x");
    EXPECT_EQ(tl.insert.x, -4.0);
    EXPECT_EQ(tl.insert.y, 0.0);
    EXPECT_FALSE(tl.columns.has_value());
}

TEST(MTextJson, AttachmentWidthStyleAndContents) {
    pe::Session s = drawing_session();
    {
        auto d = s.doc_mut();
        auto style = (*d)->text_styles.front();
        style.name = "Notes";
        (*d)->text_styles.push_back(style);
    }
    struct Case {
        std::string_view params;
        int attach;
    };
    for (const Case c : {Case{R"("justify":"mc","attach":9)", 5}, Case{R"("attach":0)", 1}, Case{R"("attach":12)", 9},
                         Case{R"("attach":-3)", 1}, Case{R"("attach":2.5)", 1}}) {
        ASSERT_TRUE(s.execute("mtext", *json::parse(fmt::format(R"({{"at":[0,0],"text":"a",{}}})", c.params))));
        EXPECT_EQ(last_mtext(s)->attach, c.attach) << c.params;
    }
    ASSERT_TRUE(
        s.execute("mtext", *json::parse(R"({"at":[0,0],"text":"a\nb\r\nc","style":"NOTES","lineSpacing":10})")));
    EXPECT_EQ(last_mtext(s)->contents, "a\\Pb\r\\Pc");
    EXPECT_EQ(last_mtext(s)->style, "Notes");
    EXPECT_EQ(last_mtext(s)->lineSpacing, 10.0);
    ASSERT_TRUE(s.execute("mtext", *json::parse(R"({"at":[0,0],"text":"a","width":-5})")));
    EXPECT_EQ(last_mtext(s)->width, 0.0);
}

TEST(MTextJson, ColumnsAndParagraphs) {
    pe::Session s = drawing_session();
    auto make = [&](std::string_view extra) {
        return s.execute("mtext", *json::parse(fmt::format(R"({{"at":[0,0],"text":"a\nb","height":2,{}}})", extra)));
    };
    ASSERT_TRUE(make(R"("width":5,"columns":{"height":10})"));
    ASSERT_TRUE(last_mtext(s)->columns.has_value());
    EXPECT_EQ(last_mtext(s)->columns->type, ent::MTextColumnType::Static);
    EXPECT_EQ(last_mtext(s)->columns->count, 2);
    EXPECT_EQ(last_mtext(s)->columns->gutter, 2.0);
    ASSERT_TRUE(make(R"("width":5,"columns":{"type":"Dynamic","heights":[3,-1,"x",5],"count":250})"));
    EXPECT_EQ(last_mtext(s)->columns->height, 5.0);
    EXPECT_EQ(last_mtext(s)->columns->heights, (std::vector<double>{3.0, 5.0}));
    EXPECT_EQ(last_mtext(s)->columns->count, 100);
    ASSERT_TRUE(make(R"("columns":{"type":"none"})"));
    EXPECT_FALSE(last_mtext(s)->columns.has_value());
    ASSERT_TRUE(make(R"("list":"Bullets","align":7)"));
    EXPECT_NE(last_mtext(s)->contents.find("\\P"), std::string::npos);
    EXPECT_TRUE(last_mtext(s)->contents.starts_with("\\p"));
    ASSERT_TRUE(make(R"("indent":0,"firstIndent":0)"));
    EXPECT_EQ(last_mtext(s)->contents, "a\\Pb");

    std::string seventy = "[";
    for (int i = 70; i > 0; --i) seventy += fmt::format("{}{}", i == 70 ? "" : ",", i);
    seventy += "]";
    ASSERT_TRUE(make(R"("tabs":)" + seventy));
    EXPECT_TRUE(last_mtext(s)->contents.starts_with("\\p"));

    const std::pair<std::string_view, std::string_view> refusals[] = {
        {R"("width":-5,"columns":{"height":3})", "columns need a `width` (the width of one column)"},
        {R"("width":5,"columns":{"type":"x","height":3})", "`columns.type` must be static or dynamic"},
        {R"("width":5,"columns":{})", "columns need a positive `height`"},
        {R"("list":"dots")", "`list` must be bullet, number, lower or upper"},
        {R"("align":"middle")", "`align` must be left, center, right, justify or distributed"},
        {R"("tabs":[1,1001])", "`tabs` must be an array of numbers"},
        {R"("indent":1001)", "`indent` must be a number"},
        {R"("style":"nope")", "no text style \"nope\""},
        {R"("justify":"middle")", "`justify` must be TL, TC, TR, ML, MC, MR, BL, BC or BR"},
        {R"("height":0)", "height must be positive"},
    };
    const std::size_t before = s.drawing()->model.len();
    for (const auto& [extra, want] : refusals) {
        auto r = make(extra);
        ASSERT_FALSE(r) << extra;
        EXPECT_EQ(detail(r.error()), want) << extra;
    }
    EXPECT_EQ(s.drawing()->model.len(), before);
}

TEST(MTextTyped, FrameLinesAndOptions) {
    pe::Session s = drawing_session();
    type(s, {"mtext"});
    EXPECT_EQ(s.history().back(), "Current text style:  \"Standard\"  Text height:  2.5000  Annotative:  No");
    type(s, {"0,0", ""});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(last_mtext(s), nullptr);

    type(s, {"mtext", "0,0", "10,-5", "one", "two", "three", ""});
    ASSERT_NE(last_mtext(s), nullptr);
    EXPECT_EQ(last_mtext(s)->contents, "one\\Ptwo\\Pthree");
    EXPECT_EQ(last_mtext(s)->width, 10.0);

    // Width 0: the text prompt follows at once; the insertion point is the
    // first corner.
    type(s, {"mtext", "3,3", "w", "0"});
    EXPECT_EQ(s.prompt_text(), "MTEXT Enter text (use \\P for new paragraphs):");
    type(s, {"x", ""});
    EXPECT_EQ(last_mtext(s)->insert.x, 3.0);
    EXPECT_EQ(last_mtext(s)->width, 0.0);
}

TEST(MTextTyped, SubPromptRefusalsAndColumns) {
    pe::Session s = drawing_session();
    type(s, {"mtext", "0,0", "l", "e"});
    for (std::string_view bad : {"5x", "0.2x"}) {
        ASSERT_TRUE(s.cmdline(bad));
        EXPECT_EQ(s.history().back(), "Requires a factor between 0.25x and 4x, or a distance.");
    }
    type(s, {"1.5X"});
    type(s, {"j"});
    ASSERT_TRUE(s.input(pe::Input::point(1.0, 1.0)));
    EXPECT_EQ(s.history().back(), "Invalid option keyword.");
    type(s, {"br", "s", "zz"});
    EXPECT_EQ(s.history().back(), "Cannot find text style \"zz\".");
    type(s, {"standard", "c", "s", "10"});
    for (std::string_view bad : {"2.5", "0", "101"}) {
        ASSERT_TRUE(s.cmdline(bad));
        EXPECT_EQ(s.history().back(), "Requires a whole number of columns from 1 to 100.");
    }
    type(s, {"3", "5"});
    EXPECT_EQ(s.history().back(), "The columns and gutters don't fit in the total width.");
    type(s, {"1", "20", "a", ""});
    const ent::MText* m = last_mtext(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width, 2.6666666666666665);
    EXPECT_EQ(m->attach, 9);
    EXPECT_EQ(m->lineSpacing, 1.5);
    EXPECT_TRUE(m->lineSpacingExact);
    ASSERT_TRUE(m->columns.has_value());
    EXPECT_EQ(m->columns->count, 3);
    EXPECT_EQ(m->columns->gutter, 1.0);
    EXPECT_EQ(m->columns->height, 20.0);
}

}  // namespace

}  // namespace mtext_test
