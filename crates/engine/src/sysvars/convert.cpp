// The value converters of the system variables, the polar angle list, and
// the JSON forms of header values.

#include "sysvars/convert.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "cmd/params.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars.hpp"

namespace plinwark_engine::sysvars {

namespace detail {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

Value real_json(double v) { return std::isfinite(v) ? Value(v) : Value(nullptr); }

Value hval_json(const plinwark_doc::header::HVal& value) {
    if (const auto* i = value.if_int()) return Value(*i);
    if (const auto* r = value.if_real()) return real_json(*r);
    if (const auto* s = value.if_str()) return Value(*s);
    const auto& p = *value.if_point();
    return Value(Value::Array{real_json(p.x), real_json(p.y), real_json(p.z)});
}

std::optional<std::int64_t> decimal_i64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (!all_digits(digits)) return std::nullopt;
    // from_chars takes a "-" but not a "+": keep the minus, drop the plus.
    std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return v;
}

std::optional<std::uint64_t> decimal_u64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (!all_digits(digits)) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

double to_radians(double degrees) { return degrees * plinwark_support::DEG_TO_RAD; }

double to_degrees(double radians) { return radians * plinwark_support::RAD_TO_DEG; }

double normalize_angle(double radians) {
    constexpr double TAU = 2.0 * std::numbers::pi;
    double r = std::fmod(radians, TAU);
    if (r < 0.0) r += TAU;
    // A tiny negative remainder can round up to a full turn.
    if (r >= TAU) r = 0.0;
    return r;
}

}  // namespace detail

using Type = Value::Type;

std::optional<std::int64_t> as_i(const Value& value) {
    switch (value.type()) {
        case Type::Int:
            return value.as_int();
        case Type::UInt:
            if (value.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            return static_cast<std::int64_t>(value.as_uint());
        case Type::Bool:
            return value.as_bool() ? 1 : 0;
        case Type::String:
            return detail::decimal_i64(plinwark_support::unicode::trim(value.as_string()));
        default:
            return std::nullopt;
    }
}

std::optional<double> as_f64(const Value& value) {
    std::optional<double> v;
    if (value.is_number())
        v = value.as_double();
    else if (value.is_string())
        v = units::parse_distance(value.as_string());
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<bool> as_bool(const Value& value) {
    if (value.is_bool()) return value.as_bool();
    if (value.is_integer() || value.is_string()) {
        auto i = as_i(value);
        if (!i) return std::nullopt;
        return *i != 0;
    }
    return std::nullopt;
}

std::optional<plinwark_geom::Vec2> as_pt(const Value& value) {
    if (auto p = cmd::point_value(value)) return p;
    std::optional<double> v;
    if (value.is_number())
        v = value.as_double();
    else if (value.is_string())
        v = units::parse_distance(value.as_string());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return plinwark_geom::Vec2{*v, *v};
}

std::optional<std::uint8_t> small(const Value& value, std::uint8_t max) {
    auto i = as_i(value);
    if (!i || *i < 0 || *i > max) return std::nullopt;
    return static_cast<std::uint8_t>(*i);
}

std::optional<std::vector<double>> parse_angle_list(std::string_view text) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = plinwark_support::unicode::trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        auto degrees = units::parse_number(piece);
        if (!degrees || !std::isfinite(*degrees)) return std::nullopt;
        if (out.size() == MAX_POLAR_ANGLES) return std::nullopt;
        out.push_back(detail::to_radians(*degrees));
    }
    return out;
}

std::string format_angle_list(const std::vector<double>& radians) {
    std::string out;
    for (double r : radians) {
        // Six decimals, halves away from zero, then the shortest plain form
        // that reads back as that value: "45", "22.5".
        double degrees = std::round(detail::to_degrees(r) * 1e6) / 1e6;
        char buf[512];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::fixed);
        if (!out.empty()) out += ';';
        if (ec == std::errc{}) out.append(buf, end);
    }
    return out;
}

}  // namespace plinwark_engine::sysvars
