#pragma once
// The finite-number check: a serializer that receives a record through the
// same codec that writes its JSON and fails at the first floating-point
// number that is infinite or not a number ("non-finite number"), or, when a
// magnitude limit is given, at the first whose magnitude exceeds it
// (TOO_LARGE). Integers, booleans, texts, absent values and map keys pass.
// It writes nothing. The session's finite-value gate and the project
// writer's number check use it.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "plinwark_support/json/error.hpp"

namespace plinwark_support::json {

class FiniteCheck {
public:
    FiniteCheck() = default;
    explicit FiniteCheck(double max_magnitude) : max_(max_magnitude) {}

    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] const Error& error() const { return error_; }

    void begin_object() {}
    void end_object() {}
    void begin_map() {}
    void end_map() {}
    void begin_array() {}
    void end_array() {}
    void field(std::string_view) {}
    void map_key(std::string_view) {}
    void map_key_u64(std::uint64_t) {}
    void begin_variant(std::string_view) {}
    void end_variant() {}
    void null() {}
    void boolean(bool) {}
    void u64(std::uint64_t) {}
    void i64(std::int64_t) {}
    void string(std::string_view) {}
    void f64(double v) {
        if (failed_) return;
        if (!std::isfinite(v)) {
            fail(NON_FINITE);
        } else if (std::abs(v) > max_) {
            fail(TOO_LARGE);
        }
    }

    static constexpr std::string_view NON_FINITE = "non-finite number";
    static constexpr std::string_view TOO_LARGE = "native project numeric magnitude exceeds 1e12 drawing units";

private:
    void fail(std::string_view text) {
        failed_ = true;
        error_ = Error(std::string(text));
    }

    double max_ = HUGE_VAL;
    bool failed_ = false;
    Error error_;
};

}  // namespace plinwark_support::json
