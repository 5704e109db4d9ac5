#include "plinwark_color/json.hpp"

#include "plinwark_support/json/error.hpp"

namespace plinwark_color::json_detail {

std::optional<Color::Kind> kind_from_name(std::string_view name) {
    for (std::size_t k = 0; k < KIND_NAMES.size(); ++k)
        if (KIND_NAMES[k] == name) return static_cast<Color::Kind>(k);
    return std::nullopt;
}

std::string_view unit_expected(Color::Kind kind) {
    return kind == Color::Kind::ByBlock ? "unit variant Color::ByBlock" : "unit variant Color::ByLayer";
}

std::string unknown_kind(std::string_view name) { return sj::msg_unknown_variant(name, KIND_NAMES); }

std::string not_single_key() { return sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"); }

}  // namespace plinwark_color::json_detail
