#pragma once
// The environment a session runs in: what outlives documents and, in the
// program, exists once. The command table and the user alias store that
// name resolution consults, the preferences behind SAVETIME, SAVEFILEPATH
// and QNEWTEMPLATE, the font preferences behind FONTALT and FONTFALLBACK,
// the source of document uids, and the access to records that other parts
// of the program keep inside drawings.
//
// None of it is a global: the session owns its environment and hands it to
// what needs it, and the application may hand one environment to the
// session it starts. A new environment touches nothing outside itself, so
// a test that changes one leaves nothing behind. The program's environment
// is also bound to the font database (share_font_preferences), whose text
// lookups run without a session.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/preferences.hpp"
#include "plinwark_fonts/ttf/preferences.hpp"

namespace plinwark_engine::record_access {
class RecordAccess;
}

namespace plinwark_engine {

class Environment {
public:
    // The program's command table with no user alias, default preferences,
    // font preferences from the process environment (PLINWARK_FONTALT,
    // PLINWARK_FONTFALLBACK), uids from 1, and the record access that knows
    // no record.
    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment();

    // ---- commands

    [[nodiscard]] cmd::Registry& commands() { return commands_; }
    [[nodiscard]] const cmd::Registry& commands() const { return commands_; }

    // ---- preferences

    [[nodiscard]] Preferences& preferences() { return preferences_; }
    [[nodiscard]] const Preferences& preferences() const { return preferences_; }

    // ---- font preferences (FONTALT, FONTFALLBACK)

    [[nodiscard]] plinwark_fonts::ttf::FontPreferences font_preferences() const;
    // Replaces them; a bound environment hands them on to the font database.
    void set_font_preferences(plinwark_fonts::ttf::FontPreferences prefs);
    [[nodiscard]] std::string font_alt() const { return font_preferences().font_alt; }
    void set_font_alt(std::string_view value);
    [[nodiscard]] std::string fallback_fonts() const { return font_preferences().fallback_fonts(); }
    void set_fallback_fonts(std::string_view value);
    // Binds the environment to the font database: it takes the database's
    // preferences now and hands every later change on, so that text layout
    // sees what FONTALT and FONTFALLBACK were set to. For the program's
    // environment only.
    void share_font_preferences();

    // ---- documents

    // The uid of a new document: 1 for the first, then one more each time.
    [[nodiscard]] std::uint64_t next_uid() { return next_uid_.fetch_add(1, std::memory_order_relaxed); }

    // The access to identified, material and continuity records.
    [[nodiscard]] const record_access::RecordAccess& records() const;
    // Installs an access (nullptr: the one that knows no record). The
    // caller keeps it alive while installed. Meant for start-up, before any
    // document exists.
    void set_record_access(const record_access::RecordAccess* access);

private:
    cmd::Registry commands_;
    Preferences preferences_;
    mutable std::mutex fonts_mutex_;
    plinwark_fonts::ttf::FontPreferences fonts_;
    bool fonts_shared_ = false;
    std::atomic<std::uint64_t> next_uid_{1};
    std::atomic<const record_access::RecordAccess*> records_;
};

}  // namespace plinwark_engine
