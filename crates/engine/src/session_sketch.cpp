// The sketch and text tools' way into a drawing: plain entities in an
// ordinary drawing, the material workspace's own records where one is held,
// and identified elements through the identity lifecycle in a web-linked
// drawing, where the session checks that the lifecycle produced exactly
// what the tool drew before the drawing is replaced.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"

namespace plinwark_engine {

namespace {

namespace pd = plinwark_doc;
using pd::Drawing;
using pd::entity::KindId;

EngineError sketch_refused(std::string_view reason) {
    return EngineError::message(fmt::format("Sketch completion refused: {}. Nothing was added.", reason));
}

EngineError text_refused(std::string_view reason) {
    return EngineError::message(fmt::format("Linked text refused: {}. Nothing was added.", reason));
}

constexpr std::string_view TEXT_DRAFT_CHANGED = "Text draft changed; start the Text tool again. Nothing was added.";

// The handle the seed gives next; the seed then moves on, staying at the
// largest value once there.
Handle take_handle(Drawing& d) {
    const Handle h{d.handseed};
    if (d.handseed < std::numeric_limits<std::uint64_t>::max()) d.handseed += 1;
    return h;
}

// The properties with the layer set to "0": what the default properties
// must equal for a linked creation.
bool default_but_layer(pd::Common common) {
    common.layer = "0";
    return common == pd::Common{};
}

}  // namespace

std::string identity::LifecycleError::text() const {
    return unsupported_type ? fmt::format("unsupported file type `{}`", message) : message;
}

// ---------------------------------------------------------------- sketch elements

std::expected<std::vector<Handle>, EngineError> Session::add_sketch_roles(std::vector<SketchElement> elements) {
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    const record_access::RecordAccess& records = env_->records();
    const Drawing& current = *documents_[active_].drawing;

    if (records.material_claims(current)) {
        auto made = records.create_material_roles(current, elements, current_common());
        if (!made) return std::unexpected(EngineError::message(std::move(made).error()));
        auto d = doc_mut();
        if (!d) return std::unexpected(std::move(d).error());
        **d = std::move(made->first);
        return std::move(made->second);
    }

    if (!record_access::is_identified(current)) {
        std::vector<Handle> handles;
        handles.reserve(elements.size());
        for (SketchElement& e : elements) {
            auto h = add_entity(std::move(e.kind));
            if (!h) return std::unexpected(std::move(h).error());
            handles.push_back(*h);
        }
        return handles;
    }

    DocState& doc = documents_[active_];
    if (space() || doc.block_edit || current.refedit)
        return std::unexpected(sketch_refused("use editable model space"));
    auto lifecycle = records.begin_lifecycle(current);
    if (!lifecycle) return std::unexpected(sketch_refused(lifecycle.error().text()));
    if (current.parametric.settings.infer) {
        return std::unexpected(
            sketch_refused("turn off automatic constraint inference for web-linked sketch creation"));
    }
    auto primary = (*lifecycle)->creation_layer(0);
    if (!primary) return std::unexpected(sketch_refused(primary.error().text()));
    auto hole_layer = (*lifecycle)->creation_layer(1);
    if (!hole_layer) return std::unexpected(sketch_refused(hole_layer.error().text()));

    pd::Common common = current_common();
    if (const auto* v = current.header.get("CECOLOR_RGB"); v != nullptr && v->if_int() != nullptr) {
        const std::int64_t rgb = *v->if_int();
        common.color = plinwark_color::Color::true_color({static_cast<std::uint8_t>((rgb >> 16) & 255),
                                                          static_cast<std::uint8_t>((rgb >> 8) & 255),
                                                          static_cast<std::uint8_t>(rgb & 255)});
    }
    if (common.layer.view() != *primary || !default_but_layer(common)) {
        return std::unexpected(sketch_refused(
            "web-linked sketch tools require the primary current layer and ByLayer default object properties"));
    }
    if (elements.empty() || elements.size() > 2) {
        return std::unexpected(sketch_refused("use one sketch or one explicit ring pair"));
    }

    auto issued = (*lifecycle)->issued_ids();
    if (!issued) return std::unexpected(sketch_refused(issued.error().text()));
    auto reserved = doc.reserve_identified_ids(records, *issued, elements.size());
    if (!reserved) return std::unexpected(std::move(reserved).error());

    Drawing expected = current;
    std::vector<identity::CreatedRole> created;
    std::vector<Handle> handles;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SketchElement& e = elements[i];
        if (i >= reserved->size()) return std::unexpected(sketch_refused("missing fresh sketch identity"));
        const Handle h = take_handle(expected);
        pd::Common props = common;
        std::optional<std::string> outer_identity;
        if (e.role.kind == SketchRole::Kind::RingHole) {
            const std::size_t outer = e.role.outer;
            if (outer >= i || elements[outer].role.kind != SketchRole::Kind::Profile) {
                return std::unexpected(sketch_refused("ring inner needs its actual preceding outer"));
            }
            props.layer = *hole_layer;
            outer_identity = (*reserved)[outer];
        }
        expected.model.push(pd::Entity{h, std::move(props), e.kind});
        created.push_back(identity::CreatedRole{(*reserved)[i], e.name, e.kind, e.role, std::move(outer_identity)});
        handles.push_back(h);
    }

    auto produced = (*lifecycle)->create(created);
    if (!produced) return std::unexpected(sketch_refused(produced.error().text()));
    if (!(produced->model == expected.model) || produced->handseed != expected.handseed) {
        return std::unexpected(sketch_refused("typed creation differs from actual command output"));
    }
    auto d = doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    **d = std::move(*produced);
    return handles;
}

std::expected<Handle, EngineError> Session::add_sketch_entity(pd::EntityKind kind, SketchRole role, std::string name) {
    std::vector<SketchElement> one;
    one.push_back(SketchElement{std::move(kind), role, std::move(name)});
    auto handles = add_sketch_roles(std::move(one));
    if (!handles) return std::unexpected(std::move(handles).error());
    if (handles->empty()) return std::unexpected(EngineError::message("Sketch allocation unavailable"));
    return handles->front();
}

std::expected<std::vector<Handle>, EngineError> Session::add_sketch_ring(pd::EntityKind outer, pd::EntityKind inner) {
    std::vector<SketchElement> ring;
    ring.push_back(SketchElement{std::move(outer), SketchRole::profile(), "Ring"});
    ring.push_back(SketchElement{std::move(inner), SketchRole::ring_hole(0), "Ring hole"});
    return add_sketch_roles(std::move(ring));
}

bool Session::stale_sketch_draft(std::string_view command) const {
    if (!sketch_draft_ || sketch_draft_->command != command) return false;
    const DocState* doc = active_doc();
    if (doc == nullptr) return true;
    return doc->uid != sketch_draft_->uid || doc->revision != sketch_draft_->revision ||
           !ptr_eq(sketch_draft_->drawing, doc->drawing);
}

// ---------------------------------------------------------------- text

std::expected<Handle, EngineError> Session::add_text_entity(pd::EntityKind kind) {
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    DocState& doc = documents_[active_];
    const Drawing& current = *doc.drawing;
    if (!record_access::is_identified(current)) return add_entity(std::move(kind));

    if (doc.revision == std::numeric_limits<std::uint64_t>::max() || space() || doc.block_edit || current.refedit) {
        return std::unexpected(text_refused("use editable model space"));
    }
    const auto* text = kind.get_if<KindId::Text>();
    if (text == nullptr) return std::unexpected(text_refused("one single-line TEXT is required"));

    const record_access::RecordAccess& records = env_->records();
    auto lifecycle = records.begin_lifecycle(current);
    if (!lifecycle) return std::unexpected(text_refused(lifecycle.error().text()));
    auto layer = (*lifecycle)->text_creation(*text);
    if (!layer) return std::unexpected(text_refused(layer.error().text()));

    const pd::header::HVal* cecolor = current.header.get("CECOLOR");
    const std::int64_t color_index = cecolor != nullptr ? cecolor->as_i64().value_or(256) : 256;
    if (current.header.get("CECOLOR_RGB") != nullptr || color_index != 256) {
        return std::unexpected(text_refused("use ByLayer text color"));
    }
    const pd::Common common = current_common();
    if (common.layer.view() != *layer || !default_but_layer(common)) {
        return std::unexpected(text_refused("use the checked current layer and ByLayer object properties"));
    }

    auto issued = (*lifecycle)->issued_ids();
    if (!issued) return std::unexpected(text_refused(issued.error().text()));
    auto reserved = doc.reserve_identified_ids(records, *issued, 1);
    if (!reserved) return std::unexpected(std::move(reserved).error());
    if (reserved->empty()) return std::unexpected(text_refused("fresh text identity unavailable"));

    Drawing expected = current;
    const Handle h = take_handle(expected);
    expected.model.push(pd::Entity{h, common, kind});

    auto produced = (*lifecycle)->create_text(*text, h, reserved->back());
    if (!produced) return std::unexpected(text_refused(produced.error().text()));
    if (!(produced->model == expected.model) || produced->handseed != expected.handseed) {
        return std::unexpected(text_refused("typed creation differs from actual TEXT output"));
    }
    auto d = doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    **d = std::move(*produced);
    echo("Text added.");
    return h;
}

std::expected<Handle, EngineError> Session::complete_text_entity(pd::EntityKind kind) {
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    if (!record_access::is_identified(*documents_[active_].drawing)) return add_entity(std::move(kind));

    const DocState& doc = documents_[active_];
    const auto* text = kind.get_if<KindId::Text>();
    if (!sketch_draft_ || sketch_draft_->command != "text" || sketch_draft_->uid != doc.uid ||
        sketch_draft_->revision != doc.revision || !ptr_eq(sketch_draft_->drawing, doc.drawing) || text == nullptr) {
        return std::unexpected(EngineError::message(std::string(TEXT_DRAFT_CHANGED)));
    }
    const double height = text->height;
    plinwark_support::Shared<Drawing> before = doc.drawing;
    auto h = add_text_entity(std::move(kind));
    if (!h) return h;
    auto d = doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    (*d)->header.set("TEXTSIZE", pd::header::HVal::real(height));
    text_step_ =
        TextStepOutput{std::move(before), documents_[active_].drawing, sketch_draft_->uid, sketch_draft_->revision};
    return h;
}

std::optional<TextAdmission> Session::text_admission(const Running& running) const {
    if (!text_admission_ || running.name != "text" || !record_access::is_identified(*running.drawing)) {
        return std::nullopt;
    }
    if (!sketch_draft_ || sketch_draft_->command != "text" || sketch_draft_->uid != text_admission_->uid) {
        return std::nullopt;
    }
    if (!ptr_eq(text_admission_->drawing, running.drawing)) return std::nullopt;
    return text_admission_;
}

}  // namespace plinwark_engine
