#pragma once
// The render context every entity is drawn in (transform, the enclosing
// block reference's properties, viewport overrides, the owning top-level
// entity), and the resolution of an entity's common properties against it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_color/color.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/mat.hpp"

namespace plinwark_render {

using plinwark_color::Color;
using plinwark_doc::entity::Lineweight;
using plinwark_geom::Mat3;

// A resolved colour: contrast flag, red, green, blue and the palette index
// (1-255, 0 for a true colour).
struct Ink {
    bool contrast = false;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t aci = 0;

    friend bool operator==(const Ink&, const Ink&) = default;
};

// The ink of a palette index: index 7 carries the contrast flag.
[[nodiscard]] Ink ink_of_index(std::uint8_t index);

// The header variables drawing reads, with their defaults.
struct HeaderValues {
    // LWDEFAULT in millimetres, LTSCALE.
    float lineweight_default_mm = 0.25f;
    double ltscale = 1.0;
    // FILLMODE and TEXTFILL not 0 (absent or not an integer counts as on).
    bool fill_mode = true;
    bool text_fill = true;
    // PDMODE as an integer (0 when absent or not one), PDSIZE as a real.
    std::int64_t pdmode = 0;
    std::optional<double> pdsize;
    // WIPEOUTFRAME as an integer, when it is one.
    std::optional<std::int64_t> wipeout_frame;
    // ATTMODE as an integer, 1 when absent or not one.
    std::int64_t attmode = 1;

    [[nodiscard]] static HeaderValues read(const plinwark_doc::Drawing& d);
};

// What drawing looks up again and again within one build: the header
// values, and the layer, linetype and text style of the last names asked
// for (consecutive entities mostly share them). A builder owns one and its
// contexts point at it; the drawing must not change while it is in use.
struct Lookups {
    bool header_read = false;
    HeaderValues header;

    bool layer_known = false;
    std::string layer_name;
    const plinwark_doc::tables::Layer* layer = nullptr;
    std::size_t layer_index = 0;

    bool linetype_known = false;
    std::string linetype_name;
    const plinwark_doc::tables::Linetype* linetype = nullptr;

    // The text style of the last style name asked for and its resolved font.
    bool text_style_known = false;
    std::string text_style_name;
    plinwark_doc::tables::TextStyle text_style;
    plinwark_fonts::TextFont text_font;

    // The first layer record matching the name ignoring ASCII case.
    const plinwark_doc::tables::Layer* find_layer(const plinwark_doc::Drawing& d, std::string_view name,
                                                  std::size_t* index = nullptr);
    // The first linetype record matching the name ignoring ASCII case.
    const plinwark_doc::tables::Linetype* find_linetype(const plinwark_doc::Drawing& d, std::string_view name);
    // The header values, read on first use.
    const HeaderValues& header_of(const plinwark_doc::Drawing& d);
};

struct Ctx {
    std::optional<std::size_t> block_plot_style;
    std::string block_linetype = "Continuous";
    std::optional<std::string> block_layer;
    const plinwark_doc::Drawing* drawing = nullptr;
    // The build's look-up memory; none looks every name up afresh.
    Lookups* lookups = nullptr;
    std::span<const std::string> frozen_layers;
    std::span<const std::pair<std::string, Color>> layer_colors;
    Mat3 xform;
    std::uint64_t depth = 0;
    std::uint64_t owner = 0;
    double lt_factor = 1.0;
    Lineweight block_lineweight = Lineweight::default_width();
    Color block_color = Color::index(7);
    std::uint8_t block_transparency = 0;

    // The starting context of an entity of a space drawn directly.
    [[nodiscard]] static Ctx top(const plinwark_doc::Drawing& d, std::uint64_t owner);

    // The colour of the layer as seen in this context: a viewport override,
    // else the layer record's colour; none without either.
    [[nodiscard]] std::optional<Color> layer_color(std::string_view layer) const;
    // The effective layer name of an entity on `layer` in this context.
    [[nodiscard]] std::string_view effective_layer(std::string_view layer) const;
};

// The build's header values: those of the context's look-ups (read once per
// builder), else read afresh.
[[nodiscard]] HeaderValues header_values(const Ctx& ctx);

struct EntityProps {
    std::optional<plinwark_doc::tables::Linetype> linetype;
    double lt_scale = 1.0;
    float lineweight_mm = 0.25f;
    Ink ink;
    bool visible = true;
    std::uint8_t layer_transparency = 0;
};

// ASCII case-insensitive equality of whole names.
[[nodiscard]] bool name_eq(std::string_view a, std::string_view b);

// The first layer record matching the name ignoring ASCII case, with its
// index in the table.
[[nodiscard]] const plinwark_doc::tables::Layer* find_layer(const plinwark_doc::Drawing& d, std::string_view name,
                                                            std::size_t* index = nullptr);

// The drawing's default lineweight in millimetres (LWDEFAULT).
[[nodiscard]] float default_lineweight_mm(const plinwark_doc::Drawing& d);

[[nodiscard]] EntityProps resolve_common(const Ctx& ctx, const plinwark_doc::entity::Common& common, bool plotting);

// The context for the contents of a block drawn through `reference` placed
// by the matrix `m`.
[[nodiscard]] Ctx sub_ctx(const Ctx& parent, const plinwark_doc::Entity& reference, const Mat3& m);

// The effective transparency percent (capped at 90) of an entity's setting.
[[nodiscard]] std::uint8_t effective_transparency(const plinwark_doc::entity::Transparency& t,
                                                  std::uint8_t layer_transparency, std::uint8_t block_transparency);

// Output units per drawing unit of a transform: the square root of its
// determinant's magnitude, at least 1e-12.
[[nodiscard]] double xform_scale(const Mat3& m);

}  // namespace plinwark_render
