#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/json.hpp"
#include "prompt_codec.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace prompt_test {

namespace pe = plinwark_engine;
namespace json = plinwark_support::json;
using pe::Accept;
using pe::Input;
using pe::Prompt;
using pe::Vec2;
using pe::units::AngleSettings;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(Prompt, MakeLeavesEverythingElseClear) {
    const Accept acc{true, false, false, false, true};
    const Prompt p = Prompt::make("Specify first point", acc);
    Prompt expected;
    expected.message = "Specify first point";
    expected.accept = acc;
    EXPECT_EQ(p, expected);
    EXPECT_FALSE(p.base || p.extra_point || p.default_text || p.extra_text);
    EXPECT_TRUE(p.keywords.empty());
    EXPECT_FALSE(p.defer_snaps || p.tracking_flag || p.raw);
}

TEST(Prompt, BuildersReplaceKeywordsAndSetDefault) {
    Prompt p = Prompt::make("m", {}).kw({"A", "B"}).kw({"Undo", "Close"}).with_default("5");
    EXPECT_EQ(p.keywords, (std::vector<std::string>{"Undo", "Close"}));
    EXPECT_EQ(p.default_text, "5");
    const std::array<std::string_view, 1> words{"Exit"};
    p.kw(words).with_default("7");
    EXPECT_EQ(p.keywords, (std::vector<std::string>{"Exit"}));
    EXPECT_EQ(p.default_text, "7");
}

TEST(Prompt, Display) {
    struct Case {
        Prompt prompt;
        const char* text;
    } cases[] = {
        {Prompt::make("Specify first point", {}), "Specify first point:"},
        {Prompt::make("Specify next point", {}).kw({"Close", "Undo"}), "Specify next point or [Close/Undo]:"},
        {Prompt::make("Specify radius", {}).with_default("5"), "Specify radius <5>:"},
        {Prompt::make("Save changes?", {}).kw({"Yes", "No"}).with_default("Yes"), "Save changes? [Yes/No] <Yes>:"},
        {Prompt::make("", {}).kw({"Yes", "No"}), "[Yes/No]:"},
        {Prompt::make("", {}), ":"},
        {Prompt::make("", {}).with_default("1"), " <1>:"},
        {Prompt::make("Pick", {}).kw({"One"}), "Pick or [One]:"},
        {Prompt::make("Specify rotation angle or", {}).kw({"Reference"}), "Specify rotation angle or [Reference]:"},
        {Prompt::make("Enter angle of xline (0) or", {}).kw({"Reference"}).with_default("0"),
         "Enter angle of xline (0) or [Reference] <0>:"},
        {Prompt::make("Choose color", {}).kw({"Red"}), "Choose color or [Red]:"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.prompt.display(), c.text);

    Prompt raw = Prompt::make("\r\n Enter text\n\r\n", {}).kw({"Ignored"}).with_default("x");
    raw.raw = true;
    EXPECT_EQ(raw.display(), " Enter text");
    raw.message = "a\nb";
    EXPECT_EQ(raw.display(), "a\nb");
}

TEST(Prompt, MatchKeyword) {
    struct Case {
        std::vector<std::string_view> keywords;
        const char* typed;
        std::optional<std::string> match;
    } cases[] = {
        {{"Undo", "Close"}, "u", "Undo"},
        {{"Undo", "Close"}, "U", "Undo"},
        {{"Undo", "Close"}, "  undo\t", "Undo"},
        {{"Undo", "Close"}, "clo", "Close"},
        {{"Undo", "Close"}, "CLOSE", "Close"},
        {{"Undo", "Close"}, "c", "Close"},
        {{"Undo", "Close"}, "", std::nullopt},
        {{"Undo", "Close"}, "   ", std::nullopt},
        {{"Undo", "Close"}, "x", std::nullopt},
        {{"Undo", "Close"}, "closed", std::nullopt},
        {{"Undo", "Close"}, "lose", std::nullopt},
        {{"Center", "Close"}, "c", "Center"},
        {{"Center", "Close"}, "cl", "Close"},
        {{"Center", "Close"}, "ce", "Center"},
        // Abbreviations of several capitals and digits.
        {{"eXit", "Exact"}, "x", "eXit"},
        {{"3Point", "2Point", "Ttr"}, "3p", "3Point"},
        {{"3Point", "2Point", "Ttr"}, "3", std::nullopt},
        {{"3Point", "2Point", "Ttr"}, "3po", "3Point"},
        {{"3Point", "2Point", "Ttr"}, "tt", "Ttr"},
        {{"3Point", "2Point", "Ttr"}, "t", "Ttr"},
        {{"LAst", "Left"}, "l", "Left"},
        {{"LAst", "Left"}, "la", "LAst"},
        // A keyword without capitals abbreviates to its first character.
        {{"yes", "no"}, "y", "yes"},
        {{"yes", "no"}, "ye", "yes"},
        // The whole spelling or abbreviation of any keyword wins over a
        // prefix of an earlier one; among equals the earlier keyword wins.
        {{"Width", "W"}, "w", "Width"},
        {{"Lengthen", "Len"}, "len", "Len"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Prompt::make("m", {}).kw(c.keywords).match_keyword(c.typed), c.match);
    }
}

TEST(Prompt, ParsePointWith) {
    const AngleSettings plain{};
    const AngleSettings north_cw{0, PI / 2, true};
    const AngleSettings grads{2, 0.0, false};
    struct Case {
        const char* text;
        AngleSettings angles;
        Vec2 base;
        std::optional<Vec2> point;
    } cases[] = {
        {"3,4", plain, {}, Vec2{3, 4}},
        {" 3 , 4 ", plain, {1, 1}, Vec2{3, 4}},
        {"@3,4", plain, {1, 1}, Vec2{4, 5}},
        {"@ * 3,4", plain, {1, 1}, Vec2{4, 5}},
        {"@", plain, {1, 1}, Vec2{1, 1}},
        {" @ ", plain, {-2, 7}, Vec2{-2, 7}},
        {"#3,4", plain, {1, 1}, Vec2{3, 4}},
        {"# 3,4", plain, {1, 1}, Vec2{3, 4}},
        {"*3,4", plain, {1, 1}, Vec2{3, 4}},
        {"* @3,4", plain, {1, 1}, Vec2{4, 5}},
        {"3,4,5", plain, {}, Vec2{3, 4}},
        {"1'6,-2", plain, {}, Vec2{18, -2}},
        {"6 1/2,1/4", plain, {}, Vec2{6.5, 0.25}},
        {"@10<90", plain, {}, Vec2{0, 10}},
        {"10<0", plain, {5, 5}, Vec2{10, 0}},
        {"@10<0", plain, {5, 5}, Vec2{15, 5}},
        {"10<100", grads, {}, Vec2{0, 10}},
        {"10<0", north_cw, {}, Vec2{0, 10}},
        {"10<90", north_cw, {}, Vec2{10, 0}},
        {"10<<90", north_cw, {}, Vec2{0, 10}},
        {"10<<<100g", north_cw, {}, Vec2{0, 10}},
        {"10<N0dE", north_cw, {}, Vec2{0, 10}},
        {"1'<180", plain, {}, Vec2{-12, 0}},
        // Refused.
        {"", plain, {}, std::nullopt},
        {"3", plain, {}, std::nullopt},
        {"3,4,5,6", plain, {}, std::nullopt},
        {"3,", plain, {}, std::nullopt},
        {",4", plain, {}, std::nullopt},
        {"3,4,x", plain, {}, std::nullopt},
        {"a,b", plain, {}, std::nullopt},
        {"1e400,0", plain, {}, std::nullopt},
        {"0,inf", plain, {}, std::nullopt},
        {"@1e308,0", plain, {1e308, 0}, std::nullopt},
        {"@", plain, {NaN, 0}, std::nullopt},
        {"#", plain, {}, std::nullopt},
        {"10<", plain, {}, std::nullopt},
        {"<30", plain, {}, std::nullopt},
        {"10<x", plain, {}, std::nullopt},
        {"-,-", plain, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = pe::parse_point_with(c.text, c.angles, c.base);
        ASSERT_EQ(p.has_value(), c.point.has_value());
        if (!c.point) continue;
        EXPECT_NEAR(p->x, c.point->x, 1e-9);
        EXPECT_NEAR(p->y, c.point->y, 1e-9);
    }
}

TEST(Prompt, ParsePolarText) {
    struct Case {
        const char* text;
        std::int64_t units;
        std::optional<std::pair<double, double>> value;
    } cases[] = {
        {"@10<90", 0, std::pair{10.0, PI / 2}},
        {"  @ 2.5 < 100 ", 2, std::pair{2.5, PI / 2}},
        {"@-3<1r", 0, std::pair{-3.0, 1.0}},
        {"@5<N45dE", 0, std::pair{5.0, PI / 4}},
        {"@1e3<0", 3, std::pair{1000.0, 0.0}},
        {"10<90", 0, std::nullopt},
        {"@10", 0, std::nullopt},
        {"@1'<90", 0, std::nullopt},  // a plain number only, no feet and inches
        {"@inf<90", 0, std::nullopt},
        {"@10<", 0, std::nullopt},
        {"@10<x", 0, std::nullopt},
        {"@10<1e400", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = pe::parse_polar_text(c.text, c.units);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (!c.value) continue;
        EXPECT_NEAR(v->first, c.value->first, 1e-12);
        EXPECT_NEAR(v->second, c.value->second, 1e-12);
    }
}

TEST(Prompt, AcceptJsonHasFiveKeysInOrder) {
    const Accept a{true, false, false, false, true};
    const std::string text = json::to_text(a);
    EXPECT_EQ(text, R"({"point":true,"number":false,"text":false,"select":false,"enter":true})");
    auto back = json::from_text<Accept>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, a);
    EXPECT_EQ(json::to_text(Accept{false, true, true, true, false}),
              R"({"point":false,"number":true,"text":true,"select":true,"enter":false})");
}

TEST(Input, EqualityComparesVariantAndPayload) {
    using pe::snap::DeferredCircle;
    using pe::snap::DeferredLine;
    using plinwark_doc::entity::Handle;
    const std::vector<Input> distinct = {
        Input::point(1, 2),
        Input::point(2, 1),
        Input::deferred(DeferredCircle{1.0, {0, 0}, {1, 0}, pe::snap::TANGENT}),
        Input::deferred(DeferredCircle{1.0, {0, 0}, {1, 0}, pe::snap::PERPENDICULAR}),
        Input::deferred(DeferredLine{{0, 0}, {1, 0}, {0.5, 0}, pe::snap::PERPENDICULAR}),
        Input::keyword("Undo"),
        Input::keyword("undo"),
        Input::text("Undo"),
        Input::selection({Handle(1), Handle(2)}),
        Input::selection({Handle(2), Handle(1)}),
        Input::selection({}),
        Input::enter(),
        Input::cancel(),
        Input::begin(),
    };
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = 0; j < distinct.size(); ++j) {
            Input copy = distinct[j];
            EXPECT_EQ(distinct[i] == copy, i == j) << i << " vs " << j;
        }
    }
    EXPECT_EQ(distinct[0].value.index(), 0u);
    EXPECT_EQ(distinct.back().value.index(), 7u);
    ASSERT_NE(distinct[5].get<Input::Keyword>(), nullptr);
    EXPECT_EQ(distinct[5].get<Input::Keyword>()->text, "Undo");
    EXPECT_EQ(distinct[5].get<Input::Text>(), nullptr);

    // A coordinate that is not a number never compares equal, not even to
    // the same input.
    const Input nan_point = Input::point(NaN, 0);
    EXPECT_FALSE(nan_point == nan_point);
    const Input nan_pick = Input::deferred(DeferredLine{{0, 0}, {1, 0}, {NaN, 0}, pe::snap::PERPENDICULAR});
    EXPECT_FALSE(nan_pick == nan_pick);
    EXPECT_EQ(Input::point(-0.0, 0), Input::point(0.0, 0));
}

}  // namespace prompt_test
