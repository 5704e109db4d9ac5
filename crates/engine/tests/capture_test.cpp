// The captured-scan delivery gate through the session: reserving, beginning,
// settling and interrupting against a scripted runtime, and the bounded
// release that keeps the gate from closing for good.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "mesh/capture_delivery/runtime.hpp"
#include "plinwark_engine/autosave.hpp"
#include "plinwark_engine/session.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace capture_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace cd = plinwark_engine::mesh::capture_delivery;
using pe::testing::session_with_drawing;
using namespace std::chrono_literals;

const std::string CAPTURE_BUSY =
    "command `capture.delivery` is not available right now: Adding scan\xE2\x80\xA6 Please wait before editing, "
    "saving or closing.";

// What the scripted runtime does and saw.
struct Script {
    bool panic_in_begin = false;
    bool interrupt_fails = false;
    std::uint64_t next_operation = 7;
    int begins = 0;
    int interrupts = 0;
};

class FakeRuntime final : public cd::Runtime {
public:
    explicit FakeRuntime(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    std::expected<std::uint64_t, pe::EngineError> begin(pe::Session&, const cd::Source&,
                                                        const cd::AgentContext&) override {
        ++script_->begins;
        if (script_->panic_in_begin) throw std::runtime_error("scripted panic");
        return script_->next_operation++;
    }
    std::expected<void, pe::EngineError> interrupt(pe::Session&, std::optional<std::uint64_t>) override {
        ++script_->interrupts;
        if (script_->interrupt_fails) throw std::runtime_error("scripted interrupt failure");
        return {};
    }
    std::expected<void, pe::EngineError> acknowledge(const pd::Drawing&, const cd::AgentContext&) override {
        return {};
    }

private:
    std::shared_ptr<Script> script_;
};

// A session with a drawing, a scripted runtime and a clock the test moves.
struct Fixture {
    pe::Session s = session_with_drawing();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point{} + 1000s);

    Fixture() {
        s.set_capture_delivery_runtime(std::make_unique<FakeRuntime>(script));
        s.set_capture_clock([clock = now] { return *clock; });
    }
    void advance(std::chrono::seconds by) { *now += by; }
    bool line_works() {
        const auto count = s.drawing()->model.len();
        auto r = s.cmdline("line 0,0 10,0 \r\n");
        return r.has_value() && s.drawing()->model.len() == count + 1;
    }
    bool autosave_plans() {
        pe::autosave::Autosaver saver("1-a");
        return !saver.plan_with(s, 10, "/f", 1.0, true).empty();
    }
};

const cd::Source SOURCE{"delivery record"};
const cd::AgentContext AGENT{"agent", false};

TEST(CaptureGate, AReservationHoldsEditsAndFurtherReservations) {
    Fixture f;
    const auto before = f.s.active_doc()->drawing;
    const auto gate = f.s.reserve_capture_delivery(SOURCE);
    ASSERT_TRUE(gate);
    EXPECT_TRUE(f.s.capture_gate_closed());
    auto again = f.s.reserve_capture_delivery(SOURCE);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(),
              "invalid parameters for `mesh`: Finish confirming the current captured scan first");
    auto line = f.s.start("line");
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error().message(), CAPTURE_BUSY);
    EXPECT_TRUE(ptr_eq(f.s.active_doc()->drawing, before));
    EXPECT_EQ(f.s.capture_runtime().reservation->gate, *gate);

    pe::autosave::Autosaver saver("1-a");
    EXPECT_EQ(saver.tick(f.s), std::optional<std::chrono::duration<double>>(250ms));
    EXPECT_TRUE(saver.plan_with(f.s, 10, "/f", 1.0, true).empty());
}

TEST(CaptureGate, BeginChecksTheReservedStateExactly) {
    Fixture f;
    const auto gate = f.s.reserve_capture_delivery(SOURCE).value();
    struct Case {
        std::uint64_t gate;
        cd::Source source;
        const char* message;
    };
    const Case cases[] = {
        {gate + 1, SOURCE, "invalid parameters for `mesh`: Captured scan claim targets another reservation"},
        {gate, cd::Source{"delivery recorD"}, "invalid parameters for `mesh`: Reserved captured scan changed"},
    };
    for (const auto& c : cases) {
        auto r = f.s.begin_reserved_capture_delivery(c.gate, c.source, AGENT);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_TRUE(f.s.capture_runtime().reservation.has_value());
    }
    EXPECT_EQ(f.script->begins, 0);
    auto op = f.s.begin_reserved_capture_delivery(gate, SOURCE, AGENT);
    ASSERT_TRUE(op);
    EXPECT_EQ(*op, 7U);
    EXPECT_FALSE(f.s.capture_runtime().reservation.has_value());
    EXPECT_TRUE(f.s.capture_gate_closed());

    auto settled =
        f.s.settle_capture_delivery(cd::Settlement{7, cd::Settlement::Kind::Acknowledgement, nullptr}, AGENT);
    ASSERT_TRUE(settled);
    EXPECT_EQ(*settled, cd::Admission::Acknowledged);
    EXPECT_FALSE(f.s.capture_gate_closed());
}

TEST(CaptureGate, ARevisionRiseChangesTheReservation) {
    Fixture f;
    const auto gate = f.s.reserve_capture_delivery(SOURCE).value();
    f.s.touch();
    auto r = f.s.begin_reserved_capture_delivery(gate, SOURCE, AGENT);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `mesh`: Reserved captured scan changed");
}

TEST(CaptureGate, APanicInBeginIsReportedAndOpensTheGate) {
    Fixture f;
    f.script->panic_in_begin = true;
    const auto gate = f.s.reserve_capture_delivery(SOURCE).value();
    auto r = f.s.begin_reserved_capture_delivery(gate, SOURCE, AGENT);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("scripted panic"), std::string::npos) << r.error().message();
    EXPECT_EQ(f.script->interrupts, 1);
    EXPECT_FALSE(f.s.capture_gate_closed());
    EXPECT_TRUE(f.line_works());
    EXPECT_TRUE(f.autosave_plans());
}

TEST(CaptureGate, AReservationLeftTooLongIsStoppedWhereTheGateIsConsulted) {
    Fixture f;
    ASSERT_TRUE(f.s.reserve_capture_delivery(SOURCE));
    f.advance(29s);
    EXPECT_TRUE(f.s.capture_gate_closed());
    EXPECT_FALSE(f.line_works());
    f.advance(2s);
    EXPECT_TRUE(f.line_works());
    EXPECT_EQ(f.script->interrupts, 1);
    EXPECT_NE(std::find(f.s.history().begin(), f.s.history().end(), std::string(cd::STOPPED)), f.s.history().end());
    EXPECT_TRUE(f.autosave_plans());
}

TEST(CaptureGate, ADeliveryNotSettledInTimeEndsAndALateSettlementIsRefused) {
    Fixture f;
    const auto gate = f.s.reserve_capture_delivery(SOURCE).value();
    ASSERT_TRUE(f.s.begin_reserved_capture_delivery(gate, SOURCE, AGENT));
    f.advance(119s);
    EXPECT_TRUE(f.s.capture_gate_closed());
    f.advance(1s);
    EXPECT_FALSE(f.s.capture_gate_closed());
    auto late = f.s.settle_capture_delivery(cd::Settlement{7, cd::Settlement::Kind::Nothing, nullptr}, AGENT);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().error.message(),
              "invalid parameters for `mesh`: Captured scan result targets another runtime operation");
    EXPECT_EQ(late.error().settlement.operation, 7U);
}

TEST(CaptureGate, ARuntimeThatCannotInterruptReturnsToIdleAfterTheBound) {
    Fixture f;
    f.script->interrupt_fails = true;
    ASSERT_TRUE(f.s.reserve_capture_delivery(SOURCE));
    f.advance(31s);
    EXPECT_TRUE(f.s.capture_gate_closed());
    EXPECT_FALSE(f.s.capture_runtime().reservation.has_value());
    f.advance(119s);
    EXPECT_TRUE(f.s.capture_gate_closed());
    f.advance(1s);
    EXPECT_FALSE(f.s.capture_gate_closed());
    EXPECT_TRUE(f.line_works());
}

TEST(CaptureGate, ReservingNeedsAnIdleSession) {
    Fixture f;
    ASSERT_TRUE(f.s.start("line"));
    auto r = f.s.reserve_capture_delivery(SOURCE);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "command `capture.delivery` is not available right now: Finish the current tool before adding a scan.");
    EXPECT_FALSE(f.s.capture_gate_closed());
}

TEST(CaptureGate, ThisBuildsRuntimeRefusesToBegin) {
    auto s = session_with_drawing();
    const auto gate = s.reserve_capture_delivery(SOURCE).value();
    auto r = s.begin_reserved_capture_delivery(gate, SOURCE, AGENT);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().get<pe::EngineError::NotAvailable>(), nullptr);
    EXPECT_FALSE(s.capture_gate_closed());
}

}  // namespace

}  // namespace capture_test
