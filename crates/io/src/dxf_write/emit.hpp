#pragma once
// The two objects every step of the DXF writer works through: the tag
// emitter `W` (the growing tag list, the one handle counter and the look-up
// maps the entity writer consults) and the writer context `Ctx` (the target
// version, the plans made before the first section and the name-to-handle
// maps the table writers fill).
//
// Every real goes through the emitter, which writes a value that is not
// finite as 0.0, so no NaN or infinity reaches a file. Handles are text:
// upper-case hexadecimal without leading zeros.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../dxf_dimvars.hpp"
#include "../dxf_image.hpp"
#include "../dxf_mline.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"
#include "tag_list.hpp"

namespace plinwark_io::dxf_write {

using plinwark_dxf::Tag;
using plinwark_geom::Vec3;

// Upper-case hexadecimal text of a handle number, without leading zeros.
[[nodiscard]] std::string hex(std::uint64_t value);

// ASCII upper case, nothing trimmed.
[[nodiscard]] std::string upper(std::string_view text);

// The text cut to at most `max` bytes, moved back to the start of a UTF-8
// character so that no character is split.
[[nodiscard]] std::string cut_bytes(std::string_view text, std::size_t max);

// The palette index 1 to 255 nearest to a colour (squared distance of red,
// green and blue; the lowest index on a tie).
[[nodiscard]] std::int64_t nearest_index(plinwark_color::Rgb rgb);

// The colour number of a colour: by layer 256, by block 0, the index, or the
// nearest palette index of a true colour.
[[nodiscard]] std::int64_t color_number(const plinwark_color::Color& color);

[[nodiscard]] inline Tag real_tag(std::int32_t code, double v) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Real{v}}};
}
[[nodiscard]] inline Tag int_tag(std::int32_t code, std::int64_t v) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Int{v}}};
}
[[nodiscard]] inline Tag str_tag(std::int32_t code, std::string v) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Str{std::move(v)}}};
}

// The tag emitter.
struct W {
    TagList tags;
    // Upper-cased plot style name -> handle of its placeholder object.
    std::unordered_map<std::string, std::string> plot_style_handles;
    // Upper-cased layer name -> LAYER record handle.
    std::unordered_map<std::string, std::string> layer_handles;
    // Entity handle -> handles of the objects holding a reactor on it.
    std::unordered_map<std::uint64_t, std::vector<std::string>> reactors;
    std::uint64_t next_handle = 0;
    // Interned plot style name of an entity -> its placeholder handle, or
    // null when it has none: entities share a few names.
    std::unordered_map<const std::string*, const std::string*> plot_style_of;

    void f(std::int32_t code, double v) { tags.push_real(code, finite(v)); }
    void i(std::int32_t code, std::int64_t v) { tags.push_int(code, v); }
    void p(std::int32_t code, const Vec3& v) {
        f(code, v.x);
        f(code + 10, v.y);
        f(code + 20, v.z);
    }
    void p2(std::int32_t code, double x, double y) {
        f(code, x);
        f(code + 10, y);
    }
    void s(std::int32_t code, std::string_view text) { tags.push_text(code, text); }
    void s(std::int32_t code, const char* text) { tags.push_text(code, text); }
    // 102 "{name", one tag per item, 102 "}"; written even for no items.
    void group(std::string_view name, std::int32_t code, const std::vector<std::string>& items);
    // One encoded dimension-style value, as a plain group or as extended data.
    void dimval(std::int32_t code, const dxf_dimvars::Encoded& value, bool as_xdata);

    // The next handle text; the counter stays at its largest value.
    [[nodiscard]] std::string new_handle() {
        std::string h = hex(next_handle);
        if (next_handle != std::numeric_limits<std::uint64_t>::max()) ++next_handle;
        return h;
    }

    [[nodiscard]] static double finite(double v) { return v - v == 0.0 ? v : 0.0; }
};

// A (name, handle) pair of a style list.
using Named = std::pair<std::string, std::string>;

// The anonymous block planned for a table: its name, its block record
// handle, and which of its cells a merged cell covers ([row][column]).
struct TableBlock {
    std::string name;
    std::string record;
    std::vector<std::vector<bool>> covered;
};

// One associated definition point of a dimension: the object snap it
// follows on which entity, and where the point lies.
struct PointRef {
    std::int64_t osnap = 1;
    std::uint64_t main = 0;
    std::optional<std::uint64_t> second;
    double parameter = 0.0;
    Vec3 point;
};

// A dimension's associations: the handles of its extension dictionary and
// of the DIMASSOC object in it, the point references, and the mask of the
// definition points that have one.
struct DimAssocPlan {
    std::string dictionary;
    std::string association;
    std::vector<PointRef> refs;
    std::int64_t mask = 0;
};

// The writer context.
struct Ctx {
    dxf_mline::Plan mline;
    dxf_image::Plan image;
    std::vector<Named> table_styles;
    std::vector<Named> mleader_styles;
    std::unordered_map<std::string, std::string> text_style_handles;
    std::unordered_map<std::string, std::string> arrow_block_handles;
    std::unordered_map<std::string, std::string> linetype_handles;
    std::unordered_map<std::string, std::string> block_record_handles;
    // The version the records are written for: 0 (2000) to 5 (2018).
    std::uint8_t version = 5;
    // Dimension handle -> the name of the block planned for it.
    std::unordered_map<std::uint64_t, std::string> dim_blocks;
    // Handle of the viewport before which a layout's overall paper-space
    // viewport is written -> that layout's sheet size (width, height).
    std::unordered_map<std::uint64_t, std::pair<double, double>> overall_viewports;
    // Table handle -> its planned "*T" block.
    std::unordered_map<std::uint64_t, TableBlock> table_blocks;
    // Dimension handle -> its associations, ordered by handle.
    std::map<std::uint64_t, DimAssocPlan> dim_assocs;

    // The handle of the first pair named so (ASCII case ignored), else of the
    // first pair, else "0".
    [[nodiscard]] static std::string named(const std::vector<Named>& list, std::string_view name);
    // The STYLE handle of a text style name (upper-cased, not trimmed).
    [[nodiscard]] std::optional<std::string> style(std::string_view name) const;
    // One dimension-style value encoded for its kind; none when the encoder
    // gives none or an integer outside -32768..32767.
    [[nodiscard]] std::optional<dxf_dimvars::Encoded> encode(dxf_dimvars::DimKind kind,
                                                             const plinwark_support::json::Value& value) const;
    // The resolvers `encode` hands the value encoder.
    [[nodiscard]] dxf_dimvars::HandleLookups lookups() const;
};

}  // namespace plinwark_io::dxf_write
