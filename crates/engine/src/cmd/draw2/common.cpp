// Shared pieces of the further drawing commands.

#include "cmd/draw2/common.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "cmd/draw/common.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw2 {

std::string four(double v) { return fmt::format("{:.4f}", v); }

double angle_of(Vec2 v) {
    constexpr double TAU = 2.0 * std::numbers::pi;
    double a = std::atan2(v.y, v.x);
    if (!std::isfinite(a)) return 0.0;
    if (a < 0.0) a += TAU;
    if (a >= TAU) a = 0.0;
    return a;
}

std::optional<double> header_real(const Session& session, std::string_view name) {
    const double v = draw::header_number(session, name, std::nan(""));
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::expected<void, EngineError> edit_entity(Session& session, plinwark_doc::Handle handle,
                                             const std::function<void(plinwark_doc::Entity&)>& edit) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
    auto d = session.doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    const std::optional<plinwark_doc::Space> space = (*d)->space_of(handle);
    plinwark_doc::store::EntityStore* store = space ? (*d)->space_mut(*space) : nullptr;
    if (store == nullptr || !store->modify(handle, [&](plinwark_doc::Entity& e) { edit(e); })) {
        return std::unexpected(EngineError::message("no such object"));
    }
    return {};
}

std::expected<void, EngineError> set_header_real(Session& session, std::string_view name, double value) {
    return draw::remember(session, name, plinwark_doc::header::HVal::real(value));
}

}  // namespace plinwark_engine::cmd::draw2
