// Center marks and center lines: extents, the CENTER linetype and the typed
// commands.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "draw2_fixture.hpp"
#include "plinwark_support/unicode.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace center_test {

namespace {

using namespace draw2_fixture;

struct Seg {
    Vec2 a;
    Vec2 b;
};

std::vector<Seg> lines_of(const pe::Session& s, const json::Value& result) {
    std::vector<Seg> out;
    std::vector<std::string> hexes;
    if (const json::Value* one = result.find("handle")) hexes.push_back(one->as_string());
    if (const json::Value* many = result.find("handles")) {
        for (const json::Value& h : many->as_array()) hexes.push_back(h.as_string());
    }
    for (const std::string& hex : hexes) {
        const auto* e = s.drawing()->model.get(*pd::Handle::parse_hex(hex));
        const auto* l = e == nullptr ? nullptr : (*e)->kind.get_if<ent::KindId::Line>();
        if (l == nullptr) {
            ADD_FAILURE() << hex << " is no line";
            continue;
        }
        EXPECT_EQ((*e)->common.linetype.view(), "CENTER");
        out.push_back({{l->a.x, l->a.y}, {l->b.x, l->b.y}});
    }
    return out;
}

void expect_lines(const std::vector<Seg>& got, const std::vector<Seg>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].a.x, want[i].a.x, 1e-9) << i;
        EXPECT_NEAR(got[i].a.y, want[i].a.y, 1e-9) << i;
        EXPECT_NEAR(got[i].b.x, want[i].b.x, 1e-9) << i;
        EXPECT_NEAR(got[i].b.y, want[i].b.y, 1e-9) << i;
    }
}

void set_header(pe::Session& s, std::string_view name, pd::header::HVal v) {
    auto d = s.doc_mut();
    ASSERT_TRUE(d);
    (*d)->header.set(name, std::move(v));
}

std::string first_handle(const json::Value& r) {
    if (const json::Value* one = r.find("handle")) return one->as_string();
    return r.find("handles")->as_array().front().as_string();
}

std::size_t center_linetypes(const pe::Session& s) {
    std::size_t n = 0;
    for (const auto& lt : s.drawing()->linetypes) n += plinwark_support::unicode::ascii_lower(lt.name) == "center";
    return n;
}

TEST(CenterMark, ExtentsFollowTheMeasurementSystem) {
    struct Case {
        std::optional<std::int64_t> measurement;
        std::optional<pd::header::HVal> exe;
        double e;
    };
    const Case cases[] = {
        {1, std::nullopt, 3.5},
        {0, std::nullopt, 0.12},
        {std::nullopt, std::nullopt, 0.12},
        {1, pd::header::HVal::real(2), 2.0},
        {0, pd::header::HVal::integer(2), 2.0},
        {1, pd::header::HVal::point({1, 2, 3}), 3.5},
        {1, pd::header::HVal::str(" 1.5 "), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        pe::Session s = drawing_session();
        {
            auto d = s.doc_mut();
            ASSERT_TRUE(d);
            (*d)->header.vars.erase("MEASUREMENT");
            (*d)->header.vars.erase("CENTEREXE");
        }
        if (c.measurement) set_header(s, "MEASUREMENT", pd::header::HVal::integer(*c.measurement));
        if (c.exe) set_header(s, "CENTEREXE", *c.exe);
        auto circle = s.execute("circle", parse(R"({"center":[10,10],"radius":5})"));
        ASSERT_TRUE(circle);
        auto r = s.execute("centermark",
                           parse(with_handle(R"({"handle":"{H}"})", *pd::Handle::parse_hex(first_handle(*circle)))));
        ASSERT_TRUE(r) << r.error().message();
        const double m = 5 + c.e;
        expect_lines(lines_of(s, *r), {{{10 - m, 10}, {10 + m, 10}}, {{10, 10 - m}, {10, 10 + m}}});
        EXPECT_EQ(center_linetypes(s), 1U);
    }
}

TEST(CenterMark, TwoCirclesAnArcAndRefusals) {
    pe::Session s = drawing_session();
    set_header(s, "CENTEREXE", pd::header::HVal::real(1));
    {
        auto d = s.doc_mut();
        ASSERT_TRUE(d);
        pd::tables::Linetype lt;
        lt.name = "Center";
        (*d)->linetypes.push_back(lt);
    }
    const std::string c1 = first_handle(*s.execute("circle", parse(R"({"center":[0,0],"radius":1})")));
    const std::string c2 = first_handle(*s.execute("circle", parse(R"({"center":[5,0],"radius":2})")));
    auto r = s.execute("centermark", parse(R"({"handles":[")" + c1 + R"(",")" + c2 + R"("]})"));
    ASSERT_TRUE(r);
    expect_lines(lines_of(s, *r), {{{-2, 0}, {2, 0}}, {{0, -2}, {0, 2}}, {{2, 0}, {8, 0}}, {{5, -3}, {5, 3}}});
    EXPECT_EQ(center_linetypes(s), 1U);

    const std::string line = first_handle(*s.execute("line", parse(R"({"points":[[0,0],[1,0]]})")));
    const std::size_t before = count(s);
    struct Case {
        std::string params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({})", "centermark: `handle` or `handles` is required"},
        {R"({"handle":")" + line + R"("})", "<Select a circle or arc.>"},
        {R"({"handles":[")" + c1 + R"(",")" + line + R"("]})", "<Select a circle or arc.>"},
        {R"({"handle":"FFFFF"})", "<no such object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto bad = s.execute("centermark", parse(c.params));
        ASSERT_FALSE(bad);
        EXPECT_EQ(refusal(bad.error()), c.want);
        EXPECT_EQ(count(s), before);
    }
}

TEST(CenterLine, PairsTheEndsByDirection) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::vector<Seg> want;  // with extension 1
    };
    const Case cases[] = {
        {R"({"points":[[0,0],[10,0]]})", R"({"points":[[10,4],[0,4]]})", {{{-1, 2}, {11, 2}}}},
        {R"({"points":[[0,0],[10,0]]})", R"({"points":[[0,4],[10,4]]})", {{{-1, 2}, {11, 2}}}},
        {R"({"points":[[0,0],[10,10]]})", R"({"points":[[10,0],[0,10]]})", {{{5, -1}, {5, 11}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + std::string(c.b));
        pe::Session s = drawing_session();
        set_header(s, "CENTEREXE", pd::header::HVal::real(1));
        const std::string a = first_handle(*s.execute("line", parse(c.a)));
        const std::string b = first_handle(*s.execute("line", parse(c.b)));
        auto r = s.execute("centerline", parse(R"({"h1":")" + a + R"(","h2":")" + b + R"("})"));
        ASSERT_TRUE(r) << r.error().message();
        expect_lines(lines_of(s, *r), c.want);
    }
}

TEST(CenterLine, Refusals) {
    pe::Session s = drawing_session();
    const std::string a = first_handle(*s.execute("line", parse(R"({"points":[[0,0],[10,0]]})")));
    const std::string c = first_handle(*s.execute("circle", parse(R"({"center":[0,0],"radius":1})")));
    // Two lines of no length pair into one midpoint.
    const std::string dot1 = s.add_entity(ent::EntityKind{ent::Line{{1, 1, 0}, {1, 1, 0}}})->hex();
    const std::string dot2 = s.add_entity(ent::EntityKind{ent::Line{{1, 1, 0}, {1, 1, 0}}})->hex();
    struct Case {
        std::string params;
        std::string_view want;
    };
    const Case cases[] = {
        {R"({})", "centerline: `h1` is required"},
        {R"({"h1":")" + a + R"("})", "centerline: `h2` is required"},
        {R"({"h1":")" + a + R"(","h2":")" + c + R"("})", "<Select a line.>"},
        {R"({"h1":")" + dot1 + R"(","h2":")" + dot2 + R"("})", "<The lines do not define a center line.>"},
    };
    const std::size_t before = count(s);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.params);
        auto r = s.execute("centerline", parse(k.params));
        ASSERT_FALSE(r);
        EXPECT_EQ(refusal(r.error()), k.want);
        EXPECT_EQ(count(s), before);
    }
}

TEST(CenterTyped, MarksUntilEnterAndOneCenterLine) {
    pe::Session s = drawing_session();
    s.execute("circle", parse(R"({"center":[0,0],"radius":1})"));
    s.execute("circle", parse(R"({"center":[10,0],"radius":1})"));
    type(s, {"centermark"});
    EXPECT_EQ(message(s), "Select circle or arc to add center mark");
    type(s, {"50,50"});
    EXPECT_EQ(last_said(s), "*Invalid selection*");
    type(s, {"1,0", "11,0"});
    EXPECT_EQ(count(s), 6U);
    type(s, {""});
    EXPECT_EQ(s.running(), nullptr);

    s.execute("line", parse(R"({"points":[[0,20],[10,20]]})"));
    s.execute("line", parse(R"({"points":[[0,24],[10,24]]})"));
    type(s, {"centerline"});
    EXPECT_EQ(message(s), "Select first line");
    type(s, {"0.70710678,0.70710678"});
    EXPECT_EQ(last_said(s), "Select a line.");
    type(s, {"5,20"});
    EXPECT_EQ(message(s), "Select second line");
    type(s, {"5,24"});
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(count(s), 9U);
}

}  // namespace

}  // namespace center_test
