#include "plinwark_render/display_list.hpp"

#include <cmath>

namespace plinwark_render {

void append(DisplayList& self, DisplayList other) {
    if (!other.pen_styles.empty()) {
        if (self.pen_styles.size() < self.items.size()) self.pen_styles.resize(self.items.size());
        self.pen_styles.insert(self.pen_styles.end(), other.pen_styles.begin(), other.pen_styles.end());
    }
    const auto base_points = static_cast<std::uint32_t>(self.points.size());
    const auto base_tris = static_cast<std::uint32_t>(self.tri_points.size());
    const auto base_items = static_cast<std::uint32_t>(self.items.size());
    self.items.reserve(self.items.size() + other.items.size());
    for (DrawItem item : other.items) {
        item.start += uses_tri_points(item.kind) ? base_tris : base_points;
        self.items.push_back(item);
    }
    self.points.insert(self.points.end(), other.points.begin(), other.points.end());
    self.tri_points.insert(self.tri_points.end(), other.tri_points.begin(), other.tri_points.end());
    self.layer_ids.insert(self.layer_ids.end(), other.layer_ids.begin(), other.layer_ids.end());
    for (PlotText& t : other.texts) {
        if (t.item != TEXT_RELINKING && t.item != TEXT_CLIPPED) t.item += base_items;
        self.texts.push_back(std::move(t));
    }
    if (!other.bounds.is_empty()) {
        self.bounds = self.bounds.is_empty() ? other.bounds : self.bounds.united(other.bounds);
    }
    const std::uint64_t sum = self.entity_count + other.entity_count;
    self.entity_count = sum < self.entity_count ? UINT64_MAX : sum;
    self.truncated = self.truncated || other.truncated;
}

void push_raw(DisplayList& self, const DrawItem& templ, DrawKind kind, std::span<const Vec2> vertices) {
    if (vertices.size() < min_vertices(kind)) return;
    if (self.vertex_count() + vertices.size() > MAX_LIST_VERTICES) {
        self.truncated = true;
        return;
    }
    for (Vec2 p : vertices) self.extend_bounds(p);
    std::vector<Vec2>& buffer = uses_tri_points(kind) ? self.tri_points : self.points;
    DrawItem item = templ;
    item.start = static_cast<std::uint32_t>(buffer.size());
    item.count = static_cast<std::uint32_t>(vertices.size());
    item.kind = kind;
    buffer.insert(buffer.end(), vertices.begin(), vertices.end());
    self.items.push_back(item);
}

}  // namespace plinwark_render
