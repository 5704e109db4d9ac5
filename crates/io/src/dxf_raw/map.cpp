// Handle texts, record heads, typing of stored tags and the handle map.

#include <charconv>
#include <cmath>
#include <limits>

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::entity::Handle;
using plinwark_dxf::Value;

bool is_handle_code(std::int32_t code) noexcept {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 || code == 1005;
}

std::string hex(std::uint64_t value) { return Handle{value}.hex(); }

std::string key(std::string_view text) { return unicode::ascii_upper(unicode::trim(text)); }

std::string norm(std::string_view text) {
    if (const auto h = Handle::parse_hex(text)) return hex(h->value);
    return key(text);
}

std::optional<std::uint64_t> valid_handle(std::string_view text) {
    const auto h = Handle::parse_hex(text);
    if (!h || h->value == 0 || h->value > MAX_HANDLE) return std::nullopt;
    return h->value;
}

Head head(std::span<const Tag> tags) {
    return head_of(
        tags.size(), [&tags](std::size_t k) { return tags[k].code; }, [&tags](std::size_t k) { return tags[k].str(); });
}

namespace {

// An optional sign and decimal digits only, within 64 bits.
std::optional<std::int64_t> parse_int(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (negative)
        return v == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    return static_cast<std::int64_t>(v);
}

// A decimal real with optional sign, fraction and exponent, finite.
std::optional<double> parse_real(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    // Only digits, sign, point and exponent: no "inf", "nan" or hexadecimal.
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

Tag tag(const RawTag& raw) {
    const std::string_view trimmed = unicode::trim(raw.value);
    switch (plinwark_dxf::kind_of(raw.code)) {
        case plinwark_dxf::Kind::Text:
            break;
        case plinwark_dxf::Kind::Real:
            if (const auto v = parse_real(trimmed)) return Tag{raw.code, Value{Value::Real{*v}}};
            break;
        case plinwark_dxf::Kind::Int16:
        case plinwark_dxf::Kind::Int32:
        case plinwark_dxf::Kind::Int64:
            if (const auto v = parse_int(trimmed)) return Tag{raw.code, Value{Value::Int{*v}}};
            break;
        case plinwark_dxf::Kind::Bool:
            if (const auto v = parse_int(trimmed)) return Tag{raw.code, Value{Value::Bool{*v != 0}}};
            break;
        case plinwark_dxf::Kind::Binary:
            return Tag{raw.code, Value{Value::Binary{std::string(trimmed)}}};
    }
    return Tag{raw.code, Value{Value::Str{raw.value}}};
}

RawTag raw(const Tag& tag) { return RawTag{tag.code, tag.str()}; }

std::optional<std::string> Map::get(std::string_view text) const {
    std::string n = norm(text);
    if (n.empty() || n == "0") return std::string("0");
    if (objects.contains(n)) {
        const auto it = remap.find(n);
        if (it == remap.end()) return std::nullopt;
        return it->second;
    }
    const auto v = valid_handle(n);
    if (!v) return std::nullopt;
    if (foreign != nullptr) {
        const auto t = foreign->targets.find(*v);
        if (t != foreign->targets.end()) {
            const auto it = by_identity.find(t->second);
            if (it == by_identity.end()) return std::nullopt;
            return it->second;
        }
    }
    if (live.contains(*v)) return n;
    return std::nullopt;
}

Tag Map::group(const RawTag& raw) const {
    if (!is_handle_code(raw.code)) return tag(raw);
    auto mapped = get(raw.value);
    return Tag{raw.code, Value{Value::Str{mapped ? std::move(*mapped) : std::string("0")}}};
}

void Map::handle_group(std::vector<Tag>& out, std::string_view name, std::int32_t code,
                       std::span<const std::string> handles) const {
    std::vector<std::string> kept;
    for (const auto& h : handles) {
        auto m = get(h);
        if (m && *m != "0") kept.push_back(std::move(*m));
    }
    if (kept.empty()) return;
    out.push_back(Tag{102, Value{Value::Str{"{" + std::string(name)}}});
    for (auto& h : kept) out.push_back(Tag{code, Value{Value::Str{std::move(h)}}});
    out.push_back(Tag{102, Value{Value::Str{"}"}}});
}

std::vector<Record> split(std::span<const Tag> tags) {
    std::vector<Record> out;
    std::size_t k = 0;
    while (k < tags.size() && tags[k].code != 0) ++k;
    while (k < tags.size()) {
        std::size_t end = k + 1;
        while (end < tags.size() && tags[end].code != 0) ++end;
        out.push_back(Record{tags[k].str(), k, tags.subspan(k + 1, end - k - 1)});
        k = end;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> entries(std::span<const Tag> tags) {
    std::vector<std::pair<std::string, std::string>> out;
    std::optional<std::string> pending;
    for (const Tag& t : tags) {
        if (t.code >= 1000) break;
        if (t.code == 3) {
            pending = t.str();
        } else if ((t.code == 350 || t.code == 360) && pending) {
            out.emplace_back(std::move(*pending), norm(t.str()));
            pending.reset();
        }
    }
    return out;
}

std::string record_name(std::span<const Tag> tags) {
    for (const Tag& t : tags) {
        if (t.code >= 1000) break;
        if (t.code == 2) return key(t.str());
    }
    return {};
}

Identities identities(std::span<const Record> tables, std::span<const Record> blocks, std::span<const Record> objects) {
    Identities out;
    const auto assign = [&out](const std::optional<std::string>& h, Identity id) {
        if (h) out.try_emplace(*h, std::move(id));
    };
    for (const Record& r : tables) {
        std::string name = record_name(r.tags);
        if (r.type != "TABLE" && name.empty()) continue;
        assign(head(r.tags).handle, Identity{r.type, std::move(name)});
    }
    std::string block;
    for (const Record& r : blocks) {
        if (r.type == "BLOCK") {
            block = record_name(r.tags);
            assign(head(r.tags).handle, Identity{"BLOCK", block});
        } else if (r.type == "ENDBLK") {
            assign(head(r.tags).handle, Identity{"ENDBLK", block});
        }
    }
    if (objects.empty() || !is_dictionary(objects.front().type)) return out;
    assign(head(objects.front().tags).handle, Identity{"NOD", ""});
    // The first record in file order under each handle.
    std::unordered_map<std::string, const Record*> index;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const auto h = head(it->tags).handle;
        if (h) index.insert_or_assign(*h, &*it);
    }
    for (const auto& [name, h] : entries(objects.front().tags)) {
        const std::string n = key(name);
        out.try_emplace(h, Identity{"NOD", n});
        const auto it = index.find(h);
        if (it == index.end() || !is_dictionary(it->second->type)) continue;
        for (const auto& [name2, h2] : entries(it->second->tags)) out.try_emplace(h2, Identity{"NOD/" + n, key(name2)});
    }
    return out;
}

}  // namespace plinwark_io::dxf_raw
