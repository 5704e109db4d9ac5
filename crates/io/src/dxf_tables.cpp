#include "dxf_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf_xdata.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_tables {

namespace {

namespace unicode = plinwark_support::unicode;
namespace tables_doc = plinwark_doc::tables;
using detail::first;
using dxf_ext::xdata;
using dxf_ext::xdata_list;
using plinwark_color::Color;
using plinwark_color::Rgb;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
using Tags = std::span<const Tag>;

// Every list or map filled from file data stops growing here.
constexpr std::size_t MAX_ENTRIES = 1'000'000;
// Tiles one viewport configuration holds at most.
constexpr std::size_t MAX_TILES = 64;
using plinwark_support::DEG_TO_RAD;
constexpr std::string_view ACTIVE = "*Active";

using plinwark_support::unicode::ascii_upper;

// Symbol-table names match ignoring ASCII case, never trimmed.
bool same_name(std::string_view a, std::string_view b) { return unicode::eq_ignore_ascii_case(a, b); }

template <class Map, class V>
void put(Map& map, std::string key, V value) {
    auto it = map.find(key);
    if (it != map.end()) {
        it->second = std::move(value);
    } else if (map.size() < MAX_ENTRIES) {
        map.emplace(std::move(key), std::move(value));
    }
}

// The text after the first 1000 item that is exactly `key`, when the item
// right after it is a 1000 item too.
std::optional<std::string> keyed_value(Tags items, std::string_view key) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].code != 1000 || items[i].str() != key) continue;
        if (i + 1 < items.size() && items[i + 1].code == 1000) return items[i + 1].str();
        return std::nullopt;
    }
    return std::nullopt;
}

// The second 1000 item of a group, if there is one.
std::optional<std::string> second_text(Tags items) {
    bool seen = false;
    for (const Tag& t : items) {
        if (t.code != 1000) continue;
        if (seen) return t.str();
        seen = true;
    }
    return std::nullopt;
}

// Annotative when the second 1070 item of the "AnnotativeData" list of the
// "AcadAnnotative" group is not 0.
bool annotative(Tags tags) {
    const Tags list = xdata_list(xdata(tags, "AcadAnnotative"), "AnnotativeData");
    bool seen = false;
    for (const Tag& t : list) {
        if (t.code != 1070) continue;
        if (seen) return t.value.as_i64() != 0;
        seen = true;
    }
    return false;
}

std::optional<std::string> text_of(Tags tags, std::int32_t code) {
    const Tag* t = first(tags, code);
    if (t == nullptr) return std::nullopt;
    return t->str();
}

std::optional<std::int64_t> int_of(Tags tags, std::int32_t code) {
    const Tag* t = first(tags, code);
    if (t == nullptr) return std::nullopt;
    return t->value.as_i64();
}

std::optional<double> real_of(Tags tags, std::int32_t code) {
    const Tag* t = first(tags, code);
    if (t == nullptr) return std::nullopt;
    return t->f64();
}

double real_or(Tags tags, std::int32_t code, double fallback) { return detail::real_or(tags, code, fallback); }

// The tags before the extension data (the first group code of 1000 or more).
Tags before_xdata(Tags tags) {
    std::size_t end = 0;
    while (end < tags.size() && tags[end].code < 1000) ++end;
    return tags.first(end);
}

// Replaces the entry of the same name in place, or appends.
template <class T>
void replace_or_append(std::vector<T>& list, T entry) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return same_name(e.name, entry.name); });
    if (it != list.end()) {
        *it = std::move(entry);
    } else {
        list.push_back(std::move(entry));
    }
}

// ------------------------------------------------------------------ passes

// Handle key of a STYLE record to what draws a linetype's text or shape:
// the style's name, or its font file when the name is blank.
using DashStyles = std::map<std::string, std::string, std::less<>>;

DashStyles dash_styles(std::span<const plinwark_dxf::SectionView> records) {
    DashStyles out;
    for (const auto& rec : records) {
        if (rec.name != "STYLE") continue;
        const auto handle = text_of(rec.tags, 5);
        if (!handle) continue;
        std::optional<std::string> value = text_of(rec.tags, 2);
        if (!value || unicode::trim(*value).empty()) value = text_of(rec.tags, 3);
        if (value) put(out, handle_key(*handle), std::move(*value));
    }
    return out;
}

// The associative array parameters of a BLOCK_RECORD: the JSON text of its
// "ARRAY" list, kept only when it reads whole and the parameters are usable.
std::optional<plinwark_doc::array::ArrayParams> array_params(Tags tags) {
    auto params = dxf_ext::read_array(xdata_list(xdata(tags, dxf_ext::APP), "ARRAY"));
    if (params && !params->is_valid()) return std::nullopt;
    return params;
}

void collect_names(const plinwark_dxf::SectionView& rec, Rx& rx) {
    const auto handle = text_of(rec.tags, 5);
    auto name = text_of(rec.tags, 2);
    if (!handle || !name) return;
    std::string key = handle_key(*handle);
    if (rec.name == "BLOCK_RECORD") {
        BlockSettings settings;
        const std::int64_t units = int_of(rec.tags, 70).value_or(0);
        settings.units = units >= 0 && units <= 255 ? static_cast<std::uint8_t>(units) : 0;
        const auto explode = int_of(rec.tags, 280);
        settings.explodable = !(explode && *explode == 0);
        const std::string upper = ascii_upper(*name);
        put(rx.block_settings, upper, settings);
        if (auto params = array_params(rec.tags)) put(rx.block_arrays, upper, std::move(*params));
        put(rx.block_names, std::move(key), std::move(*name));
    } else if (rec.name == "STYLE") {
        put(rx.style_names, std::move(key), std::move(*name));
    } else if (rec.name == "LTYPE") {
        put(rx.linetype_names, std::move(key), std::move(*name));
    } else if (rec.name == "LAYER") {
        put(rx.layer_names, std::move(key), std::move(*name));
    }
}

// ------------------------------------------------------ layers, linetypes

tables_doc::Lineweight lineweight_of(std::int64_t value) {
    const auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFU));
    if (n == -3) return tables_doc::Lineweight::default_width();
    if (n == -2) return tables_doc::Lineweight::by_block();
    if (n >= 0 && n <= 211) return tables_doc::Lineweight::width(static_cast<std::uint16_t>(n));
    return tables_doc::Lineweight::by_layer();
}

void read_layer(Drawing& drawing, const Rx& rx, Tags tags) {
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    tables_doc::Layer layer;
    layer.name = std::move(*name);

    const std::int64_t c = int_of(tags, 62).value_or(7);
    const std::uint64_t magnitude = c < 0 ? static_cast<std::uint64_t>(-(c + 1)) + 1U : static_cast<std::uint64_t>(c);
    layer.color =
        Color::index(c == 0 ? std::uint8_t{1} : static_cast<std::uint8_t>(std::min<std::uint64_t>(magnitude, 255)));
    layer.on = c >= 0;
    if (const auto rgb = int_of(tags, 420)) {
        const auto v = static_cast<std::uint64_t>(*rgb);
        layer.color =
            Color::true_color(Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFFU),
                                  static_cast<std::uint8_t>((v >> 8) & 0xFFU), static_cast<std::uint8_t>(v & 0xFFU)});
    }

    const std::int64_t flags = int_of(tags, 70).value_or(0);
    layer.frozen = (flags & 1) != 0;
    layer.vpFreezeNew = (flags & 2) != 0;
    layer.locked = (flags & 4) != 0;

    layer.linetype = text_of(tags, 6).value_or("Continuous");
    if (const auto lw = int_of(tags, 370)) layer.lineweight = lineweight_of(*lw);
    if (const auto plot = int_of(tags, 290)) layer.plot = *plot != 0;
    if (const auto handle = text_of(tags, 390)) {
        const auto it = rx.plot_style_names.find(handle_key(*handle));
        if (it != rx.plot_style_names.end()) layer.plotStyle = it->second;
    }

    // A transparency given by value: bits 24 to 31 are 2, alpha in the low
    // byte.
    if (const Tag* t = first(xdata(tags, "AcCmTransparency"), 1071)) {
        const auto v = static_cast<std::uint64_t>(t->value.as_i64());
        if (((v >> 24) & 0xFFU) == 2) {
            const std::uint64_t alpha = v & 0xFFU;
            const std::uint64_t opacity = (alpha * 100 + 127) / 255;
            layer.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(100 - opacity, 90));
        }
    }
    if (auto description = second_text(xdata(tags, "AcAecLayerStandard"))) layer.description = std::move(*description);

    if (tables_doc::Layer* existing = drawing.layer_mut(layer.name)) {
        *existing = std::move(layer);
    } else {
        drawing.layers.push_back(std::move(layer));
    }
}

void read_linetype(Drawing& drawing, const DashStyles& styles, Tags tags) {
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    // The first definition of a name wins; the built-in ones are never
    // redefined.
    const bool known = std::any_of(drawing.linetypes.begin(), drawing.linetypes.end(),
                                   [&](const tables_doc::Linetype& l) { return same_name(l.name, *name); });
    if (known) return;

    tables_doc::Linetype linetype;
    linetype.name = std::move(*name);
    linetype.description = text_of(tags, 3).value_or("");
    for (const Tag& t : before_xdata(tags)) {
        if (t.code == 49) {
            tables_doc::DashElement element;
            element.length = t.f64();
            linetype.pattern.push_back(std::move(element));
            continue;
        }
        if (linetype.pattern.empty()) continue;
        tables_doc::DashElement& e = linetype.pattern.back();
        const bool decorated = e.text.has_value() || e.shape.has_value();
        switch (t.code) {
            case 74: {
                const std::int64_t v = t.value.as_i64();
                e.absolute = (v & 1) != 0;
                if ((v & 2) != 0) {
                    e.text = std::string();
                } else if ((v & 4) != 0) {
                    e.shape = 0;
                }
                break;
            }
            case 75:
                if (e.shape) {
                    const std::int64_t v = t.value.as_i64();
                    e.shape = v >= 0 && v <= 65535 ? static_cast<std::uint16_t>(v) : std::uint16_t{0};
                }
                break;
            case 9:
                if (e.text) e.text = t.str();
                break;
            case 44:
                if (decorated) e.offset.x = t.f64();
                break;
            case 45:
                if (decorated) e.offset.y = t.f64();
                break;
            case 46:
                if (decorated) e.scale = t.f64();
                break;
            case 50:
                if (decorated) e.rotation = t.f64();
                break;
            case 340:
                if (decorated) {
                    const auto it = styles.find(handle_key(t.str()));
                    if (it != styles.end() && !unicode::trim(it->second).empty()) {
                        e.style = it->second;
                    } else {
                        e.style.reset();
                    }
                }
                break;
            default:
                break;
        }
    }
    drawing.linetypes.push_back(std::move(linetype));
}

// ------------------------------------------------------------------ styles

std::string font_of(Tags tags) {
    std::string font = text_of(tags, 3).value_or("");
    if (unicode::trim(font).empty()) {
        if (const Tag* t = first(xdata(tags, "ACAD"), 1000)) {
            const std::string text = t->str();
            const std::string_view trimmed = unicode::trim(text);
            if (!trimmed.empty()) return std::string(trimmed);
        }
    }
    // The program writes its own font names behind the stand-in "txt".
    const Tags own = xdata(tags, dxf_ext::APP);
    for (std::size_t i = 0; i + 1 < own.size(); ++i) {
        if (own[i].code != 1000 || own[i].str() != "FONT" || own[i + 1].code != 1000) continue;
        std::string program_font = own[i + 1].str();
        const std::string stand_in = unicode::ascii_lower(unicode::trim(font));
        if (!unicode::trim(program_font).empty() && (stand_in == "txt.shx" || stand_in == "txt")) return program_font;
        break;
    }
    return font;
}

void read_text_style(Drawing& drawing, Tags tags) {
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    tables_doc::TextStyle style;
    style.name = std::move(*name);
    style.font = font_of(tags);
    style.bigFont = text_of(tags, 4).value_or("");
    style.height = real_or(tags, 40, 0.0);
    style.widthFactor = real_or(tags, 41, 1.0);
    style.oblique = real_or(tags, 50, 0.0) * DEG_TO_RAD;
    style.vertical = (int_of(tags, 70).value_or(0) & 4) != 0;
    const std::int64_t generation = int_of(tags, 71).value_or(0);
    style.backwards = (generation & 2) != 0;
    style.upsideDown = (generation & 4) != 0;
    style.annotative = annotative(tags);
    replace_or_append(drawing.text_styles, std::move(style));
}

void read_dim_style(Drawing& drawing, const Rx& rx, Tags tags) {
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    const dxf_dimvars::NameMaps maps{rx.style_names, rx.block_names, rx.linetype_names};
    tables_doc::Overrides fields;
    for (const Tag& t : before_xdata(tags)) {
        const auto var = dxf_dimvars::dim_field(t.code);
        if (!var) continue;
        auto value = dxf_dimvars::decode(var->kind, t, maps);
        if (value) fields.insert_or_assign(std::string(var->member), std::move(*value));
    }
    const Tags list = xdata_list(xdata(tags, dxf_ext::APP), "DIMVARS");
    for (auto& [member, value] : dxf_dimvars::read_dimvar_list(list, maps)) {
        fields.insert_or_assign(member, std::move(value));
    }
    tables_doc::DimStyle style;
    style.name = std::move(*name);
    style.annotative = annotative(tags);
    // Variables the style does not accept are left at their defaults.
    (void)style.apply_fields(fields);
    replace_or_append(drawing.dim_styles, std::move(style));
}

// ---------------------------------------------- views, UCS and viewports

void read_view(Drawing& drawing, Tags tags) {
    if (drawing.views.size() >= MAX_ENTRIES) return;
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    tables_doc::NamedView view;
    view.name = std::move(*name);
    view.height = real_or(tags, 40, 0.0);
    view.width = real_or(tags, 41, 0.0);
    if (!(view.height > 0.0) || !(view.width > 0.0)) return;
    view.center = Vec2{real_or(tags, 10, 0.0), real_or(tags, 20, 0.0)};
    const Tags own = xdata(tags, dxf_ext::APP);
    if ((int_of(tags, 70).value_or(0) & 1) != 0) view.layout = keyed_value(own, "LAYOUT");
    double r = std::fmod(real_or(tags, 50, 0.0), 360.0);
    if (r < 0.0) r += 360.0;
    view.twist = r * DEG_TO_RAD;
    view.layerState = keyed_value(own, "LAYERSTATE");
    replace_or_append(drawing.views, std::move(view));
}

void read_ucs(Drawing& drawing, Tags tags) {
    if (drawing.ucss.size() >= MAX_ENTRIES) return;
    auto name = text_of(tags, 2);
    if (!name || name->empty()) return;
    tables_doc::Ucs ucs;
    ucs.name = std::move(*name);
    const auto point = [&](std::int32_t code) {
        return Vec3{real_or(tags, code, 0.0), real_or(tags, code + 10, 0.0), real_or(tags, code + 20, 0.0)};
    };
    ucs.origin = point(10);
    ucs.xAxis = point(11);
    ucs.yAxis = point(12);
    replace_or_append(drawing.ucss, std::move(ucs));
}

bool in_unit_range(double v) { return v >= -0.000000001 && v <= 1.000000001; }

// Adds the record's tile to the configuration of its name.
void vport_record(Drawing& drawing, Tags tags) {
    const std::string raw = text_of(tags, 2).value_or("");
    const std::string_view trimmed = unicode::trim(raw);
    tables_doc::VportTile tile;
    tile.min = Vec2{real_or(tags, 10, 0.0), real_or(tags, 20, 0.0)};
    tile.max = Vec2{real_or(tags, 11, 0.0), real_or(tags, 21, 0.0)};
    tile.center = Vec2{real_or(tags, 12, 0.0), real_or(tags, 22, 0.0)};
    tile.height = real_or(tags, 40, 0.0);
    const double aspect = real_or(tags, 41, 0.0);
    tile.aspect = aspect > 0.0 ? aspect : 0.0;

    const bool accepted = in_unit_range(tile.min.x) && in_unit_range(tile.min.y) && in_unit_range(tile.max.x) &&
                          in_unit_range(tile.max.y) && tile.max.x > tile.min.x + 0.000001 &&
                          tile.max.y > tile.min.y + 0.000001 && !trimmed.empty() && tile.height > 0.0;
    if (!accepted) return;
    const std::string name = same_name(trimmed, ACTIVE) ? std::string(ACTIVE) : std::string(trimmed);
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    tile.min = Vec2{clamp01(tile.min.x), clamp01(tile.min.y)};
    tile.max = Vec2{clamp01(tile.max.x), clamp01(tile.max.y)};

    auto it = std::find_if(drawing.vports.begin(), drawing.vports.end(),
                           [&](const tables_doc::VportConfig& c) { return same_name(c.name, name); });
    if (it != drawing.vports.end()) {
        if (it->tiles.size() < MAX_TILES) it->tiles.push_back(tile);
    } else if (drawing.vports.size() < MAX_ENTRIES) {
        drawing.vports.push_back(tables_doc::VportConfig{name, {tile}});
    }
}

void read_vport(Drawing& drawing, Tags tags, bool& active_applied) {
    vport_record(drawing, tags);
    if (active_applied) return;
    const std::string raw = text_of(tags, 2).value_or("");
    if (!same_name(unicode::trim(raw), ACTIVE)) return;

    auto& header = drawing.header;
    const auto s_x = real_of(tags, 14);
    const auto s_y = real_of(tags, 24);
    if (s_x && s_y && *s_x > 0.0 && *s_y > 0.0) header.set("SNAPUNIT", HVal::point(Vec3{*s_x, *s_y, 0.0}));
    const auto g_x = real_of(tags, 15);
    const auto g_y = real_of(tags, 25);
    if (g_x && g_y && *g_x >= 0.0 && *g_y >= 0.0) header.set("GRIDUNIT", HVal::point(Vec3{*g_x, *g_y, 0.0}));
    const auto b_x = real_of(tags, 13);
    const auto b_y = real_of(tags, 23);
    if (b_x && b_y) header.set("SNAPBASE", HVal::point(Vec3{*b_x, *b_y, 0.0}));
    active_applied = true;
    if (const auto angle = real_of(tags, 50)) header.set("SNAPANG", HVal::real(*angle));
}

// A configuration without tiles is nothing; an active one with a single
// tile is the plain unsplit screen.
void prune_vports(Drawing& drawing) {
    std::erase_if(drawing.vports, [](const tables_doc::VportConfig& c) {
        return c.tiles.empty() || (same_name(c.name, ACTIVE) && c.tiles.size() == 1);
    });
}

}  // namespace

std::string handle_key(std::string_view text) { return ascii_upper(unicode::trim(text)); }

void tables(std::span<const Tag> tags, Drawing& drawing, Rx& rx) {
    const std::vector<plinwark_dxf::SectionView> records = plinwark_dxf::record_views(tags);
    const DashStyles styles = dash_styles(records);

    // Every handle map is complete before any record is read, so references
    // between tables resolve whatever order the tables stand in.
    for (const auto& rec : records) collect_names(rec, rx);

    bool active_applied = false;
    for (const auto& rec : records) {
        const std::string& type = rec.name;
        if (type == "LAYER") {
            read_layer(drawing, rx, rec.tags);
        } else if (type == "LTYPE") {
            read_linetype(drawing, styles, rec.tags);
        } else if (type == "STYLE") {
            read_text_style(drawing, rec.tags);
        } else if (type == "DIMSTYLE") {
            read_dim_style(drawing, rx, rec.tags);
        } else if (type == "VIEW") {
            read_view(drawing, rec.tags);
        } else if (type == "UCS") {
            read_ucs(drawing, rec.tags);
        } else if (type == "VPORT") {
            read_vport(drawing, rec.tags, active_applied);
        }
    }
    prune_vports(drawing);
}

}  // namespace plinwark_io::dxf_tables
