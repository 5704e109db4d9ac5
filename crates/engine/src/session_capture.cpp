// The session's capture gate and the six operations around a captured-scan
// delivery: reserve against the active document's exact state, begin only
// when nothing changed since, settle against the document it began on, and
// interrupt.
//
// The gate never locks the user out for good: only a live reservation or
// runtime operation closes it, each for a bounded time. A runtime call that
// fails by unwinding is reported and what it left is ended through the
// runtime's interrupt; a reservation not begun within RESERVATION_BOUND and
// a delivery not settled within DELIVERY_BOUND are interrupted when the gate
// is next consulted. A runtime that cannot even interrupt returns to idle
// after the same bound. A late settlement then finds no operation and is
// refused, so nothing stale is applied.

#include <atomic>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "mesh/capture_delivery/runtime.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/log.hpp"

namespace plinwark_engine {

namespace cd = mesh::capture_delivery;

namespace mesh::capture_delivery {

namespace {

class Unavailable final : public Runtime {
public:
    std::expected<std::uint64_t, EngineError> begin(Session& /*session*/, const Source& /*source*/,
                                                    const AgentContext& /*context*/) override {
        return std::unexpected(EngineError::not_available(
            "capture.delivery", "Captured scans can't be added in this build: no capture agent is available."));
    }
    std::expected<void, EngineError> interrupt(Session& /*session*/,
                                               std::optional<std::uint64_t> /*operation*/) override {
        return {};
    }
    std::expected<void, EngineError> acknowledge(const plinwark_doc::Drawing& /*drawing*/,
                                                 const AgentContext& /*context*/) override {
        return std::unexpected(EngineError::not_available("capture.delivery", "no capture agent is available."));
    }
};

}  // namespace

std::shared_ptr<Runtime> unavailable() { return std::make_shared<Unavailable>(); }

}  // namespace mesh::capture_delivery

namespace {

constexpr std::string_view MESH = "mesh";
constexpr std::string_view DELIVERY_PENDING = "Finish confirming the current captured scan first";
constexpr std::string_view GATES_EXHAUSTED = "Captured scan operation frontier exhausted";
constexpr std::string_view OTHER_RESERVATION = "Captured scan claim targets another reservation";
constexpr std::string_view RESERVATION_CHANGED = "Reserved captured scan changed";
constexpr std::string_view OTHER_OPERATION = "Captured scan result targets another runtime operation";
constexpr std::string_view TOOL_BUSY = "Finish the current tool before adding a scan.";
constexpr std::string_view MESH_DISABLED = "Mesh editing requires Model space outside block/reference editing";
constexpr std::string_view AUTHORIZATION_FAILED =
    "Project authorization could not be confirmed. The scan is preserved.";

// Asks the runtime (the unavailable one when none is set) to stop the
// running delivery; false when it could not or failed.
bool interrupt_runtime(Session& session, std::shared_ptr<cd::Runtime>& slot, const CaptureRuntime& rt) {
    if (!slot) slot = cd::unavailable();
    const std::shared_ptr<cd::Runtime> runtime = slot;
    const std::optional<std::uint64_t> number =
        rt.operation ? std::optional<std::uint64_t>(rt.operation->number) : std::nullopt;
    try {
        return runtime->interrupt(session, number).has_value();
    } catch (...) {
        return false;
    }
}

// Gate numbers, unique in the process.
std::atomic<std::uint64_t> NEXT_GATE{1};

std::optional<std::uint64_t> take_gate() {
    std::uint64_t n = NEXT_GATE.load(std::memory_order_relaxed);
    while (n != std::numeric_limits<std::uint64_t>::max()) {
        if (NEXT_GATE.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) return n;
    }
    return std::nullopt;
}

EngineError mesh_bad(std::string_view message) {
    return EngineError::invalid_params(std::string(MESH), std::string(message));
}

std::string what_of(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

void Session::set_capture_delivery_runtime(std::unique_ptr<cd::Runtime> runtime) {
    capture_delivery_ = std::move(runtime);
}

void Session::recover_capture(std::string_view what) {
    CaptureRuntime& rt = capture_;
    rt.interrupted = true;
    rt.interrupted_since = capture_clock_();
    plinwark_support::log::log(plinwark_support::log::Level::Error, "plinwark_engine",
                               fmt::format("captured scan delivery failed: {}", what));
    const bool ended = interrupt_runtime(*this, capture_delivery_, rt);
    if (!ended) return;  // the flag ends with its bound
    rt.operation.reset();
    rt.operation_since.reset();
    rt.reservation.reset();
    rt.reservation_since.reset();
    rt.interrupted = false;
    rt.interrupted_since.reset();
}

bool Session::release_stale_capture() {
    CaptureRuntime& rt = capture_;
    if (rt.idle()) return false;
    const auto now = capture_clock_();
    if (rt.reservation && !rt.reservation_since) rt.reservation_since = now;
    if (rt.operation && !rt.operation_since) rt.operation_since = now;
    if (rt.interrupted && !rt.interrupted_since) rt.interrupted_since = now;

    const bool reservation_stale = rt.reservation && now - *rt.reservation_since >= cd::RESERVATION_BOUND;
    const bool operation_stale = rt.operation && now - *rt.operation_since >= cd::DELIVERY_BOUND;
    if (reservation_stale || operation_stale) {
        const bool ended = interrupt_runtime(*this, capture_delivery_, rt);
        // Stale parts end either way; when the runtime could not stop them
        // the flag keeps the gate closed for one more bound.
        if (reservation_stale) {
            rt.reservation.reset();
            rt.reservation_since.reset();
        }
        if (operation_stale) {
            rt.operation.reset();
            rt.operation_since.reset();
        }
        if (!ended && !rt.interrupted) {
            rt.interrupted = true;
            rt.interrupted_since = now;
        }
        echo(cd::STOPPED);
    }
    if (rt.interrupted && !rt.operation && !rt.reservation && now - *rt.interrupted_since >= cd::DELIVERY_BOUND) {
        rt.interrupted = false;
        rt.interrupted_since.reset();
    }
    return !rt.idle();
}

bool Session::capture_gate_closed() { return release_stale_capture(); }

std::expected<void, EngineError> Session::require_capture_delivery_idle() const {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    return {};
}

std::expected<void, EngineError> Session::require_capture_delivery_idle() {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    return {};
}

std::expected<void, EngineError> Session::require_capture_delivery_source_idle() {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    bool busy = running_.has_value() || suspended_.has_value() || script_running_ || lisp_running_;
    for (const DocState& d : documents_) {
        if (d.block_edit || d.drawing->refedit) busy = true;
    }
    if (busy) return std::unexpected(EngineError::not_available("capture.delivery", std::string(TOOL_BUSY)));
    return {};
}

std::expected<std::uint64_t, EngineError> Session::reserve_capture_delivery(const cd::Source& source) {
    if (capture_gate_closed()) return std::unexpected(mesh_bad(DELIVERY_PENDING));
    if (auto idle = require_capture_delivery_source_idle(); !idle) return std::unexpected(idle.error());
    const DocState* doc = active_doc();
    if (doc != nullptr && (doc->space.kind != plinwark_doc::Space::Kind::Model || doc->active_vp)) {
        return std::unexpected(EngineError::not_available("capture.delivery", std::string(MESH_DISABLED)));
    }
    const auto gate = take_gate();
    if (!gate) return std::unexpected(mesh_bad(GATES_EXHAUSTED));
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    capture_.reservation = CaptureReservation{source.record, doc->drawing, *gate, doc->revision, doc->uid};
    capture_.reservation_since = capture_clock_();
    return *gate;
}

std::expected<std::uint64_t, EngineError> Session::begin_reserved_capture_delivery(std::uint64_t gate,
                                                                                   const cd::Source& source,
                                                                                   const cd::AgentContext& context) {
    release_stale_capture();
    CaptureRuntime& rt = capture_;
    if (!rt.reservation || rt.reservation->gate != gate) return std::unexpected(mesh_bad(OTHER_RESERVATION));
    const DocState* doc = active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    const CaptureReservation& reserved = *rt.reservation;
    if (doc->uid != reserved.uid || doc->revision != reserved.revision || !ptr_eq(doc->drawing, reserved.drawing) ||
        reserved.record != source.record) {
        return std::unexpected(mesh_bad(RESERVATION_CHANGED));
    }
    const std::uint64_t uid = doc->uid;
    const std::uint64_t revision = doc->revision;
    const plinwark_support::Shared<plinwark_doc::Drawing> drawing = doc->drawing;
    rt.reservation.reset();
    rt.reservation_since.reset();
    if (!capture_delivery_) capture_delivery_ = cd::unavailable();
    const std::shared_ptr<cd::Runtime> runtime = capture_delivery_;
    std::expected<std::uint64_t, EngineError> begun = std::unexpected(EngineError::no_document());
    try {
        begun = runtime->begin(*this, source, context);
    } catch (...) {
        const std::string what = what_of(std::current_exception());
        recover_capture(what);
        return std::unexpected(EngineError::internal("capture.delivery", what));
    }
    if (!begun) return begun;
    rt.operation = CaptureOperation{uid, revision, drawing, *begun};
    rt.operation_since = capture_clock_();
    return begun;
}

std::expected<cd::Admission, cd::SettlementFailure> Session::settle_capture_delivery(cd::Settlement settlement,
                                                                                     const cd::AgentContext& context) {
    release_stale_capture();
    CaptureRuntime& rt = capture_;
    if (!rt.operation || rt.operation->number != settlement.operation) {
        return std::unexpected(cd::SettlementFailure{mesh_bad(OTHER_OPERATION), std::move(settlement)});
    }
    const CaptureOperation op = *rt.operation;
    auto finish = [&](cd::Admission admission) {
        rt.operation.reset();
        rt.operation_since.reset();
        return admission;
    };
    try {
        DocState* doc = nullptr;
        std::size_t index = 0;
        for (std::size_t i = 0; i < documents_.size(); ++i) {
            if (documents_[i].uid == op.uid) {
                doc = &documents_[i];
                index = i;
            }
        }
        if (doc == nullptr || doc->revision != op.revision || !ptr_eq(doc->drawing, op.drawing)) {
            return finish(cd::Admission::NotApplied);
        }
        if (!capture_delivery_) capture_delivery_ = cd::unavailable();
        const std::shared_ptr<cd::Runtime> runtime = capture_delivery_;
        switch (settlement.kind) {
            case cd::Settlement::Kind::Acknowledgement: {
                std::expected<void, EngineError> ack;
                try {
                    ack = runtime->acknowledge(*doc->drawing, context);
                } catch (...) {
                    ack = std::unexpected(EngineError::message(std::string(AUTHORIZATION_FAILED)));
                }
                return finish(ack ? cd::Admission::Acknowledged : cd::Admission::NotApplied);
            }
            case cd::Settlement::Kind::Replacement: {
                if (!settlement.replacement || doc->revision == std::numeric_limits<std::uint64_t>::max()) {
                    return finish(cd::Admission::NotApplied);
                }
                DocState next = std::move(*settlement.replacement);
                next.views = doc->views;
                next.view_history = doc->view_history;
                next.revision = doc->revision + 1;
                documents_[index] = std::move(next);
                return finish(cd::Admission::Applied);
            }
            case cd::Settlement::Kind::Nothing:
                break;
        }
        return finish(cd::Admission::NotApplied);
    } catch (...) {
        recover_capture(what_of(std::current_exception()));
        return std::unexpected(cd::SettlementFailure{EngineError::internal("capture.delivery", "panic"),
                                                     cd::Settlement{settlement.operation, settlement.kind, nullptr}});
    }
}

std::expected<void, EngineError> Session::interrupt_capture_delivery(const cd::AgentContext& /*context*/) {
    CaptureRuntime& rt = capture_;
    if (!capture_delivery_) capture_delivery_ = cd::unavailable();
    const std::shared_ptr<cd::Runtime> runtime = capture_delivery_;
    const std::optional<std::uint64_t> number =
        rt.operation ? std::optional<std::uint64_t>(rt.operation->number) : std::nullopt;
    std::expected<void, EngineError> result;
    try {
        result = runtime->interrupt(*this, number);
    } catch (...) {
        const std::string what = what_of(std::current_exception());
        rt.interrupted = true;
        rt.interrupted_since = capture_clock_();
        return std::unexpected(EngineError::internal("capture.delivery", what));
    }
    if (result) {
        rt.operation.reset();
        rt.operation_since.reset();
        rt.reservation.reset();
        rt.reservation_since.reset();
    }
    return result;
}

}  // namespace plinwark_engine
