#include "plinwark_doc/constraint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "constraint_codec.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace constraint_test {

namespace json = plinwark_support::json;
using namespace plinwark_doc::constraint;
using plinwark_doc::entity::Handle;
using Part = Sub::Part;
using Type = ConstraintKind::Type;

namespace {

template <class T>
std::string read_error(std::string_view text) {
    auto r = json::from_text<T>(text);
    return r ? "ok" : r.error().text();
}

}  // namespace

TEST(Parametric, DefaultJsonText) {
    const std::string expected =
        R"({"parameters":[],"settings":{"infer":false,"distanceTolerance":0.05,"angleTolerance":1.0,)"
        R"("autoTypes":["Coincident","Collinear","Parallel","Perpendicular","Horizontal","Vertical","Tangent",)"
        R"("Concentric","Equal"],"barsVisible":true,"barExceptions":[],"dimsVisible":true,"dimExceptions":[],)"
        R"("barTransparency":50}})";
    EXPECT_EQ(json::to_text(Parametric{}), expected);
    // The value tree orders the settings by key name.
    EXPECT_EQ(json::print(json::to_value(ParametricSettings{})),
              R"({"angleTolerance":1.0,"autoTypes":["Coincident","Collinear","Parallel","Perpendicular",)"
              R"("Horizontal","Vertical","Tangent","Concentric","Equal"],"barExceptions":[],"barTransparency":50,)"
              R"("barsVisible":true,"dimExceptions":[],"dimsVisible":true,"distanceTolerance":0.05,"infer":false})");
    auto back = json::from_text<Parametric>(expected);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, Parametric{});
}

TEST(Parametric, AbsentMembersTakeTheirDefaults) {
    EXPECT_EQ(*json::from_text<Parametric>("{}"), Parametric{});
    EXPECT_EQ(*json::from_text<Parametric>("[]"), Parametric{});
    EXPECT_EQ(*json::from_text<ParametricSettings>(R"({"x":{"nested":[1,{"y":null}]}})"), ParametricSettings{});

    auto infer = json::from_text<ParametricSettings>(R"({"infer":true,"distanceTolerance":1})");
    ASSERT_TRUE(infer);
    ParametricSettings expected;
    expected.infer = true;
    expected.distance_tolerance = 1.0;
    EXPECT_EQ(*infer, expected);
    // An empty list is no restriction, not the defaults.
    EXPECT_TRUE(json::from_text<ParametricSettings>(R"({"autoTypes":[]})")->auto_types.empty());
    auto short_array = json::from_text<ParametricSettings>(R"([true,0.5])");
    ASSERT_TRUE(short_array);
    EXPECT_TRUE(short_array->infer);
    EXPECT_EQ(short_array->angle_tolerance, 1.0);

    auto param = json::from_text<Parameter>(R"({"expr":"2*w","name":"h"})");
    ASSERT_TRUE(param);
    EXPECT_EQ(*param, (Parameter{"h", "2*w", ""}));
    EXPECT_EQ(*json::from_text<Parameter>(R"(["h","2*w"])"), (Parameter{"h", "2*w", ""}));
}

TEST(Parametric, RoundTripAndEquality) {
    Parametric p;
    p.parameters = {{"w", "10", "width"}, {"h", "w/2", ""}};
    p.settings.infer = true;
    p.settings.distance_tolerance = 0.125;
    p.settings.auto_types = {"parallel"};
    p.settings.bar_exceptions = {Handle(0x2A), Handle(18446744073709551615ull)};
    p.settings.dims_visible = false;
    p.settings.bar_transparency = 255;
    const std::string text = json::to_text(p);
    EXPECT_EQ(*json::from_text<Parametric>(text), p);
    EXPECT_EQ(*json::from_value<Parametric>(json::to_value(p)), p);
    EXPECT_NE(p, Parametric{});
    Parametric cased;
    cased.settings.auto_types[0] = "coincident";
    EXPECT_NE(cased, Parametric{});
    Parametric nan;
    nan.settings.angle_tolerance = std::nan("");
    EXPECT_NE(nan, nan);
}

TEST(Parametric, Refusals) {
    struct Case {
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;
    } cases[] = {
        {read_error<ParametricSettings>, R"({"infer":true,"infer":false})", "duplicate field `infer`"},
        {read_error<ParametricSettings>, R"({"barTransparency":256})", "invalid value: integer `256`, expected u8"},
        {read_error<ParametricSettings>, R"({"barTransparency":300})", "invalid value: integer `300`, expected u8"},
        {read_error<ParametricSettings>, R"({"barTransparency":-1})", "invalid value: integer `-1`, expected u8"},
        {read_error<ParametricSettings>, R"({"barTransparency":50.5})",
         "invalid type: floating point `50.5`, expected u8"},
        {read_error<ParametricSettings>, R"({"infer":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {read_error<ParametricSettings>, R"({"barExceptions":[-1]})", "invalid value: integer `-1`, expected u64"},
        {read_error<ParametricSettings>, R"({"infer":null})", "invalid type: null, expected a boolean"},
        {read_error<ParametricSettings>, R"([false,0.05,1.0,[],true,[],true,[],50,1])", "trailing characters"},
        {read_error<Parameter>, R"({"name":"h"})", "missing field `expr`"},
        {read_error<Parameter>, R"({"description":"d"})", "missing field `name`"},
        {read_error<Parameter>, R"({"name":"h","expr":null})", "invalid type: null, expected a string"},
        {read_error<Parameter>, R"(["h"])", "invalid length 1, expected struct Parameter with 3 elements"},
        {read_error<Parameter>, R"(["h","e","d","x"])", "trailing characters"},
        {read_error<Parametric>, R"({"parameters":null})", "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

TEST(Constraint, TextForm) {
    Constraint c;
    c.id = 3;
    c.kind = ConstraintKind::distance(DistAxis::Aligned);
    c.refs = {{Handle(0x1F), Sub(Part::Start)}, {Handle(32), Sub::vertex(3)}};
    c.name = "d1";
    c.expr = "w+2";
    const std::vector<Constraint> list{c, Constraint{1, Type::Parallel, {{Handle(5), {}}}, "", ""}};
    EXPECT_EQ(json::to_text(list),
              R"([{"id":3,"kind":{"distance":"aligned"},"refs":[{"handle":31,"sub":{"kind":"start"}},)"
              R"({"handle":32,"sub":{"kind":"vertex","index":3}}],"name":"d1","expr":"w+2"},)"
              R"({"id":1,"kind":"parallel","refs":[{"handle":5,"sub":{"kind":"whole"}}],"name":"","expr":""}])");
    EXPECT_EQ(*json::from_text<std::vector<Constraint>>(json::to_text(list)), list);
    EXPECT_EQ(*json::from_value<std::vector<Constraint>>(json::to_value(list)), list);
    EXPECT_TRUE(json::from_text<std::vector<Constraint>>("[]")->empty());
}

TEST(Constraint, EveryKindAndPartRoundTrips) {
    std::vector<Constraint> list;
    for (std::size_t k = 0; k < ConstraintKind::COUNT; ++k) {
        Constraint c;
        c.id = static_cast<std::uint32_t>(k + 1);
        c.kind = ConstraintKind(static_cast<Type>(k));
        list.push_back(c);
    }
    list.push_back({100, ConstraintKind::distance(DistAxis::Horizontal), {}, "", ""});
    list.push_back({101, ConstraintKind::distance(DistAxis::Vertical), {}, "", ""});
    for (std::size_t p = 0; p < Sub::COUNT; ++p)
        list[0].refs.push_back({Handle(p), p == 5   ? Sub::vertex(4294967295u)
                                           : p == 6 ? Sub::segment(0)
                                                    : Sub(static_cast<Part>(p))});
    EXPECT_EQ(*json::from_text<std::vector<Constraint>>(json::to_text(list)), list);
    EXPECT_EQ(*json::from_value<std::vector<Constraint>>(json::to_value(list)), list);
}

TEST(Constraint, ReaderAcceptsOtherForms) {
    struct Case {
        const char* text;
        Constraint expected;
    } cases[] = {
        {R"({"refs":[],"kind":"fix","id":2,"other":{"a":[1,{}]}})", {2, Type::Fix, {}, "", ""}},
        {R"([2,"fix",[]])", {2, Type::Fix, {}, "", ""}},
        {R"([2,{"distance":"vertical"},[],"n","e"])", {2, ConstraintKind::distance(DistAxis::Vertical), {}, "n", "e"}},
        {R"([2,{"fix":null},[[7]]])", {2, Type::Fix, {{Handle(7), {}}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[{"handle":7,"x":[[]]}]})", {2, Type::Fix, {{Handle(7), {}}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[[7,{"index":9,"kind":"segment"}]]})",
         {2, Type::Fix, {{Handle(7), Sub::segment(9)}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[[7,{"kind":"start","index":null,"z":1}]]})",
         {2, Type::Fix, {{Handle(7), Part::Start}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[[7,["vertex",5]]]})", {2, Type::Fix, {{Handle(7), Sub::vertex(5)}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[[7,["end",null]]]})", {2, Type::Fix, {{Handle(7), Part::End}}, "", ""}},
        {R"({"id":2,"kind":"fix","refs":[[7,{"kind":{"center":null}}]]})",
         {2, Type::Fix, {{Handle(7), Part::Center}}, "", ""}},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<Constraint>(c.text);
        ASSERT_TRUE(r) << c.text << ": " << r.error().message();
        EXPECT_EQ(*r, c.expected) << c.text;
    }
}

TEST(Constraint, Refusals) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"kind":"fix","refs":[]})", "missing field `id`"},
        {R"({"id":1,"refs":[]})", "missing field `kind`"},
        {R"({"id":1,"kind":"fix"})", "missing field `refs`"},
        {R"({"id":1,"id":1,"kind":"fix","refs":[]})", "duplicate field `id`"},
        {R"({"id":"1","kind":"fix","refs":[]})", "invalid type: string \"1\", expected u32"},
        {R"({"id":4294967296,"kind":"fix","refs":[]})", "invalid value: integer `4294967296`, expected u32"},
        {R"([1,"fix"])", "invalid length 2, expected struct Constraint with 5 elements"},
        {R"([1,"fix",[],"","",0])", "trailing characters"},
        {R"({"id":1,"kind":"distance","refs":[]})", "invalid type: unit variant, expected newtype variant"},
        {R"({"id":1,"kind":"Parallel","refs":[]})",
         "unknown variant `Parallel`, expected one of `coincident`, `collinear`, `concentric`, `fix`, `parallel`, "
         "`perpendicular`, `horizontal`, `vertical`, `tangent`, `smooth`, `symmetric`, `equal`, `distance`, "
         "`angular`, `radius`, `diameter`"},
        {R"({"id":1,"kind":{"distance":"diagonal"},"refs":[]})",
         "unknown variant `diagonal`, expected one of `aligned`, `horizontal`, `vertical`"},
        {R"({"id":1,"kind":7,"refs":[]})", "invalid type: integer `7`, expected string or map"},
        {R"({"id":1,"kind":{"fix":1},"refs":[]})",
         "invalid type: integer `1`, expected unit variant ConstraintKind::fix"},
        {R"({"id":1,"kind":{},"refs":[]})", "invalid value: map, expected map with a single key"},
        {R"({"id":1,"kind":{"fix":null,"equal":null},"refs":[]})",
         "invalid value: map, expected map with a single key"},
        {R"({"id":1,"kind":"fix","refs":[{"sub":{"kind":"end"}}]})", "missing field `handle`"},
        {R"({"id":1,"kind":"fix","refs":[{"handle":-1}]})", "invalid value: integer `-1`, expected u64"},
        {R"({"id":1,"kind":"fix","refs":[[]]})", "invalid length 0, expected struct GeomRef with 2 elements"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"end"},3]]})", "trailing characters"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"vertex"}]]})", "missing field `index`"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"vertex","index":null}]]})", "invalid type: null, expected u32"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"vertex","index":1.5}]]})",
         "invalid type: floating point `1.5`, expected u32"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"start","index":2}]]})",
         "invalid type: integer `2`, expected null"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"index":2}]]})", "missing field `kind`"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"end","kind":"end"}]]})", "duplicate field `kind`"},
        {R"({"id":1,"kind":"fix","refs":[[1,{"kind":"v","index":1}]]})",
         "unknown variant `v`, expected one of `whole`, `start`, `end`, `mid`, `center`, `vertex`, `segment`"},
        {R"({"id":1,"kind":"fix","refs":[[1,["start"]]]})", "invalid length 1, expected adjacently tagged enum Sub"},
        {R"({"id":1,"kind":"fix","refs":[[1,["start",null,1]]]})", "trailing characters"},
        {R"({"id":1,"kind":"fix","refs":[[1,"start"]]})",
         "invalid type: string \"start\", expected adjacently tagged enum Sub"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error<Constraint>(c.text), c.message) << c.text;
}

TEST(Sub, ParseUserText) {
    struct Case {
        const char* text;
        std::optional<Sub> expected;
    } cases[] = {
        {"  Centre  ", Part::Center},
        {"MIDPOINT", Part::Mid},
        {"O", Part::Whole},
        {"", Part::Whole},
        {" \t ", Part::Whole},
        {"object", Part::Whole},
        {"s", Part::Start},
        {"E", Part::End},
        {"c", Part::Center},
        {"s0", Sub::segment(0)},
        {"seg 12", Sub::segment(12)},
        {"Segment+7", Sub::segment(7)},
        {"VERTEX4", Sub::vertex(4)},
        {"v 0", Sub::vertex(0)},
        {"v4294967295", Sub::vertex(4294967295u)},
        {"v", std::nullopt},
        {"vertex", std::nullopt},
        {"seg", std::nullopt},
        {"segment", std::nullopt},
        {"s+", std::nullopt},
        {"v-1", std::nullopt},
        {"v1.5", std::nullopt},
        {"v1 2", std::nullopt},
        {"vert3", std::nullopt},
        {"e1", std::nullopt},
        {"side", std::nullopt},
        {"v4294967296", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Sub::parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Sub, LabelsParseBack) {
    EXPECT_EQ(Sub::vertex(3).label(), "v3");
    EXPECT_EQ(Sub::segment(0).label(), "seg0");
    EXPECT_EQ(Sub(Part::Center).label(), "center");
    for (const Sub s : {Sub(Part::Whole), Sub(Part::Start), Sub(Part::End), Sub(Part::Mid), Sub(Part::Center),
                        Sub::vertex(0), Sub::vertex(4294967295u), Sub::segment(12)})
        EXPECT_EQ(Sub::parse(s.label()), s) << s.label();
}

TEST(Constraint, KindDisplayNames) {
    EXPECT_EQ(ConstraintKind(Type::Coincident).name(), "Coincident");
    EXPECT_EQ(ConstraintKind(Type::Equal).name(), "Equal");
    EXPECT_EQ(ConstraintKind(Type::Diameter).name(), "Diameter");
    EXPECT_EQ(ConstraintKind::distance(DistAxis::Aligned).name(), "Aligned");
    EXPECT_EQ(ConstraintKind::distance(DistAxis::Horizontal).name(), "HorizontalDistance");
    EXPECT_EQ(ConstraintKind::distance(DistAxis::Vertical).name(), "VerticalDistance");
    // The default kinds of automatic inference are display names.
    for (const std::string& name : default_auto_types()) {
        bool found = false;
        for (std::size_t k = 0; k < ConstraintKind::COUNT; ++k)
            found = found || ConstraintKind(static_cast<Type>(k)).name() == name;
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace constraint_test
