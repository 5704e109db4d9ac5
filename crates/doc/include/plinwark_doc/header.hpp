#pragma once
// The drawing's header: its system variables by name, each with a typed
// value (an integer, a real, a text or a point).
//
// Names are kept in normal form: leading '$' characters removed and ASCII
// letters in upper case, so "$acadver", "ACADVER" and "$$AcadVer" name the
// same variable. Every accessor normalises the name it is given, and so
// does the JSON reader: a file that spells a name "$clayer" fills CLAYER.
// Any name may be stored; only the typed accessors below and the three
// tables of defaults know variables by meaning.
//
// JSON form (header_json.hpp): {"vars":{NAME:value,...}}, names in ascending byte order, each
// value untagged: an Int as an integer, a Real always with a fraction or an
// exponent (so it reads back as a Real), a Str as a string, a Point as the
// object of its x, y and z.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_doc::header {

using plinwark_geom::Vec3;

// The value of one header variable. Copied and compared by variant and
// value (a NaN makes a value unequal to its own copy).
struct HVal {
    enum class Kind : std::uint8_t { Int = 0, Real = 1, Str = 2, Point = 3 };

    using Variant = std::variant<std::int64_t, double, std::string, Vec3>;

    // A default value is Int 0.
    Variant value;

    [[nodiscard]] static HVal integer(std::int64_t v) { return HVal{Variant(std::in_place_index<0>, v)}; }
    [[nodiscard]] static HVal real(double v) { return HVal{Variant(std::in_place_index<1>, v)}; }
    [[nodiscard]] static HVal str(std::string v) { return HVal{Variant(std::in_place_index<2>, std::move(v))}; }
    [[nodiscard]] static HVal point(Vec3 v) { return HVal{Variant(std::in_place_index<3>, v)}; }

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value.index()); }

    // The payload of one variant, or nullptr when the value is another.
    [[nodiscard]] const std::int64_t* if_int() const { return std::get_if<0>(&value); }
    [[nodiscard]] const double* if_real() const { return std::get_if<1>(&value); }
    [[nodiscard]] const std::string* if_str() const { return std::get_if<2>(&value); }
    [[nodiscard]] const Vec3* if_point() const { return std::get_if<3>(&value); }

    // The value as an integer: an Int as stored; a finite Real rounded to
    // the nearest integer (halves away from zero) and saturated to the
    // 64-bit range; a Str trimmed of white space and read as an optional
    // single sign and one or more decimal digits, nothing when out of range;
    // nothing for a Point or for anything that does not read.
    [[nodiscard]] std::optional<std::int64_t> as_i64() const;

    // The value as a real: an Int converted; a Real as stored (also when not
    // finite); a Str trimmed of white space and read whole as a decimal
    // number (optional sign, digits with an optional point and exponent) or
    // as inf, infinity or nan in any letter case; nothing for a Point or for
    // a text of any other form.
    [[nodiscard]] std::optional<double> as_f64() const;

    friend bool operator==(const HVal&, const HVal&) = default;
};

// The normal form of a variable name: every leading '$' removed, then the
// ASCII letters a to z made upper case; other bytes unchanged.
[[nodiscard]] std::string normalize_name(std::string_view name);

// The variables of a drawing, by normalised name.
struct Header {
    // In ascending byte order of the names: the order of iteration and of
    // the JSON form.
    std::map<std::string, HVal> vars;

    // The stored value of the variable, or nullptr.
    [[nodiscard]] const HVal* get(std::string_view name) const;

    // Stores the value under the normalised name, replacing any value of
    // any variant.
    void set(std::string_view name, HVal value);
    void set_str(std::string_view name, std::string_view text) { set(name, HVal::str(std::string(text))); }

    // The variable's text when it exists and is a Str; otherwise the
    // default. Numbers are never turned into text here.
    [[nodiscard]] std::string str(std::string_view name, std::string_view fallback) const;
    // HVal::as_i64 of the variable when it exists and converts; otherwise
    // the default.
    [[nodiscard]] std::int64_t i64(std::string_view name, std::int64_t fallback) const;
    // The variable as a real (an Int converted, a Real, a Str that reads as
    // a number); the default when it is missing, a Point, a text that does
    // not read, or a value that is not finite.
    [[nodiscard]] double f64(std::string_view name, double fallback) const;

    // The grid spacing: x and y of GRIDUNIT when it is a Point whose x and y
    // are finite and not negative; otherwise (0.5, 0.5).
    [[nodiscard]] std::pair<double, double> grid_unit() const;
    // The snap spacing: x and y of SNAPUNIT when it is a Point whose x and y
    // are finite and positive (zero is refused, unlike the grid); otherwise
    // (0.5, 0.5).
    [[nodiscard]] std::pair<double, double> snap_unit() const;

    // New headers holding the defaults: the 33 variables every drawing
    // starts with; those plus the 7 of a metric drawing; those plus the 9 of
    // an imperial drawing.
    [[nodiscard]] static Header common();
    [[nodiscard]] static Header metric();
    [[nodiscard]] static Header imperial();

    friend bool operator==(const Header&, const Header&) = default;
};

// The value as a free JSON value: an integer, a real (null when not
// finite), a string or the object of a point.
[[nodiscard]] plinwark_support::json::Value to_json_value(const HVal& value);

// Text of the refusal of a header value that has none of the four forms.
inline constexpr std::string_view HVAL_ENUM = "HVal";

}  // namespace plinwark_doc::header
