#pragma once
// The record description of a command's information, for the files that
// write its JSON form or test it.

#include "plinwark_engine/cmd/spec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd {

constexpr auto describe(plinwark_support::json::Tag<CommandInfo>) {
    namespace json = plinwark_support::json;
    return json::record<CommandInfo>(
        "CommandInfo", json::field("id", &CommandInfo::id), json::field("label", &CommandInfo::label),
        json::field("menu", &CommandInfo::menu), json::field("shortcut", &CommandInfo::shortcut),
        json::field("aliases", &CommandInfo::aliases), json::field("params", &CommandInfo::params),
        json::field("interactive", &CommandInfo::interactive), json::field("enabled", &CommandInfo::enabled),
        json::field("disabledReason", &CommandInfo::disabled_reason).omit_if_none());
}

}  // namespace plinwark_engine::cmd
