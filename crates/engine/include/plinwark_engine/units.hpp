#pragma once
// Lengths and angles as the user types and reads them, following the
// drawing's unit conventions: the linear form and precision (LUNITS,
// LUPREC), the angular form and precision (AUNITS, AUPREC), the base angle
// (ANGBASE) and the angle direction (ANGDIR).
//
// Lengths are in drawing units; in the feet-and-inch forms one drawing unit
// is one inch. Angles inside the program are radians counter-clockwise from
// the positive X axis.
//
// Every function here is pure except AngleSettings::from_header, which reads
// a drawing header. Parsers report failure only by returning no value; the
// caller words the refusal. Formatters never fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plinwark_doc::header {
struct Header;
}

namespace plinwark_engine::units {

// Linear unit codes (LUNITS). Any other code formats as decimal.
inline constexpr std::int64_t LUNITS_SCIENTIFIC = 1;
inline constexpr std::int64_t LUNITS_DECIMAL = 2;
inline constexpr std::int64_t LUNITS_ENGINEERING = 3;
inline constexpr std::int64_t LUNITS_ARCHITECTURAL = 4;
inline constexpr std::int64_t LUNITS_FRACTIONAL = 5;

// Angular unit codes (AUNITS). Any other code reads and formats as decimal
// degrees.
inline constexpr std::int64_t AUNITS_DEGREES = 0;
inline constexpr std::int64_t AUNITS_DMS = 1;
inline constexpr std::int64_t AUNITS_GRADS = 2;
inline constexpr std::int64_t AUNITS_RADIANS = 3;
inline constexpr std::int64_t AUNITS_SURVEYOR = 4;

// Reads a whole text as a decimal number: an optional sign, digits with an
// optional point (digits on at least one side), an optional exponent; or
// inf, infinity or nan in any letter case. Nothing may surround it, not even
// white space. The value may be infinite or NaN: callers refuse those
// themselves. A literal too large for a double reads as an infinity, one too
// small as zero.
[[nodiscard]] std::optional<double> parse_number(std::string_view text);

// Reads a typed length in any form, whatever LUNITS says: a plain number
// ("1e3"), or feet and inches ("1'6", "1'-6\"", "1' 6", "6 1/2", "7/16",
// "-1'6"). No value for anything else or for a result that is not finite.
[[nodiscard]] std::optional<double> parse_distance(std::string_view text);

// Reads one inch piece of a length: a number, or a fraction "a/b" with a
// non-zero denominator.
[[nodiscard]] std::optional<double> parse_mixed(std::string_view piece);

// Writes a length in the given linear form with `precision` (clamped to
// 0..8) digits after the point, or 2^precision as the fraction denominator
// of the architectural and fractional forms. A non-finite length gives "0".
[[nodiscard]] std::string format_distance(std::int64_t units, std::int64_t precision, double value);

// A typed angle: radians, and whether it is already an absolute direction
// (a surveyor bearing) rather than relative to the base angle and direction.
struct ParsedAngle {
    double radians = 0.0;
    bool absolute = false;

    friend bool operator==(const ParsedAngle&, const ParsedAngle&) = default;
};

// Reads a typed angle: grads with a "g" suffix, radians with "r", surveyor
// bearings ("N45d30'E"), a plain number in the given AUNITS form, or
// degrees, minutes and seconds ("45d30'15\"").
[[nodiscard]] std::optional<ParsedAngle> parse_units(std::string_view text, std::int64_t units);

// Reads degrees, minutes and seconds ("45d30'15\"", "45d30", "-10d30'", or
// a plain number) and returns degrees.
[[nodiscard]] std::optional<double> parse_dms(std::string_view text);

// Writes an angle, normalised into [0, 2pi), in the given angular form with
// `precision` clamped to 0..8. A non-finite angle prints as 0.
[[nodiscard]] std::string format_angle(std::int64_t units, std::int64_t precision, double radians);

// How typed angles become directions: the AUNITS code, ANGBASE in radians and
// whether ANGDIR measures clockwise. A session without a drawing uses the
// default (all zero).
struct AngleSettings {
    std::int64_t units = 0;
    double base = 0.0;
    bool clockwise = false;

    friend bool operator==(const AngleSettings&, const AngleSettings&) = default;

    // The settings of a drawing's header: AUNITS, ANGBASE and ANGDIR, each
    // 0 when absent or unusable.
    [[nodiscard]] static AngleSettings from_header(const plinwark_doc::header::Header& header);

    // The absolute direction in radians that a typed angle names. "<<<"
    // before the angle bypasses the base angle and direction; "<<" also reads
    // the angle as decimal degrees whatever AUNITS says.
    [[nodiscard]] std::optional<double> direction(std::string_view text) const;
};

}  // namespace plinwark_engine::units
