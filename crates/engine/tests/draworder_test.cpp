// The draw order commands: front, back, above and under references,
// annotations to the front, hatches to the back, and the typed forms.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "modify_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace draworder_test {

namespace {

using namespace modify_fixture;

class DrawOrderTest : public ModifyTest {
protected:
    void SetUp() override {
        ModifyTest::SetUp();
        for (int i = 0; i < 5; ++i) abcde.push_back(line({0, double(i)}, {1, double(i)}));
    }
    // The store order as letters: A to E for the five lines, ? for others.
    std::string order() const {
        std::string out;
        for (const auto& e : view().model) {
            const auto it = std::ranges::find(abcde, e->handle);
            out += it == abcde.end() ? '?' : static_cast<char>('A' + (it - abcde.begin()));
        }
        return out;
    }
    std::string list(std::string_view letters) const {
        std::string out;
        for (char c : letters) out += fmt::format("{}\"{}\"", out.empty() ? "" : ", ", hex(abcde[c - 'A']));
        return "[" + out + "]";
    }
    std::vector<pd::Handle> abcde;
};

TEST_F(DrawOrderTest, ObjectsKeepTheirRelativeOrder) {
    struct Case {
        const char* order;
        const char* moved;
        const char* reference;
        const char* want;
    };
    const Case cases[] = {
        {"front", "BD", nullptr, "ACEBD"}, {" FRONT ", "DB", nullptr, "ACEBD"}, {nullptr, "BD", nullptr, "BDACE"},
        {"above", "DB", "A", "ABDCE"},     {"under", "D", "B", "ADBCE"},        {"under", "D", "CB", "ADBCE"},
        {"back", "BBD", nullptr, "BDACE"},
    };
    for (const Case& c : cases) {
        session = Session::empty();
        abcde.clear();
        SetUp();
        std::string params = fmt::format(R"({{"handles": {})", list(c.moved));
        if (c.order != nullptr) params += fmt::format(R"(, "order": "{}")", c.order);
        if (c.reference != nullptr) params += fmt::format(R"(, "reference": {})", list(c.reference));
        params += "}";
        std::string distinct = c.moved;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(run("draworder", params), parse(fmt::format(R"({{"moved": {}}})", distinct.size()))) << params;
        EXPECT_EQ(order(), c.want) << params;
    }
}

TEST_F(DrawOrderTest, RefusalsAndAnnotations) {
    EXPECT_EQ(refusal("draworder", R"({"order": "top"})"),
              R"(invalid parameters for `draworder`: `order` must be "front", "back", "above" or "under", got "top")");
    EXPECT_EQ(refusal("draworder.above", fmt::format(R"({{"handles": {}}})", list("B"))),
              "invalid parameters for `draworder.above`: `reference` (object handles) is required");
    EXPECT_EQ(refusal("draworder.under", fmt::format(R"({{"handles": {}, "reference": {}}})", list("B"), list("B"))),
              "no reference objects");
    EXPECT_EQ(
        refusal("texttofront", R"({"objects": 3})"),
        R"(invalid parameters for `texttofront`: `objects` must be "text", "dimensions", "leaders" or "all", got 3)");
    EXPECT_EQ(run("hatchtoback", "{}"), parse(R"({"moved": 0, "message": "0 hatch object(s) sent to back."})"));
    pe::MText text;
    text.contents = "note";
    add(pe::EntityKind{std::move(text)});
    // The text is last already; move it to the back, then bring it forward.
    session.set_selection({});
    EXPECT_EQ(run("draworder.back", fmt::format(R"({{"handle": "{}"}})", hex(view().model.begin()->get()->handle))),
              json::Value());
    const auto* first = view().model.begin()->get();
    EXPECT_EQ(run("draworder", fmt::format(R"({{"handle": "{}"}})", hex(first->handle))), parse(R"({"moved": 1})"));
    EXPECT_EQ(run("texttofront.dimensions", "{}"),
              parse(R"({"moved": 0, "message": "0 object(s) brought to front."})"));
    EXPECT_EQ(run("texttofront", "{}"), parse(R"({"moved": 1, "message": "1 object(s) brought to front."})"));
    EXPECT_EQ(order(), "ABCDE?");
}

TEST_F(DrawOrderTest, TypedForms) {
    session.set_selection({abcde[1], abcde[3]});
    ASSERT_TRUE(session.cmdline("dr").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Enter object ordering option");
    ASSERT_TRUE(session.cmdline("sideways").has_value());
    EXPECT_EQ(session.history().back(), "Invalid option keyword.");
    ASSERT_TRUE(session.cmdline("f").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(order(), "ACEBD");
    EXPECT_TRUE(session.selection().empty());

    session.set_selection({abcde[4]});
    ASSERT_TRUE(session.cmdline("draworder.under").has_value());
    EXPECT_EQ(session.current_prompt()->message, "Select reference objects");
    session.set_selection({});
    ASSERT_TRUE(session.input(plinwark_engine::Input::selection({abcde[0]})).has_value());
    ASSERT_TRUE(session.cmdline("").has_value());
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(order(), "EACBD");

    ASSERT_TRUE(session.cmdline("texttofront").has_value());
    ASSERT_TRUE(session.cmdline("q").has_value());
    EXPECT_EQ(session.history().back(), "Invalid option keyword.");
    ASSERT_TRUE(session.cmdline("").has_value());
    EXPECT_EQ(session.history().back(), "0 object(s) brought to front.");
    EXPECT_EQ(session.running(), nullptr);
}

}  // namespace

}  // namespace draworder_test
