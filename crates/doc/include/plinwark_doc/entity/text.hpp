#pragma once
// Records of text, multiline text, attributes and block references, and the
// small operations on them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::entity {

enum class HAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };
enum class VAlign : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

// Single-line text; also the text part of every attribute.
struct Text {
    Vec3 insert;
    // Second alignment point; where text aligned other than left, aligned
    // or fit is placed when present.
    std::optional<Vec3> alignPt;
    double height = 0.0;
    std::string value;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    std::string style{standard()};
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Baseline;

    friend bool operator==(const Text&, const Text&) = default;
};

enum class MTextColumnType : std::uint8_t { Static = 0, Dynamic = 1 };

struct MTextColumns {
    MTextColumnType type = MTextColumnType::Static;
    std::uint16_t count = 0;
    double gutter = 0.0;
    double height = 0.0;
    bool autoHeight = false;
    std::vector<double> heights;
    bool flowReversed = false;

    friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

// Multiline text; also the text of a multiline attribute and of a
// multileader. `contents` keeps its inline codes ("\P" breaks a paragraph,
// braces group formatting, a backslash escapes the next character).
struct MText {
    Vec3 insert;
    double height = 0.0;
    double width = 0.0;
    // Attachment point 1 to 9: top left, top centre, ..., bottom right.
    std::uint8_t attach = 1;
    double rotation = 0.0;
    std::string style{standard()};
    std::string contents;
    double lineSpacing = 1.0;
    // True: lines are spaced exactly; false: at least.
    bool lineSpacingExact = false;
    // Absent for a single column.
    std::optional<MTextColumns> columns;

    friend bool operator==(const MText&, const MText&) = default;
};

// An attribute's own property overrides; each present member replaces the
// property of the same name of the block reference.
struct AttribProps {
    std::optional<std::string> layer;
    std::optional<Color> color;
    std::optional<std::string> linetype;
    std::optional<Lineweight> lineweight;

    friend bool operator==(const AttribProps&, const AttribProps&) = default;

    // True when no override is present.
    [[nodiscard]] bool empty() const { return !layer && !color && !linetype && !lineweight; }

    // A copy of `base` with the present overrides applied.
    [[nodiscard]] Common over(const Common& base) const;
};

struct AttribModes {
    bool verify = false;
    bool preset = false;
    bool lockPosition = false;

    friend bool operator==(const AttribModes&, const AttribModes&) = default;

    // True when no flag is set.
    [[nodiscard]] bool empty() const { return !verify && !preset && !lockPosition; }
};

// The multiline form of an attribute value. `readAs` is the single-line
// value `mtext` was made from; once the value differs, the multiline text is
// rebuilt from the value.
struct MultilineAttrib {
    MText mtext;
    std::string readAs;

    friend bool operator==(const MultilineAttrib&, const MultilineAttrib&) = default;
};

// An attribute definition, or an attribute attached to a block reference.
struct Attrib {
    std::string tag;
    // Its value is the attribute value (the default value in a definition).
    Text text;
    bool invisible = false;
    bool constant = false;
    std::string prompt;
    AttribProps props;
    std::optional<MultilineAttrib> multiline;
    AttribModes modes;

    friend bool operator==(const Attrib&, const Attrib&) = default;

    // The multiline text to show or write: none without a multiline form;
    // the stored text while the value still reads as it; otherwise the
    // stored text with the value, escaped, as its contents.
    [[nodiscard]] std::optional<MText> multiline_text() const;
};

// A block reference, optionally repeated on a rectangular grid.
struct Insert {
    std::string block;
    Vec3 insert;
    Vec3 scale{1.0, 1.0, 1.0};
    double rotation = 0.0;
    // Positioned in drawing coordinates.
    std::vector<Attrib> attribs;
    std::uint32_t cols = 1;
    std::uint32_t rows = 1;
    double colSpacing = 0.0;
    double rowSpacing = 0.0;

    friend bool operator==(const Insert&, const Insert&) = default;
};

// Plain text as multiline-text contents that show it literally: a line
// feed becomes "\P", a carriage return is dropped, backslashes are doubled
// and braces escaped.
[[nodiscard]] std::string mtext_literal(std::string_view text);

}  // namespace plinwark_doc::entity
