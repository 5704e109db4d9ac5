#include "plinwark_solid/native/stack.hpp"

#include <algorithm>

#include "plinwark_solid/native/edge_break.hpp"

namespace plinwark_solid::native::stack {

std::optional<std::string> edge_break_refusal(const StackRecipe& s, bool holes_valid) {
    using namespace plinwark_solid::stack;
    if (s.cards.empty()) return std::nullopt;
    const auto* thickness = std::get_if<Thickness>(&s.cards.front().op);
    if (thickness == nullptr) return std::nullopt;
    const auto breaks = s.active_edge_break();
    if (!breaks) return std::nullopt;
    std::vector<edge_break::LoopBreak> settings;
    auto face = [](const std::optional<BreakStyle>& style, double size) -> std::optional<edge_break::FaceBreak> {
        if (!style) return std::nullopt;
        return edge_break::FaceBreak{
            *style == BreakStyle::Round ? edge_break::BreakStyle::Round : edge_break::BreakStyle::Chamfer, size};
    };
    for (const LoopBreak& b : *breaks)
        settings.push_back({face(b.top, b.top_size_mm), face(b.bottom, b.bottom_size_mm)});
    auto plan = edge_break::plan(s.outline, settings, s.z_mm, thickness->thickness_mm);
    if (!plan) return plan.error().message();
    if (holes_valid) {
        for (const StackCard& c : s.cards) {
            if (!c.enabled) continue;
            if (const auto* h = std::get_if<Holes>(&c.op)) {
                if (auto r = edge_break::plan_clearance(*plan, h->holes, std::max(h->min_wall_mm, 0.1)); !r) {
                    return r.error().message();
                }
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace plinwark_solid::native::stack
