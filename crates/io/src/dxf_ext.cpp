#include "dxf_ext.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "dxf_xdata.hpp"
#include "plinwark_doc/constraint_json.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/plotstyle_json.hpp"
#include "plinwark_doc/tables_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_ext {

// The JSON payloads, members in their written order. `version` is required;
// the lists default to empty when missing.
struct AnnoObject {
    std::string handle;
    std::vector<plinwark_doc::entity::AnnoScale> scales;
};

struct AnnoPayload {
    std::uint32_t version = 1;
    std::optional<std::string> cannoscale;
    std::optional<std::int64_t> annoallvisible;
    std::vector<std::string> blocks;
    std::vector<AnnoObject> objects;
};

struct ConstraintPayload {
    std::uint32_t version = 1;
    std::vector<plinwark_doc::constraint::Constraint> constraints;
    plinwark_doc::constraint::Parametric parametric;
};

struct LayerStatesPayload {
    std::uint32_t version = 1;
    std::vector<plinwark_doc::tables::LayerState> states;
};

struct PlotStylesPayload {
    std::uint32_t version = 1;
    std::vector<plinwark_doc::plotstyle::PlotStyleTable> tables;
};

namespace sj = plinwark_support::json;

constexpr auto describe(sj::Tag<AnnoObject>) {
    return sj::record<AnnoObject>("AnnoObject", sj::field("handle", &AnnoObject::handle),
                                  sj::field("scales", &AnnoObject::scales));
}

constexpr auto describe(sj::Tag<AnnoPayload>) {
    return sj::record<AnnoPayload>(
        "AnnoPayload", sj::field("version", &AnnoPayload::version), sj::field("cannoscale", &AnnoPayload::cannoscale),
        sj::field("annoallvisible", &AnnoPayload::annoallvisible),
        sj::field("blocks", &AnnoPayload::blocks).defaulted(), sj::field("objects", &AnnoPayload::objects).defaulted());
}

constexpr auto describe(sj::Tag<ConstraintPayload>) {
    return sj::record<ConstraintPayload>("Payload", sj::field("version", &ConstraintPayload::version),
                                         sj::field("constraints", &ConstraintPayload::constraints).defaulted(),
                                         sj::field("parametric", &ConstraintPayload::parametric).defaulted());
}

constexpr auto describe(sj::Tag<LayerStatesPayload>) {
    return sj::record<LayerStatesPayload>("LayerStatesPayload", sj::field("version", &LayerStatesPayload::version),
                                          sj::field("states", &LayerStatesPayload::states).defaulted());
}

constexpr auto describe(sj::Tag<PlotStylesPayload>) {
    return sj::record<PlotStylesPayload>("PlotStylesPayload", sj::field("version", &PlotStylesPayload::version),
                                         sj::field("tables", &PlotStylesPayload::tables).defaulted());
}

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::entity::KindId;

template <class T>
std::optional<std::vector<std::string>> chunked(const T& payload) {
    return json_chunks(sj::to_text(payload));
}

// The payload of an accepted record text, or none.
template <class T>
std::optional<T> accepted(const std::optional<std::string>& text) {
    if (!text || text->size() > MAX_RECORD_TEXT_BYTES) return std::nullopt;
    auto read = sj::from_text<T>(*text);
    if (!read || read->version != 1) return std::nullopt;
    return std::move(*read);
}

bool takes_scales(KindId id) {
    return id == KindId::Text || id == KindId::MText || id == KindId::Insert || id == KindId::Dimension ||
           id == KindId::MLeader || id == KindId::Hatch;
}

// The scales an entity takes: finite, positive units and ratio, a name not
// blank and not taken before (ASCII case ignored), at most
// MAX_ENTITY_SCALES.
std::vector<plinwark_doc::entity::AnnoScale> usable_scales(const std::vector<plinwark_doc::entity::AnnoScale>& in) {
    std::vector<plinwark_doc::entity::AnnoScale> out;
    for (const auto& s : in) {
        if (out.size() >= MAX_ENTITY_SCALES) break;
        const double ratio = s.drawingUnits / s.paperUnits;
        const bool good = std::isfinite(s.paperUnits) && s.paperUnits > 0.0 && std::isfinite(s.drawingUnits) &&
                          s.drawingUnits > 0.0 && std::isfinite(ratio) && ratio > 0.0;
        if (!good || unicode::trim(s.name).empty()) continue;
        bool seen = false;
        for (const auto& t : out) seen = seen || unicode::eq_ignore_ascii_case(t.name, s.name);
        if (!seen) out.push_back(s);
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> constraint_chunks(
    const std::vector<plinwark_doc::constraint::Constraint>& constraints,
    const plinwark_doc::constraint::Parametric& parametric) {
    if (constraints.empty() && parametric == plinwark_doc::constraint::Parametric{}) return std::nullopt;
    return chunked(ConstraintPayload{1, constraints, parametric});
}

std::optional<std::vector<std::string>> layer_state_chunks(
    const std::vector<plinwark_doc::tables::LayerState>& states) {
    if (states.empty()) return std::nullopt;
    return chunked(LayerStatesPayload{1, states});
}

std::optional<std::vector<std::string>> plot_style_chunks(
    const std::vector<plinwark_doc::plotstyle::PlotStyleTable>& tables) {
    if (tables.empty()) return std::nullopt;
    return chunked(PlotStylesPayload{1, tables});
}

std::optional<std::vector<std::string>> anno_chunks(const plinwark_doc::Drawing& drawing) {
    AnnoPayload p;
    const auto* cs = drawing.header.get("CANNOSCALE");
    p.cannoscale = cs != nullptr && cs->if_str() != nullptr ? *cs->if_str() : std::string("1:1");
    std::optional<std::int64_t> all;
    if (const auto* v = drawing.header.get("ANNOALLVISIBLE")) all = v->as_i64();
    p.annoallvisible = all.value_or(1);
    for (const auto& [name, block] : drawing.blocks) {
        if (block->annotative) p.blocks.push_back(block->name);
    }
    const auto visit = [&p](const plinwark_doc::store::EntityStore& store) {
        for (const auto& e : store) {
            if (!takes_scales(e->kind.id()) || e->common.annoScales().empty()) continue;
            p.objects.push_back(AnnoObject{e->handle.hex(), e->common.annoScales()});
        }
    };
    visit(drawing.model);
    for (const auto& layout : drawing.layouts) visit(layout.entities);
    if (*p.cannoscale == "1:1" && *p.annoallvisible == 1 && p.blocks.empty() && p.objects.empty()) return std::nullopt;
    return chunked(p);
}

void apply_mleader_style(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing) {
    if (!text || unicode::trim(*text).empty()) return;
    drawing.header.set_str("CMLEADERSTYLE", *text);
}

void apply_constraints(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing) {
    auto p = accepted<ConstraintPayload>(text);
    if (!p || p->constraints.size() > MAX_CONSTRAINTS) return;
    drawing.constraints = std::move(p->constraints);
    drawing.parametric = std::move(p->parametric);
}

void apply_annotation(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing) {
    auto p = accepted<AnnoPayload>(text);
    if (!p || p->blocks.size() > MAX_ANNO_BLOCKS || p->objects.size() > MAX_ANNO_OBJECTS) return;
    if (p->cannoscale && !unicode::trim(*p->cannoscale).empty() && p->cannoscale->size() < MAX_CANNOSCALE_BYTES) {
        drawing.header.set_str("CANNOSCALE", *p->cannoscale);
    }
    if (p->annoallvisible) {
        drawing.header.set("ANNOALLVISIBLE", plinwark_doc::header::HVal::integer(*p->annoallvisible != 0 ? 1 : 0));
    }
    for (const auto& name : p->blocks) {
        for (auto& [key, block] : drawing.blocks) {
            if (unicode::eq_ignore_ascii_case(key, name) && !block->annotative) block.make_mut().annotative = true;
        }
    }
    for (const auto& object : p->objects) {
        const auto handle = plinwark_doc::entity::Handle::parse_hex(object.handle);
        if (!handle) continue;
        auto scales = usable_scales(object.scales);
        const auto set = [&](plinwark_doc::store::EntityStore& store) {
            const auto* found = store.get(*handle);
            if (found == nullptr) return false;
            if (takes_scales((*found)->kind.id())) {
                store.modify(*handle, [&scales](plinwark_doc::entity::Entity& e) { e.common.set_annoScales(scales); });
            }
            return true;
        };
        if (set(drawing.model)) continue;
        for (auto& layout : drawing.layouts) {
            if (set(layout.entities)) break;
        }
    }
}

void apply_layer_states(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing) {
    auto p = accepted<LayerStatesPayload>(text);
    if (!p || p->states.size() > MAX_LAYER_STATES) return;
    drawing.layer_states = std::move(p->states);
}

void apply_plot_styles(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing) {
    auto p = accepted<PlotStylesPayload>(text);
    if (!p || p->tables.size() > MAX_PLOT_STYLE_TABLES) return;
    std::vector<plinwark_doc::plotstyle::PlotStyleTable> out;
    for (auto& t : p->tables) {
        auto clean = std::move(t).sanitized();
        if (!clean.name.empty()) out.push_back(std::move(clean));
    }
    drawing.plot_style_tables = std::move(out);
}

}  // namespace plinwark_io::dxf_ext
