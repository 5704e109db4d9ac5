#include "sysvars/table.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "sysvars.hpp"

namespace plinwark_engine::sysvars::table {

namespace {

constexpr std::array<std::int64_t, 2> OFF_ON{0, 1};
constexpr std::array<std::int64_t, 3> ZERO_TO_TWO{0, 1, 2};
// The lineweights a layer or object may take, in hundredths of a millimetre.
constexpr std::array<std::int64_t, 24> LINEWEIGHTS{0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                   53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

constexpr DraftVar choice(std::string_view name, std::span<const std::int64_t> list, std::int64_t fallback) {
    return {Kind::Choice, false, list, 0, 0, name, Default::of_int(fallback)};
}
constexpr DraftVar range(std::string_view name, std::int64_t min, std::int64_t max, std::int64_t fallback) {
    return {Kind::IntRange, false, {}, min, max, name, Default::of_int(fallback)};
}
constexpr DraftVar distance(std::string_view name, bool positive, Default fallback) {
    return {Kind::Distance, positive, {}, 0, 0, name, fallback};
}
constexpr DraftVar of_kind(Kind kind, std::string_view name, Default fallback) {
    return {kind, false, {}, 0, 0, name, fallback};
}

}  // namespace

const std::array<DraftVar, 32> DRAFTING_VARS{{
    distance("CENTEREXE", false, Default::pair(0.12, 3.5)),
    distance("CHAMFERA", false, Default::of_real(0.0)),
    distance("CHAMFERB", false, Default::of_real(0.0)),
    distance("CHAMFERC", false, Default::of_real(0.0)),
    of_kind(Kind::Angle, "CHAMFERD", Default::of_real(0.0)),
    choice("CHAMMODE", OFF_ON, 0),
    distance("CIRCLERAD", false, Default::of_real(0.0)),
    choice("CMLJUST", ZERO_TO_TWO, 0),
    of_kind(Kind::Real, "CMLSCALE", Default::pair(1.0, 20.0)),
    of_kind(Kind::ReadOnlyText, "CPLOTSTYLE", Default::of_text("ByLayer")),
    choice("DIMASSOC", ZERO_TO_TWO, 2),
    distance("DONUTID", false, Default::of_real(0.5)),
    distance("DONUTOD", true, Default::of_real(1.0)),
    choice("EDGEMODE", OFF_ON, 0),
    of_kind(Kind::Angle, "HPANG", Default::of_real(0.0)),
    choice("HPDLGMODE", OFF_ON, 1),
    of_kind(Kind::HatchName, "HPNAME", Default::of_text("ANSI31")),
    distance("HPSCALE", true, Default::of_real(1.0)),
    of_kind(Kind::BlockName, "INSNAME", Default::of_text("")),
    choice("LWDEFAULT", LINEWEIGHTS, 25),
    of_kind(Kind::Real, "OFFSETDIST", Default::of_real(-1.0)),
    choice("OFFSETERASE", OFF_ON, 0),
    choice("OFFSETLAYER", OFF_ON, 0),
    range("POLYSIDES", 3, 1024, 4),
    choice("PROJMODE", ZERO_TO_TWO, 1),
    distance("REVCLOUDARCLEN", true, Default::pair(0.5, 15.0)),
    range("SPLINESEGS", -32768, 32767, 8),
    choice("SPLKNOTS", ZERO_TO_TWO, 0),
    choice("TEXTFILL", OFF_ON, 1),
    choice("TRIMEXTENDMODE", OFF_ON, 1),
    choice("TRIMMODE", OFF_ON, 1),
    choice("WIPEOUTFRAME", ZERO_TO_TWO, 1),
}};

const DraftVar* drafting(std::string_view name) {
    auto it = std::ranges::find(DRAFTING_VARS, name, &DraftVar::name);
    return it == DRAFTING_VARS.end() ? nullptr : &*it;
}

std::optional<std::string_view> dim_key(std::string_view name) {
    for (const auto& [var, key] : DIM_VARS)
        if (var == name) return key;
    return std::nullopt;
}

bool is_session_var(std::string_view name) { return std::ranges::find(SESSION_VARS, name) != SESSION_VARS.end(); }

std::string rule_text(const DraftVar& var) {
    switch (var.kind) {
        case Kind::Choice:
            return fmt::format("{}", fmt::join(var.choices, ", "));
        case Kind::IntRange:
            return fmt::format("{} to {}", var.min, var.max);
        case Kind::Distance:
            return var.positive ? "a number above 0" : "a number of at least 0";
        case Kind::Real:
            return "a number";
        case Kind::Angle:
            return "an angle";
        case Kind::HatchName:
            return "a hatch pattern name";
        case Kind::BlockName:
            return "a name, or . for none";
        case Kind::ReadOnlyText:
            break;
    }
    return "read-only";
}

std::optional<std::int64_t> int_value(const plinwark_support::json::Value& value) {
    using T = plinwark_support::json::Value::Type;
    // A whole real below 10^15 counts as an integer; an unsigned integer
    // beyond the signed range is held to the same bound, so it fails.
    constexpr double WHOLE_LIMIT = 1e15;
    if (value.type() == T::Float || (value.type() == T::UInt && !as_i(value))) {
        double v = value.as_double();
        if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) >= WHOLE_LIMIT) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    return as_i(value);
}

}  // namespace plinwark_engine::sysvars::table
