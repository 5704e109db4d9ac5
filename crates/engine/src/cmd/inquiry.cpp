#include "cmd/inquiry.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::inquiry {

namespace {

namespace json = plinwark_support::json;
using Ran = std::expected<json::Value, EngineError>;

constexpr std::uint64_t DEFAULT_LIMIT = 200;
constexpr std::size_t UNDO_LABELS = 20;

json::Value number(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); }

json::Value point(double x, double y) {
    json::Value p = json::Value::array();
    p.push(number(x));
    p.push(number(y));
    return p;
}

json::Value names_of(const auto& records) {
    json::Value out = json::Value::array();
    for (const auto& r : records) out.push(r.name);
    return out;
}

// One entity as the inspection lists it: handle, kind's display name,
// layer, colour, transparency and the kind record's JSON form.
json::Value entity_summary(const plinwark_doc::entity::Entity& e) {
    json::Value v = json::Value::object();
    v.set("color", e.common.color.name());
    v.set("geometry", json::to_value(e.kind));
    v.set("handle", e.handle.hex());
    v.set("layer", e.common.layer.str());
    const auto& t = e.common.transparency;
    v.set("transparency", t.kind == plinwark_doc::entity::Transparency::Kind::Percent
                              ? json::Value(static_cast<std::uint64_t>(t.percent))
                              : json::Value(t.name()));
    v.set("type", e.kind.type_name());
    return v;
}

Ran run_inspect(Session& session, const json::Value& params) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    const json::Value* limit_value = params.is_object() ? params.find("limit") : nullptr;
    const std::uint64_t limit = limit_value != nullptr && limit_value->type() == json::Value::Type::UInt
                                    ? limit_value->as_uint()
                                    : DEFAULT_LIMIT;
    const json::Value* entities_value = params.is_object() ? params.find("entities") : nullptr;
    const bool with_entities = !(entities_value != nullptr && entities_value->is_bool() && !entities_value->as_bool());

    const plinwark_doc::Drawing& d = *doc->drawing;
    const plinwark_doc::Space& space = doc->space;
    const plinwark_doc::store::EntityStore* store = d.space(space);

    json::Value v = json::Value::object();
    v.set("title", doc->name);
    v.set("path", doc->path ? json::Value(doc->path->string()) : json::Value(nullptr));
    v.set("dirty", summary_entry(*doc, 0, 0).find("dirty")->as_bool());
    v.set("blockEditor", doc->block_edit ? json::Value(doc->block_edit->name) : json::Value(nullptr));
    v.set("space", space.kind == plinwark_doc::Space::Kind::Model ? std::string("Model") : space.layout);

    std::uint64_t total = d.model.len();
    for (const auto& layout : d.layouts) total += layout.entities.len();
    v.set("entityCount", total);

    std::map<std::string, std::uint64_t> counts;
    if (store != nullptr)
        for (const auto& e : *store) ++counts[std::string(e->kind.type_name())];
    json::Value counted = json::Value::object();
    for (const auto& [name, n] : counts) counted.set(name, n);
    v.set("counts", std::move(counted));

    const auto box = d.extents(space);
    if (box.is_empty()) {
        v.set("extents", nullptr);
    } else {
        json::Value ext = json::Value::array();
        ext.push(point(box.min.x, box.min.y));
        ext.push(point(box.max.x, box.max.y));
        v.set("extents", std::move(ext));
    }

    json::Value layers = json::Value::array();
    for (const auto& l : d.layers) {
        json::Value o = json::Value::object();
        o.set("color", l.color.name());
        o.set("frozen", l.frozen);
        o.set("linetype", l.linetype);
        o.set("locked", l.locked);
        o.set("name", l.name);
        o.set("on", l.on);
        layers.push(std::move(o));
    }
    v.set("layers", std::move(layers));
    const auto* clayer = d.header.get("CLAYER");
    v.set("currentLayer", clayer != nullptr && clayer->if_str() != nullptr ? *clayer->if_str() : std::string("0"));
    v.set("linetypes", names_of(d.linetypes));
    v.set("textStyles", names_of(d.text_styles));
    v.set("dimStyles", names_of(d.dim_styles));

    json::Value blocks = json::Value::array();
    for (const auto& [name, block] : d.blocks)
        if (!name.starts_with('*')) blocks.push(name);
    v.set("blocks", std::move(blocks));
    v.set("layouts", names_of(d.layouts));

    json::Value selection = json::Value::array();
    for (const auto& h : doc->selection) selection.push(h.hex());
    v.set("selection", std::move(selection));

    json::Value undo = json::Value::array();
    for (std::size_t i = 0; i < doc->undo.size() && i < UNDO_LABELS; ++i)
        undo.push(doc->undo[doc->undo.size() - 1 - i].label);
    v.set("undo", std::move(undo));

    const View view = doc->view();
    json::Value shown = json::Value::object();
    shown.set("center", point(view.center.x, view.center.y));
    shown.set("height", number(view.height));
    v.set("view", std::move(shown));

    json::Value sections = json::Value::object();
    std::uint64_t skipped = 0;
    for (const auto& [name, n] : d.skipped_records) {
        sections.set(name, n);
        skipped = n > std::numeric_limits<std::uint64_t>::max() - skipped ? std::numeric_limits<std::uint64_t>::max()
                                                                          : skipped + n;
    }
    json::Value skipped_value = json::Value::object();
    skipped_value.set("count", skipped);
    skipped_value.set("sections", std::move(sections));
    v.set("skipped", std::move(skipped_value));

    if (with_entities && store != nullptr) {
        json::Value list = json::Value::array();
        std::uint64_t n = 0;
        for (const auto& e : *store) {
            if (n++ == limit) break;
            list.push(entity_summary(*e));
        }
        v.set("entities", std::move(list));
    }
    return v;
}

}  // namespace

// The module's records in table order: dist, id, list, area, time, status,
// drawing.inspect, entities, texts, countlist, counttable, count, then the
// region commands union and intersect (select-then-run machines titled UNION
// and INTERSECT), subtract (SubtractM) and massprop (a select-then-run
// machine titled MASSPROP). Each enters the list with its target; only
// drawing.inspect exists so far.
std::vector<CommandSpec> specs() {
    return {
        {.name = "drawing.inspect",
         .title = "Inspect Drawing",
         .params = "{entities?: bool (default true), limit?: n (default 200)}",
         .run = &run_inspect},
    };
}

}  // namespace plinwark_engine::cmd::inquiry
