#pragma once
// What the spline command's JSON form and machine share: the fit options
// read from JSON, the drawing's default knot parameterization, the
// conversion of polylines into fitted splines, and the machine's
// sub-prompts (knots, end tangents, tolerance, polyline selection).

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "cmd/machines.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::spline_opts {

using plinwark_geom::Vec2;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;

// Most fit points a converted polyline may have.
inline constexpr std::size_t MAX_FIT_POINTS = 20000;

// "Chord", "Square root" or "Uniform".
[[nodiscard]] std::string_view knot_label(KnotParam k);

// The fit options of a JSON request: knots, tolerance, start and end
// tangents.
[[nodiscard]] std::expected<FitOptions, EngineError> json_options(const Session& session,
                                                                  const plinwark_support::json::Value& params);
// SPLKNOTS of the active drawing; Chord when unusable.
[[nodiscard]] KnotParam current_knots(const Session& session);
// The spline fitted through a polyline's vertices, or why it cannot be.
[[nodiscard]] std::expected<Spline, std::string_view> polyline_spline(const plinwark_doc::EntityKind& kind,
                                                                      const FitOptions& options);
// `spline` {object: handle | true, ...}: converts polylines in place and
// answers {"handles": [...]}.
std::expected<plinwark_support::json::Value, EngineError> run_object(Session& session,
                                                                     const plinwark_support::json::Value& params);
// "The object is on a locked layer."
[[nodiscard]] EngineError other();

// A sub-prompt of the spline machine.
struct SplineAsk {
    struct Object {
        machines::SelectPhase phase;
    };
    struct Knots {};
    struct StartTangent {};
    struct EndTangent {};
    struct Tolerance {};
    std::variant<Object, Knots, StartTangent, EndTangent, Tolerance> q;

    // What a sub-prompt's input leads to.
    enum class Outcome : std::uint8_t { Stay, Closed, Finish, Ended };

    // The sub-prompt a keyword opens; none for any other text.
    [[nodiscard]] static std::optional<SplineAsk> from_keyword(std::string_view keyword);
    [[nodiscard]] Prompt prompt(const FitOptions& options, const std::vector<Vec2>& points) const;
    std::expected<Outcome, EngineError> input(Session& session, const Input& input, FitOptions& options,
                                              const std::vector<Vec2>& points);
};

}  // namespace plinwark_engine::cmd::spline_opts
