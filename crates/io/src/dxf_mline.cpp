#include "dxf_mline.hpp"

#include <cmath>

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_mline {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::entity::MLineStyle;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

constexpr double DEGREES = 57.29577951308232;

Tag str(std::int32_t code, std::string text) { return Tag{code, Value{Value::Str{std::move(text)}}}; }
Tag num(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }
Tag real(std::int32_t code, double v) { return Tag{code, Value{Value::Real{std::isfinite(v) ? v : 0.0}}}; }

// The palette index nearest to a true colour; the lowest index on a tie.
std::int64_t nearest(plinwark_color::Rgb rgb) {
    const auto& pal = plinwark_color::palette();
    std::int64_t best = 1;
    std::int64_t best_d = -1;
    for (int k = 1; k < 256; ++k) {
        const auto dr = static_cast<std::int64_t>(pal[k].r) - rgb.r;
        const auto dg = static_cast<std::int64_t>(pal[k].g) - rgb.g;
        const auto db = static_cast<std::int64_t>(pal[k].b) - rgb.b;
        const std::int64_t d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = k;
        }
    }
    return best;
}

std::int64_t color_number(const plinwark_color::Color& c) {
    using K = plinwark_color::Color::Kind;
    switch (c.kind()) {
        case K::ByLayer:
            return 256;
        case K::ByBlock:
            return 0;
        case K::Index:
            return *c.as_index();
        case K::True:
            return nearest(*c.as_true());
    }
    return 256;
}

std::string element_linetype(std::string_view name) {
    const auto t = unicode::trim(name);
    if (t.empty()) return "BYLAYER";
    if (unicode::eq_ignore_ascii_case(name, "BYLAYER") || unicode::eq_ignore_ascii_case(name, "BYBLOCK")) {
        return unicode::ascii_upper(name);
    }
    return std::string(name);
}

}  // namespace

std::string Plan::handle(std::string_view name) const {
    const auto t = unicode::trim(name);
    for (const auto& [style, h] : styles) {
        if (unicode::eq_ignore_ascii_case(style.name, t)) return h;
    }
    for (const auto& [style, h] : styles) {
        if (unicode::eq_ignore_ascii_case(style.name, "STANDARD")) return h;
    }
    return "0";
}

Plan plan(const plinwark_doc::Drawing& drawing, std::span<const plinwark_doc::entity::Entity* const> entities,
          const std::function<std::string()>& new_handle) {
    std::vector<MLineStyle> list = drawing.mline_styles;
    const auto has = [&list](std::string_view name) {
        for (const auto& s : list) {
            if (unicode::eq_ignore_ascii_case(s.name, name)) return true;
        }
        return false;
    };
    if (!has("STANDARD")) list.insert(list.begin(), MLineStyle{});
    for (const auto* e : entities) {
        const auto* ml = e->kind.get_if<plinwark_doc::entity::KindId::MLine>();
        if (ml == nullptr) continue;
        const std::string name(unicode::trim(ml->style));
        if (has(name)) continue;
        MLineStyle copy = ml->def;
        copy.name = name;
        list.push_back(std::move(copy));
    }
    Plan out;
    out.dictionary = new_handle();
    out.styles.reserve(list.size());
    for (auto& s : list) {
        std::string h = new_handle();
        out.styles.emplace_back(std::move(s), std::move(h));
    }
    return out;
}

std::vector<Tag> objects(const Plan& plan, std::string_view owner) {
    std::vector<Tag> out;
    out.push_back(str(0, "DICTIONARY"));
    out.push_back(str(5, plan.dictionary));
    out.push_back(str(330, std::string(owner)));
    out.push_back(str(100, "AcDbDictionary"));
    out.push_back(num(281, 1));
    for (const auto& [style, h] : plan.styles) {
        out.push_back(str(3, std::string(unicode::trim(style.name))));
        out.push_back(str(350, h));
    }
    for (const auto& [style, h] : plan.styles) {
        out.push_back(str(0, "MLINESTYLE"));
        out.push_back(str(5, h));
        out.push_back(str(102, "{ACAD_REACTORS"));
        out.push_back(str(330, plan.dictionary));
        out.push_back(str(102, "}"));
        out.push_back(str(330, plan.dictionary));
        out.push_back(str(100, "AcDbMlineStyle"));
        out.push_back(str(2, std::string(unicode::trim(style.name))));
        std::int64_t flags = 0;
        if (style.fill) flags |= 1;
        if (style.joints) flags |= 2;
        if (style.startCaps.line) flags |= 16;
        if (style.startCaps.innerArcs) flags |= 32;
        if (style.startCaps.outerArc) flags |= 64;
        if (style.endCaps.line) flags |= 256;
        if (style.endCaps.innerArcs) flags |= 512;
        if (style.endCaps.outerArc) flags |= 1024;
        out.push_back(num(70, flags));
        out.push_back(str(3, style.description));
        out.push_back(num(62, style.fill ? color_number(*style.fill) : 256));
        out.push_back(real(51, style.startCaps.angle * DEGREES));
        out.push_back(real(52, style.endCaps.angle * DEGREES));
        out.push_back(num(71, static_cast<std::int64_t>(style.elements.size())));
        for (const auto& el : style.elements) {
            out.push_back(real(49, el.offset));
            out.push_back(num(62, color_number(el.color)));
            out.push_back(str(6, element_linetype(el.linetype)));
        }
    }
    return out;
}

}  // namespace plinwark_io::dxf_mline
