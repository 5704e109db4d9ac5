#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plinwark_support/json.hpp"

namespace json = plinwark_support::json;
namespace shape = plinwark_support::json::shape;

namespace shp {

struct Drawing {
    std::optional<std::string> web_source;
    std::string name;
};
constexpr auto describe(json::Tag<Drawing>) {
    return json::record<Drawing>("Drawing", json::field("web_source", &Drawing::web_source).omit_if_none(),
                                 json::field("name", &Drawing::name));
}

struct Project {
    std::string format = "brenk";
    Drawing drawing;
    std::map<std::string, std::string> extra;
};
constexpr auto describe(json::Tag<Project>) {
    return json::record<Project>("Project", json::field("format", &Project::format),
                                 json::field("drawing", &Project::drawing), json::field("extra", &Project::extra));
}

}  // namespace shp

using shp::Drawing;
using shp::Project;

namespace {

std::uint64_t values_in(const Project& p) {
    shape::State st(1'000'000);
    EXPECT_TRUE(json::check_shape(p, st));
    return 1'000'000 - st.work;
}

std::string g_seen;
std::expected<std::uint8_t, std::string> accept_web(shape::State&, std::string_view text, std::uint64_t levels) {
    g_seen = std::string(text) + "/" + std::to_string(levels);
    return 7;
}
std::expected<std::uint8_t, std::string> refuse_web(shape::State&, std::string_view, std::uint64_t) {
    return std::unexpected(
        std::string("TARKO transfer: web source exceeds the 12 MB complete editable document limit"));
}

}  // namespace

TEST(ShapeCheck, AllowanceCountsEveryValue) {
    Project p;
    p.drawing.name = "d";
    const std::uint64_t n = values_in(p);
    EXPECT_EQ(n, 5u);  // the project, "format", the drawing, its "name", the empty "extra" map
    shape::State exact(n);
    EXPECT_TRUE(json::check_shape(p, exact));
    shape::State short_by_one(n - 1);
    EXPECT_EQ(json::check_shape(p, short_by_one).error().text(), "project JSON exceeds its work or nesting limit");
    shape::State none(0);
    EXPECT_FALSE(json::check_shape(p, none));
    // An absent member that is left out costs nothing.
    p.drawing.web_source = std::nullopt;
    EXPECT_EQ(values_in(p), n);
}

TEST(ShapeCheck, StringAndKeyLimits) {
    Project p;
    p.drawing.name.assign(shape::MAX_STRING_BYTES, 'a');
    shape::State ok(100);
    EXPECT_TRUE(json::check_shape(p, ok));
    p.drawing.name.push_back('a');
    shape::State over(100);
    EXPECT_EQ(json::check_shape(p, over).error().text(), "project string exceeds 4 MiB");
    // Keys cost no work but have the same length limit.
    Project k;
    k.extra[std::string(shape::MAX_STRING_BYTES + 1, 'k')] = "v";
    shape::State key(100);
    EXPECT_EQ(json::check_shape(k, key).error().text(), "project string exceeds 4 MiB");
    // Without metering only the length limit applies.
    shape::State off(0, false);
    EXPECT_EQ(json::check_shape(p, off).error().text(), "project string exceeds 4 MiB");
}

TEST(ShapeCheck, MapEntryLimit) {
    Project p;
    for (int i = 0; i < 200'000; ++i) p.extra.emplace(std::to_string(i), "");
    shape::State ok(1'000'000);
    EXPECT_TRUE(json::check_shape(p, ok));
    p.extra.emplace("x", "");
    shape::State over(1'000'000);
    EXPECT_EQ(json::check_shape(p, over).error().text(), "excessive project object keys");
}

TEST(ShapeCheck, DepthLimit) {
    // A value inside 64 open containers passes, inside 65 it is refused; an
    // empty container opened inside 64 passes.
    auto nest = [](int n, json::Value inner) {
        for (int i = 0; i < n; ++i) inner = json::Value(json::Value::Array{std::move(inner)});
        return inner;
    };
    shape::State a(1000);
    EXPECT_TRUE(json::check_shape(nest(64, json::Value(1)), a));
    shape::State b(1000);
    EXPECT_FALSE(json::check_shape(nest(65, json::Value(1)), b));
    shape::State c(1000);
    EXPECT_TRUE(json::check_shape(nest(64, json::Value::array()), c));
}

TEST(ShapeCheck, WebSourceIsJudgedByItsValidator) {
    Project p;
    p.drawing.web_source = std::string(shape::MAX_STRING_BYTES + 10, 'w');
    shape::State st(1000);
    st.set_web_source_validator(accept_web);
    ASSERT_TRUE(json::check_shape(p, st));
    EXPECT_EQ(st.web_flag, 7);
    EXPECT_EQ(g_seen.substr(g_seen.size() - 3), "/61");

    shape::State refused(1000);
    refused.set_web_source_validator(refuse_web);
    EXPECT_EQ(json::check_shape(p, refused).error().text(),
              "TARKO transfer: web source exceeds the 12 MB complete editable document limit");

    // "web_source" anywhere else is an ordinary string.
    Project other;
    other.extra["web_source"] = std::string(shape::MAX_STRING_BYTES + 1, 'w');
    shape::State plain(1000);
    plain.set_web_source_validator(accept_web);
    EXPECT_EQ(json::check_shape(other, plain).error().text(), "project string exceeds 4 MiB");
    EXPECT_EQ(plain.web_flag, 0);
}

TEST(ProjectSinks, SixtyFourMebibyteBound) {
    // A string whose JSON text is exactly 64 MiB fits; one byte more does not.
    std::string s(json::PROJECT_MAX_BYTES - 2, 'a');
    json::ByteCount count;
    ASSERT_TRUE(json::write_text(s, count));
    EXPECT_EQ(count.count(), json::PROJECT_MAX_BYTES);
    json::BoundedBytes bounded;
    ASSERT_TRUE(json::write_text(s, bounded));
    EXPECT_EQ(bounded.bytes().size(), json::PROJECT_MAX_BYTES);

    s.push_back('a');
    json::ByteCount count2;
    EXPECT_EQ(json::write_text(s, count2).error().text(), "native project exceeds 64 MiB");
    json::BoundedBytes bounded2;
    EXPECT_EQ(json::write_text(s, bounded2).error().text(), "native project exceeds 64 MiB");
    EXPECT_LE(bounded2.bytes().size(), json::PROJECT_MAX_BYTES);
}
