#include <algorithm>
#include <unordered_set>

#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"

namespace plinwark_ui::cmdline {

namespace uni = plinwark_support::unicode;
using plinwark_engine::cmd::CommandSpec;

std::vector<Suggestion> suggestions(const plinwark_engine::cmd::Registry& registry, std::string_view text) {
    std::vector<Suggestion> out;
    if (text.empty() || text.find(' ') != std::string_view::npos) return out;
    const std::string q = uni::ascii_lower(text);
    std::unordered_set<std::string_view> seen;
    auto dotted = [](std::string_view name) { return name.find('.') != std::string_view::npos; };
    auto upper = [](std::string_view s) { return uni::ascii_upper(s); };

    if (const CommandSpec* spec = registry.find_command(registry.resolve_alias(q)); spec && !dotted(spec->name)) {
        Suggestion s;
        s.command = upper(spec->name);
        s.label = spec->name == q ? s.command : upper(q) + " (" + s.command + ")";
        s.title = std::string(spec->title);
        out.push_back(std::move(s));
        seen.insert(spec->name);
    }

    std::vector<const CommandSpec*> by_name;
    for (const CommandSpec& spec : registry.command_specs())
        if (!dotted(spec.name) && !seen.contains(spec.name) && spec.name.starts_with(q)) by_name.push_back(&spec);
    std::stable_sort(by_name.begin(), by_name.end(), [](const CommandSpec* a, const CommandSpec* b) {
        if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
        return a->name < b->name;
    });
    for (const CommandSpec* spec : by_name) {
        if (seen.contains(spec->name)) continue;
        out.push_back({upper(spec->name), upper(spec->name), std::string(spec->title)});
        seen.insert(spec->name);
    }

    struct AliasHit {
        std::string_view alias;
        const CommandSpec* spec;
    };
    std::vector<AliasHit> hits;
    for (const CommandSpec& spec : registry.command_specs()) {
        if (dotted(spec.name) || seen.contains(spec.name)) continue;
        std::optional<std::string_view> best;
        for (std::string_view a : spec.aliases)
            if (a.starts_with(q) && (!best || a.size() < best->size() || (a.size() == best->size() && a < *best)))
                best = a;
        if (best) hits.push_back({*best, &spec});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const AliasHit& a, const AliasHit& b) {
        if (a.alias.size() != b.alias.size()) return a.alias.size() < b.alias.size();
        if (a.alias != b.alias) return a.alias < b.alias;
        return a.spec->name < b.spec->name;
    });
    for (const AliasHit& h : hits) {
        if (seen.contains(h.spec->name)) continue;
        seen.insert(h.spec->name);
        out.push_back(
            {upper(h.spec->name), upper(h.alias) + " (" + upper(h.spec->name) + ")", std::string(h.spec->title)});
    }
    if (out.size() > SUGGESTION_LIMIT) out.resize(SUGGESTION_LIMIT);
    return out;
}

float bar_width(float canvas_width) {
    const float wanted = std::clamp(0.48f * canvas_width, 360.0f, 760.0f);
    return std::min(wanted, std::max(canvas_width - 8.0f, 0.0f));
}

Zones zones(float left, float top, float right, float bottom, std::size_t history, unsigned history_lines,
            bool history_open, std::size_t suggestion_rows) {
    Zones z;
    const float w = bar_width(right - left);
    const float cx = (left + right) / 2;
    z.bar = {cx - w / 2, bottom - 34, cx + w / 2, bottom - 10};
    const float bar_top = z.bar.min_y;
    const auto fit = static_cast<unsigned>(std::floor(std::max(bar_top - top - 8, 0.0f) / 16));
    if (history_open) {
        const float h = std::min(static_cast<float>(std::max<std::size_t>(history, 3)) * 16 + 4,
                                 std::max((bottom - top) / 2, 48.0f));
        z.panel = Box{z.bar.min_x, bar_top - 4 - h, z.bar.max_x, bar_top - 2};
    } else {
        unsigned k =
            std::min<unsigned>({history_lines, fit, static_cast<unsigned>(std::min<std::size_t>(history, 12)), 12});
        if (k > 0) {
            z.strip = Box{z.bar.min_x, bar_top - 4 - 16.0f * static_cast<float>(k), z.bar.max_x, bar_top - 2};
            z.strip_lines = k;
        }
    }
    if (suggestion_rows > 0) {
        float box_bottom = bar_top - 6;
        if (z.strip) box_bottom -= 16.0f * static_cast<float>(z.strip_lines) + 6;
        z.suggestions =
            Box{z.bar.min_x + 24, box_bottom - 20.0f * static_cast<float>(suggestion_rows), z.bar.max_x, box_bottom};
    }
    return z;
}

}  // namespace plinwark_ui::cmdline
