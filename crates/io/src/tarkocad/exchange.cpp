#include "plinwark_io/tarkocad/exchange.hpp"

#include <set>

#include "plinwark_support/json/canonical.hpp"

namespace plinwark_io::tarkocad::v4 {

std::expected<std::string, IoError> canonical(const plinwark_support::json::Value& value, std::size_t max_bytes) {
    auto text = plinwark_support::json::canonical_text(value, max_bytes, "canonical output bound");
    if (!text) return std::unexpected(IoError::message_of("Identified2D: canonical output bound"));
    return std::move(*text);
}

}  // namespace plinwark_io::tarkocad::v4

namespace plinwark_io::tarkocad::v3::entities {

std::expected<std::uint64_t, IoError> allocate_metadata_handle(plinwark_doc::Drawing& drawing) {
    constexpr std::uint64_t LAST = 0xFFFFFFFEFFFFFFFEull;
    std::set<std::uint64_t> used;
    for (const auto& e : drawing.model) used.insert(e->handle.value);
    for (const auto& l : drawing.layouts)
        for (const auto& e : l.entities) used.insert(e->handle.value);
    for (const auto& [name, b] : drawing.blocks)
        for (const auto& e : b->entities) used.insert(e->handle.value);
    for (const auto& o : drawing.foreign->objects) used.insert(o.handle.value);
    std::uint64_t h = drawing.handseed == 0 ? 1 : drawing.handseed;
    if (h > LAST)
        return std::unexpected(IoError::message_of("TARKO exact v3 exchange: metadata handles lack headroom"));
    while (used.contains(h)) {
        if (h == LAST)
            return std::unexpected(IoError::message_of("TARKO exact v3 exchange: metadata handles exhausted"));
        ++h;
    }
    drawing.handseed = h + 1;
    return h;
}

}  // namespace plinwark_io::tarkocad::v3::entities
