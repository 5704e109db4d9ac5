#pragma once

// Paragraph formatting of multiline text: the properties of a paragraph
// (indents, spacing, alignment, tab stops), their paragraph-code form, list
// labels and contents, the paragraph scan of a contents string, and the
// paragraph layout used for text with tabs, paragraph codes or columns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_fonts/mtext.hpp"

namespace plinwark_fonts::mtext::para {

inline constexpr std::size_t MAX_TABS = 64;
inline constexpr std::size_t MAX_PROPS = 10'000;
inline constexpr double MAX_VALUE = 10'000.0;

enum class TabKind : std::uint8_t { Left = 0, Center = 1, Right = 2, Decimal = 3 };

struct TabStop {
    double position = 0.0;  // drawing units from the left edge, 0 to 10000
    TabKind kind = TabKind::Left;
};

enum class ParaAlign : std::uint8_t { Unset = 0, Left = 1, Center = 2, Right = 3, Justify = 4, Distribute = 5 };

struct ParaProps {
    std::vector<TabStop> tabs;  // sorted by position, at most 64
    double first_indent = 0.0;  // relative to the left indent; may be negative
    double left_indent = 0.0;
    double right_indent = 0.0;
    double space_before = 0.0;  // multiples of the base text height
    double space_after = 0.0;
    ParaAlign align = ParaAlign::Unset;

    // Numbers compare as floating-point values (a NaN never equals).
    friend bool operator==(const ParaProps& a, const ParaProps& b);

    // The paragraph code, for example "\pxi-3,l3,t3;".
    [[nodiscard]] std::string code() const;
    // Changes the props by the body of one paragraph code (the text between
    // "\p" and ";").
    void apply(std::string_view body);
};

enum class ListStyle : std::uint8_t { Bullet = 0, Number = 1, Lower = 2, Upper = 3 };

// The label of item `index` (0-based): "•", "1.", "a.", "A.".
[[nodiscard]] std::string label(ListStyle style, std::uint64_t index);

// MText contents for a list: a paragraph code with a hanging indent and a tab
// stop at the indent, then "label<TAB>text" per item joined by "\P".
[[nodiscard]] std::string list_contents(const std::vector<std::string>& items, ListStyle style, double indent);

struct Paragraphs {
    std::vector<ParaProps> props;  // entry 0 is the default
    std::vector<std::size_t> para_props;
    std::vector<std::uint8_t> ends;  // 0 paragraph break or end of text, 1 column break

    // The props in force for paragraph `para`.
    [[nodiscard]] const ParaProps& of(std::size_t para) const;
    [[nodiscard]] std::uint8_t end_of(std::size_t para) const { return para < ends.size() ? ends[para] : 0; }

    [[nodiscard]] static Paragraphs scan(std::string_view contents);
};

// Whether contents need the paragraph layout: column settings, a tab
// character or a paragraph code.
[[nodiscard]] bool needed(std::string_view contents, const MTextParams& params);

// Lays out contents with indents, tab stops, paragraph spacing, alignment and
// columns.
[[nodiscard]] MTextLayout layout(std::string_view contents, const MTextParams& params, const Fmt& base);

}  // namespace plinwark_fonts::mtext::para
