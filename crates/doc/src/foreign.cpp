#include "plinwark_doc/foreign.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::foreign {

namespace {

// An optional single sign, then one or more decimal digits and nothing else,
// within the signed 32-bit range.
std::optional<std::int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace

void drop_replaced_history(std::vector<RawTag>& tags, std::span<const std::int32_t> new_ids) {
    if (new_ids.empty()) return;
    const auto replaced = [&](const RawTag& first) {
        if (first.code != HISTORY_GROUP_CODE) return false;
        const auto id = parse_i32(plinwark_support::unicode::trim(first.value));
        return id && std::find(new_ids.begin(), new_ids.end(), *id) != new_ids.end();
    };
    std::vector<RawTag> kept;
    kept.reserve(tags.size());
    std::size_t i = 0;
    while (i < tags.size() && tags[i].code != HISTORY_GROUP_CODE) kept.push_back(std::move(tags[i++]));
    while (i < tags.size()) {
        // One group: its opening tag and everything up to the next one.
        std::size_t end = i + 1;
        while (end < tags.size() && tags[end].code != HISTORY_GROUP_CODE) ++end;
        if (!replaced(tags[i]))
            for (std::size_t k = i; k < end; ++k) kept.push_back(std::move(tags[k]));
        i = end;
    }
    tags = std::move(kept);
}

}  // namespace plinwark_doc::foreign
