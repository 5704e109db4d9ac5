#pragma once

// Font file bytes and the faces inside them.
//
// FontData holds the complete bytes of one font file, shared by reference
// count and never changed once read. Two values are the same file exactly
// when they share the same bytes (identity, not content). A Face is one font
// of such a file: a plain font file holds face 0, a collection faces 0 to 31.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plinwark_support/shared.hpp"

namespace plinwark_fonts::ttf {

class FontData {
public:
    FontData() = default;
    explicit FontData(std::vector<std::uint8_t> bytes)
        : bytes_(plinwark_support::make_shared_value<std::vector<std::uint8_t>>(std::move(bytes))) {}

    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return *bytes_; }
    [[nodiscard]] std::size_t size() const noexcept { return bytes_->size(); }
    // Stable while any copy lives; identifies the file.
    [[nodiscard]] const std::uint8_t* id() const noexcept { return bytes_->data(); }

    friend bool operator==(const FontData& a, const FontData& b) noexcept { return ptr_eq(a.bytes_, b.bytes_); }

private:
    plinwark_support::Shared<std::vector<std::uint8_t>> bytes_;
};

struct Face {
    FontData data;
    std::uint32_t index = 0;

    friend bool operator==(const Face&, const Face&) = default;

    // The normalized family, typographic family and full names of the face,
    // in that order, every record of each kind; duplicates are kept.
    [[nodiscard]] std::vector<std::string> names() const;
    // The face's character map maps `ch`.
    [[nodiscard]] bool has_glyph(char32_t ch) const;
    // The glyph-substitution table lists an "init", "medi" or "fina" feature.
    [[nodiscard]] bool has_joining_features() const;
};

}  // namespace plinwark_fonts::ttf
