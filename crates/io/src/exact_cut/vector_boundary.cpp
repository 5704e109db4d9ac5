#include "plinwark_io/exact_cut/vector_boundary.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::exact_cut::vector_boundary {

namespace {

using plinwark_support::unicode::eq_ignore_ascii_case;

bool starts_with_ignoring_case(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && eq_ignore_ascii_case(name.substr(0, prefix.size()), prefix);
}

// The tests in their order: part materials, material workspaces, the
// exact-cut history, 2D association records, identified 2D associations.
bool claims(std::string_view name) {
    return starts_with_ignoring_case(name, "TARKO_PHYSICAL_MATERIALS_") ||
           starts_with_ignoring_case(name, "TARKO_MATERIAL_WORKSPACE_") ||
           eq_ignore_ascii_case(name, "TARKO_EXACT_CUT_PROFILES_V1") ||
           starts_with_ignoring_case(name, "TARKO_NATIVE_2D_ASSOCIATIONS_") ||
           starts_with_ignoring_case(name, "TARKO_IDENTIFIED_2D_");
}

}  // namespace

std::expected<void, IoError> require_clear(const plinwark_doc::Drawing& drawing) {
    const auto& entries = drawing.foreign->dictionary;
    if (std::any_of(entries.begin(), entries.end(), [](const auto& e) { return claims(e.first); })) {
        return std::unexpected(IoError::message_of(std::string(REFUSAL)));
    }
    return {};
}

}  // namespace plinwark_io::exact_cut::vector_boundary
