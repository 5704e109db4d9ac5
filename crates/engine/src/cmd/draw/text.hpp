#pragma once
// The single-line text command: one text from JSON parameters, or any
// number of lines placed one below the other.
//
// The start-point prompt's "Style" option asks for a text style by name
// (as the multiline text command's Style option does: "?" lists the
// styles); the choice applies to the lines of this command and leaves
// TEXTSTYLE as it is.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_doc::entity::HAlign;
using plinwark_doc::entity::VAlign;
using plinwark_geom::Vec2;

// The alignment codes of a justification word (L, C, R, A, M, F, TL ... BR,
// or LEFT, CENTER, RIGHT, ALIGN, MIDDLE, FIT), any ASCII letter case.
[[nodiscard]] std::optional<std::pair<HAlign, VAlign>> justify(std::string_view word);

// The text record in the given style (the current text style when none).
[[nodiscard]] plinwark_doc::EntityKind make_text(const Session& session, std::string text, HAlign halign, VAlign valign,
                                                 double x, double y, double height, double rotation,
                                                 std::optional<std::string> style = std::nullopt);

// `text`: {at, text, height?, rotation? (degrees), justify?}.
std::expected<plinwark_support::json::Value, EngineError> run_text(Session& session,
                                                                   const plinwark_support::json::Value& params);

class TextM final : public Interactive {
public:
    explicit TextM(bool single = false) : single_(single) {}

    [[nodiscard]] std::string_view name() const override { return "TEXT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

    [[nodiscard]] std::uint64_t count() const { return count_; }
    [[nodiscard]] const std::optional<std::string>& style() const { return style_; }

private:
    std::optional<Vec2> start_;
    std::optional<double> height_;
    std::optional<double> rotation_;
    std::optional<std::string> style_;
    std::uint64_t count_ = 0;
    HAlign halign_ = HAlign::Left;
    VAlign valign_ = VAlign::Baseline;
    bool await_justify_ = false;
    bool await_style_ = false;
    bool single_ = false;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_text_machine(const Session& session);

}  // namespace plinwark_engine::cmd::draw
