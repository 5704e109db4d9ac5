// The font database: folder scan, file reading, name matching, character
// fallback and the two font preferences.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

#include <fontconfig/fontconfig.h>

#include "folders.hpp"
#include "ft.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "plinwark_support/unicode.hpp"
#include "sfnt.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::detail {

// The font folders in reading order: the user's first, the system's last.
// They are fontconfig's font folders (its <dir> entries), not the folders
// its configuration files live in.
std::vector<std::string> default_font_folders() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr) home = h;
    std::vector<std::string> user;
    std::vector<std::string> system;
    if (FcConfig* config = FcInitLoadConfig(); config != nullptr) {
        if (FcStrList* list = FcConfigGetFontDirs(config); list != nullptr) {
            while (FcChar8* dir = FcStrListNext(list)) {
                std::string d(reinterpret_cast<const char*>(dir));
                const bool is_user = !home.empty() && d.starts_with(home + "/");
                (is_user ? user : system).push_back(std::move(d));
            }
            FcStrListDone(list);
        }
        FcConfigDestroy(config);
    }
    if (user.empty() && system.empty()) {
        if (!home.empty()) {
            user.push_back(home + "/.local/share/fonts");
            user.push_back(home + "/.fonts");
        }
        system = {"/usr/local/share/fonts", "/usr/share/fonts"};
    }
    user.insert(user.end(), system.begin(), system.end());
    return user;
}

}  // namespace plinwark_fonts::detail

namespace plinwark_fonts::ttf {

namespace fs = std::filesystem;
namespace uni = plinwark_support::unicode;
using detail::Bytes;

namespace {

constexpr std::array<std::string_view, 11> STYLE_WORDS = {"thin",  "light",  "medium",  "semibold", "bold",     "black",
                                                          "heavy", "italic", "oblique", "mono",     "condensed"};

constexpr std::array<std::string_view, 22> GENERAL_FALLBACK = {
    "notosanscjk", "sourcehansans", "notoserifcjk", "sourcehanserif", "wqyzenhei", "wqymicrohei", "droidsansfallback",
    "pingfang",    "hiraginosans",  "stheiti",      "msjh",           "msyh",      "yugoth",      "msgothic",
    "malgun",      "simsun",        "mingliu",      "arialuni",       "notosans",  "dejavusans",  "segoeui",
    "arial"};

constexpr std::array<std::string_view, 13> ARABIC_FALLBACK = {
    "vazirmatn", "vazir",    "notonaskharabic", "notosansarabic", "notokufiarabic", "amiri",     "sahel",
    "samim",     "geezapro", "segoeui",         "tahoma",         "arial",          "dejavusans"};

constexpr std::array<std::string_view, 6> HEBREW_FALLBACK = {"notosanshebrew", "notoserifhebrew", "arial",
                                                             "tahoma",         "segoeui",         "dejavusans"};

// ---------------------------------------------------------------------------
// Preferences

// The preferences the lookups consult, read from the environment on first
// use.
struct PrefsBox {
    std::mutex mutex;
    FontPreferences prefs = FontPreferences::from_environment();
};

PrefsBox& prefs_box() {
    static PrefsBox box;
    return box;
}

// ---------------------------------------------------------------------------
// Folder scan

std::mutex& folders_mutex() {
    static std::mutex m;
    return m;
}
std::optional<std::vector<std::string>>& folder_override() {
    static std::optional<std::vector<std::string>> folders;
    return folders;
}

std::string lossy(const std::string& native) { return detail::to_utf8(detail::to_chars(native)); }

std::unordered_map<std::string, Source> scan_folders() {
    std::vector<std::string> order;
    {
        std::lock_guard guard(folders_mutex());
        order = folder_override() ? *folder_override() : detail::default_font_folders();
    }
    // A stack: the folder read first is pushed last.
    std::vector<fs::path> stack(order.rbegin(), order.rend());
    std::unordered_map<std::string, Source> files;
    std::size_t entries = 0;
    while (!stack.empty()) {
        const fs::path folder = std::move(stack.back());
        stack.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (++entries > SCAN_ENTRY_LIMIT) return files;
            const fs::path path = it->path();
            std::error_code dec;
            if (fs::is_directory(path, dec)) {
                stack.push_back(path);
                continue;
            }
            const std::string name = path.filename().native();
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0) continue;
            const std::string ext = uni::ascii_lower(lossy(name.substr(dot + 1)));
            if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") continue;
            std::string key = uni::ascii_lower(lossy(name.substr(0, dot)));
            files.try_emplace(std::move(key), Source{path.string()});
        }
    }
    return files;
}

struct DbBox {
    std::mutex mutex;
    Db db;
};

DbBox& db_box() {
    static DbBox box;
    return box;
}

// ---------------------------------------------------------------------------
// Name table

constexpr std::array<char16_t, 128> MAC_ROMAN = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

std::optional<std::string> decode_name(std::uint16_t platform, std::uint16_t encoding, Bytes raw) {
    std::string out;
    const bool utf16 = platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
    if (utf16) {
        std::size_t i = 0;
        while (i + 1 < raw.size()) {
            char32_t u = static_cast<char32_t>((raw[i] << 8) | raw[i + 1]);
            i += 2;
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < raw.size()) {
                const char32_t lo = static_cast<char32_t>((raw[i] << 8) | raw[i + 1]);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    i += 2;
                } else {
                    u = 0xFFFD;
                }
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                u = 0xFFFD;
            }
            detail::append_utf8(out, u);
        }
        return out;
    }
    if (platform == 1 && encoding == 0) {
        for (std::uint8_t b : raw) detail::append_utf8(out, b < 0x80 ? b : MAC_ROMAN[b - 0x80]);
        return out;
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::size_t> first_fragment(const std::string& normalized, const std::array<std::string_view, N>& list) {
    for (std::size_t i = 0; i < N; ++i) {
        if (normalized.find(list[i]) != std::string::npos) return i;
    }
    return std::nullopt;
}

std::vector<std::string> known_names(const Db& db) {
    std::vector<std::string> names;
    names.reserve(db.files.size() + db.loaded.size());
    for (const auto& [k, v] : db.files) names.push_back(k);
    for (const auto& [k, v] : db.loaded) names.push_back(k);
    return names;
}

bool refused_for_fallback(char32_t ch) {
    return ch <= 0x1F || (ch >= 0x7F && ch <= 0x9F) || is_white_space(ch) || (ch & 0xFFFF) == 0xFFFE ||
           (ch & 0xFFFF) == 0xFFFF || (ch >= 0xE000 && ch <= 0xF8FF) || ch >= 0xF0000;
}

std::optional<Face> find_uncached(Db& db, const std::string& key) {
    std::string no_spaces = key;
    std::erase(no_spaces, ' ');
    for (const std::string& direct : {key, no_spaces, key + " regular", no_spaces + "-regular"}) {
        if (auto data = db.file(direct)) {
            auto fs = faces(*data);
            if (!fs.empty()) return fs.front();
        }
    }
    const std::string q = normalize(key);
    if (q.size() < 5) return std::nullopt;
    const std::vector<std::string> names = known_names(db);

    std::vector<std::tuple<std::uint32_t, std::size_t, std::string>> scored;
    for (const std::string& name : names) {
        const std::size_t prefix = common_prefix(normalize(name), q);
        if (prefix >= 5) scored.emplace_back(weight_penalty(name, q), prefix, name);
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
        return std::get<2>(a) < std::get<2>(b);
    });
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < scored.size() && kept.size() < 6; ++i) {
        if (i > 0 && std::get<2>(scored[i]) == std::get<2>(scored[i - 1])) continue;
        kept.push_back(std::get<2>(scored[i]));
    }

    std::string first_word;
    {
        const std::u32string chars = detail::to_chars(key);
        std::size_t s = 0;
        while (s < chars.size() && is_white_space(chars[s])) ++s;
        std::size_t e = s;
        while (e < chars.size() && !is_white_space(chars[e])) ++e;
        first_word = normalize(detail::to_utf8(std::u32string_view(chars).substr(s, e - s)));
    }
    if (detail::to_chars(first_word).size() >= 4) {
        const std::vector<std::string> top(kept);
        std::vector<std::tuple<std::uint32_t, std::size_t, std::string>> prefixed;
        for (const std::string& name : names) {
            if (!normalize(name).starts_with(first_word)) continue;
            if (std::find(top.begin(), top.end(), name) != top.end()) continue;
            prefixed.emplace_back(weight_penalty(name, q), name.size(), name);
        }
        std::sort(prefixed.begin(), prefixed.end());
        std::size_t added = 0;
        for (std::size_t i = 0; i < prefixed.size() && added < 24; ++i) {
            if (i > 0 && std::get<2>(prefixed[i]) == std::get<2>(prefixed[i - 1])) continue;
            kept.push_back(std::get<2>(prefixed[i]));
            ++added;
        }
    }

    for (const std::string& name : kept) {
        auto data = db.file(name);
        if (!data) continue;
        for (const Face& face : faces(*data)) {
            for (const std::string& n : face.names()) {
                if (n == q || n + "regular" == q) return face;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> position_of(Db& db, const Face& face) {
    for (std::size_t i = 0; i < db.fallback_faces.size(); ++i) {
        if (db.fallback_faces[i] == face) return i;
    }
    if (db.fallback_faces.size() >= FALLBACK_FACE_LIMIT) return std::nullopt;
    db.fallback_faces.push_back(face);
    return db.fallback_faces.size() - 1;
}

template <std::size_t N>
std::optional<std::size_t> script_pass(Db& db, char32_t ch, const std::array<std::string_view, N>& list) {
    std::vector<std::tuple<std::uint32_t, std::size_t, std::string>> entries;
    for (const std::string& name : known_names(db)) {
        if (auto pos = first_fragment(normalize(name), list)) {
            entries.emplace_back(weight_penalty(name, ""), *pos, name);
        }
    }
    std::sort(entries.begin(), entries.end());
    std::size_t tried = 0;
    for (std::size_t i = 0; i < entries.size() && tried < SCRIPT_CANDIDATES; ++i) {
        if (i > 0 && std::get<2>(entries[i]) == std::get<2>(entries[i - 1])) continue;
        ++tried;
        auto data = db.file(std::get<2>(entries[i]));
        if (!data) continue;
        for (const Face& face : faces(*data)) {
            if (face.has_glyph(ch)) return position_of(db, face);
        }
    }
    return std::nullopt;
}

void build_candidates(Db& db) {
    std::vector<std::tuple<std::size_t, std::uint32_t, std::string>> entries;
    for (const std::string& name : known_names(db)) {
        const std::size_t rank = first_fragment(normalize(name), GENERAL_FALLBACK).value_or(22);
        entries.emplace_back(rank, weight_penalty(name, ""), name);
    }
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && std::get<2>(entries[i]) == std::get<2>(entries[i - 1])) continue;
        names.push_back(std::get<2>(entries[i]));
    }
    db.candidates = std::move(names);
}

std::optional<std::size_t> general_pass(Db& db, char32_t ch) {
    std::size_t i = 0;
    while (true) {
        while (i < db.fallback_faces.size()) {
            if (i >= FALLBACK_FACE_LIMIT) return std::nullopt;
            if (db.fallback_faces[i].has_glyph(ch)) return i;
            ++i;
        }
        if (i >= FALLBACK_FACE_LIMIT) return std::nullopt;
        if (!db.candidates) build_candidates(db);
        bool added = false;
        while (db.fallback_files <= FALLBACK_FILE_LIMIT && db.fallback_bytes <= FALLBACK_BYTE_LIMIT &&
               db.next_candidate < db.candidates->size()) {
            const std::string name = (*db.candidates)[db.next_candidate++];
            auto data = db.file(name);
            if (!data) continue;
            db.fallback_files += 1;
            const std::uint64_t len = data->size();
            db.fallback_bytes = db.fallback_bytes > UINT64_MAX - len ? UINT64_MAX : db.fallback_bytes + len;
            auto fs = faces(*data);
            if (fs.empty()) continue;
            db.fallback_faces.insert(db.fallback_faces.end(), fs.begin(), fs.end());
            added = true;
            break;
        }
        if (!added) return std::nullopt;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

std::optional<FontData> Db::file(const std::string& name) {
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    if (total_bytes > MAX_TOTAL_BYTES || files.empty()) return std::nullopt;
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(it->second.path, ec);
    if (ec || size > MAX_FILE_BYTES) return std::nullopt;
    std::ifstream in(it->second.path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    FontData data(std::move(bytes));
    total_bytes += data.size();
    loaded.emplace(name, data);
    return data;
}

DbLock lock() {
    DbBox& box = db_box();
    std::unique_lock guard(box.mutex);
    if (!box.db.scanned) {
        box.db.scanned = true;
        box.db.files = scan_folders();
    }
    return DbLock(std::move(guard), &box.db);
}

void set_font_folders(std::vector<std::string> folders) {
    std::lock_guard guard(folders_mutex());
    folder_override() = std::move(folders);
}

std::vector<Face> faces(const FontData& data) {
    const Bytes b = data.bytes();
    std::vector<Face> out;
    if (b.size() < 12) return out;
    if (*detail::be32(b, 0) == detail::tag("ttcf")) {
        const std::uint64_t n = *detail::be32(b, 8);
        if (12 + 4 * n > b.size()) return out;
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, MAX_COLLECTION_FACES));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (detail::open_face(data, i)) out.push_back(Face{data, i});
        }
        return out;
    }
    if (detail::valid_directory(b, 0)) out.push_back(Face{data, 0});
    return out;
}

std::vector<std::string> Face::names() const {
    std::vector<std::string> out;
    if (!detail::open_face(data, index)) return out;
    const auto name = detail::table(data.bytes(), index, detail::tag("name"));
    if (!name || name->size() <= 5) return out;
    const Bytes t = *name;
    const std::size_t count = *detail::be16(t, 2);
    const std::size_t storage = *detail::be16(t, 4);
    if (6 + count * 12 > t.size()) return out;
    for (std::uint16_t wanted : {1, 16, 4}) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t rec = 6 + i * 12;
            if (*detail::be16(t, rec + 6) != wanted) continue;
            const std::size_t len = *detail::be16(t, rec + 8);
            const std::size_t off = storage + *detail::be16(t, rec + 10);
            if (off > t.size() || len > t.size() - off) continue;
            if (auto text = decode_name(*detail::be16(t, rec), *detail::be16(t, rec + 2), t.subspan(off, len))) {
                out.push_back(normalize(*text));
            }
        }
    }
    return out;
}

bool Face::has_glyph(char32_t ch) const {
    const auto f = detail::open_face(data, index);
    if (!f) return false;
    const auto cmap = detail::table(data.bytes(), index, detail::tag("cmap"));
    if (!cmap || cmap->size() < 4) return false;
    return detail::char_index(*f, ch) != 0;
}

bool Face::has_joining_features() const {
    if (!detail::open_face(data, index)) return false;
    const auto gsub = detail::table(data.bytes(), index, detail::tag("GSUB"));
    if (!gsub || gsub->size() < 10) return false;
    const Bytes t = *gsub;
    const std::size_t list = *detail::be16(t, 6);
    if (list == 0 || list + 2 > t.size()) return false;
    const std::size_t count = *detail::be16(t, list);
    if (list + 2 + count * 6 > t.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t tg = *detail::be32(t, list + 2 + i * 6);
        if (tg == detail::tag("init") || tg == detail::tag("medi") || tg == detail::tag("fina")) {
            return true;
        }
    }
    return false;
}

std::string normalize(std::string_view name) {
    std::string stripped;
    stripped.reserve(name.size());
    for (char c : name) {
        if (c != ' ' && c != '-' && c != '_') stripped.push_back(c);
    }
    return uni::to_lower(stripped);
}

std::uint32_t weight_penalty(std::string_view name, std::string_view query) {
    const std::string n = normalize(name);
    std::uint32_t penalty = 0;
    for (std::string_view w : STYLE_WORDS) {
        if (n.find(w) != std::string::npos && query.find(w) == std::string_view::npos) ++penalty;
    }
    return penalty;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::u32string ca = detail::to_chars(a);
    const std::u32string cb = detail::to_chars(b);
    std::size_t n = 0;
    while (n < ca.size() && n < cb.size() && ca[n] == cb[n]) ++n;
    return n;
}

std::optional<Face> find(std::string_view name) {
    std::string key = uni::ascii_lower(uni::trim(name));
    for (std::string_view suffix : {".ttf", ".otf", ".ttc", ".otc"}) {
        while (key.ends_with(suffix)) key.resize(key.size() - suffix.size());
    }
    if (key.empty() || key.ends_with(".shx") || key == "plinwark stroke" || key == "simplex" || key == "romans" ||
        key == "txt") {
        return std::nullopt;
    }
    DbLock db = lock();
    if (auto it = db->by_name.find(key); it != db->by_name.end()) return it->second;
    std::optional<Face> result = find_uncached(*db, key);
    if (db->by_name.size() >= BY_NAME_LIMIT) db->by_name.clear();
    db->by_name.insert_or_assign(key, result);
    return result;
}

std::optional<Face> fallback_for(char32_t ch) {
    if (refused_for_fallback(ch)) return std::nullopt;
    const FontPreferences prefs = preferences();
    std::vector<std::string> preferred = prefs.fallback;
    preferred.push_back(prefs.font_alt);
    for (const std::string& name : preferred) {
        if (auto face = find(name); face && face->has_glyph(ch)) return face;
    }

    DbLock db = lock();
    if (auto it = db->by_char.find(ch); it != db->by_char.end()) {
        if (!it->second.found) return std::nullopt;
        return db->fallback_faces[it->second.position];
    }
    std::optional<std::size_t> answer;
    if ((ch >= 0x0600 && ch <= 0x08FF) || (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF)) {
        answer = script_pass(*db, ch, ARABIC_FALLBACK);
    } else if ((ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0xFB1D && ch <= 0xFB4F)) {
        answer = script_pass(*db, ch, HEBREW_FALLBACK);
    }
    if (!answer) answer = general_pass(*db, ch);
    if (db->by_char.size() > BY_CHAR_LIMIT) db->by_char.clear();
    db->by_char.insert_or_assign(ch, CharHit{answer.has_value(), answer.value_or(0)});
    if (!answer) return std::nullopt;
    return db->fallback_faces[*answer];
}

FontPreferences preferences() {
    PrefsBox& box = prefs_box();
    std::lock_guard guard(box.mutex);
    return box.prefs;
}

FontPreferences set_preferences(FontPreferences prefs) {
    PrefsBox& box = prefs_box();
    std::lock_guard guard(box.mutex);
    return std::exchange(box.prefs, std::move(prefs));
}

void set_font_alt(std::string_view value) {
    PrefsBox& box = prefs_box();
    std::lock_guard guard(box.mutex);
    box.prefs.set_font_alt(value);
}

std::string font_alt() { return preferences().font_alt; }

void set_fallback_fonts(std::string_view value) {
    PrefsBox& box = prefs_box();
    std::lock_guard guard(box.mutex);
    box.prefs.set_fallback_fonts(value);
}

std::string fallback_fonts() { return preferences().fallback_fonts(); }

}  // namespace plinwark_fonts::ttf
