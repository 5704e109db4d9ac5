#pragma once
// IdFrontier: a shared, atomically raised counter holding the smallest id
// that may still be handed out. Copies of a frontier share the counter, and
// the counter never goes down: ids below it count as taken for as long as
// the drawing is open, even when undo brings back a drawing that never saw
// them.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace plinwark_engine {

class IdFrontier {
public:
    // A new counter holding `next`.
    explicit IdFrontier(std::uint64_t next) : next_(std::make_shared<std::atomic<std::uint64_t>>(next)) {}

    [[nodiscard]] std::uint64_t value() const { return next_->load(std::memory_order_acquire); }

    // Raises the counter to `next` when that is higher, in one atomic step.
    // A zero value is refused with "ID frontier cannot be zero".
    std::expected<void, std::string> observe(std::uint64_t next);

    // Takes `count` consecutive ids at or above both the counter and `floor`
    // and returns them as the half-open range [start, end). Refuses a zero
    // floor or a count outside 1..=200,001 ("invalid or excessive ID
    // reservation") and a range that would pass 2^64 - 1 ("mesh IDs
    // exhausted"); the counter is unchanged then.
    std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> reserve(std::uint64_t floor,
                                                                                std::uint64_t count);

    // True when both handles share one counter.
    [[nodiscard]] friend bool same_frontier(const IdFrontier& a, const IdFrontier& b) { return a.next_ == b.next_; }

private:
    std::shared_ptr<std::atomic<std::uint64_t>> next_;
};

}  // namespace plinwark_engine
