#include "dxf_mleader.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_mleader {

namespace {

namespace ent = plinwark_doc::entity;
namespace unicode = plinwark_support::unicode;
using plinwark_geom::Vec3;

std::optional<double> real(const Tag& t) {
    const double v = t.f64();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// A handle key; none for "0" and the empty text.
std::optional<std::string> key(const Tag& t) {
    std::string k = unicode::ascii_upper(unicode::trim(t.str()));
    if (k.empty() || k == "0") return std::nullopt;
    return k;
}

bool begins(const Tag& t, std::string_view prefix) {
    const std::string text = t.str();
    return unicode::trim_start(text).starts_with(prefix);
}

bool point_part(MaybePoint& p, const Tag& t, std::int32_t base) {
    if (t.code == base) {
        p.x = real(t);
    } else if (t.code == base + 10) {
        p.y = real(t);
    } else if (t.code == base + 20) {
        p.z = real(t);
    } else {
        return false;
    }
    return true;
}

// Where the groups of the record start: after the first "AcDbMLeader"
// marker, else after the last marker, else at the first tag.
std::size_t start_of(std::span<const Tag> tags) {
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != 100) continue;
        if (tags[i].str() == "AcDbMLeader") return i + 1;
        last = i + 1;
    }
    return last.value_or(0);
}

}  // namespace

Parsed parse(std::span<const Tag> tags) {
    Parsed p;
    bool in_context = false;
    Root* root = nullptr;
    std::vector<Vec3>* line = nullptr;
    std::size_t lines = 0;
    std::size_t vertices = 0;
    std::optional<std::string> attribute;
    // What lies past the limits is read into these and dropped.
    Root ignored_root;
    std::vector<Vec3> ignored_line;
    for (std::size_t i = start_of(tags); i < tags.size(); ++i) {
        const Tag& t = tags[i];
        if (!in_context) {
            if (t.code == 300 && begins(t, "CONTEXT_DATA")) {
                in_context = true;
                continue;
            }
            if (point_part(p.block_scale, t, 10)) continue;
            switch (t.code) {
                case 170:
                    p.line_type = t.value.as_i64();
                    break;
                case 41:
                    p.dogleg_length = real(t);
                    break;
                case 42:
                    p.arrow_size = real(t);
                    break;
                case 43:
                    p.block_rotation = real(t);
                    break;
                case 172:
                    p.content_type = t.value.as_i64();
                    break;
                case 173:
                    if (!p.left_attachment) p.left_attachment = t.value.as_i64();
                    break;
                case 95:
                    if (!p.right_attachment) p.right_attachment = t.value.as_i64();
                    break;
                case 291:
                    p.dogleg_enabled = t.value.as_i64();
                    break;
                case 340:
                    p.pending.style_key = key(t);
                    break;
                case 343:
                    p.text_style_key = key(t);
                    break;
                case 344:
                    p.block_key = key(t);
                    break;
                case 330:
                    attribute = key(t);
                    break;
                case 302:
                    if (attribute && p.pending.values.size() < MAX_ATTRIBUTE_VALUES) {
                        p.pending.values.emplace_back(std::move(*attribute), t.str());
                    }
                    attribute.reset();
                    break;
                default:
                    break;
            }
            continue;
        }
        // Context data.
        if (line != nullptr) {
            if (t.code == 305) {
                line = nullptr;
            } else if (t.code == 10) {
                if (vertices < MAX_VERTICES) {
                    line->push_back(Vec3{real(t).value_or(0.0), 0.0, 0.0});
                    ++vertices;
                }
            } else if ((t.code == 20 || t.code == 30) && !line->empty()) {
                (t.code == 20 ? line->back().y : line->back().z) = real(t).value_or(0.0);
            }
            continue;
        }
        if (root != nullptr) {
            if (t.code == 303) {
                root = nullptr;
            } else if (t.code == 304 && begins(t, "LEADER_LINE")) {
                if (lines < MAX_LINES) {
                    line = &root->lines.emplace_back();
                    ++lines;
                } else {
                    // Past the limit the line's groups are read into nothing.
                    ignored_line.clear();
                    line = &ignored_line;
                }
            } else if (!point_part(root->connection, t, 10) && t.code == 40) {
                root->dogleg = real(t);
            }
            continue;
        }
        if (t.code == 301) {
            in_context = false;
            continue;
        }
        if (t.code == 302 && begins(t, "LEADER")) {
            if (p.roots.size() < MAX_ROOTS) {
                root = &p.roots.emplace_back();
            } else {
                ignored_root = Root{};
                root = &ignored_root;
            }
            continue;
        }
        if (point_part(p.base, t, 10) || point_part(p.text_location, t, 12) || point_part(p.text_direction, t, 13) ||
            point_part(p.block_position, t, 15) || point_part(p.context_block_scale, t, 16)) {
            continue;
        }
        switch (t.code) {
            case 41:
                p.text_height = real(t);
                break;
            case 42:
                p.text_rotation = real(t);
                break;
            case 43:
                p.text_width = real(t);
                break;
            case 45:
                p.line_spacing = real(t);
                break;
            case 46:
                p.context_block_rotation = real(t);
                break;
            case 140:
                p.context_arrow_size = real(t);
                break;
            case 170:
                p.line_spacing_style = t.value.as_i64();
                break;
            case 171:
                p.text_attachment = t.value.as_i64();
                break;
            case 174:
                p.left_attachment = t.value.as_i64();
                break;
            case 175:
                p.right_attachment = t.value.as_i64();
                break;
            case 290:
                p.has_text = t.value.as_i64();
                break;
            case 296:
                p.has_block = t.value.as_i64();
                break;
            case 304:
                p.contents = t.str();
                break;
            case 340:
                p.context_text_style_key = key(t);
                break;
            case 341:
                p.context_block_key = key(t);
                break;
            default:
                break;
        }
    }
    return p;
}

ent::MLeader assemble(const Parsed& p) {
    ent::MLeader m;
    for (std::size_t r = 0; r < p.roots.size(); ++r) {
        const Root& root = p.roots[r];
        for (const auto& line : root.lines) {
            if (line.empty()) continue;
            auto copy = line;
            if (r > 0 && root.connection.x) copy.push_back(root.connection.value());
            m.leaders.push_back(std::move(copy));
        }
    }
    if (p.line_type && *p.line_type == 0) m.leaders.clear();

    const Root* connected = nullptr;
    for (const Root& root : p.roots) {
        if (root.connection.any()) {
            connected = &root;
            break;
        }
    }
    if (connected != nullptr) {
        m.landing = connected->connection.value();
    } else if (p.base.any()) {
        m.landing = p.base.value();
    } else if (p.text_location.any()) {
        m.landing = p.text_location.value();
    } else if (p.block_position.any()) {
        m.landing = p.block_position.value();
    }

    m.dogleg = 0.0;
    if (!m.leaders.empty() && (!p.dogleg_enabled || *p.dogleg_enabled != 0)) {
        double d = 0.0;
        const auto root =
            std::find_if(p.roots.begin(), p.roots.end(), [](const Root& r) { return r.dogleg.has_value(); });
        if (root != p.roots.end()) {
            d = *root->dogleg;
        } else if (p.dogleg_length) {
            d = *p.dogleg_length;
        }
        m.dogleg = d < 0.0 ? 0.0 : d;
    }

    const bool block = p.has_block ? *p.has_block != 0 : p.content_type && *p.content_type == 1;
    const bool text = !block && (p.has_text ? *p.has_text != 0 : p.content_type && *p.content_type == 2);
    if (block) {
        ent::Insert b;
        b.insert = p.block_position.any() ? p.block_position.value() : m.landing;
        Vec3 scale{1.0, 1.0, 1.0};
        if (p.context_block_scale.x) {
            scale = p.context_block_scale.value();
        } else if (p.block_scale.x) {
            scale = p.block_scale.value();
        }
        for (double* c : {&scale.x, &scale.y, &scale.z}) {
            if (*c == 0.0) *c = 1.0;
        }
        b.scale = scale;
        b.rotation = p.context_block_rotation.value_or(p.block_rotation.value_or(0.0));
        m.block = std::move(b);
    } else if (text) {
        ent::MText t;
        t.insert = p.text_location.any() ? p.text_location.value() : m.landing;
        t.height = p.text_height && *p.text_height > 0.0 ? *p.text_height : 0.18;
        t.width = p.text_width ? std::max(*p.text_width, 0.0) : 0.0;
        const Vec3 dir = p.text_direction.value();
        if (p.text_direction.x && (dir.x != 0.0 || dir.y != 0.0)) {
            t.rotation = std::atan2(dir.y, dir.x);
        } else {
            t.rotation = p.text_rotation.value_or(0.0);
        }
        std::optional<std::int64_t> v;
        if (p.text_location.any() && m.landing.x > t.insert.x) {
            v = p.right_attachment ? p.right_attachment : p.left_attachment;
        } else {
            v = p.left_attachment ? p.left_attachment : p.right_attachment;
        }
        int row = 0;
        if (v && (*v == 2 || *v == 9)) {
            row = 3;
        } else if (v && (*v == 3 || *v == 4 || *v == 5)) {
            row = 6;
        }
        const std::int64_t column = p.text_attachment ? std::clamp<std::int64_t>(*p.text_attachment, 1, 3) : 1;
        t.attach = static_cast<std::uint8_t>(row + column);
        t.style = "Standard";
        t.contents = p.contents.value_or(std::string());
        t.lineSpacing = p.line_spacing && *p.line_spacing > 0.0 ? *p.line_spacing : 1.0;
        t.lineSpacingExact = p.line_spacing_style && *p.line_spacing_style == 2;
        m.text = std::move(t);
    }

    if (p.context_arrow_size && *p.context_arrow_size > 0.0) {
        m.arrowSize = *p.context_arrow_size;
    } else if (p.arrow_size && *p.arrow_size > 0.0) {
        m.arrowSize = *p.arrow_size;
    } else {
        m.arrowSize = 0.18;
    }
    m.spline = p.line_type && *p.line_type == 2;
    m.style = "Standard";
    return m;
}

}  // namespace plinwark_io::dxf_mleader

namespace plinwark_io::dxf_mleader {

namespace {

Tag text_tag(std::int32_t code, std::string text) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Str{std::move(text)}}};
}
Tag int_tag(std::int32_t code, std::int64_t v) { return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Int{v}}}; }
Tag real_tag(std::int32_t code, double v) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Real{std::isfinite(v) ? v : 0.0}}};
}

// The bit patterns C1000000 and C8000000 as signed 32-bit integers.
constexpr std::int64_t BY_BLOCK_COLOR = -1056964608;
constexpr std::int64_t BACKGROUND_COLOR = -939524096;

}  // namespace

std::vector<Tag> entity_tags(const plinwark_doc::Drawing& drawing, const ent::MLeader& m, const Refs& refs) {
    std::vector<Tag> out;
    const auto r = [&out](std::int32_t code, double v) { out.push_back(real_tag(code, v)); };
    const auto i = [&out](std::int32_t code, std::int64_t v) { out.push_back(int_tag(code, v)); };
    const auto s = [&out](std::int32_t code, std::string v) { out.push_back(text_tag(code, std::move(v))); };
    const auto p = [&r](std::int32_t code, const Vec3& v) {
        r(code, v.x);
        r(code + 10, v.y);
        r(code + 20, v.z);
    };

    double text_height = 0.18;
    double landing_gap = 0.09;
    for (const auto& style : drawing.mleader_styles) {
        if (unicode::eq_ignore_ascii_case(style.name, m.style)) {
            text_height = style.textHeight;
            landing_gap = style.landingGap;
            break;
        }
    }
    const bool has_block = m.block.has_value() && refs.block.has_value();
    const bool is_text = m.text.has_value() && !has_block;
    double d = 1.0;
    if (is_text || has_block) {
        const Vec3 content = has_block ? m.block->insert : m.text->insert;
        d = m.landing.x > content.x ? -1.0 : 1.0;
    }
    std::int64_t row = 0;
    std::int64_t column = 0;
    if (is_text && m.text->attach != 0) {
        const int a = m.text->attach;
        row = a <= 3 ? 0 : a <= 6 ? 2 : 4;
        column = (std::min(a, 9) - 1) % 3;
    }

    i(270, 2);
    s(300, "CONTEXT_DATA{");
    r(40, 1.0);
    p(10, Vec3{m.landing.x + d * m.dogleg, m.landing.y, m.landing.z});
    r(41, is_text ? m.text->height : text_height);
    r(140, m.arrowSize);
    r(145, landing_gap);
    i(174, row);
    i(175, row);
    i(176, column);
    i(177, 1);
    i(290, is_text ? 1 : 0);
    if (is_text) {
        const ent::MText& t = *m.text;
        s(304, t.contents);
        p(11, Vec3{0.0, 0.0, 1.0});
        if (refs.text_style) s(340, *refs.text_style);
        p(12, t.insert);
        p(13, Vec3{std::cos(t.rotation), std::sin(t.rotation), 0.0});
        r(42, t.rotation);
        r(43, t.width);
        r(44, 0.0);
        r(45, t.lineSpacing);
        i(170, t.lineSpacingExact ? 2 : 1);
        i(90, BY_BLOCK_COLOR);
        i(171, column + 1);
        i(172, 1);
        i(91, BACKGROUND_COLOR);
        r(141, 1.5);
        for (const std::int32_t code : {92, 291, 292, 173, 293}) i(code, 0);
        r(142, 0.0);
        r(143, 0.0);
        i(294, 0);
        i(295, 0);
    }
    i(296, has_block ? 1 : 0);
    const plinwark_doc::tables::Block* block = nullptr;
    if (m.block) {
        if (const auto* found = drawing.block(m.block->block)) block = found->get();
    }
    if (has_block) {
        const ent::Insert& b = *m.block;
        s(341, *refs.block);
        p(14, Vec3{0.0, 0.0, 1.0});
        p(15, b.insert);
        p(16, b.scale);
        r(46, b.rotation);
        i(93, BY_BLOCK_COLOR);
        const Vec3 base = block != nullptr ? Vec3{block->base.x, block->base.y, block->base.z} : Vec3{};
        const double c = std::cos(b.rotation);
        const double sn = std::sin(b.rotation);
        const Vec3 sc = b.scale;
        const Vec3 in = b.insert;
        for (const double v : {sc.x * c, -sc.y * sn, 0.0, in.x - sc.x * c * base.x + sc.y * sn * base.y,  //
                               sc.x * sn, sc.y * c, 0.0, in.y - sc.x * sn * base.x - sc.y * c * base.y,   //
                               0.0, 0.0, sc.z, in.z - sc.z * base.z,                                      //
                               0.0, 0.0, 0.0, 1.0}) {
            r(47, v);
        }
    }
    p(110, Vec3{0.0, 0.0, m.landing.z});
    p(111, Vec3{1.0, 0.0, 0.0});
    p(112, Vec3{0.0, 1.0, 0.0});
    i(297, 0);
    if (!m.leaders.empty()) {
        s(302, "LEADER{");
        i(290, 1);
        i(291, 1);
        p(10, m.landing);
        p(11, Vec3{d, 0.0, 0.0});
        i(90, 0);
        r(40, m.dogleg);
        for (std::size_t k = 0; k < m.leaders.size(); ++k) {
            s(304, "LEADER_LINE{");
            for (const Vec3& v : m.leaders[k]) p(10, v);
            i(91, static_cast<std::int64_t>(k));
            s(305, "}");
        }
        i(271, 0);
        s(303, "}");
    }
    i(272, 9);
    i(273, 9);
    s(301, "}");

    s(340, refs.style);
    i(90, 593617);
    i(170, m.leaders.empty() ? 0 : m.spline ? 2 : 1);
    i(91, BY_BLOCK_COLOR);
    i(171, -2);
    i(290, 1);
    i(291, m.dogleg > 0.0 ? 1 : 0);
    r(41, m.dogleg);
    r(42, m.arrowSize);
    i(172, has_block ? 1 : is_text ? 2 : 0);
    if (refs.text_style) s(343, *refs.text_style);
    i(173, row);
    i(95, row);
    i(174, 1);
    i(175, column);
    i(92, BY_BLOCK_COLOR);
    i(292, 0);
    if (has_block) {
        const ent::Insert& b = *m.block;
        s(344, *refs.block);
        i(93, BY_BLOCK_COLOR);
        p(10, b.scale);
        r(43, b.rotation);
        i(176, 1);
        if (block != nullptr) {
            std::int64_t index = 0;
            for (const auto& a : b.attribs) {
                for (const auto& e : block->entities) {
                    const auto* def = e->kind.get_if<ent::KindId::AttDef>();
                    if (def == nullptr || !unicode::eq_ignore_ascii_case(def->tag, a.tag)) continue;
                    s(330, e->handle.hex());
                    i(177, index++);
                    r(44, 0.0);
                    s(302, a.text.value);
                    break;
                }
            }
        }
    }
    i(293, 0);
    i(294, 0);
    i(178, 0);
    i(179, 1);
    r(45, 1.0);
    i(271, 0);
    i(272, 9);
    i(273, 9);
    return out;
}

}  // namespace plinwark_io::dxf_mleader
