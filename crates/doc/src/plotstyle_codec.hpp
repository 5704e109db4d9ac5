#pragma once
// The record descriptions and codecs of the plot styles, for the files that
// compile them (plotstyle_json.cpp) or test them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_doc/plotstyle_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::plotstyle {

namespace rgb_hex {

// An absent colour is null (style writers leave the member out instead).
template <class S>
void serialize(S& s, const std::optional<Rgb>& v) {
    if (v)
        s.string(v->hex());
    else
        s.null();
}

// Null is no colour; a string is read by parse(); an array of exactly three
// integers 0-255 gives red, green and blue. Anything else is refused.
template <class R>
bool deserialize(R& r, std::optional<Rgb>& out) {
    namespace sj = plinwark_support::json;
    sj::Kind k{};
    if (!r.peek(k)) return false;
    if (k == sj::Kind::Null) {
        out.reset();
        return r.read_null("null");
    }
    if (k == sj::Kind::String) {
        std::string_view text;
        if (!r.read_string(text, "a string")) return false;
        auto rgb = parse(text);
        if (!rgb) return r.fail(std::string(BAD_TEXT));
        out = *rgb;
        return true;
    }
    // Anything but a string is tried as the component array.
    Rgb rgb;
    auto components = [&](sj::NodeReader& nr) {
        std::array<std::uint8_t, 3> c{};
        if (!sj::Codec<std::array<std::uint8_t, 3>>::read(nr, c)) return false;
        rgb = Rgb{c[0], c[1], c[2]};
        return true;
    };
    if (!sj::read_untagged(r, "Any", components)) return false;
    out = rgb;
    return true;
}

}  // namespace rgb_hex

constexpr auto describe_enum(plinwark_support::json::Tag<EndStyle>) {
    return plinwark_support::json::enum_names<EndStyle>("EndStyle", "object", "butt", "square", "round", "diamond");
}

constexpr auto describe_enum(plinwark_support::json::Tag<JoinStyle>) {
    return plinwark_support::json::enum_names<JoinStyle>("JoinStyle", "object", "miter", "bevel", "round", "diamond");
}

constexpr auto describe_enum(plinwark_support::json::Tag<FillStyle>) {
    return plinwark_support::json::enum_names<FillStyle>("FillStyle", "object", "solid", "checkerboard", "crosshatch",
                                                         "diamonds", "horizontalBars", "slantLeft", "slantRight",
                                                         "squareDots", "verticalBars");
}

constexpr auto describe_enum(plinwark_support::json::Tag<PlotStyleKind>) {
    return plinwark_support::json::enum_names<PlotStyleKind>("PlotStyleKind", "colorDependent", "named");
}

namespace json_detail {

// The colour member as it is read: the record reader hands it to the
// colour codec.
struct HexColor {
    Rgb rgb;
};

// A style's members as they are read: every one may be left out and then
// holds its "object" value (empty text for the name and description).
struct StyleFields {
    std::string name;
    std::string description;
    std::optional<HexColor> color;
    bool grayscale = false;
    std::uint8_t screening = FULL_SCREENING;
    std::optional<std::string> linetype;
    std::optional<std::uint16_t> lineweight;
    EndStyle end = EndStyle::Object;
    JoinStyle join = JoinStyle::Object;
    FillStyle fill = FillStyle::Object;
};

constexpr auto describe(plinwark_support::json::Tag<StyleFields>) {
    namespace sj = plinwark_support::json;
    return sj::record<StyleFields>(
               "PlotStyle", sj::field("name", &StyleFields::name), sj::field("description", &StyleFields::description),
               sj::field("color", &StyleFields::color), sj::field("grayscale", &StyleFields::grayscale),
               sj::field("screening", &StyleFields::screening), sj::field("linetype", &StyleFields::linetype),
               sj::field("lineweight", &StyleFields::lineweight), sj::field("end", &StyleFields::end),
               sj::field("join", &StyleFields::join), sj::field("fill", &StyleFields::fill))
        .with_defaults();
}

}  // namespace json_detail

// All four members are always written.
constexpr auto describe(plinwark_support::json::Tag<PlotStyleTable>) {
    namespace sj = plinwark_support::json;
    return sj::record<PlotStyleTable>("PlotStyleTable", sj::field("name", &PlotStyleTable::name),
                                      sj::field("description", &PlotStyleTable::description),
                                      sj::field("kind", &PlotStyleTable::kind),
                                      sj::field("styles", &PlotStyleTable::styles))
        .with_defaults();
}

}  // namespace plinwark_doc::plotstyle

namespace plinwark_support::json {

template <>
struct Codec<plinwark_doc::plotstyle::json_detail::HexColor> {
    using T = plinwark_doc::plotstyle::json_detail::HexColor;
    template <class S>
    static void write(S& s, const T& v) {
        plinwark_doc::plotstyle::rgb_hex::serialize(s, std::optional(v.rgb));
    }
    template <class R>
    static bool read(R& r, T& out) {
        std::optional<plinwark_color::Rgb> rgb;
        if (!plinwark_doc::plotstyle::rgb_hex::deserialize(r, rgb)) return false;
        out.rgb = rgb.value_or(plinwark_color::Rgb{});
        return true;
    }
};

// A style leaves out every member that holds its "object" value; the name
// is always written. Reading takes the "object" value for every member
// left out.
template <>
struct Codec<plinwark_doc::plotstyle::PlotStyle> {
    using T = plinwark_doc::plotstyle::PlotStyle;

    template <class S>
    static void write(S& s, const T& v) {
        namespace ps = plinwark_doc::plotstyle;
        s.begin_object();
        s.field("name");
        s.string(v.name);
        if (!v.description.empty()) {
            s.field("description");
            s.string(v.description);
        }
        if (v.color) {
            s.field("color");
            ps::rgb_hex::serialize(s, v.color);
        }
        if (v.grayscale) {
            s.field("grayscale");
            s.boolean(true);
        }
        if (v.screening < ps::FULL_SCREENING) {
            s.field("screening");
            s.u64(v.screening);
        }
        if (v.linetype) {
            s.field("linetype");
            s.string(*v.linetype);
        }
        if (v.lineweight) {
            s.field("lineweight");
            s.u64(*v.lineweight);
        }
        if (v.end != ps::EndStyle::Object) {
            s.field("end");
            Codec<ps::EndStyle>::write(s, v.end);
        }
        if (v.join != ps::JoinStyle::Object) {
            s.field("join");
            Codec<ps::JoinStyle>::write(s, v.join);
        }
        if (v.fill != ps::FillStyle::Object) {
            s.field("fill");
            Codec<ps::FillStyle>::write(s, v.fill);
        }
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        plinwark_doc::plotstyle::json_detail::StyleFields f;
        if (!read_record(r, f)) return false;
        out.name = std::move(f.name);
        out.description = std::move(f.description);
        out.color.reset();
        if (f.color) out.color = f.color->rgb;
        out.grayscale = f.grayscale;
        out.screening = f.screening;
        out.linetype = std::move(f.linetype);
        out.lineweight = f.lineweight;
        out.end = f.end;
        out.join = f.join;
        out.fill = f.fill;
        return true;
    }
};

}  // namespace plinwark_support::json
