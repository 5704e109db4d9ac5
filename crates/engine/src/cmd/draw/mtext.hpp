#pragma once
// The multiline text command: one multiline text from JSON parameters, or
// a frame picked by two corners (or a width) and the text typed line by
// line.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/mtext_opts.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::draw {

using plinwark_geom::Vec2;

// `mtext`: {at, text, height?, width?, attach? | justify?, rotation?,
// style?, lineSpacing?, lineSpacingExact?, list and paragraph options,
// columns?}.
std::expected<plinwark_support::json::Value, EngineError> run_mtext(Session& session,
                                                                    const plinwark_support::json::Value& params);

class MTextM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "MTEXT"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<plinwark_doc::entity::EntityKind> preview(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<MTextEditState> editing_mtext(Session& session) const override;

    // The record an in-place editor shows over the frame: the frame with
    // empty contents; none before the frame is set or during an option.
    [[nodiscard]] std::optional<plinwark_doc::entity::MText> frame_record() const;

    [[nodiscard]] const mtext_opts::MTextOpts& opts() const { return opts_; }

private:
    [[nodiscard]] bool frame_set() const { return first_ && (second_ || opts_.width); }

    std::optional<Vec2> first_;
    std::optional<Vec2> second_;
    mtext_opts::MTextOpts opts_;
    std::vector<std::string> lines_;
    std::optional<mtext_opts::MTextAsk> ask_;
};

std::expected<std::unique_ptr<Interactive>, EngineError> make_mtext(const Session& session);

}  // namespace plinwark_engine::cmd::draw
