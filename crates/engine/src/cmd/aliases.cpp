// The user alias store.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "plinwark_engine/cmd/registry.hpp"

namespace plinwark_engine::cmd::file::pgp {

std::optional<std::string> AliasStore::user_alias(std::string_view lower_word) const {
    const std::lock_guard lock(mutex_);
    auto it = aliases_.find(lower_word);
    if (it == aliases_.end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::string> AliasStore::user_aliases() const {
    const std::lock_guard lock(mutex_);
    return {aliases_.begin(), aliases_.end()};
}

std::map<std::string, std::string> AliasStore::set_user_aliases(std::map<std::string, std::string> aliases) {
    const std::lock_guard lock(mutex_);
    std::map<std::string, std::string> previous(aliases_.begin(), aliases_.end());
    aliases_ = {std::make_move_iterator(aliases.begin()), std::make_move_iterator(aliases.end())};
    return previous;
}

}  // namespace plinwark_engine::cmd::file::pgp
