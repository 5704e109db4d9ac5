#include "emit.hpp"

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_write {

namespace unicode = plinwark_support::unicode;

std::string hex(std::uint64_t value) {
    char buf[16];
    std::size_t n = 0;
    do {
        buf[15 - n] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
        ++n;
    } while (value != 0);
    return std::string(buf + 16 - n, n);
}

std::string upper(std::string_view text) { return unicode::ascii_upper(text); }

std::string cut_bytes(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::int64_t nearest_index(plinwark_color::Rgb rgb) {
    const auto& pal = plinwark_color::palette();
    std::int64_t best = 1;
    std::int64_t best_d = -1;
    for (int k = 1; k < 256; ++k) {
        const auto dr = static_cast<std::int64_t>(pal[k].r) - rgb.r;
        const auto dg = static_cast<std::int64_t>(pal[k].g) - rgb.g;
        const auto db = static_cast<std::int64_t>(pal[k].b) - rgb.b;
        const std::int64_t d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = k;
        }
    }
    return best;
}

std::int64_t color_number(const plinwark_color::Color& color) {
    using K = plinwark_color::Color::Kind;
    switch (color.kind()) {
        case K::ByLayer:
            return 256;
        case K::ByBlock:
            return 0;
        case K::Index:
            return *color.as_index();
        case K::True:
            return nearest_index(*color.as_true());
    }
    return 256;
}

void W::group(std::string_view name, std::int32_t code, const std::vector<std::string>& items) {
    s(102, std::string("{") + std::string(name));
    for (const auto& item : items) s(code, item);
    s(102, "}");
}

void W::dimval(std::int32_t code, const dxf_dimvars::Encoded& value, bool as_xdata) {
    if (const auto* r = std::get_if<double>(&value)) {
        f(as_xdata ? 1040 : code, *r);
    } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
        i(as_xdata ? 1070 : code, *n);
    } else if (const auto* t = std::get_if<std::string>(&value)) {
        if (as_xdata) {
            s(1000, *t);
        } else if (!t->empty()) {
            s(code, *t);
        }
    } else if (const auto* h = std::get_if<dxf_dimvars::HandleText>(&value)) {
        if (as_xdata) {
            s(1005, h->text);
        } else if (h->text != "0") {
            s(code, h->text);
        }
    }
}

std::string Ctx::named(const std::vector<Named>& list, std::string_view name) {
    for (const auto& [n, h] : list) {
        if (unicode::eq_ignore_ascii_case(n, name)) return h;
    }
    return list.empty() ? std::string("0") : list.front().second;
}

std::optional<std::string> Ctx::style(std::string_view name) const {
    const auto it = text_style_handles.find(upper(name));
    if (it == text_style_handles.end()) return std::nullopt;
    return it->second;
}

dxf_dimvars::HandleLookups Ctx::lookups() const {
    dxf_dimvars::HandleLookups l;
    l.text_style = [this](std::string_view name) { return style(name); };
    l.block = [this](std::string_view name) -> std::optional<std::string> {
        const auto it = arrow_block_handles.find(upper(unicode::trim(name)));
        if (it == arrow_block_handles.end()) return std::nullopt;
        return it->second;
    };
    l.linetype = [this](std::string_view name) -> std::optional<std::string> {
        const auto it = linetype_handles.find(upper(unicode::trim(name)));
        if (it == linetype_handles.end()) return std::nullopt;
        return it->second;
    };
    return l;
}

std::optional<dxf_dimvars::Encoded> Ctx::encode(dxf_dimvars::DimKind kind,
                                                const plinwark_support::json::Value& value) const {
    auto enc = dxf_dimvars::encode(kind, value, lookups());
    if (!enc) return std::nullopt;
    if (const auto* n = std::get_if<std::int64_t>(&*enc); n != nullptr && (*n < -32768 || *n > 32767)) {
        return std::nullopt;
    }
    return enc;
}

}  // namespace plinwark_io::dxf_write
