#pragma once
// The writer's tag list in a compact form: sixteen bytes a tag, a text of up
// to twelve bytes inside the tag, longer texts one after another in a single
// arena. A drawing of millions of tags is thus built without a heap block per
// tag and with about a third of the memory of a list of `Tag` values, and is
// written to ASCII or binary DXF straight from this form.
//
// Read back (`at`, `to_tags`) every tag is the `Tag` it was given as; the
// bytes written are those the tag layer writes for that list of `Tag`.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_write {

class TagList {
public:
    void reserve(std::size_t n);
    [[nodiscard]] std::size_t size() const { return slots_.size(); }
    [[nodiscard]] bool empty() const { return slots_.empty(); }

    void push_real(std::int32_t code, double v) {
        if (!fits(code)) return push_back(plinwark_dxf::Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Real{v}}});
        Slot& s = add(code, Kind::Real);
        std::memcpy(s.data + 4, &v, 8);
    }
    void push_int(std::int32_t code, std::int64_t v) {
        if (!fits(code)) return push_back(plinwark_dxf::Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Int{v}}});
        Slot& s = add(code, Kind::Int);
        std::memcpy(s.data + 4, &v, 8);
    }
    void push_text(std::int32_t code, std::string_view text) {
        if (!fits(code)) {
            return push_back(plinwark_dxf::Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Str{std::string(text)}}});
        }
        put_text(add(code, Kind::Str), text);
    }
    void push_back(const plinwark_dxf::Tag& tag) { slots_.push_back(slot_of(tag)); }

    // The tag at a position, as a `Tag`.
    [[nodiscard]] plinwark_dxf::Tag at(std::size_t k) const;
    [[nodiscard]] plinwark_dxf::Tag operator[](std::size_t k) const { return at(k); }
    [[nodiscard]] std::int32_t code(std::size_t k) const {
        return slots_[k].kind != Kind::Whole ? slots_[k].code : whole_code(slots_[k]);
    }
    // The text of a text tag; empty for a tag of another value kind.
    [[nodiscard]] std::string_view text(std::size_t k) const;
    [[nodiscard]] bool is_text(std::size_t k) const { return kind_of(k) == Kind::Str; }
    // The integer value of a tag, as `Value::as_i64` reads it.
    [[nodiscard]] std::int64_t as_i64(std::size_t k) const;

    // The text of a tag as `Tag::str` gives it.
    [[nodiscard]] std::string str(std::size_t k) const { return is_text(k) ? std::string(text(k)) : at(k).str(); }

    void set(std::size_t k, const plinwark_dxf::Tag& tag);
    void insert(std::size_t k, const plinwark_dxf::Tag& tag);
    // Inserts the tags before position k, moving what follows once.
    void insert(std::size_t k, std::span<const plinwark_dxf::Tag> tags);
    // Appends the tags [from, to) of another list.
    void append(const TagList& other, std::size_t from, std::size_t to);

    // One change: the tags [from, to) replaced by the tags [added_from,
    // added_to) of another list; from == to inserts them before `from`.
    struct Edit {
        std::size_t from = 0;
        std::size_t to = 0;
        std::size_t added_from = 0;
        std::size_t added_to = 0;
    };
    // Applies changes given in ascending, non-overlapping order in one pass,
    // the new tags taken from `added`: the tags between the changes are
    // moved as they are (in place when no change shortens the list before
    // a point), their texts untouched.
    void apply(std::span<const Edit> edits, const TagList& added);

    [[nodiscard]] std::vector<plinwark_dxf::Tag> to_tags() const;
    // The bytes `plinwark_dxf::write_ascii_as` and `write_binary` give for
    // `to_tags()`.
    [[nodiscard]] std::string ascii(bool utf8) const;
    [[nodiscard]] std::string binary(bool utf8) const;

private:
    enum class Kind : std::uint8_t { Real, Int, Bool, Str, Binary, Whole };
    // Where a text lives: in the slot, or in the arena (length in data[0..3],
    // offset in data[4..11]).
    static constexpr std::uint8_t IN_ARENA = 0xFF;
    static constexpr std::size_t INLINE_BYTES = 12;

    struct Slot {
        std::int16_t code;
        Kind kind;
        // The length of an inline text, or IN_ARENA.
        std::uint8_t len;
        char data[12];
    };
    static_assert(sizeof(Slot) == 16);

    [[nodiscard]] static bool fits(std::int32_t code) { return code >= INT16_MIN && code <= INT16_MAX; }
    Slot& add(std::int32_t code, Kind kind) {
        Slot& s = slots_.emplace_back();
        s.code = static_cast<std::int16_t>(code);
        s.kind = kind;
        s.len = 0;
        return s;
    }
    void put_text(Slot& s, std::string_view text);
    [[nodiscard]] Kind kind_of(std::size_t k) const { return slots_[k].kind; }
    [[nodiscard]] std::string_view bytes(const Slot& s) const;
    [[nodiscard]] std::int32_t whole_code(const Slot& s) const;
    [[nodiscard]] plinwark_dxf::Tag tag_of(const Slot& s) const;
    // The slot of a tag; a tag whose code does not fit a slot, or whose
    // text is too long for the arena's length field, is kept whole beside
    // the list.
    [[nodiscard]] Slot slot_of(const plinwark_dxf::Tag& tag);

    std::vector<Slot> slots_;
    std::string arena_;
    std::vector<plinwark_dxf::Tag> whole_;
};

}  // namespace plinwark_io::dxf_write
