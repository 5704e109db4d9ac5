#include "plinwark_render/options.hpp"

#include <cmath>

#include "names.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render {

namespace {

plinwark_doc::Space space_of(const SpaceSel& s) {
    return s ? plinwark_doc::Space::paper(*s) : plinwark_doc::Space::model();
}

}  // namespace

Options with_point_view(const plinwark_doc::Drawing& d, const SpaceSel& space, const Options& options) {
    Options out = options;
    if (const auto* v = d.header.get("PDSIZE")) {
        std::optional<double> size;
        if (v->if_int() != nullptr || v->if_real() != nullptr || v->if_str() != nullptr) size = v->as_f64();
        if (size && std::isfinite(*size) && *size > 0.0) return out;
    }
    const auto* mode_v = d.header.get("PDMODE");
    if (mode_v == nullptr) return out;
    const std::int64_t mode = mode_v->as_i64().value_or(0);
    const bool have_view = std::isfinite(out.view_height) && out.view_height > 0.0;
    const std::int64_t base = mode & 31;
    const bool sized = base == 2 || base == 3 || base == 4 || (mode & 96) != 0;
    if (have_view || !sized) return out;
    const plinwark_geom::Bounds2 ext = d.extents(space_of(space));
    if (ext.is_empty()) {
        out.view_height = 0.0;
    } else {
        const double w = ext.max.x - ext.min.x;
        const double h = ext.max.y - ext.min.y;
        out.view_height = std::isnan(h) ? 0.001 * w : std::max(h, 0.001 * w);
    }
    return out;
}

std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> style_table(
    const plinwark_doc::Drawing& d, const SpaceSel& space,
    const std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable>& explicit_table, bool plot) {
    if (explicit_table) return explicit_table;
    if (plot || !space) return nullptr;
    for (const auto& layout : d.layouts) {
        if (!name_eq(detail::sv(layout.name), *space)) continue;
        if (!layout.page.showPlotStyles) return nullptr;
        auto t = plinwark_doc::plotstyle::plot_style_table(d.plot_style_tables, layout.page.plotStyleTable);
        if (!t) return nullptr;
        return std::make_shared<const plinwark_doc::plotstyle::PlotStyleTable>(std::move(*t));
    }
    return nullptr;
}

}  // namespace plinwark_render
