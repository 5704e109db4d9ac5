#pragma once
// The captured source file of a document opened from a transfer: its
// display name, its bytes when they were retained, and their count.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_support/shared.hpp"

namespace plinwark_engine::transfer {

struct SourceFile {
    std::string name;
    std::optional<plinwark_support::Shared<std::vector<std::uint8_t>>> bytes;
    std::uint64_t size = 0;
};

}  // namespace plinwark_engine::transfer
