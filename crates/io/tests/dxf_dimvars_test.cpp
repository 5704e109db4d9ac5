#include "dxf_dimvars.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <set>

#include "plinwark_color/json.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/unicode.hpp"

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using namespace plinwark_io::dxf_dimvars;
using plinwark_color::Color;
using plinwark_color::Rgb;
using plinwark_doc::tables::DimStyle;
using plinwark_dxf::Value;
namespace json = plinwark_support::json;

// Handles and names of the tables a reader would have seen, and the writer's
// lookups answering the other way round.
struct Tables {
    HandleNames styles{{"11", "Romans"}};
    HandleNames blocks{{"1A", "_Dot"}, {"1B", "MyArrow"}};
    HandleNames linetypes{{"2C", "Dashed"}};
    NameMaps maps() const { return {styles, blocks, linetypes}; }

    static HandleLookup lookup(const HandleNames& names) {
        return [&names](std::string_view name) -> std::optional<std::string> {
            for (const auto& [h, n] : names) {
                if (n == name) return h;
            }
            return std::nullopt;
        };
    }
    HandleLookups lookups() const { return {lookup(styles), lookup(blocks), lookup(linetypes)}; }
};

std::optional<json::Value> decode_code(std::int32_t code, const Tag& tag, const Tables& t = {}) {
    const auto row = dim_field(code);
    if (!row) return std::nullopt;
    return decode(row->kind, tag, t.maps());
}

TEST(DimVarTable, CodesAndMembersAreUniqueAndEveryMemberIsAStyleMember) {
    std::set<std::int32_t> codes;
    std::set<std::string_view> members;
    for (const auto& row : DIM_VARS) {
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        EXPECT_TRUE(members.insert(row.member).second) << row.member;
        const auto name = DimStyle::field_name(row.member);
        ASSERT_TRUE(name.has_value()) << row.member;
        EXPECT_EQ(*name, row.member);
    }
    for (const auto code : DIMVARS_CODES) EXPECT_TRUE(dim_field(code).has_value()) << code;
    EXPECT_FALSE(dim_field(9999).has_value());
    ASSERT_TRUE(dim_field(278).has_value());
    EXPECT_EQ(dim_field(278)->member, "decimalSeparator");
    EXPECT_EQ(dim_field(278)->kind, DimKind::Character);
}

TEST(DimVarDecode, Colours) {
    const struct {
        std::int64_t n;
        std::optional<Color> want;
    } cases[] = {
        {0, Color::by_block()},   {256, Color::by_layer()}, {-1, Color::by_layer()},     {7, Color::index(7)},
        {255, Color::index(255)}, {40000, std::nullopt},    {-32768, Color::by_layer()}, {-32769, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = decode_code(176, i(176, c.n));
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.n;
            EXPECT_EQ(*got, json::to_value(*c.want)) << c.n;
        } else {
            EXPECT_FALSE(got.has_value()) << c.n;
        }
    }
}

TEST(DimVarDecode, AnglesAreDegreesRoundedToNineDecimals) {
    EXPECT_EQ(decode_code(50, r(50, 0.7853981633974483)), json::Value(45.0));
    EXPECT_EQ(decode_code(50, r(50, 1.0)), json::Value(57.295779513));
    EXPECT_EQ(decode_code(50, s(50, "not a number")), json::Value(0.0));
}

TEST(DimVarDecode, DecimalSeparatorCharacter) {
    EXPECT_EQ(decode_code(278, i(278, 44)), json::Value(","));
    EXPECT_EQ(decode_code(278, i(278, 0xE9)), json::Value("\xC3\xA9"));
    for (const std::int64_t bad : {9, 0, 127, 159, -1, 0xD800, 0x110000}) {
        EXPECT_FALSE(decode_code(278, i(278, bad)).has_value()) << bad;
    }
}

TEST(DimVarDecode, HandlesToNames) {
    const Tables t;
    // Block handles: "0" and empty are the default arrowhead.
    EXPECT_EQ(decode_code(342, s(342, "0"), t), json::Value(""));
    EXPECT_EQ(decode_code(342, s(342, ""), t), json::Value(""));
    EXPECT_EQ(decode_code(342, s(342, " 1a "), t), json::Value("_Dot"));
    EXPECT_FALSE(decode_code(342, s(342, "FF"), t).has_value());
    // Text styles have no default: an unknown handle or an empty map give none.
    EXPECT_EQ(decode_code(340, s(340, "11"), t), json::Value("Romans"));
    EXPECT_FALSE(decode_code(340, s(340, "0"), t).has_value());
    const HandleNames none;
    EXPECT_FALSE(decode(DimKind::TextStyle, s(340, "11"), NameMaps{none, none, none}).has_value());
    EXPECT_EQ(decode_code(345, s(345, "2c"), t), json::Value("Dashed"));
    EXPECT_EQ(decode_code(345, s(345, "0"), t), json::Value(""));
}

TEST(DimVarDecode, ScalarKinds) {
    EXPECT_EQ(decode_code(41, s(41, " 2.5 ")), json::Value(2.5));
    EXPECT_EQ(decode_code(271, r(271, 3.9)), json::Value(3));
    EXPECT_EQ(decode_code(71, i(71, 2)), json::Value(true));
    EXPECT_EQ(decode_code(71, i(71, 0)), json::Value(false));
    EXPECT_EQ(decode_code(3, s(3, " mm")), json::Value(" mm"));
}

TEST(DimVarEncode, ByKind) {
    const Tables t;
    const auto L = t.lookups();
    const auto colour = [](Color c) { return json::to_value(c); };
    const struct {
        DimKind kind;
        json::Value value;
        std::optional<Encoded> want;
    } cases[] = {
        {DimKind::Colour, colour(Color::true_color(Rgb{255, 0, 0})), Encoded{std::int64_t{1}}},
        {DimKind::Colour, colour(Color::by_layer()), Encoded{std::int64_t{256}}},
        {DimKind::Colour, colour(Color::by_block()), Encoded{std::int64_t{0}}},
        {DimKind::Colour, colour(Color::index(42)), Encoded{std::int64_t{42}}},
        {DimKind::Colour, json::Value("red"), std::nullopt},
        {DimKind::Character, json::Value(""), Encoded{std::int64_t{46}}},
        {DimKind::Character, json::Value(",x"), Encoded{std::int64_t{44}}},
        {DimKind::Character, json::Value("\xC3\xA9"), Encoded{std::int64_t{0xE9}}},
        {DimKind::Block, json::Value(""), Encoded{HandleText{"0"}}},
        {DimKind::Block, json::Value("  "), Encoded{HandleText{"0"}}},
        {DimKind::Block, json::Value("MyArrow"), Encoded{HandleText{"1B"}}},
        {DimKind::Block, json::Value("Unknown"), std::nullopt},
        {DimKind::Linetype, json::Value(""), std::nullopt},
        {DimKind::Linetype, json::Value("Dashed"), Encoded{HandleText{"2C"}}},
        {DimKind::TextStyle, json::Value("Romans"), Encoded{HandleText{"11"}}},
        {DimKind::TextStyle, json::Value("Nope"), std::nullopt},
        {DimKind::Integer, json::Value(3), Encoded{std::int64_t{3}}},
        {DimKind::Integer, json::Value(-3), Encoded{std::int64_t{-3}}},
        {DimKind::Integer, json::Value(3.0), std::nullopt},
        {DimKind::Integer, json::Value(std::uint64_t{1} << 63), std::nullopt},
        {DimKind::Flag, json::Value(true), Encoded{std::int64_t{1}}},
        {DimKind::Flag, json::Value(1), std::nullopt},
        {DimKind::Real, json::Value(2), Encoded{2.0}},
        {DimKind::Real, json::Value(std::nan("")), std::nullopt},
        {DimKind::Real, json::Value("2"), std::nullopt},
        {DimKind::Text, json::Value("x"), Encoded{std::string("x")}},
        {DimKind::Angle, json::Value(180), Encoded{std::numbers::pi}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.kind, c.value, L), c.want) << static_cast<int>(c.kind);
    }
}

TEST(DimVarCanonical, BringsValuesToTheStyleForm) {
    // A flag given as a number, a DIMxxx name, an out-of-range value.
    EXPECT_EQ(canonical("DIMTOL", json::Value(1)).value_or(json::Value()), json::Value(true));
    EXPECT_EQ(canonical("arrowSize", json::Value(0.25)), json::Value(0.25));
    EXPECT_FALSE(canonical("jogAngle", json::Value(3.0)).has_value());
    EXPECT_FALSE(canonical("decimals", json::Value(400)).has_value());
    EXPECT_FALSE(canonical("name", json::Value("X")).has_value());
    EXPECT_FALSE(canonical("noSuchMember", json::Value(1)).has_value());
}

TEST(DimVarList, LaterPairWinsAndUnknownCodesArePassedOver) {
    const Tables t;
    const std::vector<Tag> list{i(1070, 41),  r(1040, 0.25), i(1070, 9999), r(1040, 7.0), i(1070, 41),
                                r(1040, 0.5), i(1070, 176),  i(1070, 1),    i(1070, 342), s(1005, "1A"),
                                i(1070, 278), i(1070, 9),    i(1070, 173)};
    const auto got = read_dimvar_list(list, t.maps());
    const std::map<std::string, json::Value> want{
        {"arrowSize", json::Value(0.5)},
        {"arrowBlock", json::Value("_Dot")},
        {"dimLineColor", json::to_value(Color::index(1))},
    };
    EXPECT_EQ(got, want);
}

TEST(DimVarList, WalkIsBoundedByItsTagBudget) {
    const Tables t;
    // Filler costs one tag each; the pair needs two of what is left.
    for (const std::size_t filler : {DIMVAR_LIST_BUDGET - 2, DIMVAR_LIST_BUDGET - 1}) {
        std::vector<Tag> list(filler, s(1002, "{"));
        list.push_back(i(1070, 40));
        list.push_back(r(1040, 2.0));
        const auto got = read_dimvar_list(list, t.maps());
        EXPECT_EQ(got.size(), filler == DIMVAR_LIST_BUDGET - 2 ? 1u : 0u) << filler;
    }
}

// Handle key of a table record: its group 5, trimmed and upper-cased.
std::string handle_key(const std::vector<Tag>& tags) {
    for (const Tag& t : tags) {
        if (t.code != 5) continue;
        std::string k(plinwark_support::unicode::trim(t.str()));
        for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return k;
    }
    return {};
}

TEST(DimVarList, OverridesWrittenByAnotherProgram) {
    // A dimension with style overrides as ezdxf writes them (see
    // data/make_dim_overrides.py).
    const auto bytes = plinwark_support::fs::read_file("data/dim_overrides.dxf", 1u << 20);
    ASSERT_TRUE(bytes.has_value());
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 1'000'000);
    ASSERT_TRUE(tags.has_value());
    HandleNames styles, blocks, linetypes;
    std::vector<Tag> dstyle;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        for (const auto& rec : plinwark_dxf::records(sec.tags)) {
            HandleNames* names = rec.name == "STYLE"          ? &styles
                                 : rec.name == "BLOCK_RECORD" ? &blocks
                                 : rec.name == "LTYPE"        ? &linetypes
                                                              : nullptr;
            if (names != nullptr) {
                for (const Tag& t : rec.tags) {
                    if (t.code == 2) {
                        names->emplace(handle_key(rec.tags), t.str());
                        break;
                    }
                }
            }
            if (sec.name != "ENTITIES" || rec.name != "DIMENSION") continue;
            // The list follows 1000 DSTYLE and 1002 {.
            for (std::size_t k = 0; k < rec.tags.size(); ++k) {
                if (rec.tags[k].code == 1000 && rec.tags[k].str() == "DSTYLE") {
                    dstyle.assign(rec.tags.begin() + static_cast<std::ptrdiff_t>(k) + 1, rec.tags.end());
                    break;
                }
            }
        }
    }
    ASSERT_FALSE(dstyle.empty());
    const auto got = read_dimvar_list(dstyle, NameMaps{styles, blocks, linetypes});
    const std::map<std::string, json::Value> want{
        {"arrowSize", json::Value(0.35)},       {"dimLineColor", json::to_value(Color::index(1))},
        {"decimalSeparator", json::Value(",")}, {"tolerance", json::Value(true)},
        {"decimals", json::Value(3)},           {"arrowBlock1", json::Value("_DOT")},
        {"textStyle", json::Value("Romans")},   {"dimLinetype", json::Value("DASHED")},
    };
    EXPECT_EQ(got, want);
}

TEST(DimVarPairs, SixteenBitIntegersAndEmptyGroupsAreLeftOut) {
    std::vector<Tag> out;
    push_pair(out, 90, Encoded{std::int64_t{40000}});
    EXPECT_TRUE(out.empty());
    push_pair(out, 90, Encoded{std::int64_t{2}});
    push_pair(out, 41, Encoded{0.5});
    push_pair(out, 3, Encoded{std::string("mm")});
    push_pair(out, 342, Encoded{HandleText{"1A"}});
    const std::vector<Tag> want{i(1070, 90), i(1070, 2),    i(1070, 41),  r(1040, 0.5),
                                i(1070, 3),  s(1000, "mm"), i(1070, 342), s(1005, "1A")};
    EXPECT_EQ(out, want);

    EXPECT_FALSE(dimstyle_group(3, Encoded{std::string()}).has_value());
    EXPECT_FALSE(dimstyle_group(342, Encoded{HandleText{"0"}}).has_value());
    EXPECT_EQ(dimstyle_group(342, Encoded{HandleText{"1A"}}), s(342, "1A"));
    EXPECT_EQ(dimstyle_group(90, Encoded{std::int64_t{40000}}), i(90, 40000));
}

TEST(DimVarDstyle, OverridesRoundTripThroughTheList) {
    const Tables t;
    const std::map<std::string, json::Value> overrides{
        {"DIMASZ", json::Value(0.3)},           {"arrowBlock2", json::Value("MyArrow")},
        {"decimalSeparator", json::Value(",")}, {"dimLineColor", json::to_value(Color::index(5))},
        {"dimLinetype", json::Value("Dashed")}, {"jogAngle", json::Value(30.0)},
        {"textStyle", json::Value("Romans")},   {"tolerance", json::Value(true)},
        {"notAMember", json::Value(1)},         {"decimals", json::Value(400)},
    };
    const auto tags = dstyle_xdata(overrides, t.lookups());
    ASSERT_GE(tags.size(), 4u);
    EXPECT_EQ(tags[0], s(1001, "ACAD"));
    EXPECT_EQ(tags[1], s(1000, "DSTYLE"));
    EXPECT_EQ(tags[2], s(1002, "{"));
    EXPECT_EQ(tags.back(), s(1002, "}"));
    // DIMSAH follows the separate arrowheads.
    EXPECT_EQ(tags[tags.size() - 3], i(1070, 173));
    EXPECT_EQ(tags[tags.size() - 2], i(1070, 1));
    // Members in ascending order of the given keys: DIMASZ sorts first.
    EXPECT_EQ(tags[3], i(1070, 41));

    auto got = read_dimvar_list(tags, t.maps());
    // DIMSAH has no member of its own; it is read back as nothing.
    const std::map<std::string, json::Value> want{
        {"arrowSize", json::Value(0.3)},        {"arrowBlock2", json::Value("MyArrow")},
        {"decimalSeparator", json::Value(",")}, {"dimLineColor", json::to_value(Color::index(5))},
        {"dimLinetype", json::Value("Dashed")}, {"jogAngle", json::Value(30.0)},
        {"textStyle", json::Value("Romans")},   {"tolerance", json::Value(true)},
    };
    EXPECT_EQ(got, want);

    EXPECT_TRUE(dstyle_xdata({{"notAMember", json::Value(1)}}, t.lookups()).empty());
}

TEST(DimVarDimvars, OnlyDifferingDimvarsCodesInTableOrder) {
    const Tables t;
    DimStyle style;
    style.jogAngle = 90.0;
    style.fixedExt = true;
    style.dimLinetype = "Dashed";
    style.arrowSize = 9.0;  // not a DIMVARS code: never listed
    const auto tags = dimvars_list(style, DimStyle{}, t.lookups());
    const std::vector<Tag> want{s(1000, "DIMVARS"), s(1002, "{"), i(1070, 50),  r(1040, std::numbers::pi / 2),
                                i(1070, 290),       i(1070, 1),   i(1070, 345), s(1005, "2C"),
                                s(1002, "}")};
    EXPECT_EQ(tags, want);
    EXPECT_TRUE(dimvars_list(DimStyle{}, DimStyle{}, t.lookups()).empty());
}

TEST(ArrowBlockName, Names) {
    const struct {
        std::string_view name;
        std::optional<std::pair<std::string, Arrowhead>> want;
    } cases[] = {
        {"_archtick", std::pair{std::string("_archtick"), Arrowhead::ArchTick}},
        {"ArchTick", std::pair{std::string("_ArchTick"), Arrowhead::ArchTick}},
        {"__Dot", std::pair{std::string("_Dot"), Arrowhead::Dot}},
        {"Filled", std::pair{std::string("_ClosedFilled"), Arrowhead::ClosedFilled}},
        {" _ClosedFilled ", std::pair{std::string("_ClosedFilled"), Arrowhead::ClosedFilled}},
        {"Architectural Tick", std::pair{std::string("_ArchTick"), Arrowhead::ArchTick}},
        {"right angle", std::pair{std::string("_Open90"), Arrowhead::Open90}},
        {"_None", std::pair{std::string("_None"), Arrowhead::None}},
        {"MyArrow", std::nullopt},
        {"Closed Filled", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(arrow_block_name(c.name), c.want) << c.name;
}

}  // namespace
