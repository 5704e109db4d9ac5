#pragma once
// Small readings of a record's tags shared by the text codecs.

#include <cstddef>
#include <cstdint>
#include <span>

#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::detail {

using plinwark_dxf::Tag;

// The first tag with the given code, or null.
inline const Tag* first(std::span<const Tag> tags, std::int32_t code) {
    for (const Tag& t : tags) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

// The real of the first tag with the given code, or the fallback when there
// is none.
inline double real_or(std::span<const Tag> tags, std::int32_t code, double fallback) {
    const Tag* t = first(tags, code);
    return t != nullptr ? t->f64() : fallback;
}

}  // namespace plinwark_io::detail
