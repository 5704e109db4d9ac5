#include "plinwark_support/json/canonical.hpp"

#include <algorithm>

namespace plinwark_support::json {

namespace {

// The UTF-16 code unit that begins the character at s[k], and the length of
// that character in bytes. Characters above U+FFFF begin with a high
// surrogate (0xD800 to 0xDBFF); bytes that do not form UTF-8 count as one
// unit of their own value.
std::pair<std::uint32_t, std::size_t> first_unit(std::string_view s, std::size_t k) {
    const auto b = static_cast<unsigned char>(s[k]);
    auto cont = [&](std::size_t i) {
        return k + i < s.size() && (static_cast<unsigned char>(s[k + i]) & 0xC0) == 0x80
                   ? static_cast<std::uint32_t>(static_cast<unsigned char>(s[k + i]) & 0x3F)
                   : 0xFFFFFFFFu;
    };
    if (b < 0x80) return {b, 1};
    if ((b & 0xE0) == 0xC0 && cont(1) != 0xFFFFFFFFu) return {((b & 0x1Fu) << 6) | cont(1), 2};
    if ((b & 0xF0) == 0xE0 && cont(1) != 0xFFFFFFFFu && cont(2) != 0xFFFFFFFFu)
        return {((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2), 3};
    if ((b & 0xF8) == 0xF0 && cont(1) != 0xFFFFFFFFu && cont(2) != 0xFFFFFFFFu && cont(3) != 0xFFFFFFFFu) {
        const std::uint32_t cp = ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
        return {0xD800u + ((cp - 0x10000u) >> 10), 4};
    }
    return {b, 1};
}

}  // namespace

bool utf16_less(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Equal bytes begin equal characters; compare only where they part.
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        // Back up to the start of the characters that differ.
        while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80) --i, --j;
        const auto [ua, na] = first_unit(a, i);
        const auto [ub, nb] = first_unit(b, j);
        if (ua != ub) return ua < ub;
        // Same high surrogate: the low one follows code point order, which
        // byte order keeps.
        return a.substr(i) < b.substr(j);
    }
    return a.size() - i < b.size() - j;
}

namespace detail {

void sorted_members(const Value::Object& obj, std::vector<const Value::Member*>& out) {
    out.clear();
    out.reserve(obj.size());
    for (const Value::Member& m : obj) out.push_back(&m);
    std::stable_sort(out.begin(), out.end(),
                     [](const Value::Member* x, const Value::Member* y) { return utf16_less(x->first, y->first); });
}

}  // namespace detail

std::expected<std::string, Error> canonical_text(const Value& v, std::size_t max, std::string_view refusal) {
    CappedSink sink(max, refusal);
    if (auto ok = write_canonical(v, sink); !ok) return std::unexpected(ok.error());
    return sink.take();
}

}  // namespace plinwark_support::json
