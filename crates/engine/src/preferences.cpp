#include "plinwark_engine/preferences.hpp"

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine {

std::string Preferences::savefilepath() const {
    std::lock_guard guard(mutex_);
    return savefilepath_;
}

void Preferences::set_savefilepath(std::string_view folder) {
    std::string text(plinwark_support::unicode::trim(folder));
    std::lock_guard guard(mutex_);
    savefilepath_ = std::move(text);
}

std::string Preferences::qnew_template() const {
    std::lock_guard guard(mutex_);
    return qnew_template_;
}

void Preferences::set_qnew_template(std::string_view path) {
    const std::string_view t = plinwark_support::unicode::trim(path);
    std::string text = t == "." ? std::string() : std::string(t);
    std::lock_guard guard(mutex_);
    qnew_template_ = std::move(text);
}

}  // namespace plinwark_engine
