#pragma once
// DXF group-code tags: the flat (code, value) pairs that every DXF file, ASCII
// or binary, is made of, and the shared vocabulary the program's DXF codecs
// work in.
//
// Tags are plain values. A text value owns its string; copying a tag copies
// the text. The conversions below never fail: each has a stated fallback.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plinwark_dxf {

// The value kind a group code calls for. The readers choose the Value variant
// from it; the binary writer chooses the width on disk from it.
enum class Kind : std::uint8_t { Text, Real, Int16, Int32, Int64, Bool, Binary };

// The kind of a group code. Codes outside every known range (and negative
// codes) are text.
[[nodiscard]] Kind kind_of(std::int32_t code) noexcept;

// The value of one group.
struct Value {
    // Text of the text kind, UTF-8.
    struct Str {
        std::string text;
        friend bool operator==(const Str&, const Str&) = default;
    };
    struct Real {
        double value = 0.0;
        friend bool operator==(const Real&, const Real&) = default;
    };
    // The 16-, 32- and 64-bit integer kinds all share this variant.
    struct Int {
        std::int64_t value = 0;
        friend bool operator==(const Int&, const Int&) = default;
    };
    struct Bool {
        bool value = false;
        friend bool operator==(const Bool&, const Bool&) = default;
    };
    // A binary chunk kept as its hexadecimal text, exactly as an ASCII file
    // spells it (the binary reader writes two upper-case digits per byte).
    struct Binary {
        std::string hex;
        friend bool operator==(const Binary&, const Binary&) = default;
    };

    std::variant<Str, Real, Int, Bool, Binary> data;

    Value() = default;
    Value(Str v) : data(std::move(v)) {}
    Value(Real v) : data(v) {}
    Value(Int v) : data(v) {}
    Value(Bool v) : data(v) {}
    Value(Binary v) : data(std::move(v)) {}

    template <class T>
    [[nodiscard]] bool is() const noexcept {
        return std::holds_alternative<T>(data);
    }
    template <class T>
    [[nodiscard]] const T* get_if() const noexcept {
        return std::get_if<T>(&data);
    }

    // The value as text: Str and Binary unchanged, Real through format_real,
    // Int in decimal, Bool as "1" or "0".
    [[nodiscard]] std::string as_str() const;

    // The value as an integer: Str parsed as a decimal integer, else as a real
    // truncated toward zero and saturated (0 when neither parses); Real
    // truncated and saturated (0 for infinities and NaN); Bool 0 or 1;
    // Binary 0.
    [[nodiscard]] std::int64_t as_i64() const noexcept;

    friend bool operator==(const Value&, const Value&) = default;
};

// One DXF group.
struct Tag {
    std::int32_t code = 0;
    Value value;

    // Value::as_str of the tag's value.
    [[nodiscard]] std::string str() const { return value.as_str(); }

    // The value as a real: Str trimmed and parsed (0.0 when that fails or gives
    // a non-finite number); Real as it is except that infinities and NaN give
    // 0.0; Int converted; Bool 0.0 or 1.0; Binary 0.0.
    [[nodiscard]] double f64() const noexcept;

    friend bool operator==(const Tag&, const Tag&) = default;
};

// A named run of tags: a section with its name, or a record with its type.
struct Section {
    std::string name;
    std::vector<Tag> tags;

    friend bool operator==(const Section&, const Section&) = default;
};

// A named run of tags that borrows them: a section or a record of a tag
// list that must outlive the view. Walking a drawing through views spares
// copying its millions of tags.
struct SectionView {
    std::string name;
    std::span<const Tag> tags;

    SectionView() = default;
    SectionView(std::string name, std::span<const Tag> tags) : name(std::move(name)), tags(tags) {}
    // A view of an owning section, which must outlive it.
    explicit SectionView(const Section& section) : name(section.name), tags(section.tags) {}
};

// Views of owning sections or records, in order; `sections` must outlive them.
[[nodiscard]] std::vector<SectionView> views(std::span<const Section> sections);

// The canonical text of a real in DXF: the shortest decimal text that reads
// back as the same number, in positional notation (never an exponent), with
// ".0" appended when it has no point. Infinities and NaN are written "0.0".
[[nodiscard]] std::string format_real(double value);

// Splits a run of tags into records: each code-0 tag starts a record named by
// its text; the following tags up to the next code-0 tag are its content.
// Tags before the first code-0 tag are dropped.
[[nodiscard]] std::vector<Section> records(std::span<const Tag> tags);

// `records` as views into `tags`, which must outlive them.
[[nodiscard]] std::vector<SectionView> record_views(std::span<const Tag> tags);

// Splits a whole file's tags into its sections: a code-0 "SECTION" tag starts
// one, named by the code-2 tag right after it (empty when that tag is
// missing), and a code-0 "ENDSEC" tag ends it. The content begins two tags
// after the start whether or not the name tag was there. Tags outside any
// section are not part of the result.
[[nodiscard]] std::vector<Section> sections(std::span<const Tag> tags);

// `sections` as views into `tags`, which must outlive them.
[[nodiscard]] std::vector<SectionView> section_views(std::span<const Tag> tags);

}  // namespace plinwark_dxf
