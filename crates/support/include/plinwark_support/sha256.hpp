#pragma once
// SHA-256 (FIPS 180-4) of a sequence of byte texts, taken as one message in
// the order given: the identity of canonical records and stock hashes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace plinwark_support {

// The 32-byte digest of the parts joined in order.
[[nodiscard]] std::array<std::uint8_t, 32> sha256(std::initializer_list<std::string_view> parts);

// The same digest as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string sha256_hex(std::initializer_list<std::string_view> parts);

// True when text is exactly 64 lower-case hexadecimal digits.
[[nodiscard]] bool is_sha256_hex(std::string_view text);

}  // namespace plinwark_support
