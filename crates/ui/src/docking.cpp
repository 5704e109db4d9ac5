#include "plinwark_ui/docking.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace plinwark_ui::docking {

namespace json = plinwark_support::json;

namespace {

constexpr std::string_view TOO_LARGE = "docking layout exceeds its size or depth limit";
constexpr std::string_view TWICE = "panel occurs in more than one docking location";
constexpr std::string_view ACTIVE_OUT = "active docking tab is out of bounds";
constexpr std::string_view NOT_FINITE = "docking geometry is not finite and bounded";
constexpr std::size_t MAX_ITEMS = 4096;
constexpr std::size_t MAX_DEPTH = 64;
constexpr std::size_t MAX_NODES = 8192;
constexpr double MAX_LENGTH = 1'000'000.0;

bool is_panel(const json::Value& v) {
    return v.is_string() && std::ranges::find(PANELS, std::string_view(v.as_string())) != std::end(PANELS);
}

json::Value tabs(std::string_view panel) {
    json::Value fields = json::Value::object();
    fields.set("active", std::uint64_t{0});
    json::Value panels = json::Value::array();
    panels.push(panel);
    fields.set("panels", std::move(panels));
    json::Value node = json::Value::object();
    node.set("Tabs", std::move(fields));
    return node;
}

json::Value split(std::string_view kind, double size, json::Value first, json::Value second) {
    json::Value s = json::Value::object();
    s.set(std::string(kind), size);
    json::Value fields = json::Value::object();
    fields.set("axis", "Horizontal");
    fields.set("first", std::move(first));
    fields.set("second", std::move(second));
    fields.set("size", std::move(s));
    json::Value node = json::Value::object();
    node.set("Split", std::move(fields));
    return node;
}

json::Value stack_entry(std::string_view panel, bool open, std::optional<double> height) {
    json::Value e = json::Value::object();
    e.set("height", height ? json::Value(*height) : json::Value(nullptr));
    e.set("open", open);
    e.set("panel", panel);
    return e;
}

// The single member of an externally tagged record.
const json::Value::Member* tagged(const json::Value& v) {
    if (!v.is_object() || v.as_object().size() != 1) return nullptr;
    return &v.as_object().front();
}

bool finite_within(const json::Value& v, double low, double high) {
    if (!v.is_number()) return false;
    const double x = v.as_double();
    return std::isfinite(x) && x >= low && x <= high;
}

bool good_rect(const json::Value& r) {
    if (!r.is_array() || r.as_array().size() != 4) return false;
    const auto& a = r.as_array();
    for (std::size_t k = 0; k < 4; ++k) {
        if (!a[k].is_number() || !std::isfinite(a[k].as_double())) return false;
        const double x = a[k].as_double();
        if (k < 2 ? std::abs(x) > MAX_LENGTH : (x <= 0 || x > MAX_LENGTH)) return false;
    }
    return true;
}

bool good_size(const json::Value& s) {
    const json::Value::Member* m = tagged(s);
    if (m == nullptr) return false;
    if (m->first == "Ratio") return finite_within(m->second, 0, 1);
    if (m->first == "FixedFirst" || m->first == "FixedSecond") return finite_within(m->second, 0, MAX_LENGTH);
    return false;
}

// Checks a layout's records and the docking model's own limits; collects
// the panels met, where, in tree order then floating windows.
struct Walk {
    std::vector<std::string> panels;
    bool canvas_floating = false;
    bool canvas_shares_tabs = false;
    bool canvas_in_stack = false;
    std::size_t nodes = 0;

    std::optional<std::string> panel(const json::Value& v) {
        if (!is_panel(v)) return fmt::format("invalid docking panel {}", json::print(v));
        if (std::ranges::find(panels, v.as_string()) != panels.end()) return std::string(TWICE);
        panels.push_back(v.as_string());
        return std::nullopt;
    }

    std::optional<std::string> node(const json::Value& v, std::size_t depth) {
        if (depth > MAX_DEPTH || ++nodes > MAX_NODES) return std::string(TOO_LARGE);
        const json::Value::Member* m = tagged(v);
        if (m == nullptr || !m->second.is_object()) return std::string("invalid docking node");
        const json::Value& f = m->second;
        if (m->first == "Split") {
            const json::Value* axis = f.find("axis");
            const json::Value* size = f.find("size");
            const json::Value* first = f.find("first");
            const json::Value* second = f.find("second");
            if (axis == nullptr || !axis->is_string() ||
                (axis->as_string() != "Horizontal" && axis->as_string() != "Vertical") || size == nullptr ||
                first == nullptr || second == nullptr)
                return std::string("invalid docking split");
            if (!good_size(*size)) return std::string(NOT_FINITE);
            if (auto e = node(*first, depth + 1)) return e;
            return node(*second, depth + 1);
        }
        if (m->first == "Tabs") {
            const json::Value* list = f.find("panels");
            const json::Value* active = f.find("active");
            if (list == nullptr || !list->is_array() || active == nullptr || active->type() != json::Value::Type::UInt)
                return std::string("invalid docking tab group");
            const auto& a = list->as_array();
            if (a.size() > MAX_ITEMS) return std::string(TOO_LARGE);
            for (const json::Value& p : a)
                if (auto e = panel(p)) return e;
            if (!(active->as_uint() < a.size() || (a.empty() && active->as_uint() == 0)))
                return std::string(ACTIVE_OUT);
            if (a.size() > 1 && std::ranges::any_of(a, [](const json::Value& p) { return p.as_string() == "canvas"; }))
                canvas_shares_tabs = true;
            return std::nullopt;
        }
        if (m->first == "Stack") {
            const json::Value* entries = f.find("entries");
            if (entries == nullptr || !entries->is_array()) return std::string("invalid docking stack");
            if (entries->as_array().size() > MAX_ITEMS) return std::string(TOO_LARGE);
            for (const json::Value& e : entries->as_array()) {
                const json::Value* p = e.find("panel");
                const json::Value* open = e.find("open");
                const json::Value* height = e.find("height");
                if (!e.is_object() || p == nullptr || open == nullptr || !open->is_bool())
                    return std::string("invalid docking stack entry");
                if (height != nullptr && !height->is_null() && !finite_within(*height, 0, MAX_LENGTH))
                    return std::string(NOT_FINITE);
                if (auto err = panel(*p)) return err;
                if (p->as_string() == "canvas") canvas_in_stack = true;
            }
            return std::nullopt;
        }
        return fmt::format("unknown docking node `{}`", m->first);
    }

    std::optional<std::string> layout(const json::Value& l) {
        const json::Value* root = l.find("root");
        const json::Value* floating = l.find("floating");
        if (!l.is_object() || floating == nullptr || !floating->is_array())
            return std::string("invalid docking layout");
        if (floating->as_array().size() > MAX_ITEMS) return std::string(TOO_LARGE);
        if (root != nullptr && !root->is_null())
            if (auto e = node(*root, 1)) return e;
        for (const json::Value& w : floating->as_array()) {
            const json::Value* list = w.find("panels");
            const json::Value* active = w.find("active");
            const json::Value* rect = w.find("rect");
            if (!w.is_object() || list == nullptr || !list->is_array() || active == nullptr ||
                active->type() != json::Value::Type::UInt || rect == nullptr)
                return std::string("invalid floating docking window");
            if (list->as_array().empty() || list->as_array().size() > MAX_ITEMS) return std::string(TOO_LARGE);
            for (const json::Value& p : list->as_array()) {
                if (auto e = panel(p)) return e;
                if (p.as_string() == "canvas") canvas_floating = true;
            }
            if (active->as_uint() >= list->as_array().size()) return std::string(ACTIVE_OUT);
            if (!good_rect(*rect)) return std::string(NOT_FINITE);
        }
        return std::nullopt;
    }
};

}  // namespace

Workspace Workspace::defaults() {
    json::Value stack_fields = json::Value::object();
    json::Value entries = json::Value::array();
    entries.push(stack_entry("properties", true, std::nullopt));
    entries.push(stack_entry("layers", false, 180.0));
    stack_fields.set("entries", std::move(entries));
    json::Value stack = json::Value::object();
    stack.set("Stack", std::move(stack_fields));
    json::Value inner = split("FixedSecond", 300.0, tabs("canvas"), std::move(stack));
    json::Value root = split("FixedFirst", 220.0, tabs("toolSets"), std::move(inner));
    Workspace w;
    w.layout = json::Value::object();
    w.layout.set("floating", json::Value::array());
    w.layout.set("root", std::move(root));
    return w;
}

std::expected<Workspace, std::string> Workspace::read(const json::Value& v) {
    if (!v.is_object()) return std::unexpected("the docking workspace must be an object");
    Workspace w = defaults();
    if (const json::Value* l = v.find("layout")) w.layout = *l;
    if (const json::Value* h = v.find("hidden")) {
        if (!h->is_array()) return std::unexpected("the hidden docking panels must be an array");
        w.hidden = *h;
    }
    return w;
}

json::Value Workspace::to_json() const {
    json::Value v = json::Value::object();
    v.set("hidden", hidden);
    v.set("layout", layout);
    return v;
}

std::optional<std::string> Workspace::validate() const {
    Walk walk;
    if (auto e = walk.layout(layout)) return e;
    if (!hidden.is_array()) return std::string("the hidden docking panels must be an array");
    const auto& entries = hidden.as_array();
    if (std::ranges::find(walk.panels, "canvas") == walk.panels.end() || entries.size() > 6)
        return std::string("The panel layout must contain its document view and bounded hidden panels");
    if (walk.canvas_floating) return std::string("The document view cannot float");
    if (walk.canvas_shares_tabs) return std::string("The document view cannot share a tab group");
    if (walk.canvas_in_stack) return std::string("The document view cannot be collapsed");
    std::vector<std::string> seen;
    for (const json::Value& e : entries) {
        if (!e.is_array() || e.as_array().size() != 2 || !is_panel(e.as_array()[0]) || !e.as_array()[1].is_object())
            return std::string("A hidden panel has an invalid or duplicate identity");
        const std::string& p = e.as_array()[0].as_string();
        if (p == "canvas" || std::ranges::find(walk.panels, p) != walk.panels.end() ||
            std::ranges::find(seen, p) != seen.end())
            return std::string("A hidden panel has an invalid or duplicate identity");
        seen.push_back(p);
        const json::Value& location = e.as_array()[1];
        if (const json::Value* r = location.find("floating"); r != nullptr && !r->is_null() && !good_rect(*r))
            return std::string(NOT_FINITE);
        const json::Value* anchor = location.find("anchor");
        if (anchor != nullptr && anchor->is_string() && anchor->as_string() == "canvas") {
            const json::Value* placement = location.find("placement");
            const json::Value::Member* m = placement != nullptr ? tagged(*placement) : nullptr;
            const bool side_split = placement != nullptr && placement->is_object() && m != nullptr &&
                                    m->first == "Split" && m->second.is_string() && m->second.as_string() != "Center";
            // A placement given in its string form names a zone directly.
            if (!side_split) return std::string("A hidden panel cannot restore over the document view");
        }
    }
    return std::nullopt;
}

}  // namespace plinwark_ui::docking
