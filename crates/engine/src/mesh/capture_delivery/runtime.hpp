#pragma once
// The captured-scan delivery runtime as the session's capture gate sees it:
// one small interface between the gate and what adds a delivered scan to a
// drawing (the journal, its worker, the agent's authorization and the
// acknowledgement records). The session checks every state around these
// calls; the runtime does the work.
//
// This build has no capture agent: its runtime (unavailable()) refuses to
// begin a delivery and has nothing to interrupt.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/error.hpp"

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::mesh::capture_delivery {

// A reservation not begun within this time, and a delivery not settled
// within this time, are interrupted when the gate is next consulted; a
// runtime that failed to interrupt returns to idle after the same bound.
inline constexpr std::chrono::seconds RESERVATION_BOUND{30};
inline constexpr std::chrono::seconds DELIVERY_BOUND{120};
// Echoed when a bound ends a delivery.
inline constexpr std::string_view STOPPED = "Adding the scan was stopped; the scan is kept and can be added again.";

// The frozen source of a delivery: its delivery record as encoded.
struct Source {
    std::string record;
};

// Who asks, passed through to the agent's authorization.
struct AgentContext {
    std::string agent;
    bool flag = false;
};

// The result of a delivery operation.
struct Settlement {
    enum class Kind : std::uint8_t { Acknowledgement, Replacement, Nothing };
    std::uint64_t operation = 0;
    Kind kind = Kind::Nothing;
    // For a replacement: the document's prepared new state.
    std::shared_ptr<DocState> replacement;
};

enum class Admission : std::uint8_t { Acknowledged, Applied, NotApplied };

// A settlement the session refused, handed back to the caller.
struct SettlementFailure {
    EngineError error;
    Settlement settlement;
};

class Runtime {
public:
    virtual ~Runtime() = default;
    // Starts the delivery on the active document; its operation number.
    virtual std::expected<std::uint64_t, EngineError> begin(Session& session, const Source& source,
                                                            const AgentContext& context) = 0;
    // Stops the given operation (none: only a reservation), keeping the scan.
    virtual std::expected<void, EngineError> interrupt(Session& session, std::optional<std::uint64_t> operation) = 0;
    // Authorizes and builds the acknowledgement of a delivery for the drawing.
    virtual std::expected<void, EngineError> acknowledge(const plinwark_doc::Drawing& drawing,
                                                         const AgentContext& context) = 0;
};

// The runtime of this build.
[[nodiscard]] std::shared_ptr<Runtime> unavailable();

}  // namespace plinwark_engine::mesh::capture_delivery
