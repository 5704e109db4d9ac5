// The small reference records kept by the exchange and the material
// workspace: two strings each, every other member refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dxf_ext.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/material_workspace/record4.hpp"
#include "plinwark_io/tarkocad/decode.hpp"
#include "plinwark_io/tarkocad/v3/types.hpp"

namespace {

namespace json = plinwark_support::json;
using plinwark_io::material_workspace::record4::LayerBinding4;
using plinwark_io::tarkocad::decode::InputAnnotation;
using plinwark_io::tarkocad::v3::types::Annotation;

// Reads `text` as a T and writes it back; a refusal gives "error: " and the
// message without its position.
template <class T>
std::string rewritten(std::string_view text) {
    auto read = json::from_text<T>(text);
    if (!read) return "error: " + read.error().text();
    return json::to_text(*read);
}

TEST(ReferenceRecords, LayerBinding) {
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        {R"({"id":"L1","nativeName":"Walls"})", R"({"id":"L1","nativeName":"Walls"})"},
        {R"({"nativeName":"Walls","id":"L1"})", R"({"id":"L1","nativeName":"Walls"})"},
        {R"(["L1","Walls"])", R"({"id":"L1","nativeName":"Walls"})"},
        {R"({"id":"L1","nativeName":"Walls","x":1})", "error: unknown field `x`, expected `id` or `nativeName`"},
        {R"({"id":"L1"})", "error: missing field `nativeName`"},
        {R"({})", "error: missing field `id`"},
        {R"({"id":"a","id":"b"})", "error: duplicate field `id`"},
        {R"(["L1"])", "error: invalid length 1, expected struct LayerBinding4 with 2 elements"},
        {R"(["L1","Walls",3])", "error: trailing characters"},
        {"5", "error: invalid type: integer `5`, expected struct LayerBinding4"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten<LayerBinding4>(c.input), c.expected) << c.input;
}

TEST(ReferenceRecords, ExchangeNotes) {
    const struct {
        std::string_view input;
        std::string_view expected;  // "{}" stands for the record's name
    } cases[] = {
        {R"({"layer":"NOTES","text":"R2"})", R"({"layer":"NOTES","text":"R2"})"},
        {R"({"text":"R2","layer":"NOTES"})", R"({"layer":"NOTES","text":"R2"})"},
        {R"(["NOTES","R2"])", R"({"layer":"NOTES","text":"R2"})"},
        {R"({"layer":"NOTES","text":"R2","size":3})", "error: unknown field `size`, expected `layer` or `text`"},
        {R"({"text":"R2"})", "error: missing field `layer`"},
        {R"({"layer":"NOTES"})", "error: missing field `text`"},
        {R"({"layer":"A","layer":"B","text":""})", "error: duplicate field `layer`"},
        {R"(["NOTES"])", "error: invalid length 1, expected struct {} with 2 elements"},
        {R"(["NOTES","R2",1])", "error: trailing characters"},
        {R"("R2")", R"(error: invalid type: string "R2", expected struct {})"},
    };
    for (const auto& c : cases) {
        std::string expected(c.expected);
        const auto at = expected.find("{}");
        const auto named = [&](std::string_view name) {
            return at == std::string::npos ? expected : std::string(expected).replace(at, 2, name);
        };
        EXPECT_EQ(rewritten<InputAnnotation>(c.input), named("InputAnnotation")) << c.input;
        EXPECT_EQ(rewritten<Annotation>(c.input), named("Annotation")) << c.input;
    }
    // The refusal of an unknown member names the place it was met.
    auto refused = json::from_text<InputAnnotation>(R"({"layer":"NOTES","text":"R2","size":3})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "unknown field `size`, expected `layer` or `text` at line 1 column 35");
}

// The envelopes in which the drawing's plot style tables and layer states
// travel through a DXF file: "version" required, the list empty when
// missing; an envelope that does not read, or of another version, is
// dropped and the drawing keeps what it had.
TEST(ReferenceRecords, DxfPayloadEnvelopes) {
    namespace ext = plinwark_io::dxf_ext;
    const struct {
        std::string_view text;
        bool replaces;
    } cases[] = {
        {R"({"version":1})", true},
        {R"([1])", true},
        {R"({"tables":[],"states":[]})", false},
        {R"([])", false},
        {R"({"version":2,"tables":[],"states":[]})", false},
    };
    for (const auto& c : cases) {
        auto d = plinwark_doc::Drawing::bare();
        d.layer_states.push_back(plinwark_doc::tables::LayerState{"kept", {}});
        d.plot_style_tables.emplace_back();
        d.plot_style_tables.back().name = "kept.ctb";
        ext::apply_plot_styles(std::string(c.text), d);
        ext::apply_layer_states(std::string(c.text), d);
        EXPECT_EQ(d.plot_style_tables.empty(), c.replaces) << c.text;
        EXPECT_EQ(d.layer_states.empty(), c.replaces) << c.text;
    }
}

}  // namespace
