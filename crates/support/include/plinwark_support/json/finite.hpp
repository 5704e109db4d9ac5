#pragma once
// The finite-number check: a serializer that receives a record through the
// same codec that writes its JSON and fails at the first floating-point
// number that is infinite or not a number ("non-finite number"), or, when a
// magnitude limit is given, at the first whose magnitude exceeds it
// (TOO_LARGE). Integers, booleans, texts, absent values and map keys pass.
// It writes nothing. The session's finite-value gate and the project
// writer's number check use it.
//
// For a whole drawing (drawing_numbers()) the sink follows the drawing's
// member names: the "header" member's variables are held to the header
// rule, under which the extents (EXTMIN, EXTMAX, PEXTMIN, PEXTMAX) may be of
// any finite size, and a failure among them outranks any failure elsewhere,
// as if the header were checked first.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_support/json/error.hpp"

namespace plinwark_support::json {

class FiniteCheck {
public:
    FiniteCheck() = default;
    explicit FiniteCheck(double max_magnitude) : max_(max_magnitude) {}

    // The check of a whole drawing written through this sink: the project
    // bound of 1e12 outside the header, the header rule inside it.
    [[nodiscard]] static FiniteCheck drawing_numbers() {
        FiniteCheck c(PROJECT_MAGNITUDE);
        c.drawing_root_ = true;
        return c;
    }

    // After a whole drawing, a failure in its header outranks the others.
    [[nodiscard]] bool failed() const { return failed_ || header_failed_; }
    [[nodiscard]] const Error& error() const { return header_failed_ ? header_error_ : error_; }

    void begin_object() { ++depth_; }
    void end_object() { leave(); }
    void begin_map() { ++depth_; }
    void end_map() { leave(); }
    void begin_array() { ++depth_; }
    void end_array() { leave(); }
    void field(std::string_view key) {
        if (!drawing_root_) return;
        if (depth_ == 1) in_header_ = key == "header";
    }
    void map_key(std::string_view key) {
        // The header's variables: {"header":{"vars":{NAME:value}}}.
        if (in_header_ && depth_ == 3)
            extents_ = key == "EXTMIN" || key == "EXTMAX" || key == "PEXTMIN" || key == "PEXTMAX";
    }
    void map_key_u64(std::uint64_t) {}
    void begin_variant(std::string_view) { ++depth_; }
    void end_variant() { leave(); }
    void null() {}
    void boolean(bool) {}
    void u64(std::uint64_t) {}
    void i64(std::int64_t) {}
    void string(std::string_view) {}
    void f64(double v) {
        if (in_header_) {
            if (header_failed_) return;
            if (!std::isfinite(v)) {
                header_fail(NON_FINITE);
            } else if (!extents_ && std::abs(v) > max_) {
                header_fail(TOO_LARGE);
            }
            return;
        }
        if (failed_) return;
        if (!std::isfinite(v)) {
            fail(NON_FINITE);
        } else if (std::abs(v) > max_) {
            fail(TOO_LARGE);
        }
    }

    static constexpr double PROJECT_MAGNITUDE = 1e12;

    static constexpr std::string_view NON_FINITE = "non-finite number";
    static constexpr std::string_view TOO_LARGE = "native project numeric magnitude exceeds 1e12 drawing units";

private:
    void fail(std::string_view text) {
        failed_ = true;
        error_ = Error(std::string(text));
    }
    void header_fail(std::string_view text) {
        header_failed_ = true;
        header_error_ = Error(std::string(text));
    }
    void leave() {
        if (depth_ > 0) --depth_;
        if (depth_ <= 1) in_header_ = false;
        if (depth_ <= 3) extents_ = false;
    }

    double max_ = HUGE_VAL;
    bool failed_ = false;
    Error error_;
    // The whole-drawing mode: nesting depth (the drawing object is 1), and
    // whether the value being written lies in the header, or is one of the
    // header's extents variables.
    bool drawing_root_ = false;
    std::uint32_t depth_ = 0;
    bool in_header_ = false;
    bool extents_ = false;
    bool header_failed_ = false;
    Error header_error_;
};

template <class T, class>
struct Codec;

// The number check of a whole drawing (the record whose JSON members are
// "header", "blocks", ...): the first failing number's message, none when
// every number passes. The engine's persistence gate and the project's
// snapshot checks both run this one walk.
template <class Drawing>
[[nodiscard]] std::optional<std::string> check_drawing_numbers(const Drawing& drawing) {
    FiniteCheck check = FiniteCheck::drawing_numbers();
    Codec<Drawing, void>::write(check, drawing);
    if (check.failed()) return check.error().text();
    return std::nullopt;
}

}  // namespace plinwark_support::json
