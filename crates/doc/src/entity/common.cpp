#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

std::string Handle::hex() const { return fmt::format("{:X}", value); }

namespace {

bool is_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<Handle> Handle::parse_hex(std::string_view text) {
    // Text that starts and ends with a digit has no white space to trim: the
    // usual handle is read without consulting the Unicode tables.
    const bool bare = !text.empty() && is_hex_digit(text.front()) && is_hex_digit(text.back());
    std::string_view s = bare ? text : plinwark_support::unicode::trim(text);
    if (s.empty()) return std::nullopt;
    if (s.size() == 1 && (s[0] == '+' || s[0] == '-')) return std::nullopt;
    if (s[0] == '+') s.remove_prefix(1);
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (const char c : s) {
        unsigned d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        // Up to 16 digits always fit; beyond that the value so far must
        // leave room for one more digit.
        if (digits >= 16 && v >= (std::uint64_t{1} << 60)) return std::nullopt;
        v = (v << 4) | d;
        ++digits;
    }
    return Handle(v);
}

Lineweight Lineweight::from_code(std::int64_t code) {
    const auto n = static_cast<std::int16_t>(code);
    if (n == -3) return default_width();
    if (n == -2) return by_block();
    if (n >= 0 && n <= 211) return width(static_cast<std::uint16_t>(n));
    return by_layer();
}

std::string Lineweight::name() const {
    switch (kind) {
        case Kind::ByLayer:
            return "ByLayer";
        case Kind::ByBlock:
            return "ByBlock";
        case Kind::Default:
            return "Default";
        case Kind::Mm100:
            return fmt::format("{:.2f} mm", static_cast<double>(mm100) / 100.0);
    }
    return {};
}

std::string Transparency::name() const {
    switch (kind) {
        case Kind::ByLayer:
            return "ByLayer";
        case Kind::ByBlock:
            return "ByBlock";
        case Kind::Percent:
            return std::to_string(percent);
    }
    return {};
}

}  // namespace plinwark_doc::entity

namespace plinwark_doc::entity {

struct CommonExtras::Block {
    std::atomic<std::size_t> count{1};
    CommonExtra value;
};

constinit const CommonExtra CommonExtras::DEFAULTS{};

const CommonExtra& CommonExtras::value(const Block* b) noexcept { return b->value; }

void CommonExtras::retain(Block* b) noexcept { b->count.fetch_add(1, std::memory_order_relaxed); }

// The last owner deletes the block. As with Shared, the release decrement
// and the acquire fence order every owner's reads before the deletion.
void CommonExtras::release(Block* b) noexcept {
    if (b->count.fetch_sub(1, std::memory_order_release) == 1) {
#if defined(__SANITIZE_THREAD__)
        (void)b->count.load(std::memory_order_acquire);
#else
        std::atomic_thread_fence(std::memory_order_acquire);
#endif
        delete b;
    }
}

CommonExtra& CommonExtras::get_mut() {
    if (block_ == nullptr) {
        block_ = new Block;
    } else if (block_->count.load(std::memory_order_acquire) != 1) {
        // Shared with another entity's properties: write to a copy.
        Block* fresh = new Block{1, block_->value};
        release(std::exchange(block_, fresh));
    }
    return block_->value;
}

}  // namespace plinwark_doc::entity
