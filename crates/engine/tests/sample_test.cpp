// The sample drawing: its tables, header, entities in order with
// consecutive handles, and a clean audit.

#include "plinwark_engine/sample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plinwark_engine/audit.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace sample_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace json = plinwark_support::json;
using pe::KindId;

TEST(Sample, TablesAndHeader) {
    const pd::Drawing d = plinwark_engine::sample::bracket();
    std::vector<std::string> layers;
    for (const auto& l : d.layers) layers.push_back(l.name);
    EXPECT_EQ(layers, (std::vector<std::string>{"0", "Defpoints", "Outline", "Center", "Hidden", "Dimensions", "Hatch",
                                                "Notes", "Title"}));
    EXPECT_EQ(d.layers[3].linetype, "CENTER");
    EXPECT_EQ(d.layers[2].lineweight, pe::Lineweight::width(50));
    EXPECT_EQ(d.header.str("CLAYER", ""), "Outline");
    EXPECT_EQ(d.header.f64("LTSCALE", 0), 0.5);
    ASSERT_FALSE(d.dim_styles.empty());
    EXPECT_EQ(d.dim_styles[0].name, "Standard");
    EXPECT_EQ(d.dim_styles[0].textHeight, 0.14);
    EXPECT_EQ(d.dim_styles[0].decimals, 2);
    EXPECT_NE(d.linetype("HIDDEN"), nullptr);
}

TEST(Sample, EntitiesInTableOrder) {
    const pd::Drawing d = plinwark_engine::sample::bracket();
    ASSERT_EQ(d.model.len(), 46u);
    std::vector<KindId> kinds;
    std::uint64_t expected = pd::Drawing::FIRST_HANDLE;
    for (const auto& e : d.model) {
        EXPECT_EQ(e->handle.value, expected++);
        kinds.push_back(e->kind.id());
    }
    EXPECT_EQ(kinds[0], KindId::LwPolyline);
    EXPECT_EQ(kinds[1], KindId::Circle);
    EXPECT_EQ(kinds[24], KindId::Hatch);
    EXPECT_EQ(kinds[28], KindId::Dimension);
    EXPECT_EQ(kinds[36], KindId::MText);
    EXPECT_EQ(kinds[45], KindId::LwPolyline);

    std::vector<const pe::Entity*> all;
    for (const auto& e : d.model) all.push_back(&*e);
    const auto& outline = *all[0]->kind.get_if<KindId::LwPolyline>();
    EXPECT_TRUE(outline.closed);
    EXPECT_EQ(outline.vertices[1].bulge, 0.4142135623730951);
    EXPECT_NEAR(outline.vertices[1].bulge, std::tan(std::numbers::pi / 8), 1e-15);
    const auto& slot = *all[18]->kind.get_if<KindId::LwPolyline>();
    EXPECT_EQ(slot.vertices[1].bulge, 1.0);
    const auto& dia = *all[32]->kind.get_if<KindId::Dimension>();
    EXPECT_NEAR(std::hypot(dia.defpt.x - dia.p15.x, dia.defpt.y - dia.p15.y), 3.0, 1e-12);
    EXPECT_EQ(all[33]->kind.get_if<KindId::Dimension>()->text, "4X <>");
    EXPECT_EQ(all[42]->kind.get_if<KindId::Text>()->value, "PLINWARK SAMPLE  DWG NO. PW-0001");
    EXPECT_EQ(all[45]->common.layer, "Title");
}

TEST(Sample, AuditFindsNothing) {
    auto session = plinwark_engine::Session::empty();
    session.open_drawing(plinwark_engine::sample::bracket(), "Bracket", std::nullopt);
    json::Value params = json::Value::object();
    params.set("fix", true);
    auto r = session.execute("audit", params);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->find("message")->as_string(), "Audit: 0 errors found, 0 fixed.");
}

}  // namespace

}  // namespace sample_test
