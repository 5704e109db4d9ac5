// The exchange module's records. All need an open drawing; none has a
// shortcut, a machine or the transparent flag; only import modifies.
//
// The records in table order, with what each one runs:
//   import    run_import (DXF or DWG into the drawing)   -- missing
//   export    run_export                                  -- missing
//   preview   run_preview                                 -- missing
//   publish   run_publish                                 -- missing
//   pdfbook   run_pdfbook                                 -- missing
//   attach, share, 3dorbit: refuse with their fixed texts    built
// A record enters the list with its run function, so the list holds the
// built records only, in their table order.

#include "cmd/exchange.hpp"

#include <expected>

#include "plinwark_engine/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::exchange {

namespace {

using Json = plinwark_support::json::Value;

std::expected<Json, EngineError> run_attach(Session&, const Json&) {
    return std::unexpected(EngineError::message(
        "ATTACH is not available yet: raster images and PDF/DWF/DGN underlays can't be shown yet"));
}

std::expected<Json, EngineError> run_share(Session&, const Json&) {
    return std::unexpected(EngineError::message(
        "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the drawing and "
        "send the file"));
}

std::expected<Json, EngineError> run_3dorbit(Session&, const Json&) {
    return std::unexpected(EngineError::message(
        "Use 3D Solid mode and its Orbit camera control; the interactive 3DORBIT command is not available yet"));
}

CommandSpec refusing(std::string_view name, std::string_view title, std::vector<std::string_view> aliases,
                     CommandSpec::Run run) {
    return {.name = name,
            .title = title,
            .aliases = std::move(aliases),
            .params = "not available yet",
            .available = &has_doc,
            .run = run};
}

}  // namespace

std::vector<CommandSpec> specs() {
    return {
        refusing("attach", "Attach", {}, &run_attach),
        refusing("share", "Share", {}, &run_share),
        refusing("3dorbit", "Orbit", {"3do", "orbit"}, &run_3dorbit),
    };
}

}  // namespace plinwark_engine::cmd::exchange
