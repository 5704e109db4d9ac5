#pragma once
// The typed forms of move, copy, rotate, scale and mirror.
//
// SelectThenM collects the objects (or takes the pick-first selection),
// asks for a base point and then for the second input of its kind, and
// applies one affine transform through transform_entities. Rotate and scale
// also take a reference angle or length, mirror asks whether to erase the
// sources, and copy keeps placing copies from the same base point until
// Enter or Exit. DisplaceM wraps it for move and copy and adds the
// "Displacement" way of giving the move as one vector.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/machines.hpp"
#include "cmd/modify/modify.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine::cmd::modify {

class SelectThenM final : public Interactive {
public:
    explicit SelectThenM(SelectThen::Action kind) { act_.action = kind; }

    [[nodiscard]] std::string_view name() const override;
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<EntityKind> preview(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<Drag> drag(Session& session, Vec2 cursor) const override;

    // The objects are chosen.
    [[nodiscard]] bool chosen() const { return phase_.finished; }
    // The base point (the first mirror point) is known.
    [[nodiscard]] bool has_base() const { return !points_.empty(); }
    [[nodiscard]] SelectThen::Action kind() const { return act_.action; }
    [[nodiscard]] const std::vector<Handle>& targets() const { return act_.handles; }

    // At most this many objects are drawn transformed in the preview.
    static constexpr std::size_t PREVIEW_LIMIT = 500;

private:
    std::expected<Step, EngineError> after_selection(Session& session, const Input& input);
    std::expected<Step, EngineError> answer_erase(Session& session, const Input& input);
    std::expected<Step, EngineError> scale_reference(Session& session, const Input& input);
    std::expected<Step, EngineError> rotate_reference(Session& session, const Input& input);
    std::expected<Step, EngineError> rotate_by(Session& session, double angle);
    std::expected<Step, EngineError> scale_step(Session& session, double factor);
    std::expected<Step, EngineError> finish_transform(Session& session, const Mat3& m, bool copy);
    // The transform for the cursor position, as the preview and the drag
    // draw it; none when the state draws nothing.
    [[nodiscard]] std::optional<Mat3> cursor_transform(Vec2 cursor) const;

    SelectThen act_;
    machines::SelectPhase phase_;
    std::vector<Vec2> points_;
    bool reference_ = false;
    bool by_points_ = false;
    bool erase_prompt_ = false;
    std::optional<double> ref_angle_;
    std::optional<Vec2> ref_point_;
    std::optional<double> ref_length_;
};

class DisplaceM final : public Interactive {
public:
    // `copy` makes the COPY machine, otherwise MOVE.
    explicit DisplaceM(bool copy) : inner_(copy ? SelectThen::Action::Copy : SelectThen::Action::Move) {}

    [[nodiscard]] std::string_view name() const override { return inner_.name(); }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override { return inner_.begin(session); }
    [[nodiscard]] std::vector<EntityKind> preview(Session& session, Vec2 cursor) const override;
    [[nodiscard]] std::optional<Drag> drag(Session& session, Vec2 cursor) const override;

private:
    SelectThenM inner_;
    bool displacement_ = false;
};

// STRETCH: objects chosen by crossing windows and polygons have their points
// inside those areas moved; objects chosen any other way move whole. The
// machine does its own picking so that it can keep the areas.
class StretchM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "STRETCH"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<EntityKind> preview(Session& session, Vec2 cursor) const override;

    [[nodiscard]] const StretchSelection& chosen() const { return chosen_; }

private:
    enum class State : std::uint8_t { Choose, Base, Displacement, Second };
    std::expected<Step, EngineError> choose(Session& session, const Input& input);
    std::expected<Step, EngineError> word(Session& session, std::string_view text);
    std::expected<Step, EngineError> apply(Session& session, Vec2 d);

    State state_ = State::Choose;
    StretchSelection chosen_;
    std::optional<snap::select::SelectMode> mode_;
    std::optional<Vec2> corner_;
    std::optional<Vec2> base_;
};

// BREAK: pick the object (the pick point is the first break point), then
// give the second break point.
class BreakM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "BREAK"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;

private:
    std::optional<std::pair<Handle, Vec2>> picked_;
    bool first_point_ = false;
};

// The drawing as it was before one change of a machine that changes the
// drawing several times in a run; its Undo puts it back.
using Kept = plinwark_support::Shared<plinwark_doc::Drawing>;

// Makes the kept drawing the active drawing again, keeping the header
// variables of the current one so that settings changed since survive.
std::expected<void, EngineError> restore_keeping_header(Session& session, const Kept& kept);

// FILLET and CHAMFER: two picks (or one 2D polyline) and the options kept
// in the header (TRIMMODE, FILLETRAD, CHAMMODE, CHAMFERA to CHAMFERD).
class FilletM final : public Interactive {
public:
    explicit FilletM(bool chamfer) : chamfer_(chamfer) {}

    [[nodiscard]] std::string_view name() const override { return chamfer_ ? "CHAMFER" : "FILLET"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;

    // Records the drawing before a finished corner, clears the first pick,
    // the polyline flag and the selection; goes on only with Multiple.
    Step next(Session& session, Kept before);

private:
    enum class Phase : std::uint8_t { Select, TrimOption, TrimMethod, ChamferLength, ChamferAngle };
    enum class Value : std::uint8_t { None, First, Second };
    std::expected<Step, EngineError> value(Session& session, const Input& input);
    std::expected<Step, EngineError> option(Session& session, const Input& input);
    std::expected<Step, EngineError> pick(Session& session, Vec2 point);

    std::optional<std::pair<Handle, Vec2>> first_;
    std::vector<Kept> made_;
    bool chamfer_ = false;
    bool polyline_ = false;
    bool multiple_ = false;
    Phase phase_ = Phase::Select;
    Value value_ = Value::None;
};

// OFFSET: a distance (typed, by two points or Through), then objects and
// side points until Exit; OFFSETDIST, OFFSETERASE and OFFSETLAYER persist.
class OffsetM final : public Interactive {
public:
    [[nodiscard]] std::string_view name() const override { return "OFFSET"; }
    [[nodiscard]] Prompt prompt(Session& session) const override;
    std::expected<Step, EngineError> input(Session& session, Input input) override;
    std::expected<Step, EngineError> begin(Session& session) override;
    [[nodiscard]] std::vector<EntityKind> preview(Session& session, Vec2 cursor) const override;

    // Stores a positive finite distance as OFFSETDIST and takes it.
    std::expected<void, EngineError> set_distance(Session& session, double d);

private:
    enum class Option : std::uint8_t { None, Erase, Layer };
    std::expected<Step, EngineError> option(Session& session, const Input& input);
    std::expected<Step, EngineError> distance(Session& session, const Input& input);
    std::expected<Step, EngineError> side(Session& session, Vec2 point);
    void select(Session& session);

    std::optional<double> distance_;
    std::optional<Vec2> first_point_;
    std::optional<Handle> selected_;
    std::vector<std::pair<Kept, Handle>> made_;
    bool through_ = false;
    bool multiple_ = false;
    Option option_ = Option::None;
};

// The normalised direction of a vector: atan2 into [0, 2*pi); 0 for a
// non-finite result.
[[nodiscard]] double direction_of(Vec2 v);

// What the modify machines share: a refusal whose text the session echoes
// while the prompt stays, and the point-or-Enter answer.
[[nodiscard]] inline std::unexpected<EngineError> refuse(std::string_view text) {
    return std::unexpected(EngineError::message(std::string(text)));
}
inline constexpr Accept POINT_ENTER{.point = true, .enter = true};

}  // namespace plinwark_engine::cmd::modify
