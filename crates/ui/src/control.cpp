#include "plinwark_ui/control.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "plinwark_dxf/version.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_io/dispatch.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_render/options.hpp"
#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"
#include "plinwark_ui/opening.hpp"

namespace plinwark_ui::control {

namespace uni = plinwark_support::unicode;

// ---- reply channel

ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
    if (this != &other) {
        drop();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

ReplySender::~ReplySender() { drop(); }

void ReplySender::drop() {
    if (!slot_) return;
    {
        std::lock_guard lock(slot_->mutex);
        slot_->sender_gone = true;
    }
    slot_->cv.notify_all();
    slot_.reset();
}

void ReplySender::send(json::Value value) {
    if (!slot_) return;
    {
        std::lock_guard lock(slot_->mutex);
        if (!slot_->value) slot_->value = std::move(value);
        slot_->sender_gone = true;
    }
    slot_->cv.notify_all();
    slot_.reset();
}

std::pair<ControlRequest, PendingReply> ControlRequest::make(std::string method, json::Value params) {
    auto slot = std::make_shared<detail::ReplySlot>();
    auto state = std::make_shared<std::atomic<std::uint8_t>>(WAITING);
    return {ControlRequest{std::move(method), std::move(params), ReplySender(slot), state}, PendingReply{slot, state}};
}

bool ControlRequest::claim() {
    std::uint8_t expected = WAITING;
    return state->compare_exchange_strong(expected, TAKEN);
}

namespace {

json::Value timeout_reply(std::string_view state) {
    json::Value v = json::Value::object();
    v.set("error", "timeout");
    v.set("ok", false);
    v.set("state", state);
    return v;
}

}  // namespace

json::Value PendingReply::wait(std::chrono::milliseconds deadline) && {
    {
        std::unique_lock lock(slot->mutex);
        slot->cv.wait_for(lock, deadline, [&] { return slot->value.has_value() || slot->sender_gone; });
        if (slot->value) return std::move(*slot->value);
    }
    std::uint8_t expected = WAITING;
    if (state->compare_exchange_strong(expected, ABANDONED)) return timeout_reply("not-run");
    std::lock_guard lock(slot->mutex);
    if (slot->value) return std::move(*slot->value);
    return timeout_reply("may-have-run");
}

// ---- request channel

bool RequestSender::send(ControlRequest request) const {
    std::lock_guard lock(q_->mutex);
    if (q_->receiver_gone) return false;
    q_->items.push_back(std::move(request));
    return true;
}

RequestReceiver::~RequestReceiver() {
    if (!q_) return;
    std::deque<ControlRequest> dropped;
    {
        std::lock_guard lock(q_->mutex);
        q_->receiver_gone = true;
        dropped.swap(q_->items);
    }
}

std::optional<ControlRequest> RequestReceiver::try_recv() {
    if (!q_) return std::nullopt;
    std::lock_guard lock(q_->mutex);
    if (q_->items.empty()) return std::nullopt;
    ControlRequest r = std::move(q_->items.front());
    q_->items.pop_front();
    return r;
}

std::pair<RequestSender, RequestReceiver> channel() {
    auto q = std::make_shared<detail::Queue>();
    return {RequestSender(q), RequestReceiver(q)};
}

// ---- replies

json::Value ok(json::Value result) {
    json::Value v = json::Value::object();
    v.set("ok", true);
    v.set("result", std::move(result));
    return v;
}

json::Value error(std::string_view text) {
    json::Value v = json::Value::object();
    v.set("error", text);
    v.set("ok", false);
    return v;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += ALPHABET[(n >> 6) & 63];
        out += ALPHABET[n & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) n |= bytes[i + 1] << 8;
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += rest == 2 ? ALPHABET[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// ---- injected input

std::vector<Injected> take_batch(std::deque<Injected>& queue) {
    std::vector<Injected> batch;
    if (queue.empty()) return batch;
    if (std::holds_alternative<PointerMove>(queue.front()) || std::holds_alternative<PointerButton>(queue.front())) {
        batch.push_back(std::move(queue.front()));
        queue.pop_front();
        return batch;
    }
    while (!queue.empty()) {
        Injected ev = std::move(queue.front());
        queue.pop_front();
        const auto* key = std::get_if<KeyPress>(&ev);
        const bool release = key != nullptr && !key->pressed;
        batch.push_back(std::move(ev));
        if (release) break;
    }
    return batch;
}

// ---- observed widgets and the menu tree

void record_widget(std::vector<Widget>& registry, std::string_view label, std::string_view role, float x, float y,
                   float w, float h, bool enabled, std::optional<bool> selected, std::uint32_t id) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return;
    // Keep at most MAX_LABEL_CHARS characters, cut at a character boundary.
    std::size_t end = 0;
    for (std::size_t chars = 0; end < label.size() && chars < MAX_LABEL_CHARS; ++chars) {
        ++end;
        while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) ++end;
    }
    registry.push_back(
        Widget{std::string(label.substr(0, end)), std::string(role), x, y, w, h, enabled, true, selected, id});
}

json::Value widget_json(const Widget& w, std::size_t index) {
    json::Value v = json::Value::object();
    v.set("enabled", w.enabled);
    v.set("id", fmt::format("{:08x}", w.id));
    v.set("index", static_cast<std::uint64_t>(index));
    v.set("label", w.label);
    json::Value rect = json::Value::array();
    for (float f : {w.x, w.y, w.w, w.h}) rect.push(static_cast<double>(f));
    v.set("rect", std::move(rect));
    v.set("role", w.role);
    v.set("selected", w.selected ? json::Value(*w.selected) : json::Value(nullptr));
    v.set("visible", w.visible);
    return v;
}

const std::vector<MenuEntry>& menu_tree() {
    static const std::vector<MenuEntry> tree = {
        {"File",
         "",
         "",
         {{"New", "new", "", {}}, {"Open...", "open", "", {}}, {"", "", "", {}}, {"Quit", "ui.quit", "", {}}}},
        {"View",
         "",
         "",
         {{"Zoom Extents", "ui.zoom.extents", "", {}}, {"Command History", "ui.toggle.history", "F2", {}}}},
        {"Help", "", "", {{"About TARKO Brenk", "about", "", {}}}},
    };
    return tree;
}

json::Value menu_json(const MenuEntry& entry, const CadApp& app) {
    json::Value v = json::Value::object();
    v.set("label", entry.label);
    if (!entry.children.empty()) {
        json::Value children = json::Value::array();
        for (const MenuEntry& c : entry.children)
            if (!c.label.empty()) children.push(menu_json(c, app));
        v.set("children", std::move(children));
        return v;
    }
    v.set("command", entry.command);
    v.set("enabled", true);
    v.set("shortcut", entry.shortcut.empty() ? json::Value(nullptr) : json::Value(entry.shortcut));
    if (auto checked = app.menu_checked(entry)) v.set("checked", *checked);
    return v;
}

// ---- the method table

const std::vector<MethodInfo>& methods() {
    static const std::vector<MethodInfo> table = {
        {"ping", "{}", false},
        {"control.methods", "{}", false},
        {"cmdline.input", "{line}", false},
        {"cmdline.script", "{script}", false},
        {"cmdline.key", "{key | text}", false},
        {"cmdline.state", "{history?}", false},
        {"engine.execute", "{command, params?}", false},
        {"engine.commands", "{}", false},
        {"drawing.inspect", "{entities?, limit?}", false},
        {"ui.inspect", "{}", false},
        {"ui.elements", "{label?, contains?, role?, visibleOnly?}", true},
        {"ui.menu.list", "{}", false},
        {"ui.menu.invoke", "{command | path}", false},
        {"ui.pointer", "{event, x?, y?, button?, modifiers?}", true},
        {"ui.click", "{x, y | label, role?, index?; button?, modifiers?, count?}", true},
        {"ui.move", "{x, y | label, role?, index?}", true},
        {"ui.drag", "{from | fromLabel, to, steps?, button?, modifiers?}", true},
        {"ui.scroll", "{dy, dx?, x?, y?, modifiers?}", true},
        {"ui.key", "{key, modifiers?, action?}", true},
        {"ui.text", "{text}", true},
        {"ui.set", "{UiState members}", false},
        {"ui.resize", "{width, height}", true},
        {"ui.focus", "{}", true},
        {"ui.screenshot", "{path?}", true},
        {"ui.render", "{window?, extents?, width?, height?, path?}", false},
        {"app.open", "{path | data, name?}", false},
        {"app.save", "{path?, version?, binary?}", false},
        {"app.quit", "{force?}", false},
    };
    return table;
}

namespace {

using Result = std::expected<json::Value, std::string>;

constexpr std::size_t MAX_TEXT_CHARS = 65'536;

// The history lines appended since the history had `before` lines; the
// history drops its oldest 1000 lines when it overflows.
json::Value echo_since(const CadApp& app, std::size_t before) {
    const auto& h = app.session.history();
    std::size_t n = h.size() >= before ? h.size() - before : h.size() - std::min(h.size(), before - 1000);
    n = std::min(n, h.size());
    json::Value out = json::Value::array();
    for (std::size_t i = h.size() - n; i < h.size(); ++i) out.push(h[i]);
    return out;
}

const json::Value* member(const json::Value& params, std::string_view key) {
    const json::Value* v = params.is_object() ? params.find(key) : nullptr;
    return v != nullptr && !v->is_null() ? v : nullptr;
}

std::expected<std::string, std::string> required_string(const json::Value& params, std::string_view key) {
    const json::Value* v = member(params, key);
    if (v == nullptr) return std::unexpected(fmt::format("`{}` is required", key));
    if (!v->is_string()) return std::unexpected(fmt::format("`{}` must be a string", key));
    return v->as_string();
}

std::expected<std::optional<double>, std::string> optional_number(const json::Value& params, std::string_view key) {
    const json::Value* v = member(params, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number() || !std::isfinite(v->as_double()))
        return std::unexpected(fmt::format("`{}` must be a number", key));
    return v->as_double();
}

Result with_echo(CadApp& app, std::size_t before) {
    json::Value state = cmdline_state(app, 0);
    state.set("echo", echo_since(app, before));
    return state;
}

// ---- B. command line

Result cmdline_input(CadApp& app, const json::Value& params) {
    auto line = required_string(params, "line");
    if (!line) return std::unexpected(line.error());
    if (line->find('\n') != std::string::npos) return std::unexpected("`line` must be one line; use cmdline.script");
    const std::size_t before = app.session.history().size();
    if (auto err = app.cmdline(*line)) return std::unexpected(*err);
    return with_echo(app, before);
}

Result cmdline_script(CadApp& app, const json::Value& params) {
    auto text = required_string(params, "script");
    if (!text) return std::unexpected(text.error());
    const std::size_t before = app.session.history().size();
    if (auto r = app.session.script(*text); !r) return std::unexpected(r.error().message());
    return with_echo(app, before);
}

Result cmdline_key(CadApp& app, const json::Value& params) {
    const json::Value* key = member(params, "key");
    const json::Value* text = member(params, "text");
    if ((key == nullptr) == (text == nullptr)) return std::unexpected("give either `key` or `text`");
    std::vector<input::Event> events;
    if (key != nullptr) {
        static constexpr std::pair<std::string_view, input::Key> KEYS[] = {
            {"Enter", input::Key::Enter},   {"Escape", input::Key::Escape}, {"Tab", input::Key::Tab},
            {"Up", input::Key::Up},         {"Down", input::Key::Down},     {"Backspace", input::Key::Backspace},
            {"Delete", input::Key::Delete}, {"Space", input::Key::Other},
        };
        const auto* found = key->is_string()
                                ? std::ranges::find_if(KEYS, [&](const auto& k) { return k.first == key->as_string(); })
                                : std::end(KEYS);
        if (found == std::end(KEYS))
            return std::unexpected("`key` must be one of Enter, Escape, Tab, Up, Down, Backspace, Delete, Space");
        if (found->first == "Space") {
            events.emplace_back(input::TextEvent{" "});
        } else {
            events.emplace_back(input::KeyEvent{found->second, true, false, {}});
            events.emplace_back(input::KeyEvent{found->second, false, false, {}});
        }
    } else {
        if (!text->is_string()) return std::unexpected("`text` must be a string");
        for (auto& ev : input::typed(text->as_string())) events.push_back(std::move(ev));
    }
    const std::size_t before = app.session.history().size();
    app.feed_command_line(events);
    return with_echo(app, before);
}

// ---- C. engine

Result engine_execute(CadApp& app, const json::Value& params) {
    auto name = required_string(params, "command");
    if (!name) return std::unexpected(name.error());
    const json::Value* inner = params.find("params");
    std::string lower = uni::ascii_lower(*name);
    lower = app.session.commands().resolve_alias(lower);
    return app.run_with_error_style(lower, inner != nullptr ? *inner : json::Value(nullptr), false);
}

json::Value info_json(const plinwark_engine::cmd::CommandInfo& info) {
    json::Value v = json::Value::object();
    json::Value aliases = json::Value::array();
    for (const auto& a : info.aliases) aliases.push(a);
    json::Value menu = json::Value::array();
    for (const auto& m : info.menu) menu.push(m);
    v.set("aliases", std::move(aliases));
    if (info.disabled_reason) v.set("disabledReason", *info.disabled_reason);
    v.set("enabled", info.enabled);
    v.set("id", info.id);
    v.set("interactive", info.interactive);
    v.set("label", info.label);
    v.set("menu", std::move(menu));
    v.set("params", info.params);
    v.set("shortcut", info.shortcut ? json::Value(*info.shortcut) : json::Value(nullptr));
    return v;
}

Result engine_commands(CadApp& app) {
    json::Value list = json::Value::array();
    for (const auto& spec : app.session.commands().command_specs()) list.push(info_json(spec.info(app.session)));
    json::Value out = json::Value::object();
    out.set("commands", std::move(list));
    return out;
}

// ---- E. injected input

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, super = false;
};

std::expected<Modifiers, std::string> modifiers_of(const json::Value& params) {
    Modifiers m;
    const json::Value* list = member(params, "modifiers");
    if (list == nullptr) return m;
    if (!list->is_array()) return std::unexpected("`modifiers` must be an array");
    for (const json::Value& item : list->as_array()) {
        const std::string name = item.is_string() ? item.as_string() : json::print(item);
        if (name == "shift")
            m.shift = true;
        else if (name == "ctrl" || name == "command")
            m.ctrl = true;  // the platform's shortcut key is Ctrl here
        else if (name == "alt")
            m.alt = true;
        else
            return std::unexpected(fmt::format("unknown modifier \"{}\" (shift, ctrl, alt or command)", name));
    }
    return m;
}

std::expected<int, std::string> button_of(const json::Value& params) {
    const json::Value* b = member(params, "button");
    if (b == nullptr) return 0;
    const std::string name = b->is_string() ? b->as_string() : json::print(*b);
    if (name == "primary") return 0;
    if (name == "secondary") return 1;
    if (name == "middle") return 2;
    return std::unexpected(fmt::format("unknown button \"{}\" (primary, secondary or middle)", name));
}

bool known_key(std::string_view name) {
    static constexpr std::string_view NAMED[] = {
        "Enter",      "Escape",      "Tab",          "Backspace", "Delete",     "Insert", "Space",
        "Up",         "Down",        "Left",         "Right",     "Home",       "End",    "PageUp",
        "PageDown",   "Minus",       "Equal",        "Comma",     "Period",     "Slash",  "Semicolon",
        "Apostrophe", "LeftBracket", "RightBracket", "Backslash", "GraveAccent"};
    if (std::ranges::find(NAMED, name) != std::end(NAMED)) return true;
    if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 12 && name[1] != '0';
    }
    return false;
}

std::expected<void, std::string> queue(CadApp& app, std::vector<Injected> events) {
    if (app.injected.size() + events.size() > MAX_QUEUED_INPUT)
        return std::unexpected("too much input is queued; wait until it is fed");
    for (auto& ev : events) app.injected.push_back(std::move(ev));
    if (app.host.repaint) app.host.repaint();
    return {};
}

json::Value queued_reply(const CadApp& app, std::size_t n) {
    json::Value v = json::Value::object();
    v.set("queued", static_cast<std::uint64_t>(n));
    v.set("queuedInput", static_cast<std::uint64_t>(app.injected.size()));
    return v;
}

// The point of a pointer method: x and y, or the centre of a recorded
// element found by label.
std::string role_key(std::string_view role) {
    std::string out;
    for (char c : role)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The recorded widget a lookup names: `label` exact, `role` without spaces
// or case, the `index`-th match in drawing order.
std::expected<std::size_t, std::string> find_element(const CadApp& app, const json::Value& params,
                                                     std::string_view label_key, bool click) {
    auto label = required_string(params, label_key);
    if (!label) return std::unexpected(label.error());
    std::optional<std::string> role;
    if (const json::Value* r = member(params, "role")) {
        if (!r->is_string()) return std::unexpected("`role` must be a string");
        role = role_key(r->as_string());
    }
    std::uint64_t index = 0;
    if (const json::Value* i = member(params, "index")) {
        if (i->type() != json::Value::Type::UInt) return std::unexpected("`index` must be a whole number, 0 or more");
        index = i->as_uint();
    }
    for (std::size_t k = 0; k < app.widgets.size(); ++k) {
        const Widget& w = app.widgets[k];
        if (w.label != *label || (role && role_key(w.role) != *role)) continue;
        if (index-- > 0) continue;
        if (!w.visible) return std::unexpected(fmt::format("element \"{}\" is not visible", *label));
        if (click && !w.enabled) return std::unexpected(fmt::format("element \"{}\" is disabled", *label));
        return k;
    }
    return std::unexpected(fmt::format("no element labelled \"{}\"", *label));
}

std::expected<std::pair<float, float>, std::string> target_of(CadApp& app, const json::Value& params,
                                                              std::optional<std::size_t>* element = nullptr,
                                                              bool click = false) {
    if (member(params, "label") != nullptr) {
        auto k = find_element(app, params, "label", click);
        if (!k) return std::unexpected(k.error());
        if (element != nullptr) *element = *k;
        const Widget& w = app.widgets[*k];
        return std::pair{w.x + w.w / 2, w.y + w.h / 2};
    }
    auto x = optional_number(params, "x");
    auto y = optional_number(params, "y");
    if (!x || !y || !*x || !*y) return std::unexpected("`x` and `y` must be numbers");
    return std::pair{static_cast<float>(**x), static_cast<float>(**y)};
}

json::Value point_json(std::pair<float, float> p) {
    json::Value v = json::Value::array();
    v.push(static_cast<double>(p.first));
    v.push(static_cast<double>(p.second));
    return v;
}

Result ui_move(CadApp& app, const json::Value& params) {
    auto at = target_of(app, params);
    if (!at) return std::unexpected(at.error());
    if (auto q = queue(app, {PointerMove{at->first, at->second}}); !q) return std::unexpected(q.error());
    json::Value v = queued_reply(app, 1);
    v.set("at", point_json(*at));
    return v;
}

Result ui_click(CadApp& app, const json::Value& params) {
    std::optional<std::size_t> element;
    auto at = target_of(app, params, &element, true);
    if (!at) return std::unexpected(at.error());
    auto button = button_of(params);
    if (!button) return std::unexpected(button.error());
    auto mods = modifiers_of(params);
    if (!mods) return std::unexpected(mods.error());
    std::uint64_t count = 1;
    if (const json::Value* c = member(params, "count")) {
        if (!c->is_integer() || c->type() != json::Value::Type::UInt || c->as_uint() < 1 || c->as_uint() > 2)
            return std::unexpected("`count` must be 1 or 2");
        count = c->as_uint();
    }
    std::vector<Injected> events;
    for (std::uint64_t i = 0; i < count; ++i)
        for (bool pressed : {true, false})
            events.emplace_back(PointerButton{at->first, at->second, *button, pressed, mods->shift, mods->ctrl,
                                              mods->alt, mods->super});
    const std::size_t n = events.size();
    if (auto q = queue(app, std::move(events)); !q) return std::unexpected(q.error());
    json::Value v = queued_reply(app, n);
    v.set("at", point_json(*at));
    v.set("element", element ? widget_json(app.widgets[*element], *element) : json::Value(nullptr));
    return v;
}

std::expected<std::pair<float, float>, std::string> point_member(const json::Value& params, std::string_view key) {
    const json::Value* p = member(params, key);
    if (p == nullptr) return std::unexpected(fmt::format("`{}` is required", key));
    if (!p->is_array() || p->as_array().size() != 2 || !p->as_array()[0].is_number() || !p->as_array()[1].is_number())
        return std::unexpected(fmt::format("`{}` must be a point [x, y]", key));
    return std::pair{static_cast<float>(p->as_array()[0].as_double()),
                     static_cast<float>(p->as_array()[1].as_double())};
}

Result ui_drag(CadApp& app, const json::Value& params) {
    auto to = point_member(params, "to");
    if (!to) return std::unexpected(to.error());
    std::expected<std::pair<float, float>, std::string> from = std::unexpected(std::string());
    if (member(params, "fromLabel") != nullptr) {
        auto k = find_element(app, params, "fromLabel", false);
        if (!k) return std::unexpected(k.error());
        const Widget& w = app.widgets[*k];
        from = std::pair{w.x + w.w / 2, w.y + w.h / 2};
    } else {
        from = point_member(params, "from");
        if (!from) return std::unexpected(from.error());
    }
    std::uint64_t steps = 10;
    if (const json::Value* s = member(params, "steps")) {
        if (s->type() != json::Value::Type::UInt || s->as_uint() < 1 || s->as_uint() > 1000)
            return std::unexpected("`steps` must be a whole number from 1 to 1000");
        steps = s->as_uint();
    }
    auto button = button_of(params);
    if (!button) return std::unexpected(button.error());
    auto mods = modifiers_of(params);
    if (!mods) return std::unexpected(mods.error());
    std::vector<Injected> events;
    events.emplace_back(
        PointerButton{from->first, from->second, *button, true, mods->shift, mods->ctrl, mods->alt, mods->super});
    for (std::uint64_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        events.emplace_back(
            PointerMove{from->first + (to->first - from->first) * t, from->second + (to->second - from->second) * t});
    }
    events.emplace_back(
        PointerButton{to->first, to->second, *button, false, mods->shift, mods->ctrl, mods->alt, mods->super});
    const std::size_t n = events.size();
    if (auto q = queue(app, std::move(events)); !q) return std::unexpected(q.error());
    return queued_reply(app, n);
}

Result ui_pointer(CadApp& app, const json::Value& params) {
    const json::Value* ev = member(params, "event");
    const std::string kind = ev != nullptr && ev->is_string() ? ev->as_string() : std::string();
    if (kind != "down" && kind != "up" && kind != "gone") return std::unexpected("`event` must be down, up or gone");
    if (kind == "gone") {
        if (auto q = queue(app, {PointerMove{-1e6f, -1e6f}}); !q) return std::unexpected(q.error());
        return queued_reply(app, 1);
    }
    auto x = optional_number(params, "x");
    auto y = optional_number(params, "y");
    if (!x || !y || !*x || !*y) return std::unexpected("`x` and `y` must be numbers");
    auto button = button_of(params);
    if (!button) return std::unexpected(button.error());
    auto mods = modifiers_of(params);
    if (!mods) return std::unexpected(mods.error());
    if (auto q = queue(app, {PointerButton{static_cast<float>(**x), static_cast<float>(**y), *button, kind == "down",
                                           mods->shift, mods->ctrl, mods->alt, mods->super}});
        !q)
        return std::unexpected(q.error());
    return queued_reply(app, 1);
}

Result ui_scroll(CadApp& app, const json::Value& params) {
    auto dy = optional_number(params, "dy");
    if (!dy) return std::unexpected(dy.error());
    if (!*dy) return std::unexpected("`dy` is required");
    auto dx = optional_number(params, "dx");
    if (!dx) return std::unexpected(dx.error());
    std::vector<Injected> events;
    if (member(params, "x") != nullptr || member(params, "y") != nullptr) {
        auto at = target_of(app, params);
        if (!at) return std::unexpected(at.error());
        events.emplace_back(PointerMove{at->first, at->second});
    }
    events.emplace_back(Wheel{static_cast<float>(dx->value_or(0)), static_cast<float>(**dy)});
    const std::size_t n = events.size();
    if (auto q = queue(app, std::move(events)); !q) return std::unexpected(q.error());
    return queued_reply(app, n);
}

Result ui_key(CadApp& app, const json::Value& params) {
    const json::Value* key = member(params, "key");
    if (key == nullptr) return std::unexpected("`key` is required");
    const std::string name = key->is_string() ? key->as_string() : json::print(*key);
    if (!known_key(name)) return std::unexpected(fmt::format("unknown key \"{}\"", name));
    auto mods = modifiers_of(params);
    if (!mods) return std::unexpected(mods.error());
    std::string action = "tap";
    if (const json::Value* a = member(params, "action")) {
        action = a->is_string() ? a->as_string() : std::string();
        if (action != "tap" && action != "press" && action != "release")
            return std::unexpected("`action` must be tap, press or release");
    }
    std::vector<Injected> events;
    if (action != "release") events.emplace_back(KeyPress{name, true, mods->shift, mods->ctrl, mods->alt, mods->super});
    if (action != "press") events.emplace_back(KeyPress{name, false, mods->shift, mods->ctrl, mods->alt, mods->super});
    const std::size_t n = events.size();
    if (auto q = queue(app, std::move(events)); !q) return std::unexpected(q.error());
    return queued_reply(app, n);
}

Result ui_text(CadApp& app, const json::Value& params) {
    auto text = required_string(params, "text");
    if (!text) return std::unexpected(text.error());
    if (text->empty()) return std::unexpected("`text` must not be empty");
    if (std::ranges::count_if(*text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }) >
        static_cast<std::ptrdiff_t>(MAX_TEXT_CHARS))
        return std::unexpected(fmt::format("`text` is longer than {} characters", MAX_TEXT_CHARS));
    if (auto q = queue(app, {TextInput{*text}}); !q) return std::unexpected(q.error());
    return queued_reply(app, 1);
}

// ---- D. interface state

Result ui_elements(const CadApp& app, const json::Value& params) {
    auto text = [&](std::string_view key) -> std::expected<std::optional<std::string>, std::string> {
        const json::Value* v = member(params, key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_string()) return std::unexpected(fmt::format("`{}` must be a string", key));
        return v->as_string();
    };
    auto label = text("label");
    if (!label) return std::unexpected(label.error());
    auto contains = text("contains");
    if (!contains) return std::unexpected(contains.error());
    auto role = text("role");
    if (!role) return std::unexpected(role.error());
    bool visible_only = false;
    if (const json::Value* v = member(params, "visibleOnly")) {
        if (!v->is_bool()) return std::unexpected("`visibleOnly` must be true or false");
        visible_only = v->as_bool();
    }
    const std::string needle = *contains ? uni::ascii_lower(**contains) : std::string();
    json::Value list = json::Value::array();
    for (std::size_t k = 0; k < app.widgets.size(); ++k) {
        const Widget& w = app.widgets[k];
        if (*label && w.label != **label) continue;
        if (*contains && uni::ascii_lower(w.label).find(needle) == std::string::npos) continue;
        if (*role && role_key(w.role) != role_key(**role)) continue;
        if (visible_only && !w.visible) continue;
        list.push(widget_json(w, k));
    }
    json::Value out = json::Value::object();
    out.set("elements", std::move(list));
    out.set("frame", app.widgets_frame);
    return out;
}

json::Value window_state(const CadApp& app) {
    if (!app.host.window) return nullptr;
    const Host::Window w = app.host.window();
    json::Value v = json::Value::object();
    v.set("focused", w.focused);
    v.set("height", static_cast<double>(w.height));
    v.set("minimized", w.minimized);
    v.set("pixelsPerPoint", static_cast<double>(w.pixels_per_point));
    v.set("width", static_cast<double>(w.width));
    return v;
}

Result ui_inspect(CadApp& app) {
    json::Value v = json::Value::object();
    if (const auto* doc = app.session.active_doc()) {
        json::Value d = json::Value::object();
        d.set("index", static_cast<std::uint64_t>(app.session.active_index()));
        d.set("revision", doc->revision);
        d.set("uid", doc->uid);
        v.set("activeDocument", std::move(d));
    } else {
        v.set("activeDocument", nullptr);
    }
    json::Value busy = json::Value::object();
    busy.set("opening", app.opening.pending());
    busy.set("rebuild", app.canvas.rebuild_in_flight());
    busy.set("screenshots", static_cast<std::uint64_t>(app.parked_screenshots.size()));
    v.set("busy", std::move(busy));
    json::Value canvas = json::Value::array();
    canvas.push(app.session.canvas_width());
    canvas.push(app.session.canvas_height());
    v.set("canvas", std::move(canvas));
    v.set("cmdline", cmdline_state(app, 0));
    v.set("drawMs", app.last_draw_ms);
    v.set("elements", static_cast<std::uint64_t>(app.widgets.size()));
    v.set("frame", app.frame);
    v.set("queuedInput", static_cast<std::uint64_t>(app.injected.size()));
    v.set("session", app.session.summary());
    v.set("state", app.ui.to_json());
    v.set("status", app.status ? json::Value(app.status->first) : json::Value(nullptr));
    v.set("window", window_state(app));
    return v;
}

// Lays the request's members over the interface state; the state changes
// only when the whole record reads and its docking workspace checks out.
Result ui_set(CadApp& app, const json::Value& params) {
    json::Value merged = app.ui.to_json();
    json::Value ignored = json::Value::array();
    for (const auto& [key, value] : params.as_object()) {
        if (merged.find(key) == nullptr) ignored.push(key);
        merged.set(key, value);
    }
    auto state = UiState::read(merged);
    if (!state) return std::unexpected(state.error());
    if (auto e = state->docking.validate()) return std::unexpected(*e);
    app.ui = std::move(*state);
    if (app.host.repaint) app.host.repaint();
    json::Value v = json::Value::object();
    v.set("ignored", std::move(ignored));
    v.set("state", app.ui.to_json());
    return v;
}

Result ui_menu_list(const CadApp& app) {
    json::Value menus = json::Value::array();
    for (const MenuEntry& m : menu_tree()) menus.push(menu_json(m, app));
    json::Value out = json::Value::object();
    out.set("menus", std::move(menus));
    return out;
}

const MenuEntry* find_menu_command(const std::vector<MenuEntry>& entries, std::string_view command) {
    for (const MenuEntry& e : entries) {
        if (!e.children.empty()) {
            if (const MenuEntry* found = find_menu_command(e.children, command)) return found;
        } else if (!e.label.empty() && e.command == command) {
            return &e;
        }
    }
    return nullptr;
}

Result ui_menu_invoke(CadApp& app, const json::Value& params) {
    const MenuEntry* item = nullptr;
    std::string named;
    if (const json::Value* c = member(params, "command")) {
        if (!c->is_string()) return std::unexpected("`command` must be a string");
        named = c->as_string();
        item = find_menu_command(menu_tree(), named);
    } else if (const json::Value* p = member(params, "path")) {
        if (!p->is_array() || p->as_array().empty()) return std::unexpected("`path` must be an array of labels");
        const std::vector<MenuEntry>* level = &menu_tree();
        for (const json::Value& step : p->as_array()) {
            if (!step.is_string()) return std::unexpected("`path` must be an array of labels");
            named += (named.empty() ? "" : " > ") + step.as_string();
            const auto it =
                std::ranges::find_if(*level, [&](const MenuEntry& e) { return e.label == step.as_string(); });
            if (it == level->end() || level == nullptr) {
                item = nullptr;
                break;
            }
            item = &*it;
            level = &it->children;
        }
        if (item != nullptr && !item->children.empty()) item = nullptr;
    } else {
        return std::unexpected("`command` or `path` is required");
    }
    if (item == nullptr) return std::unexpected(fmt::format("no menu item for {}", named));
    const std::size_t before = app.session.history().size();
    app.choose_menu(*item);
    json::Value v = json::Value::object();
    v.set("command", item->command);
    v.set("echo", echo_since(app, before));
    return v;
}

// ---- F. window

Result ui_resize(CadApp& app, const json::Value& params) {
    auto w = optional_number(params, "width");
    auto h = optional_number(params, "height");
    if (!w || !h || !*w || !*h) return std::unexpected("`width` and `height` must be numbers");
    if (!app.host.resize || !app.host.window) return std::unexpected("there is no window");
    const double width = std::max(**w, 900.0);
    const double height = std::max(**h, 560.0);
    const Host::Window now = app.host.window();
    app.host.resize(static_cast<float>(width), static_cast<float>(height));
    json::Value v = json::Value::object();
    json::Value current = json::Value::array();
    current.push(static_cast<double>(now.width));
    current.push(static_cast<double>(now.height));
    json::Value requested = json::Value::array();
    requested.push(width);
    requested.push(height);
    v.set("current", std::move(current));
    v.set("requested", std::move(requested));
    return v;
}

Result ui_focus(CadApp& app) {
    if (!app.host.focus || !app.host.window) return std::unexpected("there is no window");
    app.host.focus();
    json::Value v = json::Value::object();
    v.set("focused", app.host.window().focused);
    return v;
}

// ---- G. pictures

std::expected<std::optional<std::uint32_t>, std::string> side(const json::Value& params, std::string_view key) {
    const json::Value* v = member(params, key);
    if (v == nullptr) return std::nullopt;
    if (v->type() != json::Value::Type::UInt || v->as_uint() < 1)
        return std::unexpected(fmt::format("`{}` must be a whole number, 1 or more", key));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v->as_uint(), plinwark_render::raster::WINDOW_MAX_SIDE));
}

std::uint32_t clamp_side(std::uint32_t s) {
    return std::clamp(s, plinwark_render::raster::WINDOW_MIN_SIDE, plinwark_render::raster::WINDOW_MAX_SIDE);
}

Result write_or_encode(const std::string& operation, const std::optional<std::string>& path,
                       const std::vector<std::uint8_t>& png, std::uint32_t width, std::uint32_t height,
                       json::Value extra) {
    json::Value v = std::move(extra);
    v.set("bytes", static_cast<std::uint64_t>(png.size()));
    v.set("height", static_cast<std::uint64_t>(height));
    v.set("width", static_cast<std::uint64_t>(width));
    if (path) {
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        if (auto w = plinwark_support::fs::write_file_atomic(*path, bytes, std::filesystem::perms(0644)); !w)
            return std::unexpected(
                fmt::format("invalid parameters for `{}`: {}: {}", operation, *path, w.error().message()));
        v.set("path", *path);
    } else {
        v.set("png", base64(png));
    }
    return v;
}

json::Value window_json(const plinwark_geom::Bounds2& b) {
    json::Value w = json::Value::array();
    for (auto p : {b.min, b.max}) {
        json::Value pt = json::Value::array();
        pt.push(p.x);
        pt.push(p.y);
        w.push(std::move(pt));
    }
    return w;
}

Result ui_render(CadApp& app, const json::Value& params) {
    namespace raster = plinwark_render::raster;
    const auto* doc = app.session.active_doc();
    if (doc == nullptr) return std::unexpected("no active document");
    std::optional<std::string> path;
    if (const json::Value* p = member(params, "path")) {
        if (!p->is_string()) return std::unexpected("`path` must be a string");
        path = p->as_string();
    }
    auto width = side(params, "width");
    if (!width) return std::unexpected(width.error());
    auto height = side(params, "height");
    if (!height) return std::unexpected(height.error());
    bool extents = false;
    if (const json::Value* e = member(params, "extents")) {
        if (!e->is_bool()) return std::unexpected("`extents` must be true or false");
        extents = e->as_bool();
    }
    const plinwark_render::SpaceSel space = app.session.layout_space();
    const plinwark_doc::Drawing& drawing = *doc->drawing;
    raster::View view;
    plinwark_geom::Bounds2 window;
    if (const json::Value* w = member(params, "window")) {
        constexpr std::string_view BAD = "`window` must be two corner points [[x0, y0], [x1, y1]]";
        if (!w->is_array() || w->as_array().size() != 2) return std::unexpected(std::string(BAD));
        std::vector<plinwark_geom::Vec2> corners;
        for (const json::Value& p : w->as_array()) {
            if (!p.is_array() || p.as_array().size() < 2 || !p.as_array()[0].is_number() ||
                !p.as_array()[1].is_number())
                return std::unexpected(std::string(BAD));
            corners.push_back({p.as_array()[0].as_double(), p.as_array()[1].as_double()});
        }
        window = plinwark_geom::Bounds2::from_points(corners);
        if (window.is_empty() || corners[0].x == corners[1].x || corners[0].y == corners[1].y)
            return std::unexpected(std::string(BAD));
        view = raster::View::of_window(window, *width, *height);
    } else if (extents) {
        const plinwark_doc::Space s = space ? plinwark_doc::Space::paper(*space) : plinwark_doc::Space::model();
        const auto box = drawing.extents(s);
        const std::uint32_t w = clamp_side(width->value_or(1600));
        const std::uint32_t h = clamp_side(height->value_or(1000));
        if (box.is_empty())
            view = raster::View{{0, 0}, 1.0, w, h};
        else
            view = raster::View::fit(box, w, h, 0.05);
    } else {
        const auto v = doc->view();
        const double aspect = app.session.canvas_height() > 0 && app.session.canvas_width() > 0
                                  ? app.session.canvas_width() / app.session.canvas_height()
                                  : 1.6;
        const double half_h = v.height / 2;
        window = plinwark_geom::Bounds2::from_points(
            {plinwark_geom::Vec2{v.center.x - half_h * aspect, v.center.y - half_h},
             plinwark_geom::Vec2{v.center.x + half_h * aspect, v.center.y + half_h}});
        view = raster::View::of_window(window, *width, *height);
    }
    const double half_w = view.width / view.scale / 2;
    const double half_h = view.height / view.scale / 2;
    window = plinwark_geom::Bounds2::from_points({plinwark_geom::Vec2{view.center.x - half_w, view.center.y - half_h},
                                                  plinwark_geom::Vec2{view.center.x + half_w, view.center.y + half_h}});
    plinwark_render::Options options;
    options.window = window;
    options.tolerance = 0.001;
    options.text = true;
    options.fill = true;
    options.lineweights = false;
    options.transparency = app.session.settings().transparencyDisplay;
    const auto list = plinwark_render::build_space(drawing, space, options, false);
    auto png = raster::render_png(list, view, raster::RasterStyle::dark());
    if (!png) return std::unexpected("the image could not be rendered");
    json::Value extra = json::Value::object();
    extra.set("truncated", list.truncated);
    extra.set("window", window_json(window));
    return write_or_encode("ui.render", path, *png, view.width, view.height, std::move(extra));
}

// ---- H. application

// The extension of a path without its dot, ASCII lower-cased.
std::string extension_of(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return uni::ascii_lower(ext);
}

// Standard base64 with optional padding; none for any other character.
std::optional<std::string> base64_decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// The base64 length of 64 MiB, the largest native project read.
constexpr std::size_t MAX_NATIVE_BASE64 = 89'478'488;

// A drawing given as base64 bytes and a name, read as the name's extension
// says; nothing is bound to a file.
Result open_data(CadApp& app, const std::string& data, const json::Value& params) {
    const json::Value* n = member(params, "name");
    const std::string name = n != nullptr && n->is_string() ? n->as_string() : std::string("Drawing.dxf");
    const std::string ext = extension_of(name);
    if (ext == "brenk" && data.size() > MAX_NATIVE_BASE64)
        return std::unexpected("invalid parameters for `open`: native project exceeds 64 MiB");
    auto bytes = base64_decode(data);
    if (!bytes) return std::unexpected("invalid parameters for `open`: invalid base64");
    std::expected<plinwark_doc::Drawing, std::string> read = std::unexpected(std::string());
    if (ext == "brenk") {
        auto drawing = plinwark_io::read(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), name);
        if (drawing)
            read = std::move(*drawing);
        else
            read =
                std::unexpected(fmt::format("invalid parameters for `open`: {}: {}", name, drawing.error().message()));
    } else if (ext != "dxf") {
        read =
            std::unexpected(fmt::format("invalid parameters for `open`: {}: unsupported file type `.{}`", name, ext));
    } else {
        auto drawing = plinwark_io::dxf::read(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        if (drawing)
            read = std::move(*drawing);
        else
            read =
                std::unexpected(fmt::format("invalid parameters for `open`: {}: {}", name, drawing.error().message()));
    }
    auto reply = app.adopt_read(name, std::nullopt, std::move(read));
    app.opened(reply);
    return reply;
}

// A native project file read through the file-type dispatch.
std::expected<plinwark_doc::Drawing, std::string> read_project(const std::string& path) {
    // One byte past the project limit, so that the reader names it.
    auto bytes = plinwark_support::fs::read_file(path, plinwark_io::project::MAX_BYTES + 1);
    if (!bytes) return std::unexpected(fmt::format("open: {}", bytes.error().message()));
    auto drawing = plinwark_io::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), path);
    if (!drawing) return std::unexpected(fmt::format("open: {}: {}", path, drawing.error().message()));
    return std::move(*drawing);
}

Result app_open(CadApp& app, const json::Value& params) {
    const json::Value* given = member(params, "path");
    if (given == nullptr || !given->is_string())
        if (const json::Value* data = member(params, "data"); data != nullptr && data->is_string())
            return open_data(app, data->as_string(), params);
    auto path = required_string(params, "path");
    if (!path)
        return std::unexpected(fmt::format("invalid parameters for `open`: `path` or `data` (base64) is required"));
    if (uni::ascii_lower(std::filesystem::path(*path).filename().string()).ends_with(".lsp"))
        return std::unexpected(not_available("Loading Lisp files"));
    auto reply = app.adopt_opened(*path, extension_of(*path) == "brenk" ? read_project(*path) : read_drawing(*path));
    app.opened(reply);
    return reply;
}

// The years a saved file can be written as, for the unknown-version text.
constexpr std::string_view SAVE_YEARS = "2000, 2004, 2007, 2010, 2013, 2018";

// The version a drawing is written as when none is asked for: its own
// $ACADVER, or 2018 when that is missing or unknown.
plinwark_dxf::Version effective_version(const plinwark_doc::Drawing& drawing) {
    const auto* v = drawing.header.get("$ACADVER");
    if (v != nullptr && v->if_str() != nullptr)
        if (auto known = plinwark_dxf::Version::for_acadver(*v->if_str())) return *known;
    return plinwark_dxf::Version::R2018;
}

struct SaveOptions {
    std::optional<plinwark_dxf::Version> version;
    bool binary = false;
};

std::expected<SaveOptions, std::string> save_options(const json::Value& params, std::string_view command) {
    SaveOptions o;
    if (const json::Value* v = member(params, "version")) {
        std::string text;
        if (v->is_number())
            text = json::print(*v);
        else if (v->is_string())
            text = v->as_string();
        auto parsed = plinwark_dxf::Version::parse(text);
        if (!parsed)
            return std::unexpected(fmt::format("invalid parameters for `{}`: unknown version `{}` (use {})", command,
                                               uni::prefix_chars(text, 40), SAVE_YEARS));
        o.version = *parsed;
    }
    if (const json::Value* b = member(params, "binary")) {
        if (!b->is_bool())
            return std::unexpected(fmt::format("invalid parameters for `{}`: `binary` must be true or false", command));
        o.binary = b->as_bool();
    }
    return o;
}

// Writes the active drawing to `path` as DXF through a temporary file beside
// it, so that a failed write leaves the previous file as it was. A drawing
// saved whole becomes clean and bound to the file; one whose entities the
// writer partly left out stays dirty, and the reply names what was left out.
Result save_as(CadApp& app, const std::string& path, std::string_view command, const SaveOptions& options,
               bool report_version) {
    auto state = app.session.state_mut();
    if (!state) return std::unexpected(state.error().message());
    // No drawing is saved while a captured scan is being added to it.
    if (auto idle = app.session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error().message());
    plinwark_engine::DocState& doc = **state;
    const std::string ext = extension_of(path);
    if (options.binary && ext != "dxf")
        return std::unexpected(fmt::format("invalid parameters for `{}`: binary applies to DXF files only", command));
    if (ext == "brenk" && options.version)
        return std::unexpected(fmt::format(
            "invalid parameters for `{}`: DXF/DWG versions do not apply to .brenk native projects", command));
    if (ext != "dxf" && ext != "brenk")
        return std::unexpected(fmt::format("invalid parameters for `{}`: {}", command,
                                           not_available(fmt::format("Saving as .{}", ext.empty() ? "(none)" : ext))));
    if (doc.drawing->refedit)
        return std::unexpected(
            fmt::format("invalid parameters for `{}`: A block reference is being edited in place: "
                        "finish with REFCLOSE (Save or Discard) before saving.",
                        command));
    // With the Block Editor open the host drawing is saved, not the block
    // being edited.
    plinwark_engine::DocState* host =
        doc.block_edit && doc.block_edit->outer != nullptr ? doc.block_edit->outer.get() : &doc;
    plinwark_support::Shared<plinwark_doc::Drawing> written = host->drawing;
    const plinwark_dxf::Version version = options.version.value_or(effective_version(*written));
    if (options.version) {
        const auto* v = written->header.get("$ACADVER");
        if (v == nullptr || v->if_str() == nullptr || *v->if_str() != options.version->code())
            written.make_mut().header.set_str("$ACADVER", options.version->code());
    }
    // The file-type dispatch runs the gates first: records only the native
    // project can hold are never written where they could not be read back.
    plinwark_io::WriteAsOptions as;
    as.binary = options.binary;
    as.version = version;
    auto encoded = ext == "brenk" ? plinwark_io::write_framed(*written, path, std::nullopt)
                                  : plinwark_io::write_with(*written, path, as);
    if (!encoded)
        return std::unexpected(fmt::format("invalid parameters for `{}`: {}", command, encoded.error().message()));
    const std::string& bytes = *encoded;
    const auto left_out =
        ext == "brenk" ? std::vector<plinwark_io::dxf_write::LeftOut>{} : plinwark_io::dxf_write::left_out(*written);
    if (auto w = plinwark_support::fs::write_file_atomic(path, bytes, std::filesystem::perms(0644)); !w) {
        const std::string reason = w.error().code() ? w.error().code().message() : w.error().message();
        return std::unexpected(fmt::format("invalid parameters for `save`: {}: {}", path, reason));
    }
    json::Value v = json::Value::object();
    v.set("bytes", static_cast<std::uint64_t>(bytes.size()));
    v.set("path", path);
    if (report_version) {
        v.set("binary", options.binary);
        v.set("version", version.year());
    }
    if (left_out.empty()) {
        if (host != &doc) {
            host->drawing = written;
            doc.saved = written;
        } else {
            doc.drawing = written;
            doc.saved = written;
        }
    } else {
        std::string listed;
        json::Value not_saved = json::Value::object();
        for (const auto& l : left_out) {
            listed += fmt::format("{}{} {}", listed.empty() ? "" : ", ", l.count, l.kind);
            not_saved.set(l.kind, l.count);
        }
        app.session.echo(fmt::format(
            "Not saved in the DXF file (its writer can't write these object types yet; the drawing stays unsaved): {}",
            listed));
        v.set("notSaved", std::move(not_saved));
    }
    const std::filesystem::path bound(path);
    doc.path = bound;
    doc.name = bound.filename().string();
    doc.save_binary = options.binary;
    plinwark_engine::end_undo_group(doc);
    app.session.touch();
    return v;
}

Result app_save(CadApp& app, const json::Value& params) {
    const json::Value* path = member(params, "path");
    if (path == nullptr) {
        if (member(params, "version") != nullptr || member(params, "binary") != nullptr)
            return std::unexpected("`version` and `binary` need `path`");
        const auto* doc = app.session.active_doc();
        if (doc == nullptr) return std::unexpected("no active document");
        if (!doc->path)
            return std::unexpected("invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}");
        const std::string target = doc->path->string();
        SaveOptions options;
        options.binary = doc->save_binary && extension_of(target) == "dxf";
        return save_as(app, target, "save", options, false);
    }
    if (!path->is_string()) return std::unexpected("invalid parameters for `saveas`: `path` is required");
    auto options = save_options(params, "saveas");
    if (!options) return std::unexpected(options.error());
    const std::string ext = extension_of(path->as_string());
    // A never-saved drawing written as a drawing file without a version gets
    // the default save version, as the Save As dialog gives it.
    const auto* doc = app.session.active_doc();
    if (!options->version && doc != nullptr && !doc->path && (ext == "dxf" || ext == "dwg" || ext == "dwt"))
        options->version = plinwark_dxf::Version::parse(app.ui.save_version);
    return save_as(app, path->as_string(), "saveas", *options, ext != "brenk");
}

Result app_quit(CadApp& app, const json::Value& params) {
    bool force = false;
    if (const json::Value* f = member(params, "force")) {
        if (!f->is_bool()) return std::unexpected("`force` must be true or false");
        force = f->as_bool();
    }
    if (force) {
        app.quit_requested = true;
        app.quit_confirmed = true;
    } else if (!app.request_quit_with_mode(false)) {
        app.quit_requested = true;
    }
    if (app.host.repaint) app.host.repaint();
    json::Value v = json::Value::object();
    v.set("quitting", app.quit_requested);
    v.set("status", app.status ? json::Value(app.status->first) : json::Value(nullptr));
    return v;
}

// ---- A and D

Result ping(const CadApp& app) {
    json::Value v = json::Value::object();
    v.set("frame", app.frame);
    v.set("pendingScreenshots", static_cast<std::uint64_t>(app.parked_screenshots.size()));
    v.set("pong", true);
    v.set("queuedInput", static_cast<std::uint64_t>(app.injected.size()));
    v.set("version", app.version);
    return v;
}

Result control_methods() {
    json::Value list = json::Value::array();
    for (const MethodInfo& m : methods()) {
        json::Value v = json::Value::object();
        v.set("name", m.name);
        v.set("params", m.params);
        v.set("window", m.window);
        list.push(std::move(v));
    }
    json::Value out = json::Value::object();
    out.set("methods", std::move(list));
    return out;
}

}  // namespace

json::Value save_screenshot(plinwark_engine::Session&, const std::optional<std::string>& path, std::uint32_t width,
                            std::uint32_t height, std::vector<std::uint8_t> rgba) {
    plinwark_render::raster::Image image{width, height, std::move(rgba)};
    auto png = plinwark_render::raster::encode_png(image);
    if (!png) return error("the screenshot could not be encoded as PNG");
    Result r = write_or_encode("ui.screenshot", path, *png, width, height, json::Value::object());
    return r ? ok(std::move(*r)) : error(r.error());
}

json::Value cmdline_state(CadApp& app, std::size_t history) {
    json::Value v = json::Value::object();
    const auto prompt = app.session.current_prompt();
    if (prompt) {
        json::Value acc = json::Value::object();
        acc.set("enter", prompt->accept.enter);
        acc.set("number", prompt->accept.number);
        acc.set("point", prompt->accept.point);
        acc.set("select", prompt->accept.select);
        acc.set("text", prompt->accept.text);
        v.set("accepts", std::move(acc));
    } else {
        v.set("accepts", nullptr);
    }
    v.set("buffer", app.command_line.buffer);
    v.set("default", prompt && prompt->default_text ? json::Value(*prompt->default_text) : json::Value(nullptr));
    if (history > 0) {
        const auto& h = app.session.history();
        json::Value lines = json::Value::array();
        for (std::size_t i = h.size() - std::min(history, h.size()); i < h.size(); ++i) lines.push(h[i]);
        v.set("history", std::move(lines));
    }
    json::Value keywords = json::Value::array();
    if (prompt)
        for (const auto& k : prompt->keywords) keywords.push(k);
    v.set("keywords", std::move(keywords));
    v.set("prompt", app.session.prompt_text());
    v.set("prompting", app.session.running() != nullptr);
    const auto* running = app.session.running();
    v.set("running", running != nullptr ? json::Value(running->name) : json::Value(nullptr));
    return v;
}

Outcome handle(CadApp& app, const std::string& method, const json::Value& params) {
    if (method.empty()) return Reply{error("`method` is required")};
    const auto known = std::ranges::find_if(methods(), [&](const MethodInfo& m) { return m.name == method; });
    if (known == methods().end()) return Reply{error(fmt::format("unknown method `{}`", method))};
    const bool takes_params = method != "ping" && method != "control.methods" && method != "engine.commands" &&
                              method != "ui.inspect" && method != "ui.menu.list" && method != "ui.focus";
    if (takes_params && !params.is_object()) return Reply{error("`params` must be an object")};

    if (method == "ui.screenshot") {
        std::optional<std::string> path;
        if (const json::Value* p = member(params, "path")) {
            if (!p->is_string()) return Reply{error("`path` must be a string")};
            path = p->as_string();
        }
        return Screenshot{path};
    }

    Result r = [&]() -> Result {
        if (method == "ping") return ping(app);
        if (method == "control.methods") return control_methods();
        if (method == "cmdline.input") return cmdline_input(app, params);
        if (method == "cmdline.script") return cmdline_script(app, params);
        if (method == "cmdline.key") return cmdline_key(app, params);
        if (method == "cmdline.state") {
            std::size_t history = 10;
            if (const json::Value* h = member(params, "history")) {
                if (h->type() != json::Value::Type::UInt)
                    return std::unexpected("`history` must be a whole number, 0 or more");
                history = static_cast<std::size_t>(std::min<std::uint64_t>(h->as_uint(), 5000));
            }
            return cmdline_state(app, history);
        }
        if (method == "engine.execute") return engine_execute(app, params);
        if (method == "engine.commands") return engine_commands(app);
        if (method == "drawing.inspect") {
            auto r = app.session.execute("drawing.inspect", params);
            if (!r) return std::unexpected(r.error().message());
            return std::move(*r);
        }
        if (method == "ui.move") return ui_move(app, params);
        if (method == "ui.click") return ui_click(app, params);
        if (method == "ui.drag") return ui_drag(app, params);
        if (method == "ui.pointer") return ui_pointer(app, params);
        if (method == "ui.scroll") return ui_scroll(app, params);
        if (method == "ui.key") return ui_key(app, params);
        if (method == "ui.text") return ui_text(app, params);
        if (method == "ui.render") return ui_render(app, params);
        if (method == "ui.elements") return ui_elements(app, params);
        if (method == "ui.inspect") return ui_inspect(app);
        if (method == "ui.set") return ui_set(app, params);
        if (method == "ui.menu.list") return ui_menu_list(app);
        if (method == "ui.menu.invoke") return ui_menu_invoke(app, params);
        if (method == "ui.resize") return ui_resize(app, params);
        if (method == "ui.focus") return ui_focus(app);
        if (method == "app.open") return app_open(app, params);
        if (method == "app.save") return app_save(app, params);
        if (method == "app.quit") return app_quit(app, params);
        // Methods whose subsystem this build does not have yet.
        return std::unexpected(fmt::format("{} is not available yet", method));
    }();
    return Reply{r ? ok(std::move(*r)) : error(r.error())};
}

json::Value reply_of(CadApp& app, const std::string& method, const json::Value& params) {
    Outcome outcome = handle(app, method, params);
    if (auto* reply = std::get_if<Reply>(&outcome)) return std::move(reply->value);
    return error("a screenshot waits for a presented frame");
}

}  // namespace plinwark_ui::control
