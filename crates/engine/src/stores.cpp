#include "plinwark_engine/stores.hpp"

#include <atomic>
#include <mutex>

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::stores {

namespace {

std::atomic<std::uint32_t> g_savetime{DEFAULT_SAVETIME};

// A text preference behind its own lock.
struct TextStore {
    std::mutex lock;
    std::string value;

    std::string read() {
        std::lock_guard guard(lock);
        return value;
    }
    void write(std::string text) {
        std::lock_guard guard(lock);
        value = std::move(text);
    }
};

TextStore& savefilepath_store() {
    static TextStore store;
    return store;
}

TextStore& qnew_template_store() {
    static TextStore store;
    return store;
}

}  // namespace

std::uint32_t savetime() { return g_savetime.load(std::memory_order_relaxed); }

void set_savetime(std::uint32_t minutes) { g_savetime.store(minutes, std::memory_order_relaxed); }

std::string savefilepath() { return savefilepath_store().read(); }

void set_savefilepath(std::string_view folder) {
    savefilepath_store().write(std::string(plinwark_support::unicode::trim(folder)));
}

std::string qnew_template() { return qnew_template_store().read(); }

void set_qnew_template(std::string_view path) {
    std::string_view t = plinwark_support::unicode::trim(path);
    qnew_template_store().write(t == "." ? std::string() : std::string(t));
}

}  // namespace plinwark_engine::stores
