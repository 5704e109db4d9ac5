#include "dxf_mline.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "dxf_write/emit.hpp"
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

using dxf_write::color_number;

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

namespace {

plinwark_color::Color read_color(std::int64_t n) {
    if (n < -32768 || n > 32767) return plinwark_color::Color::by_layer();
    if (n == 0) return plinwark_color::Color::by_block();
    if (n >= 1 && n <= 255) return plinwark_color::Color::index(static_cast<std::uint8_t>(n));
    return plinwark_color::Color::by_layer();
}

std::optional<MLineStyle> read_style(std::span<const Tag> tags) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].code == 100 && tags[k].str() == "AcDbMlineStyle") {
            start = k;
            break;
        }
    }
    MLineStyle style;
    style.elements.clear();
    plinwark_color::Color fill = plinwark_color::Color::by_layer();
    std::int64_t flags = 0;
    constexpr double RADIANS = 0.017453292519943295;
    for (std::size_t k = start; k < tags.size(); ++k) {
        const Tag& t = tags[k];
        switch (t.code) {
            case 2:
                style.name = t.str();
                break;
            case 3:
                style.description = t.str();
                break;
            case 6:
                if (!style.elements.empty()) style.elements.back().linetype = t.str();
                break;
            case 49:
                if (style.elements.size() < MAX_ELEMENTS) {
                    style.elements.push_back(
                        plinwark_doc::entity::MLineElement{t.f64(), plinwark_color::Color::by_layer(), "ByLayer"});
                }
                break;
            case 51:
                style.startCaps.angle = t.f64() * RADIANS;
                break;
            case 52:
                style.endCaps.angle = t.f64() * RADIANS;
                break;
            case 62:
                if (style.elements.empty()) {
                    fill = read_color(t.value.as_i64());
                } else {
                    style.elements.back().color = read_color(t.value.as_i64());
                }
                break;
            case 70:
                flags = t.value.as_i64();
                break;
            default:
                break;
        }
    }
    if (unicode::trim(style.name).empty()) return std::nullopt;
    for (auto& el : style.elements) {
        if (unicode::trim(el.linetype).empty() || unicode::eq_ignore_ascii_case(el.linetype, "bylayer")) {
            el.linetype = "ByLayer";
        } else if (unicode::eq_ignore_ascii_case(el.linetype, "byblock")) {
            el.linetype = "ByBlock";
        }
    }
    if ((flags & 1) != 0) style.fill = fill;
    style.joints = (flags & 2) != 0;
    style.startCaps.line = (flags & 16) != 0;
    style.startCaps.innerArcs = (flags & 32) != 0;
    style.startCaps.outerArc = (flags & 64) != 0;
    style.endCaps.line = (flags & 256) != 0;
    style.endCaps.innerArcs = (flags & 512) != 0;
    style.endCaps.outerArc = (flags & 1024) != 0;
    return std::move(style).sanitized();
}

std::string key_of(std::string_view name) { return unicode::ascii_upper(unicode::trim(name)); }

void bind_multilines(plinwark_doc::store::EntityStore& store, const std::map<std::string, const MLineStyle*>& styles) {
    std::vector<plinwark_doc::entity::Handle> handles;
    for (const auto& e : store) {
        if (e->kind.id() == plinwark_doc::entity::KindId::MLine) handles.push_back(e->handle);
    }
    for (const auto h : handles) {
        store.modify(h, [&styles](plinwark_doc::entity::Entity& e) {
            auto* ml = e.kind.get_if<plinwark_doc::entity::KindId::MLine>();
            const auto it = styles.find(key_of(ml->style));
            if (it != styles.end() && it->second->elements.size() == ml->def.elements.size()) ml->def = *it->second;
        });
    }
}

}  // namespace

void resolve(std::span<const plinwark_dxf::SectionView> sections, plinwark_doc::Drawing& drawing) {
    std::vector<MLineStyle> parsed;
    for (const auto& section : sections) {
        if (section.name != "OBJECTS") continue;
        for (const auto& record : plinwark_dxf::record_views(section.tags)) {
            if (record.name != "MLINESTYLE") continue;
            if (parsed.size() >= MAX_STYLES) break;
            if (auto style = read_style(record.tags)) parsed.push_back(std::move(*style));
        }
    }
    for (auto& style : parsed) {
        bool replaced = false;
        for (auto& mine : drawing.mline_styles) {
            if (unicode::eq_ignore_ascii_case(mine.name, style.name)) {
                mine = style;
                replaced = true;
                break;
            }
        }
        if (!replaced) drawing.mline_styles.push_back(std::move(style));
    }
    std::map<std::string, const MLineStyle*> by_name;
    for (const auto& s : drawing.mline_styles) by_name[key_of(s.name)] = &s;
    bind_multilines(drawing.model, by_name);
    for (auto& layout : drawing.layouts) bind_multilines(layout.entities, by_name);
    for (auto& [name, block] : drawing.blocks) {
        const bool has = std::any_of(block->entities.begin(), block->entities.end(),
                                     [](const auto& e) { return e->kind.id() == plinwark_doc::entity::KindId::MLine; });
        if (has) bind_multilines(block.make_mut().entities, by_name);
    }
}

}  // namespace plinwark_io::dxf_mline

namespace plinwark_io::dxf_mline {

namespace {

// One vertex as the record gives it, before its parameters become cuts.
struct RawVertex {
    std::vector<std::vector<double>> params;
    plinwark_geom::Vec3 p;
    plinwark_geom::Vec3 dir;
    plinwark_geom::Vec3 miter;
};

// The vector's x and y divided by their length, or (0, 0) when that length
// is 1e-9 or less.
plinwark_geom::Vec2 unit2(double x, double y) {
    const double len = std::hypot(x, y);
    if (!(len > 1e-9)) return {0.0, 0.0};
    return {x / len, y / len};
}

}  // namespace

plinwark_doc::entity::MLine read_entity(std::span<const Tag> all) {
    using plinwark_doc::entity::MLineJust;
    std::span<const Tag> tags = all;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].code == 100 && all[i].str() == "AcDbMline") {
            tags = all.subspan(i);
            break;
        }
    }
    std::string name;
    double scale = 1.0;
    MLineJust just = MLineJust::Top;
    std::int64_t flags = 0;
    std::vector<RawVertex> raw;
    bool params_open = false;
    for (const Tag& t : tags) {
        RawVertex* v = raw.empty() ? nullptr : &raw.back();
        switch (t.code) {
            case 2:
                name = t.str();
                break;
            case 40:
                scale = t.f64();
                break;
            case 70: {
                const std::int64_t j = t.value.as_i64();
                just = j == 1 ? MLineJust::Zero : j == 2 ? MLineJust::Bottom : MLineJust::Top;
                break;
            }
            case 71:
                flags = t.value.as_i64();
                break;
            case 11:
                if (raw.size() >= MAX_VERTICES) goto done;
                raw.emplace_back().p.x = t.f64();
                params_open = false;
                break;
            case 21:
            case 31:
                if (v != nullptr) (t.code == 21 ? v->p.y : v->p.z) = t.f64();
                break;
            case 12:
            case 22:
            case 32:
                if (v != nullptr) (t.code == 12 ? v->dir.x : t.code == 22 ? v->dir.y : v->dir.z) = t.f64();
                break;
            case 13:
            case 23:
            case 33:
                if (v != nullptr) (t.code == 13 ? v->miter.x : t.code == 23 ? v->miter.y : v->miter.z) = t.f64();
                break;
            case 74:
                if (v != nullptr && v->params.size() <= 15) {
                    v->params.emplace_back();
                    params_open = true;
                } else {
                    params_open = false;
                }
                break;
            case 41:
                if (params_open && v != nullptr && v->params.back().size() < MAX_PARAM_VALUES) {
                    v->params.back().push_back(t.f64());
                }
                break;
            default:
                break;
        }
    }
done:
    MLineStyle style;
    style.name = name.empty() ? std::string("STANDARD") : name;
    std::size_t elements = raw.empty() ? 0 : std::min<std::size_t>(raw.front().params.size(), MAX_ELEMENTS);
    if (elements == 0) elements = 1;
    plinwark_geom::Vec2 d{0.0, 0.0};
    plinwark_geom::Vec2 m{0.0, 0.0};
    if (!raw.empty()) {
        d = unit2(raw[0].dir.x, raw[0].dir.y);
        if (d.x == 0.0 && d.y == 0.0) {
            d = raw.size() >= 2 ? unit2(raw[1].p.x - raw[0].p.x, raw[1].p.y - raw[0].p.y)
                                : plinwark_geom::Vec2{1.0, 0.0};
        }
        m = unit2(raw[0].miter.x, raw[0].miter.y);
    } else {
        d = {1.0, 0.0};
    }
    if (m.x == 0.0 && m.y == 0.0) m = {-d.y, d.x};
    const double cross = d.x * m.y - m.x * d.y;
    const double s = std::abs(scale) > 1e-12 ? scale : 1.0;
    style.elements.clear();
    for (std::size_t k = 0; k < elements; ++k) {
        double first = 0.0;
        if (!raw.empty() && k < raw[0].params.size() && !raw[0].params[k].empty()) first = raw[0].params[k][0];
        double offset = first * cross / s;
        if (!std::isfinite(offset)) offset = 0.0;
        style.elements.push_back(
            plinwark_doc::entity::MLineElement{offset, plinwark_color::Color::by_layer(), "ByLayer"});
    }

    plinwark_doc::entity::MLine ml;
    ml.style = style.name;
    ml.def = std::move(style);
    ml.scale = scale;
    ml.justification = just;
    ml.closed = (flags & 2) != 0;
    ml.noStartCaps = (flags & 4) != 0;
    ml.noEndCaps = (flags & 8) != 0;
    ml.vertices.reserve(raw.size());
    for (const RawVertex& r : raw) {
        plinwark_doc::entity::MLineVertex v;
        v.p = r.p;
        const auto add = [&v](std::uint64_t k, double start, double end) {
            if (v.cuts.size() < MAX_CUTS && end > start)
                v.cuts.push_back(plinwark_doc::entity::MLineCut{k, start, end});
        };
        for (std::size_t k = 0; k < r.params.size(); ++k) {
            const auto& list = r.params[k];
            if (list.size() < 2) continue;
            const double c = list[1];
            if (c > 1e-12) add(k, 0.0, c);
            std::size_t i = 2;
            for (; i + 1 < list.size(); i += 2) add(k, list[i] + c, list[i + 1] + c);
            if (i < list.size()) add(k, list[i] + c, 1e12);
        }
        ml.vertices.push_back(std::move(v));
    }
    return ml;
}

}  // namespace plinwark_io::dxf_mline

namespace plinwark_io::dxf_mline {

namespace {

// The first `n` characters (Unicode scalar values) of UTF-8 text.
std::string first_chars(std::string_view text, std::size_t n) {
    return std::string(plinwark_support::unicode::prefix_chars(text, n));
}

// The element parameters of one vertex for the element at `offset` (see
// `entity_tags`).
std::vector<double> element_params(const plinwark_doc::entity::MLine& ml, std::size_t i, std::size_t element,
                                   double offset, const std::vector<plinwark_geom::Vec2>& miters,
                                   std::size_t segments) {
    const std::size_t n = ml.vertices.size();
    const plinwark_geom::Vec2 mi = i < miters.size() ? miters[i] : plinwark_geom::Vec2{0.0, 1.0};
    const double head = offset * std::hypot(mi.x, mi.y);
    if (i >= segments) return {head, 0.0};
    const std::size_t j = (i + 1) % n;
    const plinwark_geom::Vec2 mj = j < miters.size() ? miters[j] : plinwark_geom::Vec2{0.0, 0.0};
    const auto& pi = ml.vertices[i].p;
    const auto& pj = ml.vertices[j].p;
    const double length =
        std::hypot((pj.x + offset * mj.x) - (pi.x + offset * mi.x), (pj.y + offset * mj.y) - (pi.y + offset * mi.y));
    std::vector<std::pair<double, double>> cuts;
    for (const auto& c : ml.vertices[i].cuts) {
        if (c.element != element || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
        const double s = std::max(std::min(c.start, c.end), 0.0);
        const double e = std::min(std::max(c.start, c.end), length);
        if (s < e) cuts.emplace_back(s, e);
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> runs;
    double cur = 0.0;
    for (const auto& [s, e] : cuts) {
        if (s > cur + 1e-12) runs.emplace_back(cur, s);
        cur = std::max(cur, e);
    }
    if (length > cur + 1e-12) runs.emplace_back(cur, length);
    std::vector<double> out{head};
    if (runs.empty()) {
        out.push_back(length);
        return out;
    }
    const double r0 = runs.front().first;
    out.push_back(r0);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (k > 0) out.push_back(runs[k].first - r0);
        const bool last = k + 1 == runs.size();
        if (!(last && std::abs(runs[k].second - length) <= 1e-9)) out.push_back(runs[k].second - r0);
    }
    return out;
}

}  // namespace

std::vector<Tag> entity_tags(const plinwark_doc::entity::MLine& ml, std::string_view style_handle) {
    std::vector<Tag> out;
    const std::size_t n = ml.vertices.size();
    out.push_back(str(2, first_chars(ml.style, 32)));
    out.push_back(str(340, std::string(style_handle)));
    out.push_back(real(40, ml.scale));
    out.push_back(num(70, static_cast<std::int64_t>(ml.justification)));
    std::int64_t flags = n > 0 ? 1 : 0;
    if (ml.closed) flags += 2;
    if (ml.noStartCaps) flags += 4;
    if (ml.noEndCaps) flags += 8;
    out.push_back(num(71, flags));
    out.push_back(num(72, static_cast<std::int64_t>(n)));
    out.push_back(num(73, static_cast<std::int64_t>(ml.def.elements.size())));
    const plinwark_geom::Vec3 start = n > 0 ? ml.vertices[0].p : plinwark_geom::Vec3{};
    out.push_back(real(10, start.x));
    out.push_back(real(20, start.y));
    out.push_back(real(30, start.z));
    out.push_back(real(210, 0.0));
    out.push_back(real(220, 0.0));
    out.push_back(real(230, 1.0));

    const std::size_t segments = n < 2 ? 0 : (ml.closed ? n : n - 1);
    const auto directions = ml.directions();
    const auto miters = ml.miters();
    const auto offsets = ml.offsets();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = ml.vertices[i];
        out.push_back(real(11, v.p.x));
        out.push_back(real(21, v.p.y));
        out.push_back(real(31, v.p.z));
        const std::size_t d_at = std::min(i, std::max<std::size_t>(segments, 1) - 1);
        const plinwark_geom::Vec2 d = d_at < directions.size() ? directions[d_at] : plinwark_geom::Vec2{1.0, 0.0};
        out.push_back(real(12, d.x));
        out.push_back(real(22, d.y));
        out.push_back(real(32, 0.0));
        const plinwark_geom::Vec2 m = i < miters.size() ? miters[i] : plinwark_geom::Vec2{0.0, 1.0};
        const double len = std::hypot(m.x, m.y);
        const plinwark_geom::Vec2 unit = len > 1e-9 ? plinwark_geom::Vec2{m.x / len, m.y / len} : plinwark_geom::Vec2{};
        out.push_back(real(13, unit.x));
        out.push_back(real(23, unit.y));
        out.push_back(real(33, 0.0));
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const auto params = element_params(ml, i, k, offsets[k], miters, segments);
            out.push_back(num(74, static_cast<std::int64_t>(params.size())));
            for (const double p : params) out.push_back(real(41, p));
            out.push_back(num(75, 0));
        }
    }
    return out;
}

}  // namespace plinwark_io::dxf_mline
