#include "plinwark_doc/constraint.hpp"

#include <array>
#include <charconv>

#include "constraint_codec.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::constraint {

namespace {

constexpr std::array<std::string_view, ConstraintKind::COUNT> KIND_JSON_NAMES{
    "coincident", "collinear", "concentric", "fix",   "parallel", "perpendicular", "horizontal", "vertical",
    "tangent",    "smooth",    "symmetric",  "equal", "distance", "angular",       "radius",     "diameter"};

constexpr std::array<std::string_view, ConstraintKind::COUNT> KIND_DISPLAY_NAMES{
    "Coincident", "Collinear", "Concentric", "Fix",   "Parallel", "Perpendicular", "Horizontal", "Vertical",
    "Tangent",    "Smooth",    "Symmetric",  "Equal", "",         "Angular",       "Radius",     "Diameter"};

constexpr std::array<std::string_view, 3> DISTANCE_DISPLAY_NAMES{"Aligned", "HorizontalDistance", "VerticalDistance"};

constexpr std::array<std::string_view, Sub::COUNT> SUB_NAMES{"whole",  "start",  "end",    "mid",
                                                             "center", "vertex", "segment"};

// The number behind a part prefix: an optional '+', then decimal digits
// only, at most 4294967295.
std::optional<std::uint32_t> parse_index(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// Found by the JSON kernel through the part's enclosing namespace.
constexpr auto describe_enum(sj::Tag<Sub::Part>) {
    return sj::enum_names<Sub::Part>("Sub", "whole", "start", "end", "mid", "center", "vertex", "segment");
}

std::string_view ConstraintKind::name() const {
    if (type == Type::Distance) return DISTANCE_DISPLAY_NAMES[static_cast<std::size_t>(axis)];
    return KIND_DISPLAY_NAMES[static_cast<std::size_t>(type)];
}

std::string_view ConstraintKind::json_name() const { return KIND_JSON_NAMES[static_cast<std::size_t>(type)]; }

std::string_view Sub::json_name() const { return SUB_NAMES[static_cast<std::size_t>(part)]; }

std::string Sub::label() const {
    switch (part) {
        case Part::Vertex:
            return "v" + std::to_string(index);
        case Part::Segment:
            return "seg" + std::to_string(index);
        default:
            return std::string(json_name());
    }
}

std::optional<Sub> Sub::parse(std::string_view text) {
    const std::string_view trimmed = plinwark_support::unicode::trim(text);
    if (trimmed.empty()) return Sub(Part::Whole);
    const std::string word = plinwark_support::unicode::ascii_lower(trimmed);

    struct Word {
        std::string_view text;
        Part part;
    };
    static constexpr Word WORDS[] = {
        {"whole", Part::Whole},  {"object", Part::Whole}, {"o", Part::Whole},       {"start", Part::Start},
        {"s", Part::Start},      {"end", Part::End},      {"e", Part::End},         {"mid", Part::Mid},
        {"midpoint", Part::Mid}, {"m", Part::Mid},        {"center", Part::Center}, {"centre", Part::Center},
        {"c", Part::Center},
    };
    for (const Word& w : WORDS)
        if (word == w.text) return Sub(w.part);

    // A lone "s" was start above; "s" with a number is a segment. The
    // longer prefixes are tried first.
    static constexpr Word PREFIXES[] = {
        {"vertex", Part::Vertex}, {"segment", Part::Segment}, {"seg", Part::Segment},
        {"s", Part::Segment},     {"v", Part::Vertex},
    };
    for (const Word& p : PREFIXES) {
        if (!std::string_view(word).starts_with(p.text)) continue;
        const auto index = parse_index(plinwark_support::unicode::trim(std::string_view(word).substr(p.text.size())));
        if (!index) return std::nullopt;
        return p.part == Part::Vertex ? vertex(*index) : segment(*index);
    }
    return std::nullopt;
}

namespace {

namespace sj = plinwark_support::json;

template <class R>
bool find_kind(R& r, std::string_view name, ConstraintKind::Type& out) {
    for (std::size_t i = 0; i < KIND_JSON_NAMES.size(); ++i)
        if (KIND_JSON_NAMES[i] == name) {
            out = static_cast<ConstraintKind::Type>(i);
            return true;
        }
    return r.fail(sj::msg_unknown_variant(name, KIND_JSON_NAMES));
}

// A kind without data is its name (or {"name": null}); the distance kind
// is {"distance": axis} and refused as a bare name, which lacks the axis.
template <class R>
bool read_kind(R& r, ConstraintKind& out) {
    using Type = ConstraintKind::Type;
    sj::Kind k{};
    if (!r.peek(k)) return false;
    std::string_view name;
    if (k == sj::Kind::String) {
        if (!r.read_string(name, "variant identifier")) return false;
        Type type{};
        if (!find_kind(r, name, type)) return false;
        if (type == Type::Distance) return r.fail("invalid type: unit variant, expected newtype variant");
        out = ConstraintKind(type);
        return true;
    }
    if (k != sj::Kind::Object) return r.fail_invalid_type_here("string or map");
    if (!r.begin_object("string or map")) return false;
    bool has = false;
    if (!r.next_key(name, has)) return false;
    if (!has) return r.fail(sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"));
    const std::string key(name);
    Type type{};
    if (!find_kind(r, key, type)) return false;
    out = ConstraintKind(type);
    if (type == Type::Distance) {
        if (!sj::Codec<DistAxis>::read(r, out.axis)) return false;
    } else if (!r.read_null("unit variant ConstraintKind::" + key)) {
        return false;
    }
    if (!r.next_key(name, has)) return false;
    if (has) return r.fail(sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"));
    return r.end_object();
}

constexpr std::string_view SUB_EXPECTED = "adjacently tagged enum Sub";

// The index of a part without number may only be null.
template <class R>
bool read_unit_index(R& r) {
    return r.read_null("null");
}

template <class R>
bool read_sub_array(R& r, Sub& out) {
    if (!r.begin_array(SUB_EXPECTED)) return false;
    bool has = false;
    if (!r.next_element(has)) return false;
    if (!has) return r.fail(sj::msg_invalid_length(0, SUB_EXPECTED));
    Sub::Part part{};
    if (!sj::Codec<Sub::Part>::read(r, part)) return false;
    if (!r.next_element(has)) return false;
    if (!has) return r.fail(sj::msg_invalid_length(1, SUB_EXPECTED));
    out = Sub(part);
    if (out.has_index()) {
        if (!sj::read_integer(r, out.index)) return false;
    } else if (!read_unit_index(r)) {
        return false;
    }
    return r.end_array();
}

// {"kind": name, "index": n} with the members in either order; other keys
// are skipped. The index is held until the kind is known.
template <class R>
bool read_sub(R& r, Sub& out) {
    sj::Kind k{};
    if (!r.peek(k)) return false;
    if (k == sj::Kind::Array) return read_sub_array(r, out);
    if (k != sj::Kind::Object) return r.fail_invalid_type_here(SUB_EXPECTED);
    if (!r.begin_object(SUB_EXPECTED)) return false;
    std::optional<Sub::Part> part;
    std::optional<sj::Value> index;
    bool has = false;
    std::string_view key;
    while (r.next_key(key, has) && has) {
        if (key == "kind") {
            if (part) return r.fail(sj::msg_duplicate_field("kind"));
            part.emplace();
            if (!sj::Codec<Sub::Part>::read(r, *part)) return false;
        } else if (key == "index") {
            if (index) return r.fail(sj::msg_duplicate_field("index"));
            index.emplace();
            if (!r.read_tree(*index)) return false;
        } else if (!r.skip_value()) {
            return false;
        }
    }
    if (!r.end_object()) return false;
    if (!part) return r.fail(sj::msg_missing_field("kind"));
    out = Sub(*part);
    if (!index) {
        if (out.has_index()) return r.fail(sj::msg_missing_field("index"));
        return true;
    }
    sj::NodeReader nr(*index, sj::Source::Buffered);
    const bool ok = out.has_index() ? sj::read_integer(nr, out.index) : read_unit_index(nr);
    if (!ok) return r.fail(nr.error().text());
    return true;
}

}  // namespace

}  // namespace plinwark_doc::constraint

namespace plinwark_support::json {

namespace constraint = plinwark_doc::constraint;

bool Codec<constraint::ConstraintKind>::read(TextReader& r, constraint::ConstraintKind& out) {
    return constraint::read_kind(r, out);
}
bool Codec<constraint::ConstraintKind>::read(NodeReader& r, constraint::ConstraintKind& out) {
    return constraint::read_kind(r, out);
}
bool Codec<constraint::Sub>::read(TextReader& r, constraint::Sub& out) { return constraint::read_sub(r, out); }
bool Codec<constraint::Sub>::read(NodeReader& r, constraint::Sub& out) { return constraint::read_sub(r, out); }

}  // namespace plinwark_support::json
