#include "plinwark_doc/dimstyle.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_color/json.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::tables {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;
using json::Value;

DimStyle DimStyle::iso25() {
    DimStyle s;
    s.name = "ISO-25";
    s.arrowSize = 2.5;
    s.extOffset = 0.625;
    s.extExtend = 1.25;
    s.textHeight = 2.5;
    s.textGap = 0.625;
    s.decimals = 2;
    s.textAbove = 1;
    s.textInsideHorizontal = false;
    s.textOutsideHorizontal = false;
    s.centerMark = 2.5;
    s.zeroSuppression = 8;
    s.baselineSpacing = 3.75;
    s.forceLineInside = true;
    s.tolJust = 0;
    return s;
}

namespace {

bool is_lineweight(std::string_view member) { return member == "dimLineweight" || member == "extLineweight"; }

// Reads trimmed text as a decimal real: optional sign, digits, point,
// exponent (the spelled-out infinities and NaN read too, and are refused
// later as not finite). None when the text is not such a number.
std::optional<double> parse_decimal(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.front() == '+') {
        body.remove_prefix(1);
        if (!body.empty() && body.front() == '-') return std::nullopt;
    }
    if (body.empty()) return std::nullopt;
    double v = 0.0;
    const char* first = body.data();
    const char* last = body.data() + body.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc{}) return v;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range: a tiny magnitude reads as zero and a huge one as
    // infinity, as a correctly rounding parser gives them.
    const bool negative = body.front() == '-';
    const std::size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = body.substr(e + 1);
        const bool neg_exp = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        for (char c : digits) {
            exponent = std::min<long>(exponent * 10 + (c - '0'), 100'000'000L);
        }
        if (neg_exp) exponent = -exponent;
    }
    // Decimal exponent of the first significant digit.
    const std::size_t point = mantissa.find('.');
    const std::size_t int_len = point == std::string_view::npos ? mantissa.size() : point;
    long lead = 0;
    bool found = false;
    for (std::size_t i = 0; i < mantissa.size() && !found; ++i) {
        const char c = mantissa[i];
        if (c < '1' || c > '9') continue;
        found = true;
        lead = i < int_len ? static_cast<long>(int_len - i) - 1 : -static_cast<long>(i - int_len);
    }
    const double magnitude = lead + exponent < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

// Rounds half away from zero (a value that is not finite counts as 0) and
// clamps into [lo, hi].
std::int64_t round_clamp(double v, std::int64_t lo, std::int64_t hi) {
    if (!std::isfinite(v)) v = 0.0;
    const double r = std::clamp(std::round(v), static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<std::int64_t>(r);
}

Value convert_boolean(const Value& given) {
    if (given.is_number()) return Value(given.as_double() != 0.0);
    if (given.is_string()) {
        const std::string t = unicode::ascii_lower(given.as_string());
        return Value(t == "1" || t == "on" || t == "yes" || t == "true");
    }
    return given;
}

Value convert_number(const Value& given, std::string_view member, Value::Type current) {
    const bool lineweight = is_lineweight(member);
    Value out = given;
    if (given.is_bool()) {
        out = Value(std::uint64_t{given.as_bool() ? 1u : 0u});
    } else if (given.is_string()) {
        const std::string_view t = unicode::trim(given.as_string());
        if (const auto v = parse_decimal(t)) {
            out = std::isfinite(*v) ? Value(*v) : Value();
        } else if (lineweight) {
            const std::string lower = unicode::ascii_lower(t);
            if (lower == "bylayer")
                out = Value(std::int64_t{LW_BYLAYER});
            else if (lower == "byblock")
                out = Value(std::int64_t{LW_BYBLOCK});
            else if (lower == "default")
                out = Value(std::int64_t{LW_DEFAULT});
        }
    }
    if (!out.is_number()) return out;
    if (lineweight) {
        if (out.type() == Value::Type::Float) return Value(round_clamp(out.as_float(), LW_DEFAULT, LW_MAX));
        return out;
    }
    // The unsigned 8-bit members are integers in the object form; the real
    // members are always fractions there.
    if (current == Value::Type::UInt) {
        if (out.type() == Value::Type::Float || out.type() == Value::Type::Int)
            return Value(static_cast<std::uint64_t>(round_clamp(out.as_double(), 0, 255)));
    }
    return out;
}

Value convert_text(const Value& given) {
    if (given.is_number()) return Value(json::print(given));
    return given;
}

Value convert_color(const Value& given) {
    if (given.is_string()) {
        if (const auto c = Color::parse(given.as_string())) return json::to_value(*c);
        return given;
    }
    std::int64_t n = 0;
    if (given.type() == Value::Type::UInt) {
        if (given.as_uint() > 32767) return given;
        n = static_cast<std::int64_t>(given.as_uint());
    } else if (given.type() == Value::Type::Int) {
        if (given.as_int() < -32768) return given;
        n = given.as_int();
    } else {
        return given;
    }
    return json::to_value(plinwark_color::color_from_number(n));
}

// The range rules checked before a converted number is put into a style.
bool breaks_range(std::string_view member, double v) {
    if (member == "scale" || member == "arrowSize" || member == "tickSize" || member == "fixedExtLength")
        return v < 0.0;
    if (member == "textHeight" || member == "tolScale") return v <= 0.0;
    if (member == "jogAngle") return v < 5.0 || v > 90.0;
    if (member == "fit" || member == "angularZeroSuppression") return v > 3.0;
    if (member == "tolJust" || member == "textMove" || member == "arcSymbol") return v > 2.0;
    if (is_lineweight(member)) return v < LW_DEFAULT || v > LW_MAX;
    return false;
}

// Converts a given value by the JSON kind of the member's current value.
Value convert(const Value& given, std::string_view member, const Value& current) {
    switch (current.type()) {
        case Value::Type::Bool:
            return convert_boolean(given);
        case Value::Type::UInt:
        case Value::Type::Int:
        case Value::Type::Float:
            return convert_number(given, member, current.type());
        case Value::Type::String:
            return convert_text(given);
        case Value::Type::Object:
            return convert_color(given);
        default:
            return given;
    }
}

}  // namespace

std::optional<std::string_view> DimStyle::field_name(std::string_view name) {
    for (const auto& row : DIM_VAR_FIELDS)
        if (unicode::eq_ignore_ascii_case(name, row.first) || unicode::eq_ignore_ascii_case(name, row.second))
            return row.second;
    if (unicode::eq_ignore_ascii_case(name, "name")) return "name";
    if (unicode::eq_ignore_ascii_case(name, "annotative")) return "annotative";
    return std::nullopt;
}

std::vector<std::string> DimStyle::apply_fields(const Overrides& overrides) {
    std::vector<std::string> refused;
    // Each value is converted against the member's current JSON value and
    // then checked by reading the whole object form back, so the record's
    // own reader decides what a member can hold.
    Value form = json::to_value(*this);
    for (const auto& [key, given] : overrides) {
        const auto member = field_name(key);
        if (!member || *member == "name") {
            refused.push_back(key);
            continue;
        }
        const Value* found = form.find(*member);
        Value previous = found != nullptr ? *found : Value();
        Value converted = convert(given, *member, previous);
        if (converted.is_number() && breaks_range(*member, converted.as_double())) {
            refused.push_back(key);
            continue;
        }
        form.set(std::string(*member), std::move(converted));
        auto read = json::from_value<DimStyle>(form);
        if (read) {
            *this = std::move(*read);
        } else {
            refused.push_back(key);
            form.set(std::string(*member), std::move(previous));
        }
    }
    return refused;
}

DimStyle DimStyle::with_overrides(const Overrides& overrides) const {
    DimStyle out = *this;
    if (!overrides.empty()) (void)out.apply_fields(overrides);
    return out;
}

void DimStyle::follow_text(entity::Dimension& dim, double dimscale) const {
    using Kind = entity::DimKind::Kind;
    if (textMove != 0 || !dim.userTextPos) return;

    // Direction of the dimension line.
    double ux = 0.0;
    double uy = 0.0;
    if (dim.kind.kind == Kind::Linear) {
        ux = std::cos(dim.kind.rotation);
        uy = std::sin(dim.kind.rotation);
    } else if (dim.kind.kind == Kind::Aligned) {
        const double dx = dim.p14.x - dim.p13.x;
        const double dy = dim.p14.y - dim.p13.y;
        const double len = std::hypot(dx, dy);
        if (len > 1e-9) {
            ux = dx / len;
            uy = dy / len;
        }
    } else {
        return;
    }
    if ((ux == 0.0 && uy == 0.0) || !std::isfinite(ux) || !std::isfinite(uy)) return;

    double k = 1.0;
    if (scale > 0.0 && std::isfinite(scale))
        k = scale;
    else if (dimscale > 0.0 && std::isfinite(dimscale))
        k = dimscale;

    // The normal on the side where text reads upright.
    const bool keep = (std::abs(ux) > 1e-9 && ux > 0.0) || (std::abs(ux) <= 1e-9 && uy > 0.0);
    const double fx = keep ? ux : -ux;
    const double fy = keep ? uy : -uy;
    const double nx = -fy;
    const double ny = fx;
    // The normal of the unflipped direction.
    const double px = -uy;
    const double py = ux;

    const double h = textHeight * k;
    const double m = k * std::abs(textGap) + h / 2.0;
    double ox = 0.0;
    double oy = 0.0;
    switch (textAbove) {
        case 0:
            ox = nx * (h * textVerticalPos);
            oy = ny * (h * textVerticalPos);
            break;
        case 2: {
            const double c = px * (dim.defpt.x - dim.p13.x) + py * (dim.defpt.y - dim.p13.y);
            const double side = c >= 0.0 ? m : -m;
            ox = px * side;
            oy = py * side;
            break;
        }
        case 4:
            ox = -nx * m;
            oy = -ny * m;
            break;
        default:
            ox = nx * m;
            oy = ny * m;
            break;
    }

    const double t = px * (dim.textMid.x - ox - dim.defpt.x) + py * (dim.textMid.y - oy - dim.defpt.y);
    const double sx = px * t;
    const double sy = py * t;
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    dim.defpt.x += sx;
    dim.defpt.y += sy;
}

}  // namespace plinwark_doc::tables
