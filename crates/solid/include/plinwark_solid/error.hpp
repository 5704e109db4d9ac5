#pragma once
// The error of every rule of the solid model, and the two range rules most of
// them bound their numbers with.

#include <expected>
#include <string>
#include <string_view>

namespace plinwark_solid {

struct SolidError {
    enum class Kind {
        // Input that breaks a rule; the text is shown unchanged.
        Invalid,
        // A failure inside the modeling kernel or the builder.
        Kernel,
        // Native solid modeling is missing from the running build.
        Unavailable,
    };
    Kind kind = Kind::Invalid;
    std::string text;

    // The sentence shown to the user.
    std::string message() const;

    friend bool operator==(const SolidError&, const SolidError&) = default;
};

// SolidError::Invalid holding a copy of `message`.
SolidError invalid(std::string_view message);
// SolidError::Kernel holding a copy of `message`.
SolidError kernel_error(std::string_view message);

// Success or one refusal.
using Check = std::expected<void, SolidError>;
template <class T>
using SolidResult = std::expected<T, SolidError>;

inline constexpr std::string_view COORDINATE_MESSAGE = "Coordinates must be finite and within ±1,000,000 mm";
inline constexpr std::string_view SIZE_MESSAGE = "Sizes must be finite and between 0.001 and 1,000,000 mm";

// A finite number of magnitude at most 1,000,000.
bool is_coordinate(double v);
// A finite number from 0.001 to 1,000,000, both inclusive.
bool is_size(double v);

// The range rules as checks, refusing with COORDINATE_MESSAGE or SIZE_MESSAGE.
Check coordinate(double v);
Check size(double v);

// A failed Check carrying SolidError::Invalid.
inline std::unexpected<SolidError> refuse(std::string_view message) { return std::unexpected(invalid(message)); }

}  // namespace plinwark_solid

// Returns from the enclosing function when a Check-like result failed.
#define PLINWARK_SOLID_TRY(expr)                                       \
    do {                                                               \
        if (auto plinwark_solid_try_ = (expr); !plinwark_solid_try_) { \
            return std::unexpected(plinwark_solid_try_.error());       \
        }                                                              \
    } while (false)
