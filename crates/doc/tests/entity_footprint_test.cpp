// The compact representation of entities: interned names, the out-of-line
// common properties and boxed kind records behave as the plain values they
// stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace entity_footprint_test {

using namespace plinwark_doc::entity;

TEST(Name, ComparesAndConvertsLikeItsText) {
    const Name walls = "Walls";
    const std::string text = "Walls";
    EXPECT_EQ(walls, "Walls");
    EXPECT_EQ(walls, text);
    EXPECT_EQ(walls, std::string_view("Walls"));
    EXPECT_EQ(walls, Name(text));
    EXPECT_NE(walls, "walls");
    EXPECT_LT(walls, "Windows");
    EXPECT_GT(walls, Name("Doors"));
    EXPECT_EQ(std::string_view(walls), "Walls");
    const std::string& as_string = walls;
    EXPECT_EQ(as_string, text);
    EXPECT_EQ(walls.size(), 5u);
    EXPECT_TRUE(Name().empty());
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(Name::zero(), "0");
    EXPECT_EQ(Name::by_layer(), "ByLayer");

    Name n;
    n = text;
    EXPECT_EQ(n, walls);
    n = std::string_view("Doors");
    EXPECT_EQ(n, "Doors");
    n = "0";
    EXPECT_EQ(n, Name::zero());

    std::map<Name, int> by_name{{Name("b"), 2}, {Name("a"), 1}};
    EXPECT_EQ(by_name.begin()->first, "a");
}

TEST(Name, EqualTextsShareOneCopy) {
    const Name a = std::string("Hidden") + "Lines";
    const Name b = "HiddenLines";
    EXPECT_EQ(std::string_view(a).data(), std::string_view(b).data());
    EXPECT_EQ(std::string_view(Name("ByLayer")).data(), std::string_view(Name::by_layer()).data());
}

TEST(CommonExtras, DefaultsTakeNoBlockAndCopiesShareUntilWritten) {
    Common c;
    EXPECT_TRUE(c.extra.is_default());
    // Setting a property to the value it holds allocates nothing.
    c.set_thickness(0.0);
    c.set_extrusion({0.0, 0.0, 1.0});
    c.set_xdata({});
    c.set_annoScales({});
    EXPECT_TRUE(c.extra.is_default());
    EXPECT_EQ(c, Common{});

    // -0.0 compares equal to 0.0 but is kept as written.
    c.set_thickness(-0.0);
    EXPECT_FALSE(c.extra.is_default());
    EXPECT_TRUE(std::signbit(c.thickness()));
    EXPECT_EQ(c, Common{});

    Common a;
    a.set_xdata({{1000, "note"}});
    Common b = a;
    EXPECT_EQ(&a.xdata(), &b.xdata());
    b.xdata_mut()[0].value = "changed";
    EXPECT_EQ(a.xdata()[0].value, "note");
    EXPECT_EQ(b.xdata()[0].value, "changed");
    EXPECT_NE(a, b);
    b.set_xdata({{1000, "note"}});
    EXPECT_EQ(a, b);
}

TEST(EntityKind, BoxedRecordsReadAndWriteAsTheRecord) {
    Text t;
    t.value = "Room 1";
    t.height = 2.5;
    EntityKind k{t};
    ASSERT_NE(k.get_if<KindId::Text>(), nullptr);
    EXPECT_EQ(*std::as_const(k).get_if<KindId::Text>(), t);
    EXPECT_EQ(k.get_if<KindId::Line>(), nullptr);

    // A copy shares the record until one of them writes to it.
    EntityKind copy = k;
    EXPECT_EQ(std::as_const(copy).get_if<KindId::Text>(), std::as_const(k).get_if<KindId::Text>());
    copy.get_if<KindId::Text>()->value = "Room 2";
    EXPECT_EQ(k.get_if<KindId::Text>()->value, "Room 1");
    EXPECT_EQ(copy.get_if<KindId::Text>()->value, "Room 2");
    EXPECT_NE(k, copy);

    // Shared records keep their kind apart.
    const EntityKind solid = EntityKind::make<KindId::Solid>(Solid{});
    const EntityKind trace = EntityKind::make<KindId::Trace>(Solid{});
    EXPECT_EQ(solid.id(), KindId::Solid);
    EXPECT_EQ(trace.id(), KindId::Trace);
    EXPECT_NE(solid, trace);

    // visit hands over the record, boxed or not.
    const std::vector<EntityKind> kinds{EntityKind{Line{}}, k, EntityKind{Dimension{}}};
    std::vector<std::string> seen;
    for (const EntityKind& kind : kinds)
        kind.visit([&](const auto& rec) {
            using R = std::decay_t<decltype(rec)>;
            if constexpr (std::is_same_v<R, Line>) seen.push_back("line");
            if constexpr (std::is_same_v<R, Text>) seen.push_back(rec.value);
            if constexpr (std::is_same_v<R, Dimension>) seen.push_back("dimension");
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"line", "Room 1", "dimension"}));
}

TEST(EntityKind, SmallKindsStayInLine) {
    // The kinds most drawings are made of take no allocation of their own.
    EXPECT_TRUE((std::is_same_v<std::variant_alternative_t<0, KindVariant>, Line>));
    EXPECT_TRUE((std::is_same_v<std::variant_alternative_t<2, KindVariant>, Circle>));
    EXPECT_TRUE((std::is_same_v<std::variant_alternative_t<5, KindVariant>, LwPolyline>));
    EXPECT_TRUE((std::is_same_v<std::variant_alternative_t<11, KindVariant>, Boxed<Text>>));
}

TEST(Entity, StoreEditOfACopyLeavesTheOriginal) {
    plinwark_doc::store::EntityStore s;
    Text t;
    t.value = "Before";
    Entity e{Handle{7}, Common{}, EntityKind{t}};
    e.common.layer = "Notes";
    e.common.set_xdata({{1000, "x"}});
    s.push(e);
    const plinwark_doc::store::EntityStore before = s;
    s.modify(Handle{7}, [](Entity& x) {
        x.kind.get_if<KindId::Text>()->value = "After";
        x.common.xdata_mut()[0].value = "y";
        x.common.layer = "Other";
    });
    EXPECT_EQ((*before.get(Handle{7}))->kind.get_if<KindId::Text>()->value, "Before");
    EXPECT_EQ((*before.get(Handle{7}))->common.xdata()[0].value, "x");
    EXPECT_EQ((*before.get(Handle{7}))->common.layer, "Notes");
    EXPECT_EQ((*s.get(Handle{7}))->kind.get_if<KindId::Text>()->value, "After");
    EXPECT_EQ((*s.get(Handle{7}))->common.xdata()[0].value, "y");
    EXPECT_EQ((*s.get(Handle{7}))->common.layer, "Other");
}

TEST(Entity, JsonRoundTripKeepsNamesExtrasAndBoxes) {
    Entity e{Handle{9}, Common{}, EntityKind{Insert{}}};
    e.common.layer = "Blocks";
    e.common.linetype = "Dashed";
    e.common.set_extrusion({0.0, 0.0, -1.0});
    e.kind.get_if<KindId::Insert>()->block = "Door";
    const std::string text = plinwark_support::json::to_text(e);
    const auto back = plinwark_support::json::from_text<Entity>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, e);
    EXPECT_EQ(plinwark_support::json::to_text(*back), text);
    // An entity read with default extras holds no block for them.
    const auto plain = plinwark_support::json::from_text<Entity>(
        plinwark_support::json::to_text(Entity{Handle{3}, Common{}, EntityKind{Line{}}}));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->common.extra.is_default());
}

}  // namespace entity_footprint_test
