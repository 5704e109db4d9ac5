#include "plinwark_doc/anno.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace plinwark_doc::anno {

AnnoScale make_scale(std::string_view name, double paper_units, double drawing_units) {
    return AnnoScale{std::string(name), paper_units, drawing_units};
}

double factor(const AnnoScale& scale) {
    const double p = scale.paperUnits;
    const double d = scale.drawingUnits;
    if (!(std::isfinite(p) && std::isfinite(d) && p > 0.0 && d > 0.0)) return 1.0;
    const double q = d / p;
    if (!std::isfinite(q) || !(q > 0.0)) return 1.0;
    return q;
}

std::vector<AnnoScale> metric_scales() {
    std::vector<AnnoScale> out;
    out.reserve(17);
    for (const int n : {1, 2, 4, 5, 8, 10, 16, 20, 30, 40, 50, 100})
        out.push_back(make_scale(fmt::format("1:{}", n), 1.0, static_cast<double>(n)));
    for (const int n : {2, 4, 8, 10, 100})
        out.push_back(make_scale(fmt::format("{}:1", n), static_cast<double>(n), 1.0));
    return out;
}

std::vector<AnnoScale> imperial_scales() {
    struct Architectural {
        std::string_view name;
        double paper;
    };
    static constexpr Architectural ARCHITECTURAL[] = {
        {"1/128\" = 1'-0\"", 0.0078125}, {"1/64\" = 1'-0\"", 0.015625}, {"1/32\" = 1'-0\"", 0.03125},
        {"1/16\" = 1'-0\"", 0.0625},     {"3/32\" = 1'-0\"", 0.09375},  {"1/8\" = 1'-0\"", 0.125},
        {"3/16\" = 1'-0\"", 0.1875},     {"1/4\" = 1'-0\"", 0.25},      {"3/8\" = 1'-0\"", 0.375},
        {"1/2\" = 1'-0\"", 0.5},         {"3/4\" = 1'-0\"", 0.75},      {"1\" = 1'-0\"", 1.0},
        {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
    };
    std::vector<AnnoScale> out = metric_scales();
    out.reserve(33);
    for (const Architectural& a : ARCHITECTURAL) out.push_back(make_scale(a.name, a.paper, 12.0));
    out.push_back(make_scale("1'-0\" = 1'-0\"", 12.0, 12.0));
    return out;
}

}  // namespace plinwark_doc::anno
