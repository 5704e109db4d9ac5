#include "plinwark_engine/error.hpp"

namespace plinwark_engine {

std::string EngineError::message() const {
    struct Show {
        std::string operator()(const UnknownCommand& e) const { return fmt::format("unknown command `{}`", e.word); }
        std::string operator()(const NotAvailable& e) const {
            return fmt::format("command `{}` is not available right now: {}", e.command, e.reason);
        }
        std::string operator()(const InvalidParams& e) const {
            return fmt::format("invalid parameters for `{}`: {}", e.command, e.detail);
        }
        std::string operator()(const NoDocument&) const { return "no active document"; }
        std::string operator()(const Message& e) const { return e.text; }
        std::string operator()(const Internal& e) const {
            return fmt::format("internal error in `{}` (the drawing was kept as it was): {}", e.command, e.detail);
        }
    };
    return std::visit(Show{}, v_);
}

}  // namespace plinwark_engine
