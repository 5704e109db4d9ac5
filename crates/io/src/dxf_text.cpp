#include "dxf_text.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "plinwark_geom/mat.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_text {

namespace {

using detail::first;
using detail::real_or;
using plinwark_doc::entity::AttribModes;
using plinwark_doc::entity::HAlign;
using plinwark_doc::entity::Text;
using plinwark_doc::entity::VAlign;
using plinwark_dxf::Tag;
using plinwark_geom::Vec3;

using plinwark_support::DEG_TO_RAD;

Vec3 point(std::span<const Tag> tags, std::int32_t code) {
    return {real_or(tags, code, 0.0), real_or(tags, code + 10, 0.0), real_or(tags, code + 20, 0.0)};
}

}  // namespace

Vec3 ocs_n(Vec3 e, Vec3 p) {
    if (std::abs(e.z - 1.0) < 1e-12 && std::abs(e.x) < 1e-12 && std::abs(e.y) < 1e-12) return p;
    const auto m = plinwark_geom::Mat4::ocs(e);
    double w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    if (std::abs(w) < 1e-300) w = 1.0;
    const Vec3 q = m.apply_point(p);
    return {q.x / w, q.y / w, q.z / w};
}

double wrap_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    constexpr double TAU = 2.0 * std::numbers::pi;
    double r = std::fmod(a, TAU);
    if (r < 0.0) r += TAU;
    if (r >= TAU) r = 0.0;
    return r;
}

Text text_from(std::span<const Tag> tags) {
    Text t;

    const Tag* h72 = first(tags, 72);
    const std::int64_t h = h72 != nullptr ? h72->value.as_i64() : 0;
    t.halign = h >= 0 && h <= 5 ? static_cast<HAlign>(h) : HAlign::Left;

    const Tag* v7x = first(tags, 73);
    if (v7x == nullptr) v7x = first(tags, 74);
    const std::int64_t v = v7x != nullptr ? v7x->value.as_i64() : 0;
    t.valign = v >= 0 && v <= 3 ? static_cast<VAlign>(v) : VAlign::Baseline;

    const bool has_second = first(tags, 11) != nullptr;
    const Vec3 second = has_second ? point(tags, 11) : Vec3{};

    t.insert = point(tags, 10);
    const Tag* h40 = first(tags, 40);
    t.height = h40 != nullptr ? std::max(h40->f64(), MIN_HEIGHT) : DEFAULT_HEIGHT;
    if (const Tag* s = first(tags, 1)) t.value = s->str();
    t.rotation = real_or(tags, 50, 0.0) * DEG_TO_RAD;
    t.widthFactor = real_or(tags, 41, 1.0);
    t.oblique = real_or(tags, 51, 0.0) * DEG_TO_RAD;
    if (const Tag* s = first(tags, 7)) t.style = s->str();

    const bool left_baseline = t.halign == HAlign::Left && t.valign == VAlign::Baseline;
    if (has_second && !left_baseline) t.alignPt = second;

    // A text whose extrusion points down reads mirrored from above; turn it
    // into the text that looks the same seen from +Z.
    const Tag* z = first(tags, 230);
    if (z == nullptr || !(z->f64() < 0.0)) return t;
    const Vec3 e{real_or(tags, 210, 0.0), real_or(tags, 220, 0.0), z->f64()};
    const Vec3 p = ocs_n(e, t.insert);
    const Vec3 a = has_second ? ocs_n(e, second) : Vec3{};
    t.rotation = wrap_angle(-t.rotation);
    switch (t.halign) {
        case HAlign::Left:
            t.halign = HAlign::Right;
            t.insert = p;
            t.alignPt = (t.valign != VAlign::Baseline && has_second) ? a : p;
            break;
        case HAlign::Right:
            t.halign = HAlign::Left;
            t.insert = has_second ? a : p;
            t.alignPt = t.valign != VAlign::Baseline ? std::optional<Vec3>(t.insert) : std::nullopt;
            break;
        case HAlign::Aligned:
        case HAlign::Fit:
            t.insert = has_second ? a : p;
            t.alignPt = p;
            break;
        case HAlign::Center:
        case HAlign::Middle:
            t.insert = p;
            t.alignPt = has_second ? std::optional<Vec3>(a) : std::nullopt;
            break;
    }
    return t;
}

AttribModes attrib_modes(std::span<const Tag> tags) {
    AttribModes m;
    const Tag* f = first(tags, 70);
    const std::int64_t flags = f != nullptr ? (f->value.as_i64() & 0xFF) : 0;
    m.verify = (flags & 4) != 0;
    m.preset = (flags & 8) != 0;

    // The lock flag follows the tag name; a 280 ahead of it (an attribute's
    // version group) is something else.
    std::size_t start = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != 100) continue;
        const std::string text = tags[i].str();
        const auto trimmed = plinwark_support::unicode::trim(text);
        if (trimmed.size() >= 13 && trimmed.starts_with("AcDbAttribute")) {
            start = i;
            break;
        }
    }
    std::size_t name = tags.size();
    for (std::size_t i = start; i < tags.size(); ++i) {
        if (tags[i].code == 2) {
            name = i;
            break;
        }
    }
    for (std::size_t i = name + 1; i < tags.size(); ++i) {
        if (tags[i].code == 280 && tags[i].value.as_i64() != 0) {
            m.lockPosition = true;
            break;
        }
    }
    return m;
}

}  // namespace plinwark_io::dxf_text
