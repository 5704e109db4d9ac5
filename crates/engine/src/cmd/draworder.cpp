#include "cmd/draworder.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draworder {

namespace pd = plinwark_doc;
namespace unicode = plinwark_support::unicode;
using pd::entity::KindId;

namespace {

// The current space as the session names it; none for a layout that does
// not exist.
const pd::store::EntityStore* current_store(const Session& session, const pd::Drawing& d) {
    const std::optional<std::string> layout = session.space();
    if (!layout) return &d.model;
    for (const auto& l : d.layouts) {
        if (l.name == *layout) return &l.entities;
    }
    return nullptr;
}

pd::store::EntityStore* current_store_mut(const Session& session, pd::Drawing& d) {
    const std::optional<std::string> layout = session.space();
    if (!layout) return &d.model;
    for (auto& l : d.layouts) {
        if (l.name == *layout) return &l.entities;
    }
    return nullptr;
}

bool selects(Annotations filter, KindId kind) {
    const bool text = kind == KindId::Text || kind == KindId::MText;
    const bool dims = kind == KindId::Dimension;
    const bool leaders = kind == KindId::Leader || kind == KindId::MLeader;
    switch (filter) {
        case Annotations::Text:
            return text;
        case Annotations::Dimensions:
            return dims;
        case Annotations::Leaders:
            return leaders;
        case Annotations::All:
            return text || dims || leaders;
    }
    return false;
}

// The handles of the current space's entities that pass the test, in store
// order.
template <class Test>
std::expected<std::vector<Handle>, EngineError> collect(const Session& session, Test test) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    std::vector<Handle> out;
    if (const pd::store::EntityStore* store = current_store(session, *d)) {
        for (const auto& e : *store) {
            if (test(e->kind.id())) out.push_back(e->handle);
        }
    }
    return out;
}

Json moved_reply(std::uint64_t n) {
    Json out = Json::object();
    out.set("moved", Json(n));
    return out;
}

Ran moved_with_message(std::expected<std::uint64_t, EngineError> n, std::string_view form) {
    if (!n) return std::unexpected(n.error());
    Json out = moved_reply(*n);
    out.set("message", Json(fmt::format(fmt::runtime(form), *n)));
    return out;
}

std::optional<Annotations> annotations_word(std::string_view text) {
    const std::string w = unicode::ascii_lower(unicode::trim(text));
    if (w == "text" || w == "t") return Annotations::Text;
    if (w == "dimensions" || w == "d") return Annotations::Dimensions;
    if (w == "leaders" || w == "l") return Annotations::Leaders;
    if (w == "all" || w == "a") return Annotations::All;
    return std::nullopt;
}

Ran run_preset(Session& session, const Json& params, std::string_view command, DrawOrder order) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto refs = reference(session, command, params);
    if (!refs) return std::unexpected(refs.error());
    auto n = reorder(session, *targets, order, *refs);
    if (!n) return std::unexpected(n.error());
    return moved_reply(*n);
}

Ran run_filter(Session& session, Annotations filter) { return annotations_to_front(session, filter); }

}  // namespace

std::expected<std::uint64_t, EngineError> reorder(Session& session, std::span<const Handle> objects, DrawOrder order,
                                                  std::span<const Handle> references) {
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (current_store(session, *session.drawing()) == nullptr) return 0;
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::store::EntityStore* store = current_store_mut(session, **writable);
    if (store == nullptr) return 0;

    std::unordered_map<std::uint64_t, std::size_t> position;
    position.reserve(store->len());
    std::size_t i = 0;
    for (const auto& e : *store) position.emplace(e->handle.value, i++);

    std::vector<std::pair<std::size_t, Handle>> moving;
    for (const Handle h : objects) {
        if (auto it = position.find(h.value); it != position.end()) moving.emplace_back(it->second, h);
    }
    std::ranges::sort(moving, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.value < b.second.value;
    });
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    const auto is_moving = [&](Handle h) {
        return std::ranges::any_of(moving, [&](const auto& m) { return m.second == h; });
    };

    std::vector<std::pair<std::size_t, Handle>> refs;
    if (order == DrawOrder::Above || order == DrawOrder::Under) {
        for (const Handle h : references) {
            auto it = position.find(h.value);
            if (it != position.end() && !is_moving(h)) refs.emplace_back(it->second, h);
        }
        if (refs.empty()) return std::unexpected(EngineError::message("no reference objects"));
    }

    switch (order) {
        case DrawOrder::Front:
            for (const auto& m : moving) store->bring_to_front(m.second);
            break;
        case DrawOrder::Back:
            for (auto it = moving.rbegin(); it != moving.rend(); ++it) store->send_to_back(it->second);
            break;
        case DrawOrder::Above: {
            Handle anchor = std::ranges::max(refs).second;
            for (const auto& m : moving) {
                store->move_next_to(m.second, anchor, true);
                anchor = m.second;
            }
            break;
        }
        case DrawOrder::Under: {
            const Handle anchor = std::ranges::min(refs).second;
            for (const auto& m : moving) store->move_next_to(m.second, anchor, false);
            break;
        }
    }
    return moving.size();
}

std::expected<std::vector<Handle>, EngineError> reference(const Session& session, std::string_view command,
                                                          const Json& params) {
    const Json* r = params.is_object() ? params.find("reference") : nullptr;
    if (r == nullptr || r->is_null()) return std::unexpected(bad(command, "`reference` (object handles) is required"));
    Json as_handles = Json::object();
    as_handles.set("handles", *r);
    // The same reading as the `handles` member of the targets.
    return cmd::targets(session, as_handles);
}

Ran annotations_to_front(Session& session, Annotations filter) {
    auto handles = collect(session, [&](KindId k) { return selects(filter, k); });
    if (!handles) return std::unexpected(handles.error());
    return moved_with_message(reorder(session, *handles, DrawOrder::Front, {}), "{} object(s) brought to front.");
}

Ran run_draworder(Session& session, const Json& params) {
    DrawOrder order = DrawOrder::Back;
    const Json* o = params.is_object() ? params.find("order") : nullptr;
    if (o != nullptr && !o->is_null()) {
        const std::string w = o->is_string() ? unicode::ascii_lower(unicode::trim(o->as_string())) : std::string();
        if (w == "front") {
            order = DrawOrder::Front;
        } else if (w == "back") {
            order = DrawOrder::Back;
        } else if (w == "above") {
            order = DrawOrder::Above;
        } else if (w == "under") {
            order = DrawOrder::Under;
        } else {
            return std::unexpected(
                bad("draworder", fmt::format(R"(`order` must be "front", "back", "above" or "under", got {})",
                                             plinwark_support::json::print(*o))));
        }
    }
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    std::vector<Handle> refs;
    if (order == DrawOrder::Above || order == DrawOrder::Under) {
        auto r = reference(session, "draworder", params);
        if (!r) return std::unexpected(r.error());
        refs = std::move(*r);
    }
    auto n = reorder(session, *targets, order, refs);
    if (!n) return std::unexpected(n.error());
    return moved_reply(*n);
}

Ran run_front(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (auto n = reorder(session, *targets, DrawOrder::Front, {}); !n) return std::unexpected(n.error());
    return Json();
}

Ran run_back(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (auto n = reorder(session, *targets, DrawOrder::Back, {}); !n) return std::unexpected(n.error());
    return Json();
}

Ran run_above(Session& session, const Json& params) {
    return run_preset(session, params, "draworder.above", DrawOrder::Above);
}

Ran run_under(Session& session, const Json& params) {
    return run_preset(session, params, "draworder.under", DrawOrder::Under);
}

Ran run_texttofront(Session& session, const Json& params) {
    Annotations filter = Annotations::All;
    const Json* o = params.is_object() ? params.find("objects") : nullptr;
    if (o != nullptr && !o->is_null()) {
        const std::string w = o->is_string() ? unicode::ascii_lower(unicode::trim(o->as_string())) : std::string();
        if (w == "text") {
            filter = Annotations::Text;
        } else if (w == "dimensions") {
            filter = Annotations::Dimensions;
        } else if (w == "leaders") {
            filter = Annotations::Leaders;
        } else if (w == "all") {
            filter = Annotations::All;
        } else {
            return std::unexpected(
                bad("texttofront", fmt::format(R"(`objects` must be "text", "dimensions", "leaders" or "all", got {})",
                                               plinwark_support::json::print(*o))));
        }
    }
    return annotations_to_front(session, filter);
}

Ran run_hatchtoback(Session& session, const Json& /*params*/) {
    auto handles = collect(session, [](KindId k) { return k == KindId::Hatch; });
    if (!handles) return std::unexpected(handles.error());
    return moved_with_message(reorder(session, *handles, DrawOrder::Back, {}), "{} hatch object(s) sent to back.");
}

// ---- DrawOrderM

std::expected<Step, EngineError> DrawOrderM::begin(Session& session) {
    phase_ = machines::SelectPhase::begin(session);
    if (phase_.finished) return selected(session, phase_.handles);
    return Step::Continue;
}

Step DrawOrderM::selected(Session& session, std::vector<Handle> objects) {
    objects_ = std::move(objects);
    if (!preset_) {
        state_ = 1;
        return Step::Continue;
    }
    order_ = *preset_;
    if (order_ == DrawOrder::Front || order_ == DrawOrder::Back) return finish(session, {});
    phase_ = machines::SelectPhase{};
    state_ = 2;
    return Step::Continue;
}

Step DrawOrderM::finish(Session& session, std::vector<Handle> references) {
    if (auto n = reorder(session, objects_, order_, references); !n) session.echo(n.error().message());
    session.set_selection({});
    return Step::Done;
}

Prompt DrawOrderM::prompt(Session& /*session*/) const {
    if (state_ == 1) {
        return Prompt::make("Enter object ordering option", Accept{.text = true, .enter = true})
            .kw({"Above objects", "Under objects", "Front", "Back"})
            .with_default("Back");
    }
    if (state_ == 2 && !phase_.removing) {
        return Prompt::make("Select reference objects", Accept{.point = true, .select = true, .enter = true});
    }
    return phase_.prompt();
}

std::expected<Step, EngineError> DrawOrderM::input(Session& session, Input input) {
    if (state_ == 1) {
        std::string w;
        if (const auto* k = input.get<Input::Keyword>()) {
            w = unicode::ascii_lower(unicode::trim(k->text));
        } else if (const auto* t = input.get<Input::Text>()) {
            w = unicode::ascii_lower(unicode::trim(t->text));
        } else if (input.is<Input::Enter>()) {
            w = "back";
        } else {
            return Step::Continue;
        }
        if (w == "above objects" || w == "above" || w == "a" || w == "under objects" || w == "under" || w == "u") {
            order_ = w.front() == 'a' ? DrawOrder::Above : DrawOrder::Under;
            phase_ = machines::SelectPhase{};
            state_ = 2;
            return Step::Continue;
        }
        if (w == "front" || w == "f") {
            order_ = DrawOrder::Front;
            return finish(session, {});
        }
        if (w == "back" || w == "b") {
            order_ = DrawOrder::Back;
            return finish(session, {});
        }
        session.echo("Invalid option keyword.");
        return Step::Continue;
    }
    machines::SelectOutcome outcome = phase_.feed(session, input);
    switch (outcome.kind) {
        case machines::SelectOutcome::Kind::Pending:
            return Step::Continue;
        case machines::SelectOutcome::Kind::Empty:
            if (state_ == 2) session.set_selection({});
            return Step::Done;
        case machines::SelectOutcome::Kind::Selected:
            break;
    }
    if (state_ == 2) return finish(session, std::move(outcome.handles));
    session.set_selection({});
    return selected(session, std::move(outcome.handles));
}

// ---- TextToFrontM

Prompt TextToFrontM::prompt(Session& /*session*/) const {
    return Prompt::make("Bring to front", Accept{.text = true, .enter = true})
        .kw({"Text", "Dimensions", "Leaders", "All"})
        .with_default("All");
}

std::expected<Step, EngineError> TextToFrontM::input(Session& session, Input input) {
    std::optional<Annotations> filter;
    if (const auto* k = input.get<Input::Keyword>()) {
        filter = annotations_word(k->text);
    } else if (const auto* t = input.get<Input::Text>()) {
        filter = annotations_word(t->text);
        if (!filter) {
            session.echo("Invalid option keyword.");
            return Step::Continue;
        }
    } else if (input.is<Input::Enter>()) {
        filter = Annotations::All;
    }
    if (!filter) return Step::Continue;
    auto ran = annotations_to_front(session, *filter);
    if (!ran) return std::unexpected(ran.error());
    if (const Json* m = ran->find("message"); m != nullptr && m->is_string()) session.echo(m->as_string());
    return Step::Done;
}

// ---- the table

namespace {

using Built = std::expected<std::unique_ptr<Interactive>, EngineError>;

Built make_draworder(const Session&) { return std::make_unique<DrawOrderM>(); }
Built make_above(const Session&) { return std::make_unique<DrawOrderM>(DrawOrder::Above); }
Built make_under(const Session&) { return std::make_unique<DrawOrderM>(DrawOrder::Under); }
Built make_front(const Session&) { return machines::select_run("draworder.front", "DRAWORDER"); }
Built make_back(const Session&) { return machines::select_run("draworder.back", "DRAWORDER"); }
Built make_texttofront(const Session&) { return std::make_unique<TextToFrontM>(); }

Ran run_text(Session& s, const Json&) { return run_filter(s, Annotations::Text); }
Ran run_dimensions(Session& s, const Json&) { return run_filter(s, Annotations::Dimensions); }
Ran run_leaders(Session& s, const Json&) { return run_filter(s, Annotations::Leaders); }
Ran run_all(Session& s, const Json&) { return run_filter(s, Annotations::All); }

}  // namespace

std::vector<CommandSpec> specs() {
    constexpr std::string_view MOVED = "{} → {moved}";
    return {
        drawing_command(
            "draworder", "Draw Order", {}, {"dr"},
            R"({handles?, order?: "front"|"back"|"above"|"under" (default back), reference?: [hex] (above/under)} → {moved})",
            &make_draworder, &run_draworder),
        drawing_command("draworder.front", "Bring to Front", {"Tools", "Draw Order", "Bring to Front"}, {},
                        "{handles?}", &make_front, &run_front),
        drawing_command("draworder.back", "Send to Back", {"Tools", "Draw Order", "Send to Back"}, {}, "{handles?}",
                        &make_back, &run_back),
        drawing_command("draworder.above", "Bring Above Objects", {"Tools", "Draw Order", "Bring Above Objects"}, {},
                        "{handles?, reference: [hex]}", &make_above, &run_above),
        drawing_command("draworder.under", "Send Under Objects", {"Tools", "Draw Order", "Send Under Objects"}, {},
                        "{handles?, reference: [hex]}", &make_under, &run_under),
        drawing_command("texttofront", "Bring Annotations to Front", {}, {},
                        R"({objects?: "text"|"dimensions"|"leaders"|"all" (default all)} → {moved})", &make_texttofront,
                        &run_texttofront),
        drawing_command("texttofront.text", "Text Objects Only",
                        {"Tools", "Draw Order", "Bring Annotations to Front", "Text Objects Only"}, {}, MOVED, nullptr,
                        &run_text),
        drawing_command("texttofront.dimensions", "Dimension Objects Only",
                        {"Tools", "Draw Order", "Bring Annotations to Front", "Dimension Objects Only"}, {}, MOVED,
                        nullptr, &run_dimensions),
        drawing_command("texttofront.leaders", "Leaders Only",
                        {"Tools", "Draw Order", "Bring Annotations to Front", "Leaders Only"}, {}, MOVED, nullptr,
                        &run_leaders),
        drawing_command("texttofront.all", "All Annotation Objects",
                        {"Tools", "Draw Order", "Bring Annotations to Front", "All Annotation Objects"}, {}, MOVED,
                        nullptr, &run_all),
        drawing_command("hatchtoback", "Send Hatches to Back", {"Tools", "Draw Order", "Send Hatches to Back"}, {},
                        MOVED, nullptr, &run_hatchtoback),
    };
}

}  // namespace plinwark_engine::cmd::draworder
