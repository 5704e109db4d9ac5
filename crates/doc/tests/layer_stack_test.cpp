#include "plinwark_doc/layer_stack.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace layer_stack_test {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Point;
using plinwark_doc::header::HVal;
namespace layer_stack = plinwark_doc::layer_stack;
namespace tables = plinwark_doc::tables;

constexpr std::string_view VAR = "TARKO_LAYER_STACK_V1";

// A drawing whose layer table holds exactly `layers`, in that order.
Drawing with_layers(const std::vector<std::string>& layers) {
    Drawing d = Drawing::bare();
    d.layers.clear();
    for (const std::string& name : layers) d.layers.push_back(tables::Layer::make(name));
    return d;
}

// Adds a point on `layer` to model space without creating the layer.
Handle add_on(Drawing& d, std::string layer) {
    const Handle h{d.handseed++};
    Common c;
    c.layer = std::move(layer);
    d.model.push(plinwark_doc::entity::Entity{h, std::move(c), EntityKind{Point{}}});
    return h;
}

std::vector<Handle> order(const Drawing& d) {
    std::vector<Handle> out;
    for (const auto& e : layer_stack::entities(d, d.model)) out.push_back(e->handle);
    return out;
}

TEST(LayerStack, ActiveOnlyForTheInteger1) {
    struct Case {
        const char* what;
        std::optional<HVal> value;
        bool want;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},    {"Int 1", HVal::integer(1), true},    {"Int 2", HVal::integer(2), false},
        {"Int 0", HVal::integer(0), false}, {"Real 1.0", HVal::real(1.0), false}, {"Str 1", HVal::str("1"), false},
    };
    for (const Case& c : cases) {
        Drawing d = Drawing::bare();
        if (c.value) d.header.set(VAR, *c.value);
        EXPECT_EQ(layer_stack::active(d), c.want) << c.what;
    }
    // The name is normalised like every header variable.
    Drawing d = Drawing::bare();
    d.header.set("$tarko_layer_stack_v1", HVal::integer(1));
    EXPECT_TRUE(layer_stack::active(d));
}

TEST(LayerStack, OrdersByTablePlaceFirstLayerOnTop) {
    Drawing d = with_layers({"0", "A", "B"});
    const Handle e1 = add_on(d, "B");
    const Handle e2 = add_on(d, "0");
    const Handle e3 = add_on(d, "A");
    const Handle e4 = add_on(d, "B");
    const Handle e5 = add_on(d, "missing");
    const std::vector<Handle> stored{e1, e2, e3, e4, e5};

    // Off (absent, or the text 1): the store's draw order.
    EXPECT_EQ(order(d), stored);
    d.header.set_str(VAR, "1");
    EXPECT_EQ(order(d), stored);

    d.header.set(VAR, HVal::integer(1));
    EXPECT_EQ(order(d), (std::vector<Handle>{e5, e1, e4, e3, e2}));

    // The store itself keeps its order.
    std::vector<Handle> after;
    for (const auto& e : d.model) after.push_back(e->handle);
    EXPECT_EQ(after, stored);

    // The list shares the stored entities rather than copying them.
    const auto list = layer_stack::entities(d, d.model);
    EXPECT_EQ(list.front().get(), d.model.get(e5)->get());
}

TEST(LayerStack, LayerNamesMatchIgnoringAsciiCase) {
    // "a" sorts with layer A; with both x and X in the table, either name
    // takes the later place (3), so both lie behind B.
    Drawing d = with_layers({"A", "x", "B", "X"});
    d.header.set(VAR, HVal::integer(1));
    const Handle on_a = add_on(d, "a");
    const Handle on_upper_x = add_on(d, "X");
    const Handle on_b = add_on(d, "B");
    const Handle on_lower_x = add_on(d, "x");
    const Handle on_upper_a = add_on(d, "A");
    EXPECT_EQ(order(d), (std::vector<Handle>{on_upper_x, on_lower_x, on_b, on_a, on_upper_a}));
}

TEST(LayerStack, EmptyAndSingleStores) {
    Drawing d = with_layers({"0"});
    d.header.set(VAR, HVal::integer(1));
    EXPECT_TRUE(layer_stack::entities(d, d.model).empty());
    const Handle only = add_on(d, "nowhere");
    EXPECT_EQ(order(d), std::vector<Handle>{only});
}

}  // namespace

}  // namespace layer_stack_test
