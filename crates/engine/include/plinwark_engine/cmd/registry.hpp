#pragma once
// The command table and the lookup of typed words in it.
//
// Every command, whether typed, picked from a menu, sent over the control
// channel or fed by a Lisp routine, is one record of the command table. The
// program's table is built once, on first use, from the records written out
// in the registry and from the record lists of the command modules, in a
// fixed module order; afterwards it never changes and is read without locks
// from any thread. A Registry, owned by the session's environment, holds the
// table its session looks words up in (the program's, unless a test gave it
// one of its own) and the user alias store. Lookups are linear scans.

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd::file::pgp {

// The user alias store: lower-case typed words mapped to the command text
// they stand for, loaded from the user's alias file. Every access takes the
// store's mutex.
class AliasStore {
public:
    // A copy of the command text the word maps to (keys compared byte for
    // byte), or none.
    [[nodiscard]] std::optional<std::string> user_alias(std::string_view lower_word) const;

    // A copy of the whole store.
    [[nodiscard]] std::map<std::string, std::string> user_aliases() const;

    // Replaces the whole store and answers the previous contents.
    std::map<std::string, std::string> set_user_aliases(std::map<std::string, std::string> aliases);

private:
    mutable std::mutex mutex_;
    // std::less<> so that a lookup takes the word without copying it.
    std::map<std::string, std::string, std::less<>> aliases_;
};

}  // namespace plinwark_engine::cmd::file::pgp

namespace plinwark_engine::cmd {

// The program's command table in table order, built on the first call.
[[nodiscard]] std::span<const CommandSpec> command_specs();

class Registry {
public:
    // A table shared between registries; records stay where they are as long
    // as one registry or caller holds the table.
    using Table = std::shared_ptr<const std::vector<CommandSpec>>;

    // A registry over the program's table, with no user alias.
    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The table in table order.
    [[nodiscard]] std::span<const CommandSpec> command_specs() const { return *table_; }

    // The table looked up, and replacing it: tests install tables of their
    // own (the program never does). Records returned by find_command stay
    // valid while the table they come from is held.
    [[nodiscard]] const Table& table() const { return table_; }
    void set_table(Table table);
    void set_command_specs(std::vector<CommandSpec> specs);

    // The first record whose name equals the word after ASCII lower-casing
    // (other bytes are compared as they are), or nullptr.
    [[nodiscard]] const CommandSpec* find_command(std::string_view word) const;

    // The command name a typed word stands for. Never fails:
    // 1. the word ASCII lower-cased, when that is a command name (a name
    //    always wins over any alias);
    // 2. else the user alias store's entry for the lower-cased word, as
    //    stored and unchecked;
    // 3. else the name of the first record, in table order, with an alias
    //    equal to the word, ASCII case ignored;
    // 4. else the lower-cased word, which then names no command.
    [[nodiscard]] std::string resolve_alias(std::string_view word) const;

    // The user alias store that resolve_alias consults.
    [[nodiscard]] file::pgp::AliasStore& user_aliases() { return user_aliases_; }
    [[nodiscard]] const file::pgp::AliasStore& user_aliases() const { return user_aliases_; }

private:
    Table table_;
    file::pgp::AliasStore user_aliases_;
};

// The factory of `refedit`: the select-then-run machine for that command,
// shown as "REFEDIT" and asking "Select reference".
[[nodiscard]] std::expected<std::unique_ptr<Interactive>, EngineError> make_refedit(const Session& session);

}  // namespace plinwark_engine::cmd
