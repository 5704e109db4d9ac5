#include "plinwark_doc/dimvars.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc {

namespace {

namespace json = plinwark_support::json;
using plinwark_support::unicode::eq_ignore_ascii_case;

// Members holding the name of a text style, an arrow block or a linetype;
// such names match ignoring ASCII case.
bool is_name_member(std::string_view member) {
    static constexpr std::string_view NAMES[] = {"textStyle",   "arrowBlock",   "arrowBlock1",  "arrowBlock2",
                                                 "dimLinetype", "extLinetype1", "extLinetype2", "leaderArrowBlock"};
    for (std::string_view n : NAMES) {
        if (n == member) return true;
    }
    return false;
}

// The first dimension style named by DIMSTYLE ("Standard" when that is
// missing or no text), ASCII case ignored.
const tables::DimStyle* current_style(const Drawing& d) {
    std::string name = "Standard";
    if (const header::HVal* v = d.header.get("DIMSTYLE")) {
        if (const std::string* text = v->if_str()) name = *text;
    }
    return d.dim_style(name);
}

bool same_member_value(std::string_view member, const json::Value& a, const json::Value& b) {
    if (a.is_string() && b.is_string() && is_name_member(member)) {
        return eq_ignore_ascii_case(a.as_string(), b.as_string());
    }
    return a == b;
}

// The member's value in the form of a header variable of variant `kind`;
// none when it cannot be expressed in it.
std::optional<header::HVal> as_variant(header::HVal::Kind kind, const json::Value& v) {
    switch (kind) {
        case header::HVal::Kind::Int:
            if (v.type() == json::Value::Type::UInt) {
                if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) break;
                return header::HVal::integer(static_cast<std::int64_t>(v.as_uint()));
            }
            if (v.type() == json::Value::Type::Int) return header::HVal::integer(v.as_int());
            if (v.type() == json::Value::Type::Float) {
                const double f = v.as_float();
                if (std::fabs(f) < 1e15 && std::trunc(f) == f)
                    return header::HVal::integer(static_cast<std::int64_t>(f));
                break;
            }
            if (v.is_bool()) return header::HVal::integer(v.as_bool() ? 1 : 0);
            break;
        case header::HVal::Kind::Real:
            if (v.is_number()) return header::HVal::real(v.as_double());
            break;
        case header::HVal::Kind::Str:
            if (v.is_string()) return header::HVal::str(v.as_string());
            break;
        case header::HVal::Kind::Point:
            break;
    }
    return std::nullopt;
}

}  // namespace

tables::Overrides dim_overrides(const Drawing& d) {
    tables::Overrides result;
    const tables::DimStyle* style = current_style(d);
    if (style == nullptr) return result;
    const json::Value base = json::to_value(*style);

    for (const auto& [var, member] : DIM_VAR_FIELDS) {
        const header::HVal* v = d.header.get(var);
        if (v == nullptr) continue;

        tables::DimStyle patched = *style;
        tables::Overrides one;
        one.emplace(std::string(member), header::to_json_value(*v));
        if (!patched.apply_fields(one).empty()) continue;

        // The value as the style holds it (an integer given for a real
        // member comes back as a real, for instance).
        const json::Value patched_value = json::to_value(patched);
        const json::Value* normalised = patched_value.find(member);
        if (normalised == nullptr) continue;

        const json::Value* current = base.find(member);
        if (current != nullptr && same_member_value(member, *normalised, *current)) continue;
        result.insert_or_assign(std::string(member), *normalised);
    }
    return result;
}

void sync_dim_vars(Drawing& d) {
    const tables::DimStyle* style = current_style(d);
    if (style == nullptr) return;
    const json::Value base = json::to_value(*style);

    for (const auto& [var, member] : DIM_VAR_FIELDS) {
        const header::HVal* v = d.header.get(var);
        if (v == nullptr) continue;

        std::optional<header::HVal> updated;
        if (const json::Value* value = base.find(member)) updated = as_variant(v->kind(), *value);
        if (updated) {
            d.header.set(var, std::move(*updated));
        } else {
            d.header.vars.erase(header::normalize_name(var));
        }
    }
}

}  // namespace plinwark_doc
