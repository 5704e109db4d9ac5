#include "tag_list.hpp"

#include <limits>

#include <sys/mman.h>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/writer.hpp"

namespace plinwark_io::dxf_write {

namespace {

using plinwark_dxf::Tag;
using plinwark_dxf::Value;

// Output reserved per tag, enough for the usual mix to be written without
// growing the text.
constexpr std::size_t ASCII_BYTES_PER_TAG = 16;
constexpr std::size_t BINARY_BYTES_PER_TAG = 12;

// Asks the kernel to back the whole 2 MiB pages of a large buffer with huge
// pages: a file of a hundred megabytes is otherwise written through tens of
// thousands of page faults, which cost more than formatting its numbers.
// Only a hint; nothing changes when the system declines.
void advise_huge_pages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
    if (bytes < 2 * HUGE_PAGE) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(HUGE_PAGE - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void TagList::reserve(std::size_t n) {
    slots_.reserve(n);
    advise_huge_pages(slots_.data(), slots_.capacity() * sizeof(Slot));
}

void TagList::put_text(Slot& s, std::string_view text) {
    if (text.size() <= INLINE_BYTES) {
        s.len = static_cast<std::uint8_t>(text.size());
        if (!text.empty()) std::memcpy(s.data, text.data(), text.size());
        return;
    }
    const auto len = static_cast<std::uint32_t>(text.size());
    const std::uint64_t at = arena_.size();
    arena_.append(text);
    s.len = IN_ARENA;
    std::memcpy(s.data, &len, 4);
    std::memcpy(s.data + 4, &at, 8);
}

std::string_view TagList::bytes(const Slot& s) const {
    if (s.len != IN_ARENA) return {s.data, s.len};
    std::uint32_t len = 0;
    std::uint64_t at = 0;
    std::memcpy(&len, s.data, 4);
    std::memcpy(&at, s.data + 4, 8);
    return {arena_.data() + at, len};
}

TagList::Slot TagList::slot_of(const Tag& tag) {
    Slot s{};
    s.code = static_cast<std::int16_t>(tag.code);
    const auto whole = [&] {
        const std::uint64_t at = whole_.size();
        whole_.push_back(tag);
        s.kind = Kind::Whole;
        std::memcpy(s.data + 4, &at, 8);
        return s;
    };
    if (!fits(tag.code)) return whole();
    const Value& v = tag.value;
    if (const auto* r = v.get_if<Value::Real>()) {
        s.kind = Kind::Real;
        std::memcpy(s.data + 4, &r->value, 8);
    } else if (const auto* i = v.get_if<Value::Int>()) {
        s.kind = Kind::Int;
        std::memcpy(s.data + 4, &i->value, 8);
    } else if (const auto* b = v.get_if<Value::Bool>()) {
        s.kind = Kind::Bool;
        s.data[4] = b->value ? 1 : 0;
    } else {
        const std::string& text = v.is<Value::Str>() ? v.get_if<Value::Str>()->text : v.get_if<Value::Binary>()->hex;
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) return whole();
        s.kind = v.is<Value::Str>() ? Kind::Str : Kind::Binary;
        put_text(s, text);
    }
    return s;
}

Tag TagList::tag_of(const Slot& s) const {
    switch (s.kind) {
        case Kind::Real: {
            double v = 0.0;
            std::memcpy(&v, s.data + 4, 8);
            return Tag{s.code, Value{Value::Real{v}}};
        }
        case Kind::Int: {
            std::int64_t v = 0;
            std::memcpy(&v, s.data + 4, 8);
            return Tag{s.code, Value{Value::Int{v}}};
        }
        case Kind::Bool:
            return Tag{s.code, Value{Value::Bool{s.data[4] != 0}}};
        case Kind::Str:
            return Tag{s.code, Value{Value::Str{std::string(bytes(s))}}};
        case Kind::Binary:
            return Tag{s.code, Value{Value::Binary{std::string(bytes(s))}}};
        case Kind::Whole: {
            std::uint64_t at = 0;
            std::memcpy(&at, s.data + 4, 8);
            return whole_[at];
        }
    }
    return Tag{};
}

Tag TagList::at(std::size_t k) const { return tag_of(slots_[k]); }

std::int32_t TagList::whole_code(const Slot& s) const {
    std::uint64_t at = 0;
    std::memcpy(&at, s.data + 4, 8);
    return whole_[at].code;
}

std::string_view TagList::text(std::size_t k) const {
    const Slot& s = slots_[k];
    if (s.kind == Kind::Str) return bytes(s);
    if (s.kind == Kind::Whole) {
        std::uint64_t at = 0;
        std::memcpy(&at, s.data + 4, 8);
        if (const auto* str = whole_[at].value.get_if<Value::Str>()) return str->text;
    }
    return {};
}

std::int64_t TagList::as_i64(std::size_t k) const {
    const Slot& s = slots_[k];
    if (s.kind == Kind::Int) {
        std::int64_t v = 0;
        std::memcpy(&v, s.data + 4, 8);
        return v;
    }
    return tag_of(s).value.as_i64();
}

void TagList::set(std::size_t k, const Tag& tag) { slots_[k] = slot_of(tag); }

void TagList::insert(std::size_t k, const Tag& tag) {
    const Slot s = slot_of(tag);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(k), s);
}

void TagList::insert(std::size_t k, std::span<const Tag> tags) {
    std::vector<Slot> made;
    made.reserve(tags.size());
    for (const Tag& t : tags) made.push_back(slot_of(t));
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(k), made.begin(), made.end());
}

void TagList::append(const TagList& other, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
        const Slot& s = other.slots_[k];
        if (s.kind == Kind::Whole) {
            slots_.push_back(slot_of(other.tag_of(s)));
        } else if ((s.kind == Kind::Str || s.kind == Kind::Binary) && s.len == IN_ARENA) {
            Slot copy = s;
            put_text(copy, other.bytes(s));
            slots_.push_back(copy);
        } else {
            slots_.push_back(s);
        }
    }
}

void TagList::apply(std::span<const Edit> edits, const TagList& added) {
    if (edits.empty()) return;
    // The added list's texts and whole tags go after this list's own; its
    // slots are moved over with their places shifted.
    const std::uint64_t arena_base = arena_.size();
    arena_.append(added.arena_);
    const std::uint64_t whole_base = whole_.size();
    whole_.insert(whole_.end(), added.whole_.begin(), added.whole_.end());
    const auto rebased = [arena_base, whole_base](Slot s) {
        std::uint64_t at = 0;
        if ((s.kind == Kind::Str || s.kind == Kind::Binary) && s.len == IN_ARENA) {
            std::memcpy(&at, s.data + 4, 8);
            at += arena_base;
            std::memcpy(s.data + 4, &at, 8);
        } else if (s.kind == Kind::Whole) {
            std::memcpy(&at, s.data + 4, 8);
            at += whole_base;
            std::memcpy(s.data + 4, &at, 8);
        }
        return s;
    };
    // Whether every tag keeps or raises its position: then the list is
    // rebuilt in place from the back.
    std::ptrdiff_t shift = 0;
    bool in_place = true;
    for (const Edit& e : edits) {
        shift += static_cast<std::ptrdiff_t>(e.added_to - e.added_from) - static_cast<std::ptrdiff_t>(e.to - e.from);
        in_place = in_place && shift >= 0;
    }
    const std::size_t old = slots_.size();
    const auto size = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(old) + shift);
    if (!in_place) {
        std::vector<Slot> next;
        next.reserve(size);
        std::size_t cursor = 0;
        for (const Edit& e : edits) {
            next.insert(next.end(), slots_.begin() + static_cast<std::ptrdiff_t>(cursor),
                        slots_.begin() + static_cast<std::ptrdiff_t>(e.from));
            for (std::size_t k = e.added_from; k < e.added_to; ++k) next.push_back(rebased(added.slots_[k]));
            cursor = e.to;
        }
        next.insert(next.end(), slots_.begin() + static_cast<std::ptrdiff_t>(cursor), slots_.end());
        slots_ = std::move(next);
        return;
    }
    slots_.resize(size);
    std::size_t write = size;
    std::size_t read_end = old;
    for (std::size_t i = edits.size(); i-- > 0;) {
        const Edit& e = edits[i];
        const std::size_t tail = read_end - e.to;
        write -= tail;
        if (tail > 0) std::memmove(&slots_[write], &slots_[e.to], tail * sizeof(Slot));
        const std::size_t count = e.added_to - e.added_from;
        write -= count;
        for (std::size_t k = 0; k < count; ++k) slots_[write + k] = rebased(added.slots_[e.added_from + k]);
        read_end = e.from;
    }
}

std::vector<Tag> TagList::to_tags() const {
    std::vector<Tag> out;
    out.reserve(slots_.size());
    for (const Slot& s : slots_) out.push_back(tag_of(s));
    return out;
}

std::string TagList::ascii(bool utf8) const {
    std::string out;
    out.reserve(slots_.size() * ASCII_BYTES_PER_TAG);
    advise_huge_pages(out.data(), out.capacity());
    for (const Slot& s : slots_) {
        switch (s.kind) {
            case Kind::Real: {
                double v = 0.0;
                std::memcpy(&v, s.data + 4, 8);
                plinwark_dxf::append_ascii_real(out, s.code, v);
                break;
            }
            case Kind::Int: {
                std::int64_t v = 0;
                std::memcpy(&v, s.data + 4, 8);
                plinwark_dxf::append_ascii_int(out, s.code, v);
                break;
            }
            case Kind::Str:
                plinwark_dxf::append_ascii_text(out, s.code, bytes(s), utf8);
                break;
            default:
                plinwark_dxf::append_ascii(out, tag_of(s), utf8);
                break;
        }
    }
    return out;
}

std::string TagList::binary(bool utf8) const {
    using plinwark_dxf::Kind;
    std::string out;
    out.reserve(plinwark_dxf::BINARY_SENTINEL.size() + slots_.size() * BINARY_BYTES_PER_TAG);
    advise_huge_pages(out.data(), out.capacity());
    out.append(plinwark_dxf::BINARY_SENTINEL);
    for (const Slot& s : slots_) {
        const Kind kind = plinwark_dxf::kind_of(s.code);
        if (s.kind == TagList::Kind::Real && kind == Kind::Real) {
            double v = 0.0;
            std::memcpy(&v, s.data + 4, 8);
            plinwark_dxf::append_binary_real(out, s.code, v);
        } else if (s.kind == TagList::Kind::Int &&
                   (kind == Kind::Int16 || kind == Kind::Int32 || kind == Kind::Int64 || kind == Kind::Bool)) {
            std::int64_t v = 0;
            std::memcpy(&v, s.data + 4, 8);
            plinwark_dxf::append_binary_int(out, s.code, v);
        } else if (s.kind == TagList::Kind::Str && kind == Kind::Text) {
            plinwark_dxf::append_binary_text(out, s.code, bytes(s), utf8);
        } else {
            plinwark_dxf::append_binary(out, tag_of(s), utf8);
        }
    }
    return out;
}

}  // namespace plinwark_io::dxf_write
