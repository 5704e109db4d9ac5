// The process-wide user alias store.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "plinwark_engine/cmd/registry.hpp"

namespace plinwark_engine::cmd::file::pgp {

namespace {

struct Store {
    std::mutex mutex;
    // std::less<> so that a lookup takes the word without copying it.
    std::map<std::string, std::string, std::less<>> aliases;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

std::optional<std::string> user_alias(std::string_view lower_word) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    auto it = s.aliases.find(lower_word);
    if (it == s.aliases.end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::string> user_aliases() {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    return {s.aliases.begin(), s.aliases.end()};
}

std::map<std::string, std::string> set_user_aliases(std::map<std::string, std::string> aliases) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    std::map<std::string, std::string> previous(s.aliases.begin(), s.aliases.end());
    s.aliases = {std::make_move_iterator(aliases.begin()), std::make_move_iterator(aliases.end())};
    return previous;
}

}  // namespace plinwark_engine::cmd::file::pgp
