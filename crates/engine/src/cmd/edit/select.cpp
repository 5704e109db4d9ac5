// The selection commands: select, selectall and ai_deselect.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cmd/edit/edit.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/select.hpp"

namespace plinwark_engine::cmd::edit {

namespace pd = plinwark_doc;
namespace select = snap::select;

namespace {

// Every element of the array read as a point; none when the value is not an
// array or an element is not a point.
std::optional<std::vector<Vec2>> all_points(const Json* value) {
    if (value == nullptr || !value->is_array()) return std::nullopt;
    std::vector<Vec2> out;
    for (const Json& v : value->as_array()) {
        const std::optional<Vec2> p = point_value(v);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

bool is_true(const Json* v) { return v != nullptr && v->is_bool() && v->as_bool(); }

Json count_reply(std::size_t n) {
    Json out = Json::object();
    out.set("selected", Json(static_cast<std::uint64_t>(n)));
    return out;
}

// The objects a `select` call names; none when no key applies and the
// targets are to be taken.
std::expected<std::optional<std::vector<Handle>>, EngineError> chosen(Session& session, const Json& params) {
    const Json* window = params.find("window");
    const Json* at = params.find("at");
    const Json* fence = params.find("fence");
    const std::optional<std::vector<Vec2>> corners = all_points(window);
    const std::optional<Vec2> point = at != nullptr ? point_value(*at) : std::nullopt;
    const std::optional<std::vector<Vec2>> path = all_points(fence);
    if (!corners && !point && !path) return std::optional<std::vector<Handle>>{};

    if (corners && corners->size() < 2) return std::unexpected(bad("select", "window needs 2 corners"));
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Space space = modify::edit_space(session);
    if (corners) {
        const Vec2 a = (*corners)[0];
        const Vec2 b = (*corners)[1];
        const plinwark_geom::Bounds2 rect{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)},
                                          {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
        return std::optional(select::select_window(*d, space, rect, is_true(params.find("crossing"))));
    }
    if (point) {
        double radius = 1.5 * session.settings().pickbox * session.pixel_size();
        if (const Json* aperture = params.find("aperture");
            aperture != nullptr && aperture->is_number() && std::isfinite(aperture->as_double())) {
            radius = aperture->as_double();
        }
        std::vector<Handle> hit;
        if (auto h = select::pick(*d, space, *point, radius)) hit.push_back(*h);
        return std::optional(std::move(hit));
    }
    return std::optional(select::select_fence(*d, space, *path));
}

}  // namespace

Ran run_select(Session& session, const Json& params) {
    bool add = false;
    std::optional<std::vector<Handle>> picked;
    if (params.is_object()) {
        if (is_true(params.find("clear"))) {
            session.set_selection({});
            return count_reply(0);
        }
        add = is_true(params.find("add"));
        auto found = chosen(session, params);
        if (!found) return std::unexpected(found.error());
        picked = std::move(*found);
    }
    if (!picked) {
        auto targets = cmd::targets(session, params);
        if (!targets) return std::unexpected(targets.error());
        picked = std::move(*targets);
    }
    std::vector<Handle> list = add ? session.selection() : std::vector<Handle>{};
    list.insert(list.end(), picked->begin(), picked->end());
    session.set_selection(std::move(list));
    const std::vector<Handle> now = session.selection();
    Json out = count_reply(now.size());
    out.set("handles", modify::hex_list(now));
    return out;
}

Ran run_selectall(Session& session, const Json& /*params*/) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    std::vector<Handle> all;
    if (const pd::store::EntityStore* store = d->space(modify::edit_space(session))) {
        for (const auto& e : *store) {
            if (d->is_visible(*e) && !modify::layer_locked(*d, *e)) all.push_back(e->handle);
        }
    }
    const std::size_t n = all.size();
    session.set_selection(std::move(all));
    return count_reply(n);
}

Ran run_deselect(Session& session, const Json& /*params*/) {
    session.set_selection({});
    return count_reply(0);
}

std::expected<Step, EngineError> SelectM::input(Session& session, Input input) {
    const machines::SelectOutcome outcome = phase_.feed(session, input);
    return outcome.kind == machines::SelectOutcome::Kind::Pending ? Step::Continue : Step::Done;
}

namespace {

std::expected<std::unique_ptr<Interactive>, EngineError> make_select(const Session&) {
    return std::make_unique<SelectM>();
}

}  // namespace

std::vector<CommandSpec> select_specs() {
    return {
        {.shortcut = "Cmd+A",
         .name = "selectall",
         .title = "Select All",
         .menu = {"Edit", "Select All"},
         .aliases = {"ai_selall"},
         .params = "",
         .available = &has_doc,
         .run = &run_selectall},
        {.name = "ai_deselect", .title = "Deselect All", .params = "{}", .available = &has_doc, .run = &run_deselect},
        {.name = "select",
         .title = "Select",
         .params = "{handles: [hex]} | {window: [[x,y],[x,y]], crossing?: bool} | {at: [x,y]} | {clear: true} | "
                   "{add?: bool}",
         .interactive = &make_select,
         .available = &has_doc,
         .run = &run_select},
    };
}

std::vector<CommandSpec> specs() {
    std::vector<CommandSpec> rows = undo_specs();
    for (auto part : {clip_specs(), select_specs()}) {
        rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return rows;
}

}  // namespace plinwark_engine::cmd::edit
