#include "plinwark_doc/anno_draw.hpp"

#include <cmath>
#include <string>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc {

namespace {

using entity::KindId;
using plinwark_geom::Vec3;
using plinwark_support::unicode::eq_ignore_ascii_case;

// Texts, multiline texts, block references, dimensions, multileaders and
// hatches are the only kinds drawn at an annotation scale.
bool is_annotative_kind(KindId id) {
    switch (id) {
        case KindId::Text:
        case KindId::MText:
        case KindId::Insert:
        case KindId::Dimension:
        case KindId::MLeader:
        case KindId::Hatch:
            return true;
        default:
            return false;
    }
}

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

// Whether the scale's units give a usable factor (the test behind
// anno::factor, needed here to tell a real factor of 1 from the fallback).
bool valid_units(const anno::AnnoScale& s) {
    if (!positive_finite(s.paperUnits) || !positive_finite(s.drawingUnits)) return false;
    return positive_finite(s.drawingUnits / s.paperUnits);
}

// Two factors count as the same when they differ by at most a relative
// 1e-9, the magnitude never taken below 1e-12.
bool same_factor(double c, double f) {
    const double magnitude = std::fmax(std::fmax(f, c), 1e-12);
    return std::fabs(c - f) <= magnitude * 1e-9;
}

Vec3 scale_about(Vec3 q, Vec3 p, double k) { return p + (q - p) * k; }

void scale_columns(entity::MTextColumns& c, double k) {
    c.gutter *= k;
    c.height *= k;
    for (double& h : c.heights) h *= k;
}

template <class Named>
bool first_named_annotative(const std::vector<Named>& list, std::string_view name) {
    for (const Named& item : list) {
        if (eq_ignore_ascii_case(item.name, name)) return item.annotative;
    }
    return false;
}

}  // namespace

const anno::AnnoScale* anno_scale(const Drawing& d, std::string_view name) {
    const std::string_view wanted = plinwark_support::unicode::trim(name);
    for (const anno::AnnoScale& s : d.scales) {
        if (eq_ignore_ascii_case(s.name, wanted)) return &s;
    }
    return nullptr;
}

anno::AnnoScale current_anno_scale(const Drawing& d) {
    std::string wanted = "1:1";
    if (const header::HVal* v = d.header.get("CANNOSCALE")) {
        if (const std::string* text = v->if_str()) wanted = *text;
    }
    // Only the first scale of that name decides; a later one of the same
    // name is not tried.
    if (const anno::AnnoScale* s = anno_scale(d, wanted); s != nullptr && valid_units(*s)) return *s;
    return anno::make_scale("1:1", 1.0, 1.0);
}

bool annotative_by_style(const Drawing& d, const entity::EntityKind& kind) {
    switch (kind.id()) {
        case KindId::Text:
            return first_named_annotative(d.text_styles, kind.get_if<KindId::Text>()->style);
        case KindId::MText:
            return first_named_annotative(d.text_styles, kind.get_if<KindId::MText>()->style);
        case KindId::Insert: {
            const Shared<tables::Block>* block = d.block(kind.get_if<KindId::Insert>()->block);
            return block != nullptr && (*block)->annotative;
        }
        case KindId::Dimension:
            return first_named_annotative(d.dim_styles, kind.get_if<KindId::Dimension>()->style);
        case KindId::MLeader:
            return first_named_annotative(d.mleader_styles, kind.get_if<KindId::MLeader>()->style);
        case KindId::Hatch: {
            const header::HVal* v = d.header.get("HPANNOTATIVE");
            if (v == nullptr) return false;
            const std::optional<std::int64_t> n = v->as_i64();
            return n.has_value() && *n != 0;
        }
        default:
            return false;
    }
}

AnnoDraw anno_draw(const Drawing& d, const entity::Entity& e) {
    if (e.common.annoScales().empty() || !is_annotative_kind(e.kind.id())) return AnnoDraw::plain();

    // Annotations in a paper space are shown at their stored size. An entity
    // held by no space (one of a block definition) counts as model space.
    if (d.model.get(e.handle) == nullptr) {
        for (const tables::Layout& layout : d.layouts) {
            if (layout.entities.get(e.handle) != nullptr) return AnnoDraw::scaled(1.0);
        }
    }

    const double f = anno::factor(current_anno_scale(d));
    for (const anno::AnnoScale& s : e.common.annoScales()) {
        if (same_factor(anno::factor(s), f)) return AnnoDraw::scaled(f);
    }

    if (const header::HVal* v = d.header.get("ANNOALLVISIBLE")) {
        const std::optional<std::int64_t> n = v->as_i64();
        if (n.has_value() && *n == 0) return AnnoDraw::hidden();
    }
    return AnnoDraw::scaled(anno::factor(e.common.annoScales().front()));
}

namespace anno {

entity::Entity anno_scaled(const entity::Entity& e, double factor) {
    const double k = positive_finite(factor) ? factor : 1.0;
    entity::Entity out = e.clone();
    entity::EntityKind& kind = out.kind;

    switch (kind.id()) {
        case KindId::Text:
            kind.get_if<KindId::Text>()->height *= k;
            break;
        case KindId::MText: {
            entity::MText& m = *kind.get_if<KindId::MText>();
            m.height *= k;
            m.width *= k;
            if (m.columns) scale_columns(*m.columns, k);
            break;
        }
        case KindId::Insert: {
            entity::Insert& ins = *kind.get_if<KindId::Insert>();
            ins.scale = ins.scale * k;
            ins.colSpacing *= k;
            ins.rowSpacing *= k;
            for (entity::Attrib& a : ins.attribs) {
                a.text.insert = scale_about(a.text.insert, ins.insert, k);
                if (a.text.alignPt) *a.text.alignPt = scale_about(*a.text.alignPt, ins.insert, k);
                a.text.height *= k;
                if (a.multiline) {
                    entity::MText& m = a.multiline->mtext;
                    m.insert = scale_about(m.insert, ins.insert, k);
                    m.height *= k;
                    m.width *= k;
                }
            }
            break;
        }
        case KindId::Dimension: {
            // The dimension is drawn afresh from its style at this scale:
            // the prepared block no longer fits it.
            entity::Dimension& dim = *kind.get_if<KindId::Dimension>();
            dim.overrides.insert_or_assign("scale", plinwark_support::json::Value(k));
            dim.block.reset();
            break;
        }
        case KindId::MLeader: {
            entity::MLeader& ml = *kind.get_if<KindId::MLeader>();
            ml.dogleg *= k;
            ml.arrowSize *= k;
            if (ml.text) {
                ml.text->insert = scale_about(ml.text->insert, ml.landing, k);
                ml.text->height *= k;
                ml.text->width *= k;
                if (ml.text->columns) scale_columns(*ml.text->columns, k);
            }
            if (ml.block) {
                ml.block->insert = scale_about(ml.block->insert, ml.landing, k);
                ml.block->scale = ml.block->scale * k;
            }
            break;
        }
        case KindId::Hatch: {
            entity::Hatch& h = *kind.get_if<KindId::Hatch>();
            if (!h.solid) h.scale *= k;
            break;
        }
        default:
            break;
    }
    return out;
}

void set_annotative(entity::Entity& e, bool on, const AnnoScale& scale) {
    if (!on) {
        e.common.set_annoScales({});
        return;
    }
    if (is_annotative_kind(e.kind.id()) && e.common.annoScales().empty()) e.common.annoScales_mut().push_back(scale);
}

}  // namespace anno

}  // namespace plinwark_doc
