#include "plinwark_engine/environment.hpp"

#include <utility>

#include "plinwark_engine/record_access.hpp"
#include "plinwark_fonts/ttf.hpp"

namespace plinwark_engine {

namespace fonts = plinwark_fonts::ttf;

Environment::Environment()
    : fonts_(fonts::FontPreferences::from_environment()), records_(&record_access::RecordAccess::none()) {}

Environment::~Environment() = default;

fonts::FontPreferences Environment::font_preferences() const {
    std::lock_guard guard(fonts_mutex_);
    return fonts_;
}

void Environment::set_font_preferences(fonts::FontPreferences prefs) {
    std::lock_guard guard(fonts_mutex_);
    fonts_ = std::move(prefs);
    if (fonts_shared_) fonts::set_preferences(fonts_);
}

void Environment::set_font_alt(std::string_view value) {
    std::lock_guard guard(fonts_mutex_);
    fonts_.set_font_alt(value);
    if (fonts_shared_) fonts::set_preferences(fonts_);
}

void Environment::set_fallback_fonts(std::string_view value) {
    std::lock_guard guard(fonts_mutex_);
    fonts_.set_fallback_fonts(value);
    if (fonts_shared_) fonts::set_preferences(fonts_);
}

void Environment::share_font_preferences() {
    std::lock_guard guard(fonts_mutex_);
    fonts_ = fonts::preferences();
    fonts_shared_ = true;
}

const record_access::RecordAccess& Environment::records() const { return *records_.load(std::memory_order_acquire); }

void Environment::set_record_access(const record_access::RecordAccess* access) {
    records_.store(access != nullptr ? access : &record_access::RecordAccess::none(), std::memory_order_release);
}

}  // namespace plinwark_engine
