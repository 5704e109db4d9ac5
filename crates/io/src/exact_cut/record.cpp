#include "plinwark_io/exact_cut/record.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "plinwark_support/sha256.hpp"

namespace plinwark_io::exact_cut::record {

namespace json = plinwark_support::json;

namespace {

constexpr std::uint64_t MAX_HANDLE = 0xFFFFFFFEFFFFFFFEull;
constexpr std::uint64_t MAX_BODY = std::numeric_limits<std::uint64_t>::max() - 1;

bool printable(std::string_view s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool lower_sha(std::string_view s) { return plinwark_support::is_sha256_hex(s); }

bool thickness_ok(double v) { return std::isfinite(v) && v >= 0.001 && v <= 1'000'000.0; }

// The bounded record reader: one value at `depth`, counted against the
// budget, into tree form.
bool read_node(json::TextReader& r, Usage& u, std::uint64_t depth, json::Value& out) {
    u.nodes += 1;
    u.deepest = std::max(u.deepest, depth);
    if (depth > MAX_DEPTH || u.nodes > MAX_NODES) return r.fail("exact-cut JSON budget exceeded");
    json::Kind kind = json::Kind::Null;
    if (!r.peek(kind)) return false;
    switch (kind) {
        case json::Kind::Null:
            out = json::Value();
            return r.read_null("a record value");
        case json::Kind::Bool: {
            bool b = false;
            if (!r.read_bool(b, "a record value")) return false;
            out = json::Value(b);
            return true;
        }
        case json::Kind::Number: {
            json::Number n;
            if (!r.read_number(n, "a record value")) return false;
            switch (n.type) {
                case json::Number::Type::UInt:
                    out = json::Value(n.u);
                    return true;
                case json::Number::Type::Int:
                    out = json::Value(n.i);
                    return true;
                case json::Number::Type::Float:
                    if (!std::isfinite(n.f)) return r.fail("nonfinite number");
                    out = json::Value(n.f);
                    return true;
            }
            return false;
        }
        case json::Kind::String: {
            std::string_view s;
            if (!r.read_string(s, "a record value")) return false;
            if (!printable(s)) return r.fail("non-ASCII/control record string");
            out = json::Value(s);
            return true;
        }
        case json::Kind::Array: {
            if (!r.begin_array("a record value")) return false;
            json::Value::Array items;
            for (;;) {
                bool has = false;
                if (!r.next_element(has)) return false;
                if (!has) break;
                if (items.size() == MAX_ELEMENTS) return r.fail("record array exceeds quota");
                json::Value item;
                if (!read_node(r, u, depth + 1, item)) return false;
                items.push_back(std::move(item));
            }
            if (!r.end_array()) return false;
            out = json::Value(std::move(items));
            return true;
        }
        case json::Kind::Object: {
            if (!r.begin_object("a record value")) return false;
            json::Value::Object members;
            std::set<std::string, std::less<>> keys;
            for (;;) {
                std::string_view key;
                bool has = false;
                if (!r.next_key(key, has)) return false;
                if (!has) break;
                if (!printable(key) || keys.contains(key) || members.size() >= MAX_KEYS)
                    return r.fail("duplicate, invalid or excessive record keys");
                std::string k(key);
                keys.insert(k);
                json::Value v;
                if (!read_node(r, u, depth + 1, v)) return false;
                members.emplace_back(std::move(k), std::move(v));
            }
            if (!r.end_object()) return false;
            json::normalize_object(members);
            out = json::Value(std::move(members));
            return true;
        }
    }
    return false;
}

// The member array of an object, at most `quota` long.
std::expected<const json::Value::Array*, IoError> array(const json::Value& obj, std::string_view key,
                                                        std::size_t quota) {
    const json::Value* v = obj.find(key);
    if (v == nullptr || !v->is_array()) return std::unexpected(bad("missing record array"));
    if (v->as_array().size() > quota) return std::unexpected(bad("record array exceeds its quota"));
    return &v->as_array();
}

// The shape checks on the value tree before any typed reading.
std::expected<void, IoError> precheck(const json::Value& root) {
    if (!root.is_object()) return std::unexpected(bad("record struct must be an object"));
    auto profiles = array(root, "profiles", MAX_PROFILES);
    if (!profiles) return std::unexpected(profiles.error());
    std::size_t identities = 0;
    for (const json::Value& p : **profiles) {
        if (!p.is_object()) return std::unexpected(bad("record struct must be an object"));
        auto inner = array(p, "innerLoops", MAX_INNER);
        if (!inner) return std::unexpected(inner.error());
        identities += 1 + (*inner)->size();
        for (const json::Value& l : **inner) {
            if (!l.is_object()) return std::unexpected(bad("record struct must be an object"));
            const json::Value* op = l.find("operation");
            if (op == nullptr) return std::unexpected(bad("missing operation"));
            if (!op->is_object()) return std::unexpected(bad("record struct must be an object"));
        }
    }
    if (identities > MAX_IDENTITIES) return std::unexpected(bad("too many historical identities"));
    auto stocks = array(root, "stocks", MAX_STOCKS);
    if (!stocks) return std::unexpected(stocks.error());
    for (const json::Value& s : **stocks)
        if (!s.is_object()) return std::unexpected(bad("record struct must be an object"));
    auto retired = array(root, "retiredIds", MAX_RETIRED);
    if (!retired) return std::unexpected(retired.error());
    return {};
}

}  // namespace

IoError bad(std::string_view message) { return IoError::message_of(std::string(PREFIX) + std::string(message)); }

bool opaque_id(std::string_view text) {
    if (text.empty() || text.size() > 80) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(text[0])) return false;
    for (char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != ':' && c != '_') return false;
    return true;
}

bool uuid_form(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
        if (dash ? text[k] != '-' : !hex_digit(text[k])) return false;
    }
    return true;
}

std::expected<std::uint64_t, IoError> handle(std::string_view text) {
    const auto h = plinwark_doc::entity::Handle::parse_hex(text);
    if (!h) return std::unexpected(bad("invalid historical handle"));
    const std::uint64_t v = h->value;
    if (v < 1 || v > MAX_HANDLE || h->hex() != text)
        return std::unexpected(bad("noncanonical or exhausted historical handle"));
    return v;
}

std::expected<std::uint64_t, IoError> body_id(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::unexpected(bad("invalid historical body ID"));
    if (v < 1 || v > MAX_BODY || std::to_string(v) != text)
        return std::unexpected(bad("noncanonical or exhausted historical body ID"));
    return v;
}

std::expected<void, IoError> History::validate() const {
    if (version != 1 || !uuid_form(scope) || !lower_sha(originProjectionSha256) || profiles.size() > MAX_PROFILES ||
        stocks.size() > MAX_STOCKS || retiredIds.size() > MAX_RETIRED ||
        (profiles.empty() && stocks.empty() && retiredIds.empty()))
        return std::unexpected(bad("invalid envelope or history quotas"));
    std::set<std::string_view> retired;
    for (const auto& id : retiredIds)
        if (!opaque_id(id) || !retired.insert(id).second)
            return std::unexpected(bad("invalid or duplicate retired identity"));
    std::set<std::string_view> ids;
    std::set<std::string_view> profile_ids;
    std::set<std::uint64_t> active;
    for (const Profile& p : profiles) {
        if (!opaque_id(p.id) || ids.contains(p.id) || !thickness_ok(p.stockThicknessMm) ||
            p.innerLoops.size() > MAX_INNER)
            return std::unexpected(bad("invalid profile identity, thickness or inner count"));
        ids.insert(p.id);
        profile_ids.insert(p.id);
        auto outer = handle(p.outerHandle);
        if (!outer) return std::unexpected(outer.error());
        if (!retired.contains(p.id) && !active.insert(*outer).second)
            return std::unexpected(bad("ambiguous active handle association"));
        for (const InnerLoop& l : p.innerLoops) {
            if (!opaque_id(l.id) || !ids.insert(l.id).second)
                return std::unexpected(bad("invalid or duplicate loop identity"));
            auto h = handle(l.handle);
            if (!h) return std::unexpected(h.error());
            if (!retired.contains(l.id) && !active.insert(*h).second)
                return std::unexpected(bad("ambiguous active handle association"));
            if (const auto* d = std::get_if<Depth>(&l.operation); d && !thickness_ok(d->depthMm))
                return std::unexpected(bad("invalid intrinsic historical pocket depth"));
        }
    }
    if (ids.size() > MAX_IDENTITIES) return std::unexpected(bad("too many historical identities"));
    std::set<std::string_view> receipted;
    for (const StockReceipt& s : stocks) {
        if (!profile_ids.contains(s.profileId) || !receipted.insert(s.profileId).second || !lower_sha(s.sourceSha256) ||
            !lower_sha(s.featureSha256))
            return std::unexpected(bad("invalid or duplicate historical stock receipt"));
        if (auto b = body_id(s.bodyId); !b) return std::unexpected(b.error());
    }
    return {};
}

std::expected<std::pair<std::uint64_t, std::uint64_t>, IoError> History::required_frontiers() const {
    if (auto ok = validate(); !ok) return std::unexpected(ok.error());
    std::uint64_t handles = 1;
    std::uint64_t bodies = 1;
    // validate() has parsed every text below already.
    for (const Profile& p : profiles) {
        handles = std::max(handles, *handle(p.outerHandle) + 1);
        for (const InnerLoop& l : p.innerLoops) handles = std::max(handles, *handle(l.handle) + 1);
    }
    for (const StockReceipt& s : stocks) bodies = std::max(bodies, *body_id(s.bodyId) + 1);
    return std::pair{handles, bodies};
}

std::expected<json::Value, json::Error> read_nodes(std::string_view text, Usage& usage) {
    json::TextReader r(text);
    json::Value out;
    if (!read_node(r, usage, 1, out) || !r.finish()) return std::unexpected(r.error());
    return out;
}

std::expected<std::pair<History, Usage>, IoError> parse_json_history(std::string_view text) {
    if (text.size() > MAX_TEXT_BYTES || !printable(text))
        return std::unexpected(bad("record JSON exceeds ASCII byte budget"));
    Usage usage;
    auto tree = read_nodes(text, usage);
    if (!tree) return std::unexpected(bad(tree.error().message()));
    if (auto ok = precheck(*tree); !ok) return std::unexpected(ok.error());
    auto history = json::from_value<History>(*tree);
    if (!history) return std::unexpected(bad(history.error().message()));
    if (auto ok = history->validate(); !ok) return std::unexpected(ok.error());
    return std::pair{std::move(*history), usage};
}

std::string to_json(const History& history) {
    std::string out;
    out.reserve(128);
    json::StringSink sink{out};
    {
        json::TextWriter<json::StringSink> w(sink);
        json::Codec<History>::write(w, history);
    }
    return out;
}

}  // namespace plinwark_io::exact_cut::record
