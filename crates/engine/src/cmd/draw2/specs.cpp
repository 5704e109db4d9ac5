// The further drawing commands' records and the small functions their run
// functions share.

#include <cmath>
#include <utility>

#include "cmd/draw.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"

namespace plinwark_engine::cmd::draw2 {

Json added(Handle handle) { return draw::added(handle); }

EngineError other(std::string text) { return EngineError::message(std::move(text)); }

std::optional<double> direction_param(const Json& params) {
    if (!params.is_object()) return std::nullopt;
    const Json* v = params.find("direction");
    if (v == nullptr) return std::nullopt;
    if (v->is_number()) {
        const double d = v->as_double();
        if (!std::isfinite(d)) return std::nullopt;
        return d * DEG;
    }
    if (!v->is_array() && !v->is_object()) return std::nullopt;
    const std::optional<Vec2> vec = point_value(*v);
    if (!vec || !(vec->len() > 1e-12)) return std::nullopt;
    return angle_of(*vec);
}

namespace {

// A record of this module: it needs an open drawing, modifies it, has a
// machine and no shortcut.
CommandSpec entry(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                  std::vector<std::string_view> aliases, std::string_view params, CommandSpec::Factory factory,
                  CommandSpec::Run run) {
    return {.name = name,
            .title = title,
            .menu = std::move(menu),
            .aliases = std::move(aliases),
            .params = params,
            .interactive = factory,
            .available = &has_doc,
            .run = run,
            .modifies = true};
}

}  // namespace

std::vector<CommandSpec> specs() {
    std::vector<CommandSpec> out;
    (void)&entry;
    return out;
}

}  // namespace plinwark_engine::cmd::draw2
