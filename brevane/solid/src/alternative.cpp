#include "brevane_solid/alternative.hpp"

namespace brevane_solid::loops {

std::optional<std::vector<std::pair<double, double>>> project_points(const std::vector<Point3>& points,
                                                                     const Surface& surface,
                                                                     std::pair<double, double> seed) {
    std::vector<std::pair<double, double>> out;
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
        const auto uv = surface.search_parameter(*p, seed, 100);
        if (!uv) return std::nullopt;
        out.push_back(*uv);
        seed = *uv;
    }
    return out;
}

}  // namespace brevane_solid::loops
