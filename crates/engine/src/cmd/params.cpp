#include "cmd/params.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"

namespace plinwark_engine::cmd {

namespace json = plinwark_support::json;

namespace {

// Two points closer than this count as the same point.
constexpr double SAME_POINT = 1e-12;

const Value* member(const Value& params, std::string_view key) {
    return params.is_object() ? params.find(key) : nullptr;
}

std::optional<Vec2> finite_point(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Vec2{x, y};
}

// One handle: hexadecimal text or a JSON unsigned integer taken as the
// handle itself.
std::optional<Handle> handle_value(const Value& value) {
    if (value.is_string()) return Handle::parse_hex(value.as_string());
    if (value.type() == Value::Type::UInt) return Handle{value.as_uint()};
    return std::nullopt;
}

EngineError not_a_handle(std::string_view key, const Value& value) {
    return EngineError::message(
        fmt::format("`{}`: {} is not an object handle (a hex string such as \"1A2\")", key, json::print(value)));
}

}  // namespace

std::optional<Vec2> point_value(const Value& value) {
    switch (value.type()) {
        case Value::Type::String:
            // Typed point text, relative forms measured from the origin, angles
            // in decimal degrees counter-clockwise from +X.
            return parse_point_with(value.as_string(), units::AngleSettings{}, Vec2{0.0, 0.0});
        case Value::Type::Array: {
            const Value::Array& a = value.as_array();
            if (a.size() < 2 || !a[0].is_number() || !a[1].is_number()) return std::nullopt;
            return finite_point(a[0].as_double(), a[1].as_double());
        }
        case Value::Type::Object: {
            const Value* x = value.find("x");
            const Value* y = value.find("y");
            if (x == nullptr || y == nullptr || !x->is_number() || !y->is_number()) return std::nullopt;
            return finite_point(x->as_double(), y->as_double());
        }
        default:
            return std::nullopt;
    }
}

std::optional<Vec2> point_param(const Value& params, std::string_view key) {
    const Value* v = member(params, key);
    return v != nullptr ? point_value(*v) : std::nullopt;
}

std::expected<Vec2, EngineError> point_req(std::string_view command, const Value& params, std::string_view key) {
    if (auto p = point_param(params, key)) return *p;
    return std::unexpected(bad(command, fmt::format("`{}` ([x, y]) is required", key)));
}

std::optional<std::vector<Vec2>> points_param(const Value& params, std::string_view key) {
    const Value* v = member(params, key);
    if (v == nullptr || !v->is_array()) return std::nullopt;
    std::vector<Vec2> out;
    out.reserve(v->as_array().size());
    for (const Value& element : v->as_array()) {
        auto p = point_value(element);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

std::expected<double, EngineError> f64_req(std::string_view command, const Value& params, std::string_view key) {
    const Value* v = member(params, key);
    if (v != nullptr && v->is_number() && std::isfinite(v->as_double())) return v->as_double();
    return std::unexpected(bad(command, fmt::format("`{}` (number) is required", key)));
}

double f64_or(const Value& params, std::string_view key, double fallback) {
    const Value* v = member(params, key);
    if (v != nullptr && v->is_number() && std::isfinite(v->as_double())) return v->as_double();
    return fallback;
}

bool bool_or(const Value& params, std::string_view key, bool fallback) {
    const Value* v = member(params, key);
    return v != nullptr && v->is_bool() ? v->as_bool() : fallback;
}

std::optional<std::string_view> str_param(const Value& params, std::string_view key) {
    const Value* v = member(params, key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return std::string_view(v->as_string());
}

std::expected<std::optional<double>, EngineError> size_param(std::string_view command, const Value& params,
                                                             std::string_view key, bool zero_allowed) {
    const Value* v = member(params, key);
    if (v == nullptr || v->is_null()) return std::optional<double>{};
    if (v->is_number()) {
        const double x = v->as_double();
        if (std::isfinite(x) && (x > 0.0 || (zero_allowed && x == 0.0))) return std::optional<double>{x};
    }
    return std::unexpected(
        bad(command, fmt::format("`{}` must be {}", key, zero_allowed ? "zero or positive" : "positive")));
}

std::expected<std::vector<Handle>, EngineError> targets(const Session& session, const Value& params) {
    if (const Value* list = member(params, "handles"); list != nullptr && !list->is_null()) {
        if (!list->is_array()) {
            return std::unexpected(EngineError::message(
                fmt::format("`handles` must be an array of object handles, got {}", json::print(*list))));
        }
        std::vector<Handle> out;
        out.reserve(list->as_array().size());
        for (const Value& element : list->as_array()) {
            auto h = handle_value(element);
            if (!h) return std::unexpected(not_a_handle("handles", element));
            out.push_back(*h);
        }
        return out;
    }
    if (const Value* one = member(params, "handle"); one != nullptr && !one->is_null()) {
        auto h = handle_value(*one);
        if (!h) return std::unexpected(not_a_handle("handle", *one));
        return std::vector<Handle>{*h};
    }
    return session.selection();
}

std::vector<Vec2> distinct_points(std::span<const Vec2> points) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Vec2& p : points) {
        if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > SAME_POINT) out.push_back(p);
    }
    return out;
}

EngineError bad(std::string_view command, std::string detail) {
    return EngineError::invalid_params(std::string(command), std::move(detail));
}

EngineError bad(std::string_view command, std::string_view detail) { return bad(command, std::string(detail)); }

EngineError bad(std::string_view command, const char* detail) { return bad(command, std::string(detail)); }

}  // namespace plinwark_engine::cmd
