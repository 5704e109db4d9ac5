#include "plinwark_solid/part_material.hpp"

#include "plinwark_support/unicode.hpp"

namespace plinwark_solid::part_material {

const std::array<CatalogEntry, 16> CATALOG{{
    {"154cm", "154CM", {176, 184, 194}, true},
    {"s35vn", "CPM S35VN", {170, 178, 190}, true},
    {"magnacut", "CPM MagnaCut", {182, 190, 200}, true},
    {"d2", "D2", {160, 166, 176}, true},
    {"14c28n", "14C28N", {184, 190, 198}, true},
    {"aeb-l", "AEB-L", {186, 192, 200}, true},
    {"1095", "1095", {92, 98, 108}, true},
    {"80crv2", "80CrV2", {98, 104, 114}, true},
    {"52100", "52100", {96, 102, 112}, true},
    {"g10", "G10", {58, 120, 78}, false},
    {"micarta", "Micarta", {150, 104, 62}, false},
    {"carbon-fiber", "Carbon fiber", {38, 40, 46}, false},
    {"titanium", "Titanium", {150, 156, 170}, false},
    {"aluminum", "Aluminum", {196, 200, 208}, false},
    {"wood", "Wood", {146, 98, 56}, false},
    {"stabilized-wood", "Stabilized wood", {112, 70, 40}, false},
}};

namespace {

constexpr std::string_view CUSTOM_NAME = "A custom material name must be 1 to 60 printable characters.";
constexpr std::string_view UNKNOWN = "Unknown material. Pick one from the list or use Other.";

// Decodes one UTF-8 character; an invalid byte counts as one character of
// its own value (never a control character).
char32_t next_char(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<std::size_t>(len);
    return c;
}

}  // namespace

std::optional<CatalogEntry> catalog_entry(std::string_view key) {
    for (const CatalogEntry& e : CATALOG)
        if (e.key == key) return e;
    return std::nullopt;
}

SolidResult<PartMaterial> PartMaterial::from_catalog(std::string_view key) {
    const auto e = catalog_entry(key);
    if (!e) return refuse("Unknown material");
    return PartMaterial{std::string(e->key), std::string(e->name)};
}

SolidResult<PartMaterial> PartMaterial::other(std::string_view name) {
    PartMaterial m{"other", std::string(plinwark_support::unicode::trim(name))};
    PLINWARK_SOLID_TRY(validate(m));
    return m;
}

Check PartMaterial::validate(const PartMaterial& m) {
    if (m.id == "other") {
        std::size_t count = 0;
        for (std::size_t i = 0; i < m.name.size();) {
            const char32_t c = next_char(m.name, i);
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return refuse(CUSTOM_NAME);
            ++count;
        }
        if (count < 1 || count > 60) return refuse(CUSTOM_NAME);
        if (plinwark_support::unicode::trim(m.name) != m.name) return refuse(CUSTOM_NAME);
        return {};
    }
    const auto e = catalog_entry(m.id);
    if (!e || e->name != m.name) return refuse(UNKNOWN);
    return {};
}

}  // namespace plinwark_solid::part_material
