#pragma once
// Preferences that outlive documents: the autosave interval and folder, and
// the template of new drawings. The system variables SAVETIME, SAVEFILEPATH
// and QNEWTEMPLATE read and write them; the autosave and the new-drawing
// command read them.
//
// One Preferences lives in the session's environment. Each value is guarded
// for use from any thread (the autosave threads read them). They start at
// their defaults on every run: nothing here is persisted.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace plinwark_engine {

class Preferences {
public:
    // Autosave interval in minutes at start-up; 0 means autosave is off.
    static constexpr std::uint32_t DEFAULT_SAVETIME = 10;

    // The autosave interval in minutes (SAVETIME).
    [[nodiscard]] std::uint32_t savetime() const { return savetime_.load(std::memory_order_relaxed); }
    void set_savetime(std::uint32_t minutes) { savetime_.store(minutes, std::memory_order_relaxed); }

    // The autosave folder (SAVEFILEPATH); empty means no folder, so nothing
    // is autosaved.
    [[nodiscard]] std::string savefilepath() const;
    // Stores the text without its leading and trailing white space.
    void set_savefilepath(std::string_view folder);

    // The path of the template used for new drawings (QNEWTEMPLATE); empty
    // when none.
    [[nodiscard]] std::string qnew_template() const;
    // Stores the trimmed text; a single "." means none and stores the empty
    // text.
    void set_qnew_template(std::string_view path);

private:
    std::atomic<std::uint32_t> savetime_{DEFAULT_SAVETIME};
    mutable std::mutex mutex_;
    std::string savefilepath_;
    std::string qnew_template_;
};

}  // namespace plinwark_engine
