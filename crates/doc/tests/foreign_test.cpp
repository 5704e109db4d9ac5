#include "plinwark_doc/foreign.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foreign_codec.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace foreign_test {

namespace {

namespace json = plinwark_support::json;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::RawTag;
using plinwark_doc::foreign::drop_replaced_history;
using plinwark_doc::foreign::Foreign;
using plinwark_doc::foreign::ForeignExtra;
using plinwark_doc::foreign::ForeignObject;
using plinwark_doc::foreign::RecordMap;

constexpr std::string_view EMPTY_EXTRA = R"({"xdict":null,"reactors":[],"xdata":[],"color_book":null,"props":[]})";

template <class T>
std::string read_error(std::string_view text) {
    const auto r = json::from_text<T>(text);
    if (r) return "(read)";
    return r.error().text();
}

// A Foreign with something in every member.
Foreign sample() {
    Foreign f;
    f.classes = {{{0, "CLASS"}, {1, "ACDBDICTIONARYWDFLT"}}, {{0, "CLASS"}}};
    f.objects = {ForeignObject{Handle{0x2A}, "XRECORD", {{330, "C"}, {1, "say \"hi\"\t\x01"}}}};
    f.dictionary = {{"ACAD_GROUP", Handle{0xD}}, {"ACAD_LAYOUT", Handle{0x1A}}};
    ForeignExtra extra;
    extra.xdict = Handle{99};
    extra.reactors = {Handle{1}, Handle{2}};
    extra.xdata = {{1001, "APP"}, {1000, "caf\xc3\xa9"}};
    extra.color_book = {{"16711680", "RAL 3020"}};
    extra.props = {{62, "5"}};
    f.entities[4660] = extra;
    f.entities[18446744073709551615ULL] = ForeignExtra{};
    f.records[{"LAYER", "WALLS"}] = extra;
    f.records[{"BLOCK", "WALLS"}] = ForeignExtra{};
    f.targets[12] = {"NOD", ""};
    f.data_store = {{0, "ACDSRECORD"}, {320, "2B"}};
    return f;
}

TEST(ForeignJson, EmptyForms) {
    EXPECT_EQ(json::to_text(Foreign{}),
              R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{},"data_store":[]})");
    EXPECT_EQ(json::to_text(ForeignExtra{}), EMPTY_EXTRA);
    EXPECT_EQ(json::to_text(ForeignObject{Handle{7}, "X", {}}), R"({"handle":7,"kind":"X","tags":[]})");
}

TEST(ForeignJson, HandlesAreDecimalAndRecordsArePairs) {
    Foreign f;
    f.entities[4660] = ForeignExtra{};
    f.targets[4660] = {"BLOCK", "A"};
    f.dictionary = {{"D", Handle{4660}}};
    f.records[{"LAYER", "0"}] = ForeignExtra{};
    const std::string text = json::to_text(f);
    EXPECT_EQ(text, std::string(R"({"classes":[],"objects":[],"dictionary":[["D",4660]],"entities":{"4660":)") +
                        std::string(EMPTY_EXTRA) + R"(},"records":[[["LAYER","0"],)" + std::string(EMPTY_EXTRA) +
                        R"(]],"targets":{"4660":["BLOCK","A"]},"data_store":[]})");
}

TEST(ForeignJson, RoundTripKeepsEveryMemberAndOrder) {
    const Foreign f = sample();
    const std::string text = json::to_text(f);
    const auto back = json::from_text<Foreign>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, f);
    EXPECT_EQ(json::to_text(*back), text);
    // Handles above 2^53 survive as values and as keys.
    EXPECT_NE(text.find(R"("18446744073709551615":)"), std::string::npos);
    // Records are in type order, then name order.
    EXPECT_LT(text.find(R"(["BLOCK","WALLS"])"), text.find(R"(["LAYER","WALLS"])"));

    // The value tree path reads the same record.
    const auto tree = json::from_value<Foreign>(json::to_value(f));
    ASSERT_TRUE(tree.has_value()) << tree.error().message();
    EXPECT_EQ(*tree, f);
}

TEST(Foreign, EqualityComparesEveryMemberInOrder) {
    const Foreign a = sample();
    EXPECT_EQ(a, Foreign(a));

    Foreign tag_value = a;
    tag_value.classes[0][1].value = "ACDBDICTIONARYWDFLU";
    EXPECT_NE(a, tag_value);

    Foreign swapped = a;
    std::swap(swapped.dictionary[0], swapped.dictionary[1]);
    EXPECT_NE(a, swapped);

    Foreign book = a;
    book.entities[4660].color_book.reset();
    EXPECT_NE(a, book);

    Foreign target = a;
    target.targets[12].second = "X";
    EXPECT_NE(a, target);

    // A copy is deep: changing it leaves the original alone.
    Foreign copy = a;
    copy.objects[0].tags.push_back({1, "more"});
    EXPECT_EQ(a.objects[0].tags.size(), 2U);
}

TEST(ForeignJson, ExtraReaderRules) {
    // xdict and color_book may be left out or null, both meaning absent.
    const auto left_out = json::from_text<ForeignExtra>(R"({"reactors":[3],"xdata":[],"props":[],"note":{"a":[]}})");
    const auto null =
        json::from_text<ForeignExtra>(R"({"xdict":null,"reactors":[3],"xdata":[],"color_book":null,"props":[]})");
    ASSERT_TRUE(left_out.has_value()) << left_out.error().message();
    ASSERT_TRUE(null.has_value()) << null.error().message();
    EXPECT_EQ(*left_out, *null);
    EXPECT_FALSE(left_out->xdict.has_value());
    EXPECT_EQ(json::to_text(*left_out), R"({"xdict":null,"reactors":[3],"xdata":[],"color_book":null,"props":[]})");

    EXPECT_EQ(read_error<ForeignExtra>(R"({"xdata":[],"props":[]})"), "missing field `reactors`");
    EXPECT_EQ(read_error<ForeignExtra>(R"({"reactors":[],"props":[]})"), "missing field `xdata`");
    EXPECT_EQ(read_error<ForeignExtra>(R"({"reactors":[],"xdata":[]})"), "missing field `props`");
    EXPECT_EQ(read_error<ForeignExtra>(R"({"reactors":[],"reactors":[],"xdata":[],"props":[]})"),
              "duplicate field `reactors`");
    // In the array form all five positions are needed.
    EXPECT_EQ(read_error<ForeignExtra>(R"([null,[],[],null])"),
              "invalid length 4, expected struct ForeignExtra with 5 elements");
    const auto array = json::from_text<ForeignExtra>(R"([5,[],[],["B","C"],[]])");
    ASSERT_TRUE(array.has_value()) << array.error().message();
    EXPECT_EQ(array->xdict, Handle{5});

    EXPECT_EQ(read_error<ForeignObject>(R"({"handle":1,"kind":"X"})"), "missing field `tags`");
    EXPECT_EQ(read_error<ForeignObject>(R"({"handle":-1,"kind":"X","tags":[]})"),
              "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(read_error<ForeignObject>(R"({"handle":1,"kind":"X","tags":[{"code":2147483648,"value":""}]})"),
              "invalid value: integer `2147483648`, expected i32");
    EXPECT_EQ(read_error<ForeignObject>(R"({"handle":1,"kind":"X","tags":[{"code":1.0,"value":""}]})"),
              "invalid type: floating point `1.0`, expected i32");
}

TEST(ForeignJson, ForeignReaderRules) {
    const std::string empty =
        R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{},"data_store":[]})";
    ASSERT_TRUE(json::from_text<Foreign>(empty).has_value());
    // Every member is required; others are skipped.
    EXPECT_EQ(
        read_error<Foreign>(R"({"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{}})"),
        "missing field `data_store`");
    EXPECT_EQ(
        read_error<Foreign>(
            R"({"x":1,"classes":[],"objects":[],"dictionary":[],"entities":{},"records":[],"targets":{},"data_store":[]})"),
        "(read)");
    // The seven-element array form.
    EXPECT_EQ(read_error<Foreign>(R"([[],[],[],{},[],{},[]])"), "(read)");
    EXPECT_EQ(read_error<Foreign>(R"([[],[],[],{},[],{}])"),
              "invalid length 6, expected struct Foreign with 7 elements");

    // Handle keys: decimal digits only, read in any order, written ascending.
    const auto ordered = json::from_text<Foreign>(
        std::string(R"({"classes":[],"objects":[],"dictionary":[],"entities":{"10":)") + std::string(EMPTY_EXTRA) +
        R"(,"9":)" + std::string(EMPTY_EXTRA) + R"(},"records":[],"targets":{"0":["A","B"]},"data_store":[]})");
    ASSERT_TRUE(ordered.has_value()) << ordered.error().message();
    const std::string text = json::to_text(*ordered);
    EXPECT_LT(text.find(R"("9":)"), text.find(R"("10":)"));
    EXPECT_EQ(ordered->targets.count(0), 1U);

    for (const std::string_view key : {"12a", "+12", "x", "-1", "012"}) {
        const std::string bad = std::string(R"({"classes":[],"objects":[],"dictionary":[],"entities":{")") +
                                std::string(key) + R"(":)" + std::string(EMPTY_EXTRA) +
                                R"(},"records":[],"targets":{},"data_store":[]})";
        EXPECT_NE(read_error<Foreign>(bad), "(read)") << key;
    }
}

// The text of a records array with `count` distinct entries (array form of
// the extras, to keep the text small).
std::string records_text(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += R"([["T","N)";
        out += std::to_string(i);
        out += R"("],[null,[],[],null,[]]])";
    }
    out += ']';
    return out;
}

TEST(ForeignJson, RecordPairsLimitAndDuplicates) {
    const std::string full = records_text(200'000);
    const auto accepted = json::from_text<RecordMap>(full);
    ASSERT_TRUE(accepted.has_value()) << accepted.error().message();
    EXPECT_EQ(accepted->size(), 200'000U);

    // One more is refused, also when it repeats a key: the limit comes first.
    const auto one_more = [&](std::string_view entry) {
        return full.substr(0, full.size() - 1) + "," + std::string(entry) + "]";
    };
    EXPECT_EQ(read_error<RecordMap>(one_more(R"([["T","new"],[null,[],[],null,[]]])")), "too many foreign records");
    EXPECT_EQ(read_error<RecordMap>(one_more(R"([["T","N0"],[null,[],[],null,[]]])")), "too many foreign records");

    // A key given twice is refused even with other extras; the same name
    // under two types is two entries.
    EXPECT_EQ(read_error<RecordMap>(std::string("[[[\"LAYER\",\"A\"],") + std::string(EMPTY_EXTRA) +
                                    "],[[\"LAYER\",\"A\"],[7,[],[],null,[]]]]"),
              "duplicate foreign record key");
    const auto two_types = json::from_text<RecordMap>(std::string("[[[\"LAYER\",\"A\"],") + std::string(EMPTY_EXTRA) +
                                                      "],[[\"BLOCK\",\"A\"]," + std::string(EMPTY_EXTRA) + "]]");
    ASSERT_TRUE(two_types.has_value()) << two_types.error().message();
    EXPECT_EQ(two_types->size(), 2U);

    // Entries must be pairs, keys pairs of texts, and the whole an array.
    EXPECT_NE(read_error<RecordMap>(R"({})"), "(read)");
    EXPECT_NE(read_error<RecordMap>(R"([[["A","B"]]])"), "(read)");
    EXPECT_NE(read_error<RecordMap>(R"([[["A"],[null,[],[],null,[]]]])"), "(read)");
    EXPECT_NE(read_error<RecordMap>(R"([[["A",1],[null,[],[],null,[]]]])"), "(read)");
}

TEST(Foreign, DropReplacedHistoryGroups) {
    // A prefix, then groups each opened by a 1071 tag holding the identifier.
    const auto tags_with = [](std::string_view id) {
        return std::vector<RawTag>{{0, "PREFIX"}, {1071, "1"},       {1, "one"}, {1071, std::string(id)},
                                   {1, "target"}, {2, "target too"}, {1071, "3"}};
    };
    const std::vector<RawTag> dropped = {{0, "PREFIX"}, {1071, "1"}, {1, "one"}, {1071, "3"}};

    struct Case {
        std::string_view id;
        bool drops;
    };
    const std::vector<Case> cases = {
        {"7", true},    {" 7", true}, {"\t7 ", true}, {"007", true},         {"+7", true},           {"7.0", false},
        {"0x7", false}, {"+", false}, {"", false},    {"2147483648", false}, {"-2147483649", false}, {"7a", false},
        {"8", false},
    };
    const std::vector<std::int32_t> ids = {7, -5};
    for (const Case& c : cases) {
        std::vector<RawTag> tags = tags_with(c.id);
        drop_replaced_history(tags, ids);
        EXPECT_EQ(tags, c.drops ? dropped : tags_with(c.id)) << '"' << c.id << '"';
    }

    // Range ends and several identifiers.
    std::vector<RawTag> ends = {{1071, "2147483647"}, {1, "a"}, {1071, "-2147483648"}, {1071, "-5"}, {1071, "4"}};
    const std::vector<std::int32_t> end_ids = {2147483647, -2147483647 - 1, -5};
    drop_replaced_history(ends, end_ids);
    EXPECT_EQ(ends, (std::vector<RawTag>{{1071, "4"}}));

    // No new entries: every group is kept.
    std::vector<RawTag> kept = tags_with("7");
    drop_replaced_history(kept, {});
    EXPECT_EQ(kept, tags_with("7"));

    // No group at all: nothing changes.
    std::vector<RawTag> plain = {{1, "7"}, {1070, "7"}};
    drop_replaced_history(plain, ids);
    EXPECT_EQ(plain, (std::vector<RawTag>{{1, "7"}, {1070, "7"}}));
}

}  // namespace

}  // namespace foreign_test
