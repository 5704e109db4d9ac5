#include "dxf_annotation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "dxf_entities.hpp"
#include "dxf_text.hpp"
#include "dxf_xdata.hpp"
#include "tags_internal.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_annotation {

namespace {

namespace ent = plinwark_doc::entity;
using detail::first;
using detail::real_or;
using dxf_entities::point_of;
using dxf_text::ocs_n;
using dxf_text::wrap_angle;

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

std::string text_or(std::span<const Tag> tags, std::int32_t code, std::string_view fallback) {
    const Tag* t = first(tags, code);
    return t != nullptr ? t->str() : std::string(fallback);
}

// The first `n` Unicode scalar values of UTF-8 text (a lead byte starts a
// character, continuation bytes follow it).
std::string first_chars(std::string text, std::size_t n) {
    text.resize(plinwark_support::unicode::prefix_chars(text, n).size());
    return text;
}

double length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The part of `d` across the unit axis `a`.
Vec3 across(Vec3 d, Vec3 a) {
    const double k = dot(d, a);
    return Vec3{d.x - k * a.x, d.y - k * a.y, d.z - k * a.z};
}

}  // namespace

ent::Dimension dimension(std::span<const Tag> tags, Vec3 e) {
    using K = ent::DimKind::Kind;
    ent::Dimension d;
    const Tag* g70 = first(tags, 70);
    const std::int64_t flags = g70 != nullptr ? g70->value.as_i64() : 0;
    switch (flags & 0x0F) {
        case 0:
            d.kind = ent::DimKind::linear(real_or(tags, 50, 0.0) * DEG);
            break;
        case 2:
            d.kind = ent::DimKind::plain(K::Angular);
            break;
        case 3:
            d.kind = ent::DimKind::plain(K::Diameter);
            break;
        case 4:
            d.kind = ent::DimKind::plain(K::Radius);
            break;
        case 5:
            d.kind = ent::DimKind::plain(K::Angular3P);
            break;
        case 6:
            d.kind = ent::DimKind::ordinate((flags & 64) != 0);
            break;
        case 8:
            d.kind = ent::DimKind::plain(K::ArcLength);
            break;
        default:
            d.kind = ent::DimKind::plain(K::Aligned);
            break;
    }
    d.defpt = point_of(tags, 10);
    d.p13 = point_of(tags, 13);
    d.p14 = point_of(tags, 14);
    d.p15 = point_of(tags, 15);
    d.p16 = point_of(tags, 16);
    const Vec3 mid = point_of(tags, 11);
    d.textMid = e.z < 0.0 ? ocs_n(e, mid) : mid;
    d.text = text_or(tags, 1, "");
    d.style = text_or(tags, 3, "Standard");
    d.measurement = real_or(tags, 42, 0.0);
    d.textRotation = real_or(tags, 53, 0.0) * DEG;
    d.userTextPos = g70 != nullptr && (flags & 128) != 0;
    if (const Tag* g2 = first(tags, 2)) {
        std::string name = g2->str();
        if (!name.empty()) d.block = std::move(name);
    }
    return d;
}

ent::Leader leader(std::span<const Tag> tags) {
    ent::Leader l;
    for (const auto& p : dxf_entities::points_of(tags, 10)) l.vertices.push_back(Vec3{p.x, p.y, 0.0});
    const Tag* g71 = first(tags, 71);
    l.arrow = g71 == nullptr || g71->value.as_i64() != 0;
    const Tag* g72 = first(tags, 72);
    l.spline = g72 != nullptr && g72->value.as_i64() != 0;
    l.style = text_or(tags, 3, "Standard");
    return l;
}

ent::Tolerance tolerance(std::span<const Tag> tags) {
    ent::Tolerance t;
    t.insert = point_of(tags, 10);
    const Vec3 dir = point_of(tags, 11);
    if (std::isfinite(dir.x) && std::isfinite(dir.y) && std::hypot(dir.x, dir.y) > 1e-12) {
        t.dir = dir;
    } else {
        t.dir = Vec3{1.0, 0.0, 0.0};
    }
    t.style = text_or(tags, 3, "Standard");
    t.text = first_chars(text_or(tags, 1, ""), MAX_TOLERANCE_CHARS);
    return t;
}

ent::Insert insert(std::span<const Tag> tags, Vec3 e) {
    ent::Insert r;
    const bool mirrored = e.z < 0.0 && std::hypot(e.x, e.y) <= 0.001 * std::abs(e.z);
    r.insert = point_of(tags, 10);
    r.scale = Vec3{real_or(tags, 41, 1.0), real_or(tags, 42, 1.0), real_or(tags, 43, 1.0)};
    r.rotation = real_or(tags, 50, 0.0) * DEG;
    r.colSpacing = real_or(tags, 44, 0.0);
    r.rowSpacing = real_or(tags, 45, 0.0);
    const auto count = [&](std::int32_t code) -> std::uint32_t {
        const Tag* t = first(tags, code);
        if (t == nullptr) return 1;
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(t->value.as_i64(), 1, MAX_GRID));
    };
    r.cols = count(70);
    r.rows = count(71);
    if (mirrored) {
        r.insert = ocs_n(e, r.insert);
        r.scale.x = -r.scale.x;
        r.rotation = -r.rotation;
        r.colSpacing = -r.colSpacing;
    }
    r.block = text_or(tags, 2, "");
    return r;
}

ent::Viewport viewport(std::span<const Tag> tags) {
    ent::Viewport v;
    v.center = point_of(tags, 10);
    v.width = real_or(tags, 40, 1.0);
    v.height = real_or(tags, 41, 1.0);
    v.viewHeight = real_or(tags, 45, 1.0);
    v.viewCenter = plinwark_geom::Vec2{real_or(tags, 12, 0.0), real_or(tags, 22, 0.0)};
    if (const Tag* g69 = first(tags, 69)) {
        v.id = static_cast<std::uint32_t>(static_cast<std::uint64_t>(g69->value.as_i64()) & 0xFFFF'FFFFu);
    }
    const Tag* g90 = first(tags, 90);
    const std::int64_t status = g90 != nullptr ? g90->value.as_i64() : 0;
    v.locked = g90 != nullptr && (status & 16384) != 0;
    const auto group = dxf_ext::xdata(tags, dxf_ext::APP);
    v.frozenLayers = dxf_ext::read_frozen(dxf_ext::xdata_list(group, "VPFROZEN"));
    v.layerColors = dxf_ext::read_layer_colors(dxf_ext::xdata_list(group, "VPCOLORS"));
    if (const Tag* g340 = first(tags, 340); g340 != nullptr && g90 != nullptr && (status & 65536) != 0) {
        const auto h = ent::Handle::parse_hex(g340->str());
        if (h && h->value != 0) v.clip = *h;
    }
    v.on = g90 == nullptr || (status & 131072) == 0;
    return v;
}

ent::Helix helix(std::span<const Tag> tags) {
    const auto marker = [&](std::string_view text) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 100 && tags[i].str() == text) return i;
        }
        return tags.size();
    };
    const std::size_t h = marker("AcDbHelix");
    const std::size_t s = marker("AcDbSpline");
    const std::span<const Tag> hr = tags.subspan(h);
    const std::size_t spline_from = s < tags.size() ? std::min(s, h) : 0;
    const std::span<const Tag> sr = tags.subspan(spline_from, h - spline_from);

    const Vec3 base = point_of(hr, 10);
    const Vec3 start = point_of(hr, 11);
    Vec3 axis = point_of(hr, 12);
    if (!finite(axis) || length(axis) <= 1e-12) {
        axis = Vec3{0.0, 0.0, 1.0};
    } else {
        // Axes whose length lies in (1e-12, 1e-9] are normalised too.
        const double len = length(axis);
        axis = Vec3{axis.x / len, axis.y / len, axis.z / len};
    }

    // The end of the spline part: its last control point, else its last fit
    // point, each with the y and z that follow it.
    const auto last_point = [&](std::int32_t code) -> std::optional<Vec3> {
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < sr.size(); ++i) {
            if (sr[i].code == code) at = i;
        }
        if (!at) return std::nullopt;
        Vec3 p{sr[*at].f64(), 0.0, 0.0};
        bool y = false;
        bool z = false;
        for (std::size_t i = *at + 1; i < sr.size(); ++i) {
            if (!y && sr[i].code == code + 10) {
                p.y = sr[i].f64();
                y = true;
            } else if (!z && sr[i].code == code + 20) {
                p.z = sr[i].f64();
                z = true;
            }
        }
        return p;
    };
    std::optional<Vec3> end = last_point(10);
    if (!end) end = last_point(11);

    const Vec3 from_base{start.x - base.x, start.y - base.y, start.z - base.z};
    double r = length(across(from_base, axis));
    if (const Tag* g40 = first(hr, 40)) {
        const double v = g40->f64();
        if (v >= 0.0 && std::isfinite(v)) r = v;
    }
    const double turns_read = real_or(hr, 41, 1.0);
    double h0 = 0.0;
    if (const Tag* g42 = first(hr, 42)) {
        h0 = g42->f64() * turns_read;
    } else if (end) {
        h0 = end->z - base.z;
    }
    double top = r;
    if (end) top = length(across(Vec3{end->x - base.x, end->y - base.y, end->z - base.z}, axis));

    ent::Helix x;
    x.startAngle = wrap_angle(std::atan2(start.y - base.y, start.x - base.x));
    const Tag* g290 = first(hr, 290);
    x.ccw = g290 == nullptr || g290->value.as_i64() != 0;
    const Tag* g280 = first(hr, 280);
    const std::int64_t c = g280 != nullptr ? g280->value.as_i64() : -1;
    x.constrain = c == 0   ? ent::HelixConstrain::TurnHeight
                  : c == 1 ? ent::HelixConstrain::Turns
                           : ent::HelixConstrain::Height;
    const auto or_zero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    x.center = Vec3{or_zero(base.x), or_zero(base.y), or_zero(base.z)};
    x.baseRadius = std::isfinite(r) ? std::min(std::abs(r), 1e12) : 1.0;
    x.topRadius = std::isfinite(top) ? std::min(std::abs(top), 1e12) : x.baseRadius;
    x.height = std::isfinite(h0) ? std::clamp(h0, -1e12, 1e12) : 0.0;
    x.turns = std::isfinite(turns_read) ? std::clamp(turns_read, 0.001, 500.0) : 3.0;
    return x;
}

void complete_dimension_overrides(std::span<const Tag> tags, ent::Dimension& dim, const dxf_dimvars::NameMaps& maps) {
    const auto list = dxf_ext::xdata_list(dxf_ext::xdata(tags, "ACAD"), "DSTYLE");
    dim.overrides = dxf_dimvars::read_dimvar_list(list, maps);
}

void complete_dimension_own(std::span<const Tag> tags, ent::Dimension& dim) {
    using K = ent::DimKind::Kind;
    const auto group = dxf_ext::xdata(tags, dxf_ext::APP);
    dim.assoc = dxf_ext::read_assoc(dxf_ext::xdata_list(group, "ASSOC"));
    if (const auto p = dxf_ext::read_arclen(dxf_ext::xdata_list(group, "ARCLEN"))) {
        dim.kind = ent::DimKind::plain(K::ArcLength);
        dim.p15 = *p;
    }
    dim.marks = dxf_ext::read_marks(dxf_ext::xdata_list(group, "MARKS"));

    double base = 0.0;
    if (dim.kind.kind == K::Linear) {
        base = dim.kind.rotation;
    } else if (dim.kind.kind == K::Aligned) {
        base = wrap_angle(std::atan2(dim.p14.y - dim.p13.y, dim.p14.x - dim.p13.x));
    } else {
        return;
    }
    const Tag* g52 = first(tags, 52);
    if (g52 == nullptr) return;
    const double v = g52->f64();
    double m = std::fmod(v, 180.0);
    if (m < 0.0) m += 180.0;
    if (m >= 180.0) m = 0.0;
    if (m == 0.0) return;
    dim.marks.oblique = wrap_angle(base + v * DEG);
}

void complete_dimension(std::span<const Tag> tags, ent::Dimension& dim, const dxf_dimvars::NameMaps& maps) {
    complete_dimension_overrides(tags, dim, maps);
    complete_dimension_own(tags, dim);
}

}  // namespace plinwark_io::dxf_annotation
