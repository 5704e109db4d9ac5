#include "sfnt.hpp"

namespace plinwark_fonts::detail {

bool valid_directory(Bytes data, std::size_t offset) {
    const auto version = be32(data, offset);
    const auto count = be16(data, offset + 4);
    if (!version || !count) return false;
    if (*version != 0x00010000 && *version != tag("OTTO") && *version != tag("true") && *version != tag("typ1")) {
        return false;
    }
    return offset + 12 + std::size_t{*count} * 16 <= data.size();
}

std::optional<std::size_t> directory_offset(Bytes data, std::uint32_t index) {
    const auto magic = be32(data, 0);
    if (!magic) return std::nullopt;
    if (*magic == tag("ttcf")) {
        const auto n = be32(data, 8);
        if (!n || index >= *n) return std::nullopt;
        const auto off = be32(data, 12 + std::size_t{index} * 4);
        if (!off) return std::nullopt;
        return std::size_t{*off};
    }
    if (index != 0) return std::nullopt;
    return std::size_t{0};
}

std::optional<Bytes> table(Bytes data, std::uint32_t index, std::uint32_t wanted) {
    const auto dir = directory_offset(data, index);
    if (!dir || !valid_directory(data, *dir)) return std::nullopt;
    const std::size_t count = *be16(data, *dir + 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rec = *dir + 12 + i * 16;
        if (*be32(data, rec) != wanted) continue;
        const std::size_t off = *be32(data, rec + 8);
        const std::size_t len = *be32(data, rec + 12);
        if (off > data.size() || len > data.size() - off) return std::nullopt;
        return data.subspan(off, len);
    }
    return std::nullopt;
}

}  // namespace plinwark_fonts::detail
