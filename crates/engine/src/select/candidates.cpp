#include "plinwark_engine/select.hpp"

#include <algorithm>

namespace plinwark_engine::select {

std::optional<std::vector<Candidate>> candidates(const Drawing& drawing, const Space& space,
                                                 const spatial::IndexRef& index, const Bounds2& rect,
                                                 bool include_unbounded, bool reverse) {
    const auto* store = drawing.space(space);
    if (store == nullptr) return std::nullopt;
    std::vector<Candidate> out;
    if (index) {
        if (auto positions = index->query(rect, include_unbounded)) {
            out.reserve(positions->size());
            for (std::uint32_t p : *positions) {
                const auto at = index->locate(p);
                if (!at) continue;
                const auto& [rec, local] = *at;
                const Bounds2 b = local < rec->rects.size() ? rec->rects[local] : Bounds2::empty();
                out.push_back({rec->entities[local].get(), b});
            }
            if (reverse) std::reverse(out.begin(), out.end());
            return out;
        }
    }
    out.reserve(static_cast<std::size_t>(store->len()));
    for (const auto& e : *store) out.push_back({e.get(), std::nullopt});
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace plinwark_engine::select
