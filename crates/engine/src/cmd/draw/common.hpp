#pragma once
// Small pieces the basic drawing commands share: prompts, number texts,
// header variables they remember answers in, and polyline records.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::header {
struct HVal;
}

namespace plinwark_engine::cmd::draw {

using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

inline constexpr double DEG = 0.017453292519943295;

// A prompt for a point that Enter may answer.
[[nodiscard]] Prompt point_prompt(std::string message);

// The shortest decimal text that reads back to the same number, without an
// exponent ("5" for 5.0).
[[nodiscard]] std::string shortest(double v);

// The active drawing's header variable as a number (an Int converted, a
// Real, a text read as a number); the fallback when missing, unreadable,
// not finite or without a drawing.
[[nodiscard]] double header_number(const Session& session, std::string_view name, double fallback);
// The text of a Str header variable, else the fallback.
[[nodiscard]] std::string header_text(const Session& session, std::string_view name, std::string_view fallback);

// Remembers an answer in the active drawing's header: refused while a scan
// is being added, NoDocument without a drawing.
std::expected<void, EngineError> remember(Session& session, std::string_view name, plinwark_doc::header::HVal value);

// The current text height (TEXTSIZE, 0.2 when unusable) and text style
// (TEXTSTYLE, "Standard").
[[nodiscard]] double text_height(const Session& session);
[[nodiscard]] std::string text_style(const Session& session);
// "Yes" when the named text style (ASCII case ignored) is annotative.
[[nodiscard]] std::string_view annotative_word(const Session& session, std::string_view style);

// A lightweight polyline record with elevation 0.
[[nodiscard]] plinwark_doc::EntityKind lw_kind(std::vector<PolyVertex> vertices, bool closed, double const_width);

// The JSON result {"handles": [...]} of several new entities.
[[nodiscard]] plinwark_support::json::Value handles_result(const std::vector<plinwark_doc::Handle>& handles);

}  // namespace plinwark_engine::cmd::draw
