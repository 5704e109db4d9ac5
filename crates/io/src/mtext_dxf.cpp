#include "mtext_dxf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dxf_text.hpp"
#include "plinwark_fonts/mtext.hpp"
#include "plinwark_support/angle.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::mtext_dxf {

namespace {

using detail::first;
using detail::real_or;
using plinwark_doc::entity::MText;
using plinwark_doc::entity::MTextColumns;
using plinwark_doc::entity::MTextColumnType;
using plinwark_doc::entity::MultilineAttrib;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

using dxf_text::DEFAULT_HEIGHT;
using dxf_text::MIN_HEIGHT;
using plinwark_support::DEG_TO_RAD;

// A real that counts only when finite and above 0; 0 otherwise.
double positive(const Tag* t) {
    if (t == nullptr) return 0.0;
    const double v = t->f64();
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

Tag int_tag(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }
Tag real_tag(std::int32_t code, double v) { return Tag{code, Value{Value::Real{finite_or_zero(v)}}}; }

// The columns read from the tags between the column-type group and the
// embedded object data; `before_e` is every tag ahead of that data.
std::optional<MTextColumns> read_columns(std::int64_t type, std::span<const Tag> after, std::span<const Tag> before_e) {
    MTextColumns c;
    if (type == 1) {
        c.type = MTextColumnType::Static;
    } else if (type == 2) {
        c.type = MTextColumnType::Dynamic;
    } else {
        return std::nullopt;
    }
    for (const Tag& t : after) {
        if (t.code != 50) continue;
        if (c.heights.size() >= MAX_COLUMNS) break;
        const double h = t.f64();
        c.heights.push_back(std::isfinite(h) && h > 0.0 ? h : 0.0);
    }
    const Tag* n = first(after, 76);
    const std::int64_t count = n != nullptr ? n->value.as_i64() : static_cast<std::int64_t>(c.heights.size());
    c.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(count, 1, MAX_COLUMNS));
    const Tag* auto_h = first(after, 79);
    c.autoHeight = auto_h != nullptr && auto_h->value.as_i64() != 0;
    const double defined = positive(first(before_e, 46));
    if (c.type == MTextColumnType::Static || c.autoHeight) {
        c.height = !c.heights.empty() && c.heights.front() > 0.0 ? c.heights.front() : defined;
        c.heights.clear();
    } else {
        c.height = 0.0;
        for (const double h : c.heights) c.height = std::max(c.height, h);
    }
    c.gutter = positive(first(after, 49));
    const Tag* rev = first(after, 78);
    c.flowReversed = rev != nullptr && rev->value.as_i64() != 0;
    return c;
}

}  // namespace

std::string decode_carets(std::string_view text) {
    if (text.find('^') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '^' || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        switch (text[i + 1]) {
            case ' ':
                out.push_back('^');
                ++i;
                break;
            case 'I':
                out.push_back('\t');
                ++i;
                break;
            case 'J':
                out.push_back('\n');
                ++i;
                break;
            default:
                out.push_back('^');
                break;
        }
    }
    return out;
}

MText mtext_from(std::span<const Tag> tags, double extrusion_z) {
    MText m;
    for (const Tag& t : tags) {
        if (t.code == 3) m.contents += t.str();
    }
    if (const Tag* one = first(tags, 1)) m.contents += one->str();
    m.contents = decode_carets(m.contents);

    std::size_t e = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 101) {
            e = i;
            break;
        }
    }
    const auto before_e = tags.subspan(0, e);
    std::size_t type_at = e;
    for (std::size_t i = 0; i < e; ++i) {
        if (tags[i].code == 75) {
            type_at = i;
            break;
        }
    }
    double column_width = 0.0;
    if (type_at < e) {
        const auto after = tags.subspan(type_at + 1, e - type_at - 1);
        m.columns = read_columns(tags[type_at].value.as_i64(), after, before_e);
        column_width = positive(first(after, 48));
    }

    const auto head = tags.subspan(0, type_at);
    const Tag* dx = first(head, 11);
    const Tag* dy = first(head, 21);
    if (dx != nullptr && dy != nullptr && (dx->f64() != 0.0 || dy->f64() != 0.0)) {
        m.rotation = dxf_text::wrap_angle(std::atan2(dy->f64(), dx->f64()));
    } else {
        m.rotation = real_or(head, 50, 0.0) * DEG_TO_RAD;
    }

    const Tag* a = first(tags, 71);
    m.attach = static_cast<std::uint8_t>(a != nullptr ? std::clamp<std::int64_t>(a->value.as_i64(), 1, 9) : 1);

    if (extrusion_z < 0.0) {
        m.rotation = dxf_text::wrap_angle(m.rotation + std::numbers::pi);
        switch (m.attach) {
            case 1:
                m.attach = 3;
                break;
            case 3:
                m.attach = 1;
                break;
            case 4:
                m.attach = 6;
                break;
            case 6:
                m.attach = 4;
                break;
            case 7:
                m.attach = 9;
                break;
            case 9:
                m.attach = 7;
                break;
            default:
                break;
        }
    }

    m.insert = {real_or(tags, 10, 0.0), real_or(tags, 20, 0.0), real_or(tags, 30, 0.0)};
    const Tag* h = first(tags, 40);
    m.height = h != nullptr ? std::max(h->f64(), MIN_HEIGHT) : DEFAULT_HEIGHT;
    const double width = positive(first(tags, 41));
    m.width = m.columns && width == 0.0 ? column_width : width;
    if (const Tag* s = first(tags, 7)) m.style = s->str();
    m.lineSpacing = real_or(tags, 44, 1.0);
    const Tag* exact = first(tags, 73);
    m.lineSpacingExact = exact != nullptr && exact->value.as_i64() == 2;
    return m;
}

std::optional<MultilineAttrib> multiline_attrib(std::span<const Tag> tags, double extrusion_z) {
    if (tags.empty()) return std::nullopt;
    MultilineAttrib out;
    out.mtext = mtext_from(tags, extrusion_z);
    out.readAs = plinwark_fonts::plain_mtext(out.mtext.contents);
    return out;
}

std::string encode_contents(std::string_view contents) {
    // U+0080 to U+009F are the two-byte sequences C2 80 to C2 9F.
    const auto c1_at = [&](std::size_t i) {
        return static_cast<unsigned char>(contents[i]) == 0xC2 && i + 1 < contents.size() &&
               static_cast<unsigned char>(contents[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(contents[i + 1]) <= 0x9F;
    };
    const auto plain = [&] {
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const auto c = static_cast<unsigned char>(contents[i]);
            if (c < 32 || c == '^' || c == 0x7F || c1_at(i)) return false;
        }
        return true;
    };
    if (plain()) return std::string(contents);
    std::string out;
    out.reserve(contents.size() + 8);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const auto c = static_cast<unsigned char>(contents[i]);
        if (c == '\t') {
            out += "^I";
        } else if (c == '\n') {
            out += "^J";
        } else if (c == '^') {
            out += "^ ";
        } else if (c < 32 || c == 0x7F) {
            // other control characters cannot be written
        } else if (c1_at(i)) {
            ++i;
        } else {
            out.push_back(contents[i]);
        }
    }
    return out;
}

std::vector<Tag> contents_tags(std::string_view encoded) {
    std::vector<Tag> out;
    std::size_t start = 0;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Count characters at their first byte; continuation bytes are 10xxxxxx.
        if ((static_cast<unsigned char>(encoded[i]) & 0xC0u) == 0x80u) continue;
        if (chars == CONTENTS_PIECE) {
            out.push_back(Tag{3, Value{Value::Str{std::string(encoded.substr(start, i - start))}}});
            start = i;
            chars = 0;
        }
        ++chars;
    }
    out.push_back(Tag{1, Value{Value::Str{std::string(encoded.substr(start))}}});
    return out;
}

std::vector<Tag> column_tags(const MText& mtext) {
    if (!mtext.columns) return {};
    const MTextColumns& c = *mtext.columns;
    std::vector<double> heights;
    std::size_t count = 0;
    if (c.type == MTextColumnType::Dynamic && !c.autoHeight) {
        heights = c.heights;
        count = std::max<std::size_t>(heights.size(), 1);
    } else {
        count = std::max<std::size_t>(c.count, 1);
        heights.assign(count, c.height);
    }
    std::vector<Tag> out;
    out.reserve(6 + heights.size());
    out.push_back(int_tag(75, c.type == MTextColumnType::Static ? 1 : 2));
    out.push_back(int_tag(76, static_cast<std::int64_t>(count)));
    out.push_back(int_tag(78, c.flowReversed ? 1 : 0));
    out.push_back(int_tag(79, c.autoHeight ? 1 : 0));
    out.push_back(real_tag(48, mtext.width));
    out.push_back(real_tag(49, c.gutter));
    for (const double h : heights) out.push_back(real_tag(50, h));
    return out;
}

}  // namespace plinwark_io::mtext_dxf
