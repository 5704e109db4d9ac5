#include "plinwark_fonts/subset.hpp"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include "ft.hpp"
#include "sfnt.hpp"

namespace plinwark_fonts::subset {

using detail::be16;
using detail::be32;
using detail::Bytes;
using detail::tag;

namespace {

std::optional<Bytes> face_table(const TextFont& font, std::string_view name) {
    return detail::table(font.data->bytes(), font.index, tag(name));
}

// The table directory of the face can be read; subsetting needs no more.
bool has_directory(const TextFont& font) {
    if (!font.data) return false;
    const auto dir = detail::directory_offset(font.data->bytes(), font.index);
    return dir && detail::valid_directory(font.data->bytes(), *dir);
}

// The face opens for its metrics.
bool readable(const TextFont& font) {
    return has_directory(font) && detail::open_face(*font.data, font.index) != nullptr;
}

std::uint32_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0u);
        }
        sum += word;
    }
    return sum;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

SubsetError missing(std::string table) { return SubsetError{SubsetError::Kind::MissingTable, 0, std::move(table)}; }

std::string postscript_name(Bytes name_table) {
    std::string chosen;
    bool have = false;
    bool english = false;
    if (name_table.size() > 5) {
        const std::size_t count = *be16(name_table, 2);
        const std::size_t storage = *be16(name_table, 4);
        for (std::size_t i = 0; i < count && 6 + (i + 1) * 12 <= name_table.size(); ++i) {
            const std::size_t rec = 6 + i * 12;
            if (*be16(name_table, rec + 6) != 6) continue;
            const std::uint16_t platform = *be16(name_table, rec);
            const std::uint16_t language = *be16(name_table, rec + 4);
            const std::size_t len = *be16(name_table, rec + 8);
            const std::size_t off = storage + *be16(name_table, rec + 10);
            if (off > name_table.size() || len > name_table.size() - off) continue;
            const Bytes raw = name_table.subspan(off, len);
            std::string text;
            if (platform == 0 || platform == 3) {
                for (std::size_t k = 0; k + 1 < raw.size(); k += 2) {
                    const unsigned u = (raw[k] << 8) | raw[k + 1];
                    text.push_back(u < 0x80 ? static_cast<char>(u) : '\x01');
                }
            } else if (platform == 1) {
                for (std::uint8_t b : raw) text.push_back(b < 0x80 ? static_cast<char>(b) : '\x01');
            } else {
                continue;
            }
            const bool is_english = (platform == 3 && language == 0x0409) || (platform == 1 && language == 0);
            if (!have || (is_english && !english)) {
                chosen = std::move(text);
                have = true;
                english = is_english;
            }
        }
    }
    std::string out;
    for (char c : chosen) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (keep && out.size() < 63) out.push_back(c);
    }
    return out.empty() ? "Font" : out;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

std::string SubsetError::message() const {
    switch (kind) {
        case Kind::Embedding:
            return "font embedding not permitted (code " + std::to_string(permission) + ")";
        case Kind::MissingTable:
            return "font table missing or too short: " + table;
        case Kind::TooLarge:
            return "font subset too large";
    }
    return {};
}

std::uint8_t embedding(const TextFont& font) {
    if (!has_directory(font) || !face_table(font, "glyf") || !face_table(font, "loca") || !face_table(font, "head")) {
        return EMBED_NOT_TRUETYPE;
    }
    const auto os2 = face_table(font, "OS/2");
    if (!os2 || os2->size() < 10) return EMBED_ALLOWED;
    const std::uint16_t fs_type = *be16(*os2, 8);
    if (fs_type & 0x0200) return EMBED_BITMAP_ONLY;
    if ((fs_type & 0x000F) == 2) return EMBED_RESTRICTED;
    if (fs_type & 0x0100) return EMBED_NO_SUBSETTING;
    return EMBED_ALLOWED;
}

std::optional<std::vector<std::uint32_t>> loca_offsets(Bytes loca, bool long_format, std::size_t n,
                                                       std::size_t glyf_length) {
    const std::size_t entry = long_format ? 4 : 2;
    if (loca.size() / entry < n + 1) return std::nullopt;
    std::vector<std::uint32_t> out(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::uint64_t v = long_format ? std::uint64_t{*be32(loca, i * 4)} : std::uint64_t{*be16(loca, i * 2)} * 2;
        out[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, glyf_length));
    }
    return out;
}

std::vector<std::uint8_t> sfnt(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& tables) {
    const std::size_t t = tables.size();
    std::uint16_t power = 1;
    std::uint16_t log2 = 0;
    while (static_cast<std::size_t>(power) * 2 <= t) {
        power *= 2;
        ++log2;
    }
    if (t == 0) {
        power = 0;
        log2 = 0;
    }
    std::vector<std::uint8_t> out;
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint16_t>(t));
    put16(out, static_cast<std::uint16_t>(16 * power));
    put16(out, log2);
    put16(out, static_cast<std::uint16_t>(16 * t - 16 * power));
    std::size_t offset = 12 + 16 * t;
    std::optional<std::size_t> head_at;
    for (const auto& [tg, data] : tables) {
        put32(out, tg);
        put32(out, checksum(data));
        put32(out, static_cast<std::uint32_t>(offset));
        put32(out, static_cast<std::uint32_t>(data.size()));
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tg, data] : tables) {
        if (tg == tag("head")) head_at = out.size();
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4 != 0) out.push_back(0);
    }
    if (head_at && *head_at + 12 <= out.size()) {
        set32(out, *head_at + 8, 0);
        set32(out, *head_at + 8, 0xB1B0AFBAu - checksum(out));
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, SubsetError> subset(const TextFont& font,
                                                             const std::set<std::uint16_t>& glyphs) {
    if (const std::uint8_t code = embedding(font); code != EMBED_ALLOWED) {
        return std::unexpected(SubsetError{SubsetError::Kind::Embedding, code, {}});
    }
    const auto head = face_table(font, "head");
    if (!head || head->size() < 54) return std::unexpected(missing("head"));
    const auto maxp = face_table(font, "maxp");
    if (!maxp) return std::unexpected(missing("maxp"));
    const auto glyf = face_table(font, "glyf");
    if (!glyf) return std::unexpected(missing("glyf"));
    const auto loca = face_table(font, "loca");
    if (!loca) return std::unexpected(missing("loca"));
    if (maxp->size() < 6) return std::unexpected(missing("maxp"));
    const std::size_t n = *be16(*maxp, 4);
    const bool long_format = *be16(*head, 50) != 0;
    const auto offsets = loca_offsets(*loca, long_format, n, glyf->size());
    if (!offsets) return std::unexpected(missing("loca"));

    auto glyph_bytes = [&](std::size_t gid) -> Bytes {
        const std::uint32_t a = (*offsets)[gid];
        const std::uint32_t b = (*offsets)[gid + 1];
        if (a < b && b <= glyf->size()) return glyf->subspan(a, b - a);
        return {};
    };

    std::vector<bool> retained(n, false);
    std::vector<std::size_t> work{0};
    for (std::uint16_t g : glyphs) {
        if (g < n) work.push_back(g);
    }
    while (!work.empty()) {
        const std::size_t gid = work.back();
        work.pop_back();
        if (gid >= n || retained[gid]) continue;
        retained[gid] = true;
        const Bytes data = glyph_bytes(gid);
        if (data.size() < 2 || (data[0] & 0x80) == 0) continue;
        std::size_t at = 10;
        for (int component = 0; component < 256; ++component) {
            if (at + 4 > data.size()) break;
            const std::uint16_t flags = *be16(data, at);
            const std::uint16_t child = *be16(data, at + 2);
            std::size_t len = 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) {
                len += 2;
            } else if (flags & 0x0040) {
                len += 4;
            } else if (flags & 0x0080) {
                len += 8;
            }
            if (at + len > data.size()) break;
            if (child < n && !retained[child]) work.push_back(child);
            at += len;
            if ((flags & 0x0020) == 0) break;
        }
    }

    std::vector<std::uint8_t> new_glyf;
    std::vector<std::uint8_t> new_loca;
    for (std::size_t gid = 0; gid < n; ++gid) {
        put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
        if (retained[gid]) {
            const Bytes data = glyph_bytes(gid);
            new_glyf.insert(new_glyf.end(), data.begin(), data.end());
            while (new_glyf.size() % 4 != 0) new_glyf.push_back(0);
        }
        if (new_glyf.size() > MAX_BYTES) {
            return std::unexpected(SubsetError{SubsetError::Kind::TooLarge, 0, {}});
        }
    }
    put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));

    std::vector<std::uint8_t> new_head(head->begin(), head->end());
    set32(new_head, 8, 0);
    new_head[50] = 0;
    new_head[51] = 1;

    const auto hhea = face_table(font, "hhea");
    const auto hmtx = face_table(font, "hmtx");
    if (!hhea || !hmtx) return std::unexpected(missing("hhea/hmtx"));

    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tables;
    auto copy = [](Bytes b) { return std::vector<std::uint8_t>(b.begin(), b.end()); };
    tables.emplace_back(tag("glyf"), std::move(new_glyf));
    tables.emplace_back(tag("head"), std::move(new_head));
    tables.emplace_back(tag("loca"), std::move(new_loca));
    tables.emplace_back(tag("maxp"), copy(*maxp));
    tables.emplace_back(tag("hhea"), copy(*hhea));
    tables.emplace_back(tag("hmtx"), copy(*hmtx));
    for (std::string_view optional_table : {"cvt ", "fpgm", "prep"}) {
        if (auto t = face_table(font, optional_table)) tables.emplace_back(tag(optional_table), copy(*t));
    }
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint8_t> file = sfnt(tables);
    if (file.size() > MAX_BYTES) return std::unexpected(SubsetError{SubsetError::Kind::TooLarge, 0, {}});
    return file;
}

std::optional<FontInfo> info(const TextFont& font) {
    if (!readable(font)) return std::nullopt;
    const auto f = detail::open_face(*font.data, font.index);
    const double scale = 1000.0 / detail::units_per_em(*f);
    FontInfo out;
    if (auto name = face_table(font, "name"))
        out.name = postscript_name(*name);
    else
        out.name = "Font";
    if (face_table(font, "head")) {
        out.bbox = {finite_or_zero(f->face->bbox.xMin * scale), finite_or_zero(f->face->bbox.yMin * scale),
                    finite_or_zero(f->face->bbox.xMax * scale), finite_or_zero(f->face->bbox.yMax * scale)};
    } else {
        out.bbox = {0.0, -250.0, 1000.0, 1000.0};
    }
    out.ascent = finite_or_zero(f->face->ascender * scale);
    out.descent = finite_or_zero(f->face->descender * scale);
    double cap = 0.72 * out.ascent;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->version != 0xFFFF) {
        cap = os2->sCapHeight * scale;
    }
    out.cap_height = finite_or_zero(cap);
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_POST));
        post != nullptr) {
        out.italic_angle = finite_or_zero(static_cast<double>(post->italicAngle) / 65536.0);
    }
    return out;
}

double advance(const TextFont& font, std::uint16_t glyph) {
    if (!readable(font)) return 0.0;
    const auto f = detail::open_face(*font.data, font.index);
    FT_Fixed adv = 0;
    if (glyph >= f->face->num_glyphs || FT_Get_Advance(f->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) {
        return 0.0;
    }
    const double v = static_cast<double>(adv) * 1000.0 / detail::units_per_em(*f);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace plinwark_fonts::subset
