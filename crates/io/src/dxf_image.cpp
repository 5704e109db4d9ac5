#include "dxf_image.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "dxf_objects.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_image {

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// The tags from the first group 100 with this text on, or all tags.
std::span<const Tag> from_marker(std::span<const Tag> tags, std::string_view marker) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 100 && tags[i].str() == marker) return tags.subspan(i);
    }
    return tags;
}

std::uint8_t percent(std::span<const Tag> tags, std::int32_t code, std::uint8_t fallback) {
    const Tag* t = detail::first(tags, code);
    if (t == nullptr) return fallback;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(t->value.as_i64(), 0, 100));
}

}  // namespace

ent::Image read_entity(std::span<const Tag> all) {
    const std::span<const Tag> tags = from_marker(all, "AcDbRasterImage");
    const auto real = [&](std::int32_t code, double fallback) { return detail::real_or(tags, code, fallback); };
    ent::Image im;
    im.insert = Vec3{real(10, 0.0), real(20, 0.0), real(30, 0.0)};
    im.u = Vec3{real(11, 0.0), real(21, 0.0), real(31, 0.0)};
    im.v = Vec3{real(12, 0.0), real(22, 0.0), real(32, 0.0)};
    im.size = Vec2{real(13, 1.0), real(23, 1.0)};
    std::vector<double> xs;
    std::vector<double> ys;
    for (const Tag& t : tags) {
        if (t.code == 14 && xs.size() < MAX_CLIP_POINTS) xs.push_back(t.f64());
        if (t.code == 24 && ys.size() < MAX_CLIP_POINTS) ys.push_back(t.f64());
    }
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t i = 0; i < n; ++i) im.clip.push_back(Vec2{xs[i], ys[i]});
    if (const Tag* g71 = detail::first(tags, 71); g71 != nullptr && g71->value.as_i64() == 1 && im.clip.size() > 2) {
        im.clip.resize(2);
    }
    const Tag* g280 = detail::first(tags, 280);
    im.clipping = g280 != nullptr && g280->value.as_i64() != 0;
    if (const Tag* g70 = detail::first(tags, 70)) {
        const std::int64_t v = g70->value.as_i64();
        im.display = v >= 0 && v <= 65'535 ? static_cast<std::uint16_t>(v) : 7;
    }
    im.brightness = percent(tags, 281, 50);
    im.contrast = percent(tags, 282, 50);
    im.fade = percent(tags, 283, 0);
    return im;
}

std::optional<std::string> definition_key(std::span<const Tag> tags) {
    const Tag* g340 = detail::first(tags, 340);
    if (g340 == nullptr) return std::nullopt;
    return dxf_tables::handle_key(g340->str());
}

Bindings resolve(std::span<const std::pair<std::uint64_t, std::string>> images,
                 std::span<const plinwark_dxf::SectionView> sections) {
    std::map<std::string, Def, std::less<>> defs;
    std::map<std::string, std::string, std::less<>> names;
    for (const auto& section : sections) {
        if (section.name != "OBJECTS") continue;
        for (const auto& record : plinwark_dxf::record_views(section.tags)) {
            if (record.name == "IMAGEDEF") {
                const Tag* g5 = detail::first(record.tags, 5);
                if (g5 == nullptr) continue;
                const std::span<const Tag> tags = from_marker(record.tags, "AcDbRasterImageDef");
                Def def;
                const Tag* g11 = detail::first(tags, 11);
                const Tag* g21 = detail::first(tags, 21);
                if (g11 != nullptr && g21 != nullptr && g11->f64() > 0.0 && g21->f64() > 0.0) {
                    def.pixel_size = Vec2{g11->f64(), g21->f64()};
                }
                if (const Tag* g281 = detail::first(tags, 281)) {
                    const std::int64_t v = g281->value.as_i64();
                    def.resolution_units = v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
                }
                if (const Tag* g1 = detail::first(tags, 1)) def.path = g1->str();
                defs.insert_or_assign(dxf_tables::handle_key(g5->str()), std::move(def));
            } else if (record.name == "DICTIONARY") {
                for (auto& e : dxf_objects::dictionary_entries(record.tags)) {
                    names.insert_or_assign(dxf_tables::handle_key(e.handle), std::move(e.name));
                }
            }
        }
    }
    for (auto& [key, def] : defs) {
        if (const auto it = names.find(key); it != names.end()) def.name = it->second;
    }
    Bindings out;
    for (const auto& [handle, key] : images) {
        const auto it = defs.find(key);
        if (it == defs.end()) {
            out.erase(handle);
            continue;
        }
        out.insert_or_assign(handle, it->second);
    }
    return out;
}

bool fill(plinwark_doc::store::EntityStore& store, const Bindings& bindings) {
    std::vector<ent::Handle> handles;
    for (const auto& e : store) {
        if (e->kind.id() == ent::KindId::Image && bindings.contains(e->handle.value)) handles.push_back(e->handle);
    }
    for (const auto h : handles) {
        const Def& def = bindings.at(h.value);
        store.modify(h, [&def](ent::Entity& e) {
            auto* im = e.kind.get_if<ent::KindId::Image>();
            im->path = def.path;
            im->name = def.name;
            if (def.pixel_size) im->pixelSize = *def.pixel_size;
            im->resolutionUnits = def.resolution_units;
        });
    }
    return !handles.empty();
}

}  // namespace plinwark_io::dxf_image

namespace plinwark_io::dxf_image {

namespace {

Tag str(std::int32_t code, std::string text) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Str{std::move(text)}}};
}
Tag num(std::int32_t code, std::int64_t v) { return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Int{v}}}; }
Tag real(std::int32_t code, double v) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Real{std::isfinite(v) ? v : 0.0}}};
}

// The name a definition is planned under before it is made unique.
std::string base_name(const ent::Image& image) {
    namespace unicode = plinwark_support::unicode;
    std::string name(unicode::trim(image.name));
    if (!name.empty()) return name;
    std::string_view file = image.path;
    if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
    name = std::string(unicode::trim(file));
    return name.empty() ? std::string("Image") : name;
}

}  // namespace

Plan plan(std::span<const ent::Entity* const> entities, const std::function<std::string()>& new_handle) {
    namespace unicode = plinwark_support::unicode;
    Plan out;
    std::vector<std::string> used;
    const auto taken = [&used](std::string_view candidate) {
        return std::any_of(used.begin(), used.end(), [&](const std::string& u) {
            return unicode::eq_ignore_ascii_case(unicode::trim(u), unicode::trim(candidate));
        });
    };
    for (const ent::Entity* e : entities) {
        const auto* image = e->kind.get_if<ent::KindId::Image>();
        if (image == nullptr || out.images.contains(e->handle.value)) continue;
        auto def = std::find_if(out.defs.begin(), out.defs.end(), [&](const PlannedDef& d) {
            return d.path == image->path && d.key_name == image->name;
        });
        if (def == out.defs.end()) {
            const std::string base = base_name(*image);
            std::string candidate = base;
            for (std::uint64_t n = 2; taken(candidate); ++n) candidate = base + "_" + std::to_string(n);
            used.push_back(candidate);
            PlannedDef planned;
            planned.handle = new_handle();
            planned.name = std::move(candidate);
            planned.key_name = image->name;
            planned.path = image->path;
            planned.size = image->size;
            planned.pixel_size = image->pixelSize;
            planned.resolution_units = image->resolutionUnits;
            out.defs.push_back(std::move(planned));
            def = std::prev(out.defs.end());
        }
        std::string reactor = new_handle();
        def->reactors.emplace_back(reactor, e->handle.value);
        out.images.emplace(e->handle.value, std::pair{def->handle, std::move(reactor)});
    }
    if (!out.defs.empty()) {
        out.dictionary = new_handle();
        out.variables = new_handle();
    }
    return out;
}

std::vector<Tag> entity_tags(const ent::Image& image, std::string_view definition, std::string_view reactor) {
    std::vector<Tag> out;
    out.push_back(num(90, 0));
    for (const auto& [code, p] : {std::pair{10, image.insert}, std::pair{11, image.u}, std::pair{12, image.v}}) {
        out.push_back(real(code, p.x));
        out.push_back(real(code + 10, p.y));
        out.push_back(real(code + 20, p.z));
    }
    out.push_back(real(13, image.size.x));
    out.push_back(real(23, image.size.y));
    out.push_back(str(340, std::string(definition)));
    out.push_back(num(70, image.display));
    out.push_back(num(280, image.clipping ? 1 : 0));
    out.push_back(num(281, std::min<std::int64_t>(image.brightness, 100)));
    out.push_back(num(282, std::min<std::int64_t>(image.contrast, 100)));
    out.push_back(num(283, std::min<std::int64_t>(image.fade, 100)));
    out.push_back(str(360, std::string(reactor)));
    std::vector<plinwark_geom::Vec2> boundary = image.clip;
    if (boundary.size() < 2) {
        boundary = {{-0.5, -0.5}, {image.size.x - 0.5, image.size.y - 0.5}};
    }
    out.push_back(num(71, boundary.size() == 2 ? 1 : 2));
    out.push_back(num(91, static_cast<std::int64_t>(boundary.size())));
    for (const auto& p : boundary) {
        out.push_back(real(14, p.x));
        out.push_back(real(24, p.y));
    }
    return out;
}

std::vector<Tag> objects(const Plan& plan, std::string_view owner) {
    std::vector<Tag> out;
    if (plan.empty()) return out;
    out.push_back(str(0, "DICTIONARY"));
    out.push_back(str(5, plan.dictionary));
    out.push_back(str(330, std::string(owner)));
    out.push_back(str(100, "AcDbDictionary"));
    out.push_back(num(281, 1));
    for (const auto& def : plan.defs) {
        out.push_back(str(3, def.name));
        out.push_back(str(350, def.handle));
    }
    for (const auto& def : plan.defs) {
        out.push_back(str(0, "IMAGEDEF"));
        out.push_back(str(5, def.handle));
        out.push_back(str(102, "{ACAD_REACTORS"));
        out.push_back(str(330, plan.dictionary));
        for (const auto& [reactor, image] : def.reactors) out.push_back(str(330, reactor));
        out.push_back(str(102, "}"));
        out.push_back(str(330, plan.dictionary));
        out.push_back(str(100, "AcDbRasterImageDef"));
        out.push_back(num(90, 0));
        out.push_back(str(1, def.path));
        out.push_back(real(10, def.size.x));
        out.push_back(real(20, def.size.y));
        out.push_back(real(11, def.pixel_size.x));
        out.push_back(real(21, def.pixel_size.y));
        out.push_back(num(280, 1));
        out.push_back(num(281, def.resolution_units));
        for (const auto& [reactor, image] : def.reactors) {
            const std::string image_handle = plinwark_doc::entity::Handle{image}.hex();
            out.push_back(str(0, "IMAGEDEF_REACTOR"));
            out.push_back(str(5, reactor));
            out.push_back(str(330, image_handle));
            out.push_back(str(100, "AcDbRasterImageDefReactor"));
            out.push_back(num(90, 2));
            out.push_back(str(330, image_handle));
        }
    }
    out.push_back(str(0, "RASTERVARIABLES"));
    out.push_back(str(5, plan.variables));
    out.push_back(str(102, "{ACAD_REACTORS"));
    out.push_back(str(330, std::string(owner)));
    out.push_back(str(102, "}"));
    out.push_back(str(330, std::string(owner)));
    out.push_back(str(100, "AcDbRasterVariables"));
    out.push_back(num(90, 0));
    out.push_back(num(70, 1));
    out.push_back(num(71, 1));
    out.push_back(num(72, 0));
    return out;
}

}  // namespace plinwark_io::dxf_image
