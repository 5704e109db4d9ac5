#include "plinwark_io/native_2d_association.hpp"

#include <algorithm>
#include <string_view>

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::native_2d_association {

namespace {

bool any_prefixed(const plinwark_doc::Drawing& d, std::string_view prefix) {
    return std::any_of(d.foreign->dictionary.begin(), d.foreign->dictionary.end(), [&](const auto& e) {
        return e.first.size() >= prefix.size() && plinwark_support::unicode::eq_ignore_ascii_case(
                                                      std::string_view(e.first).substr(0, prefix.size()), prefix);
    });
}

}  // namespace

namespace record {

bool claims(const plinwark_doc::Drawing& drawing) { return any_prefixed(drawing, "TARKO_NATIVE_2D_ASSOCIATIONS_"); }

std::expected<void, IoError> validate_retained(const plinwark_doc::Drawing& drawing) {
    if (!claims(drawing)) return {};
    return std::unexpected(IoError::message_of("Native 2D association record is not supported by this build"));
}

}  // namespace record

namespace identified {

bool claims(const plinwark_doc::Drawing& drawing) { return any_prefixed(drawing, "TARKO_IDENTIFIED_2D_"); }

std::expected<void, IoError> read_with_usage_scoped(const plinwark_doc::Drawing& drawing, std::uint64_t&) {
    if (!claims(drawing)) return {};
    return std::unexpected(IoError::message_of("Identified 2D association record is not supported by this build"));
}

}  // namespace identified

}  // namespace plinwark_io::native_2d_association
