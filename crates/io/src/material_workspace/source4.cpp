#include "plinwark_io/material_workspace/source4.hpp"

#include <algorithm>
#include <set>

#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::material_workspace {

namespace json = plinwark_support::json;

std::expected<std::string, IoError> CheckedMaterialSource4::scope() const {
    const json::Value* s = adoption.find("scope");
    if (s == nullptr || !s->is_string())
        return std::unexpected(IoError::message_of("Material Source4: required field scope"));
    const std::string& t = s->as_string();
    bool uuid = t.size() == 36;
    for (std::size_t k = 0; uuid && k < t.size(); ++k) {
        const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
        const char c = t[k];
        uuid = dash ? c == '-' : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    }
    if (!uuid) return std::unexpected(IoError::message_of("Material Source4: UUID required"));
    return t;
}

}  // namespace plinwark_io::material_workspace

namespace plinwark_io::material_workspace::record {

bool claims(const plinwark_doc::Drawing& drawing) {
    constexpr std::string_view PREFIX = "TARKO_MATERIAL_WORKSPACE_";
    return std::any_of(drawing.foreign->dictionary.begin(), drawing.foreign->dictionary.end(), [&](const auto& e) {
        return e.first.size() >= PREFIX.size() && plinwark_support::unicode::eq_ignore_ascii_case(
                                                      std::string_view(e.first).substr(0, PREFIX.size()), PREFIX);
    });
}

}  // namespace plinwark_io::material_workspace::record

namespace plinwark_io::material_workspace::record4 {

namespace {

std::expected<std::optional<CheckedMaterialSource4>, IoError> built_in(const plinwark_doc::Drawing& drawing,
                                                                       std::uint64_t&) {
    if (!record::claims(drawing)) return std::nullopt;
    return std::unexpected(IoError::message_of("Material workspace record is not supported by this build"));
}

Reader installed = &built_in;

}  // namespace

void set_reader(Reader reader) { installed = reader != nullptr ? reader : &built_in; }

std::expected<std::optional<CheckedMaterialSource4>, IoError> read_scoped(const plinwark_doc::Drawing& drawing,
                                                                          std::uint64_t& budget) {
    return installed(drawing, budget);
}

}  // namespace plinwark_io::material_workspace::record4

namespace plinwark_io::material_workspace::record_guard {

namespace {

IoError refuse(std::string_view reason) { return IoError::message_of("Material record JSON: " + std::string(reason)); }

// Walks one value: counts it, keeps to the depth limit, refuses repeated
// keys.
bool walk(json::TextReader& r, std::uint64_t depth, std::uint64_t max_depth, std::uint64_t allowance,
          std::uint64_t& spent) {
    if (++spent > allowance || depth > max_depth) return r.fail("bound");
    json::Kind k = json::Kind::Null;
    if (!r.peek(k)) return false;
    switch (k) {
        case json::Kind::Array: {
            if (!r.begin_array("a value")) return false;
            for (;;) {
                bool has = false;
                if (!r.next_element(has)) return false;
                if (!has) break;
                if (!walk(r, depth + 1, max_depth, allowance, spent)) return false;
            }
            return r.end_array();
        }
        case json::Kind::Object: {
            if (!r.begin_object("a value")) return false;
            std::set<std::string, std::less<>> keys;
            for (;;) {
                std::string_view key;
                bool has = false;
                if (!r.next_key(key, has)) return false;
                if (!has) break;
                if (!keys.emplace(key).second) return r.fail("duplicate key");
                if (!walk(r, depth + 1, max_depth, allowance, spent)) return false;
            }
            return r.end_object();
        }
        default:
            return r.skip_value();
    }
}

}  // namespace

std::expected<void, IoError> check(std::string_view bytes, std::size_t max_bytes, std::uint64_t& budget,
                                   std::uint64_t max_depth) {
    if (bytes.empty() || bytes.size() > max_bytes || max_depth < 1 || max_depth > 64)
        return std::unexpected(refuse("JSON byte/depth bound"));
    const std::uint64_t allowance = std::min(budget, MAX_CHECK_WORK);
    std::uint64_t spent = 0;
    json::TextReader r(bytes);
    const bool value_ok = walk(r, 1, max_depth, allowance, spent);
    budget -= std::min(spent, budget);
    if (!value_ok) return std::unexpected(refuse("invalid bounded JSON, duplicate key or field sequence"));
    if (!r.finish()) return std::unexpected(refuse("trailing JSON data"));
    return {};
}

}  // namespace plinwark_io::material_workspace::record_guard
