#include "plinwark_engine/id_frontier.hpp"

#include <limits>

namespace plinwark_engine {

std::expected<void, std::string> IdFrontier::observe(std::uint64_t next) {
    if (next == 0) return std::unexpected(std::string("ID frontier cannot be zero"));
    std::uint64_t seen = next_->load(std::memory_order_acquire);
    while (seen < next && !next_->compare_exchange_weak(seen, next, std::memory_order_acq_rel)) {
    }
    return {};
}

std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> IdFrontier::reserve(std::uint64_t floor,
                                                                                        std::uint64_t count) {
    if (floor == 0 || count == 0 || count > 200'001) {
        return std::unexpected(std::string("invalid or excessive ID reservation"));
    }
    std::uint64_t seen = next_->load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t start = seen > floor ? seen : floor;
        if (start > std::numeric_limits<std::uint64_t>::max() - count) {
            return std::unexpected(std::string("mesh IDs exhausted"));
        }
        if (next_->compare_exchange_weak(seen, start + count, std::memory_order_acq_rel)) {
            return std::pair{start, start + count};
        }
    }
}

}  // namespace plinwark_engine
