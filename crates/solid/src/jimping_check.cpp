#include "plinwark_solid/jimping_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "text.hpp"

namespace plinwark_solid::jimping_check {

namespace gc = grind_curve;

std::string mm(double v) { return text::trimmed(v, 3); }

std::array<Point, 4> Layout::corners(std::uint32_t i, const JimpingRow& row) const {
    const Point c = origin + direction * (row.start_mm + i * row.pitch_mm);
    const Point h = direction * (row.width_mm / 2.0);
    const Point g = normal * row.length_mm;
    return {c - h, c + h, c + h + g, c - h + g};
}

SolidResult<Layout> layout(const JimpingRecipe& recipe, std::uint64_t edge) {
    auto o = gc::outline(recipe.stock_profile);
    if (!o) return std::unexpected(o.error());
    const std::size_t n = o->segments.size();
    if (edge >= n) return refuse(fmt::format("The outline has {} edges, so edge {} doesn't exist.", n, edge + 1));
    const std::size_t index = o->reversed ? n - 1 - edge : edge;
    const auto* line = std::get_if<gc::LineSeg>(&o->segments[index]);
    if (line == nullptr) return refuse("Jimping goes along a straight edge. Pick a straight edge of the outline.");
    const double L = (line->end - line->start).len();
    if (L < 0.001) return refuse("That edge is too short for jimping.");
    const Point u = (line->end - line->start) / L;
    Layout out;
    out.index = index;
    out.origin = o->reversed ? line->end : line->start;
    out.direction = o->reversed ? -u : u;
    out.normal = {-u.y, u.x};
    out.length = L;
    out.outline = std::move(o->segments);
    return out;
}

Check check(const JimpingRecipe& recipe, const JimpingRow& row, double t, double m) {
    if (!(std::isfinite(t) && t > 0.0)) return refuse("Jimping needs a part with a thickness above 0.");
    if (!(std::isfinite(m) && m >= 0.1 && m <= 100.0))
        return refuse("The minimum wall must be between 0.1 and 100 mm.");
    const double w = m - 1e-9;
    const bool both = row.face == JimpingFace::Both;
    const double k = both ? 2.0 : 1.0;
    if (!text::valid_feature_id(row.feature_id)) return refuse("The jimping needs a valid ID.");
    if (row.count < 1 || row.count > 24) return refuse("A row has 1 to 24 notches.");
    for (double v : {row.start_mm, row.pitch_mm, row.width_mm, row.depth_mm, row.length_mm}) {
        if (!std::isfinite(v)) return refuse("Jimping numbers must be finite, and the start can't be negative.");
    }
    if (row.start_mm < 0.0) return refuse("Jimping numbers must be finite, and the start can't be negative.");
    if (row.width_mm < 0.3 || row.depth_mm < 0.15 || row.length_mm < 0.5) {
        return refuse(
            "A notch needs a width of at least 0.3 mm, a depth of at least 0.15 mm and a length of at least "
            "0.5 mm.");
    }
    const double steel = t - row.depth_mm * k;
    if (w > steel) {
        return refuse(
            fmt::format("A {} mm deep notch in a {} mm blade leaves {} mm of steel{}. Leave at least {} mm: "
                        "use a depth of {} mm or less.",
                        mm(row.depth_mm), mm(t), mm(std::max(steel, 0.0)), both ? " between the two faces" : "", mm(m),
                        mm(std::max((t - m) / k, 0.0))));
    }
    if (row.count > 1) {
        const double gap = row.pitch_mm - row.width_mm;
        if (w > gap) {
            return refuse(
                fmt::format("The notches would leave only {} mm of steel between them. Leave at least {} mm: "
                            "use a pitch of {} mm or more.",
                            mm(std::max(gap, 0.0)), mm(m), mm(m + row.width_mm)));
        }
    }
    auto lay = layout(recipe, row.edge);
    if (!lay) return std::unexpected(lay.error());
    const double L = lay->length;
    if (w > row.start_mm - row.width_mm / 2.0 ||
        row.start_mm + (row.count - 1) * row.pitch_mm + row.width_mm / 2.0 > L - m + 1e-9) {
        return refuse(
            fmt::format("The row runs off the {} mm edge. Keep every notch at least {} mm from the ends of the "
                        "edge.",
                        mm(L), mm(m)));
    }
    const Point n = lay->normal;
    for (std::uint32_t i = 0; i < row.count; ++i) {
        const auto q = lay->corners(i, row);
        const gc::LineSeg probes[] = {
            {q[0], q[0] - n * 0.05}, {q[0] - n * 0.05, q[1] - n * 0.05}, {q[1] - n * 0.05, q[1]}};
        const gc::LineSeg sides[] = {{q[0], q[3]}, {q[3], q[2]}, {q[2], q[1]}};
        for (std::size_t s = 0; s < lay->outline.size(); ++s) {
            if (s == lay->index) continue;
            for (const gc::LineSeg& p : probes) {
                if (gc::line_meets_seg(p.start, p.end, lay->outline[s]) || gc::seg_seg(p, lay->outline[s]) < 1e-6) {
                    return refuse(
                        fmt::format("Another part of the blade is right outside this edge at notch {}, so the "
                                    "notch cutter would also bite it. Move the row along the edge or pick "
                                    "another edge.",
                                    i + 1));
                }
            }
        }
        for (std::size_t s = 0; s < lay->outline.size(); ++s) {
            if (s == lay->index) continue;
            for (const gc::LineSeg& side : sides) {
                if (gc::line_meets_seg(side.start, side.end, lay->outline[s])) {
                    return refuse(
                        fmt::format("Notch {} ({} mm long) runs into another edge of the blade. Make the "
                                    "notches shorter than the blade is wide here.",
                                    i + 1, mm(row.length_mm)));
                }
                const double d = gc::seg_seg(side, lay->outline[s]);
                if (d < w) {
                    return refuse(
                        fmt::format("Notch {} comes within {} mm of another edge of the blade. Leave at least "
                                    "{} mm.",
                                    i + 1, mm(d), mm(m)));
                }
            }
        }
        for (const ProfileLoop& hole : recipe.stock_profile.holes) {
            const auto* c = std::get_if<loop::Circle>(&hole);
            if (c == nullptr) return refuse("Jimping can only be checked against round holes in the blade for now.");
            const Point rel = c->center - q[0];
            const double along = rel.dot(lay->direction);
            const double in = rel.dot(n);
            double clearance;
            if (along >= 0.0 && along <= row.width_mm && in >= 0.0 && in <= row.length_mm) {
                clearance = -c->radius;
            } else {
                clearance = std::numeric_limits<double>::infinity();
                for (const gc::LineSeg& side : sides) clearance = std::min(clearance, gc::point_seg(c->center, side));
                clearance -= c->radius;
            }
            if (clearance < w) {
                return refuse(fmt::format("Notch {} is only {} mm from a hole in the blade. Leave at least {} mm.",
                                          i + 1, mm(std::max(clearance, 0.0)), mm(m)));
            }
        }
    }
    return {};
}

Check validate_recipe(const JimpingRecipe& r) {
    if (r.version != 1) return refuse("Unsupported jimping recipe version");
    PLINWARK_SOLID_TRY(validate_profile_feature(r.stock_profile));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm));
    PLINWARK_SOLID_TRY(size(r.stock_height_mm));
    PLINWARK_SOLID_TRY(coordinate(r.stock_z_mm + r.stock_height_mm));
    return check(r, r.row, r.stock_height_mm, r.min_wall_mm);
}

}  // namespace plinwark_solid::jimping_check
