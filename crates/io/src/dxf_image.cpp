#include "dxf_image.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "dxf_objects.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/entity.hpp"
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
