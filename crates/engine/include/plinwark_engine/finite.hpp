#pragma once
// The finite-value gate: finds a new or changed entity that carries an
// infinite or undefined number, so that the session can refuse the edit
// before such a value reaches the canvas, saved files or the undo history.
//
// The gate costs in proportion to what the edit changed: stores whose chunk
// lists are the same shared chunks are skipped whole, shared chunks are
// skipped, entities that are the same shared entity under the same handle
// are skipped, and so are blocks that are the same shared block.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json/error.hpp"

namespace plinwark_engine::finite {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Handle;
using plinwark_doc::store::EntityStore;

// A serializer that receives a record through the same codec that writes
// its JSON and fails at the first floating-point number that is infinite or
// not a number ("non-finite number"), or, when a magnitude limit is given,
// at the first whose magnitude exceeds it (TOO_LARGE). Integers, booleans,
// texts, absent values and map keys pass. It writes nothing.
class Check {
public:
    Check() = default;
    explicit Check(double max_magnitude) : max_(max_magnitude) {}

    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] const plinwark_support::json::Error& error() const { return error_; }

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
        error_ = plinwark_support::json::Error(std::string(text));
    }

    double max_ = HUGE_VAL;
    bool failed_ = false;
    plinwark_support::json::Error error_;
};

// Whether the entity's common properties and kind record hold only finite
// numbers.
[[nodiscard]] bool record_is_finite(const Entity& e);

// The first entity of `after_store` that the edit created or changed and
// that holds a non-finite number, in its record or in the bounds it is
// shown with in `after`. `before_store` is the same space of the drawing
// before the edit, or null when the space is new.
[[nodiscard]] std::optional<Handle> changed_non_finite(const Drawing& after, const EntityStore* before_store,
                                                       const EntityStore& after_store);

// The first new or changed entity of `after` with a non-finite value: model
// space, then each layout's paper space in layout order (matched to the
// layout of the same name, ASCII case ignored, before the edit), then each
// block in name order.
[[nodiscard]] std::optional<Handle> first_non_finite(const Drawing& before, const Drawing& after);

// The project writer's number check of a whole drawing: the first number
// that is not finite refuses with "non-finite number", the first whose
// magnitude exceeds 1e12 with "native project numeric magnitude exceeds 1e12
// drawing units". Nothing when every number passes.
[[nodiscard]] std::optional<std::string> check(const Drawing& drawing);

inline constexpr double MAX_PROJECT_MAGNITUDE = 1e12;
inline constexpr std::string_view TOO_LARGE = Check::TOO_LARGE;

}  // namespace plinwark_engine::finite
