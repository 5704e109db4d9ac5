#include "dxf_entity.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "dxf_annotation.hpp"
#include "dxf_entities.hpp"
#include "dxf_hatch.hpp"
#include "dxf_image.hpp"
#include "dxf_mleader.hpp"
#include "dxf_mline.hpp"
#include "dxf_table.hpp"
#include "dxf_text.hpp"
#include "dxf_xdata.hpp"
#include "mtext_dxf.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_entity {

namespace {

namespace de = plinwark_io::dxf_entities;
using plinwark_doc::entity::Attrib;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::KindId;
using plinwark_doc::entity::RawTag;
using plinwark_doc::entity::Unknown;

// The marker the program's DXF writer puts on the viewport that stands for
// the paper itself.
constexpr std::string_view PAPER_VIEW = "paperview";

// True for the overall paper viewport: the first 1000 tag of the record's
// PLINWARK group reads "paperview" once trimmed, in any ASCII letter case.
bool is_paper_viewport(std::span<const Tag> tags) {
    for (const Tag& t : dxf_ext::xdata(tags, dxf_ext::APP)) {
        if (t.code == 1000) {
            return plinwark_support::unicode::eq_ignore_ascii_case(plinwark_support::unicode::trim(t.str()),
                                                                   PAPER_VIEW);
        }
    }
    return false;
}

// A record of a type without a kind reader, kept whole.
EntityKind unknown(std::string_view type_name, std::span<const Tag> tags) {
    Unknown u;
    u.dxf_type = std::string(type_name);
    u.tags.reserve(tags.size());
    for (const Tag& t : tags) u.tags.push_back(RawTag{t.code, t.str()});
    return EntityKind{std::move(u)};
}

// An attribute definition. The groups after the first 101 are the embedded
// multiline part; the single-line members are read from the groups before
// it only, so that the embedded part's own 2, 3 and 70 do not count.
Attrib attdef(std::span<const Tag> tags, double extrusion_z) {
    const auto split = std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 101; });
    const std::span<const Tag> head(tags.begin(), split);
    const std::span<const Tag> tail =
        split == tags.end() ? std::span<const Tag>{} : std::span<const Tag>(split + 1, tags.end());

    Attrib a;
    a.text = dxf_text::text_from(head);
    a.multiline = mtext_dxf::multiline_attrib(tail, extrusion_z);
    if (a.multiline) a.text.value = a.multiline->readAs;
    auto text_of = [&](std::int32_t code) {
        for (const Tag& t : head) {
            if (t.code == code) return t.str();
        }
        return std::string{};
    };
    a.tag = text_of(2);
    a.prompt = text_of(3);
    std::int64_t flags = 0;
    for (const Tag& t : head) {
        if (t.code == 70) {
            flags = t.value.as_i64();
            break;
        }
    }
    a.invisible = (flags & 1) != 0;
    a.constant = (flags & 2) != 0;
    a.modes = dxf_text::attrib_modes(head);
    return a;
}

using Reader = std::optional<EntityKind> (*)(std::span<const Tag>, const Common&);

std::optional<EntityKind> mleader(std::span<const Tag> tags, const Common&) {
    return EntityKind::make<KindId::MLeader>(dxf_mleader::assemble(dxf_mleader::parse(tags)));
}

struct Entry {
    std::string_view name;
    Reader read;
};

// Type names with a kind reader. Every reader gets all of the record's tags.
constexpr std::array<Entry, 28> DISPATCH{{
    {"LINE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> { return EntityKind{de::line(t)}; }},
    {"POINT",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> { return EntityKind{de::point(t)}; }},
    {"CIRCLE",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind{de::circle(t, c.extrusion())};
     }},
    {"ARC",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind{de::arc(t, c.extrusion())};
     }},
    {"ELLIPSE",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind{de::ellipse(t, c.extrusion())};
     }},
    {"RAY",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Ray>(de::ray_line(t));
     }},
    {"XLINE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::XLine>(de::ray_line(t));
     }},
    {"SOLID",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Solid>(de::solid(t, c.extrusion()));
     }},
    {"TRACE",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Trace>(de::solid(t, c.extrusion()));
     }},
    {"3DFACE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> { return EntityKind{de::face3d(t)}; }},
    {"WIPEOUT",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> { return EntityKind{de::wipeout(t)}; }},
    {"LWPOLYLINE",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return de::lw_polyline(t, c.extrusion());
     }},
    {"SPLINE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> { return EntityKind{de::spline(t)}; }},
    {"ATTDEF",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::AttDef>(attdef(t, c.extrusion().z));
     }},
    {"TEXT",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind{dxf_text::text_from(t)};
     }},
    {"MTEXT",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind{mtext_dxf::mtext_from(t, c.extrusion().z)};
     }},
    {"DIMENSION",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Dimension>(dxf_annotation::dimension(t, c.extrusion()));
     }},
    {"LEADER",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Leader>(dxf_annotation::leader(t));
     }},
    {"TOLERANCE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Tolerance>(dxf_annotation::tolerance(t));
     }},
    {"INSERT",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Insert>(dxf_annotation::insert(t, c.extrusion()));
     }},
    {"MLEADER", &mleader},
    {"MULTILEADER", &mleader},
    {"ACAD_TABLE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Table>(dxf_table::read_entity(t));
     }},
    {"VIEWPORT",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Viewport>(dxf_annotation::viewport(t));
     }},
    {"HELIX",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Helix>(dxf_annotation::helix(t));
     }},
    {"HATCH",
     [](std::span<const Tag> t, const Common& c) -> std::optional<EntityKind> {
         auto h = dxf_hatch::hatch(t);
         if (!h) return std::nullopt;
         if (c.extrusion().z < 0.0) dxf_hatch::mirror(*h);
         return EntityKind::make<KindId::Hatch>(std::move(*h));
     }},
    {"IMAGE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::Image>(dxf_image::read_entity(t));
     }},
    {"MLINE",
     [](std::span<const Tag> t, const Common&) -> std::optional<EntityKind> {
         return EntityKind::make<KindId::MLine>(dxf_mline::read_entity(t));
     }},
}};

}  // namespace

std::optional<ReadEntity> entity(std::string_view type_name, std::span<const Tag> tags) {
    if (type_name == "VIEWPORT" && is_paper_viewport(tags)) return std::nullopt;

    Common c = de::common(tags);
    for (const Entry& e : DISPATCH) {
        if (e.name != type_name) continue;
        std::optional<EntityKind> kind = e.read(tags, c);
        if (!kind) return std::nullopt;
        return ReadEntity{std::move(c), std::move(*kind)};
    }
    return ReadEntity{std::move(c), unknown(type_name, tags)};
}

}  // namespace plinwark_io::dxf_entity
