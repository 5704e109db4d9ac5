#pragma once
// The command table and the lookup of typed words in it.
//
// Every command, whether typed, picked from a menu, sent over the control
// channel or fed by a Lisp routine, is one record of a single process-wide
// list. The list is built once, on first use, from the records written out
// in the registry and from the record lists of the command modules, in a
// fixed module order; afterwards it is read without locks from any thread.
// Lookups are linear scans.

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd {

// The command table in table order, built on the first call.
[[nodiscard]] std::span<const CommandSpec> command_specs();

// Installs a table in place of the current one and answers the one it
// replaces. For tests, which install tables of their own and put the
// previous one back; the program itself never replaces the table. Records
// returned by find_command stay valid until the next installation.
std::vector<CommandSpec> set_command_specs(std::vector<CommandSpec> specs);

// The first record whose name equals the word after ASCII lower-casing
// (other bytes are compared as they are), or nullptr.
[[nodiscard]] const CommandSpec* find_command(std::string_view word);

// The command name a typed word stands for. Never fails:
// 1. the word ASCII lower-cased, when that is a command name (a name always
//    wins over any alias);
// 2. else the user alias store's entry for the lower-cased word, as stored
//    and unchecked;
// 3. else the name of the first record, in table order, with an alias equal
//    to the word, ASCII case ignored;
// 4. else the lower-cased word, which then names no command.
[[nodiscard]] std::string resolve_alias(std::string_view word);

// The factory of `refedit`: the select-then-run machine for that command,
// shown as "REFEDIT" and asking "Select reference".
[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_refedit(const Session& session);

}  // namespace plinwark_engine::cmd

namespace plinwark_engine::cmd::file::pgp {

// The process-wide user alias store: lower-case typed words mapped to the
// command text they stand for, loaded from the user's alias file. Every
// access takes the store's mutex.

// A copy of the command text the word maps to (keys compared byte for
// byte), or none.
[[nodiscard]] std::optional<std::string> user_alias(std::string_view lower_word);

// A copy of the whole store.
[[nodiscard]] std::map<std::string, std::string> user_aliases();

// Replaces the whole store and answers the previous contents.
std::map<std::string, std::string> set_user_aliases(std::map<std::string, std::string> aliases);

}  // namespace plinwark_engine::cmd::file::pgp
