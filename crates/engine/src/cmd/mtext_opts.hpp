#pragma once
// The options of a multiline text beyond its corners and contents: the
// option record the machine keeps, its sub-prompts (height, justification,
// line spacing, rotation, style, width, columns), the record builder, and
// the JSON readers of justification words, columns and paragraph formats.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::mtext_opts {

using plinwark_doc::entity::MText;
using plinwark_doc::entity::MTextColumns;
using plinwark_geom::Vec2;

struct MTextOpts {
    // The column (wrap) width given as an option; present also means the
    // frame is set.
    std::optional<double> width;
    std::string style = "Standard";
    std::optional<MTextColumns> columns;
    double height = 0.2;
    double line_spacing = 1.0;
    double rotation = 0.0;
    // Total width of static columns, from the column prompts.
    double total_width = 0.0;
    bool line_spacing_exact = false;
    std::uint8_t attach = 1;

    // The current text height and style of the session's drawing.
    [[nodiscard]] static MTextOpts make(const Session& session);

    // The record for the frame from `first` to `second` (or at `first` with
    // the option width) holding `contents`.
    [[nodiscard]] MText mtext(Vec2 first, std::optional<Vec2> second, std::string contents) const;
};

// The option sub-prompts, in their order.
enum class MTextAsk : std::uint8_t {
    Height,
    Justify,
    LineSpacingType,
    LineSpacingFactor,
    Rotation,
    Style,
    Width,
    ColumnType,
    ColumnWidth,
    ColumnCount,
    ColumnGutter,
    ColumnHeight,
};

// The sub-prompt an option keyword opens.
[[nodiscard]] std::optional<MTextAsk> ask_from_keyword(std::string_view keyword);
[[nodiscard]] Prompt ask_prompt(MTextAsk ask, const MTextOpts& opts, Vec2 first);
// Takes one answer; the next sub-prompt, or none when the option is done.
std::expected<std::optional<MTextAsk>, EngineError> ask_input(MTextAsk ask, Session& session, const Input& input,
                                                              MTextOpts& opts, Vec2 first);

// The attachment code 1..9 of TL ... BR (trimmed, ASCII case ignored).
[[nodiscard]] std::optional<std::uint8_t> attach_code(std::string_view text);
// The keyword of an attachment code (0 counts as 1, above 9 as 9).
[[nodiscard]] std::string_view attach_keyword(std::uint8_t code);
// Four decimals without trailing zeros or point: 45, 12.5, 0.3333.
[[nodiscard]] std::string trim(double v);

// `columns` of the JSON parameters.
[[nodiscard]] std::expected<std::optional<MTextColumns>, EngineError> json_columns(
    const plinwark_support::json::Value& params, double default_gutter, double width);
// The contents with the list or paragraph code the JSON parameters ask for.
[[nodiscard]] std::expected<std::string, EngineError> json_paragraphs(const plinwark_support::json::Value& params,
                                                                      std::string contents, double height);

}  // namespace plinwark_engine::cmd::mtext_opts
