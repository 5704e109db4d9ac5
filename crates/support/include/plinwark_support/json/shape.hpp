#pragma once
// The project writer's shape check.
//
// A serializer that receives a record through exactly the same codec that
// writes its JSON text, and proves the text would stay inside the native
// project's bounds without producing it: one work unit for every value
// (map keys and record field names are free), at most 64 containers around
// a value, strings and map keys of at most 4 MiB, maps of at most 200,000
// entries. The string that stands directly in the top-level drawing's
// "web_source" member is handed to a validator instead of the string limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_support/json/error.hpp"

namespace plinwark_support::json::shape {

inline constexpr std::uint64_t MAX_DEPTH = 64;
inline constexpr std::uint64_t MAX_STRING_BYTES = 4'194'304;
inline constexpr std::uint64_t MAX_MAP_ENTRIES = 200'000;

inline constexpr std::string_view LIMIT_TEXT = "project JSON exceeds its work or nesting limit";
inline constexpr std::string_view STRING_TEXT = "project string exceeds 4 MiB";
inline constexpr std::string_view MAP_TEXT = "excessive project object keys";
inline constexpr std::string_view VARIANT_KEY_TEXT = "project object key exceeds 4 MiB";

// Where the value about to be visited stands.
enum class ShapeContext : std::uint8_t { Root = 0, ProjectDrawing = 1, WebSource = 2, Other = 3 };
// Class of the map key visited last.
enum class KeyClass : std::uint8_t { DrawingKey = 0, WebSourceKey = 1, OtherKey = 2 };

class State;

// Validates the preserved web-source text met in the web-source position.
// Gets the state (to take its own work units), the text and the nesting
// levels still allowed; answers the flag to keep, or the refusal text.
using WebSourceValidator = std::expected<std::uint8_t, std::string> (*)(State& state, std::string_view text,
                                                                        std::uint64_t levels_left);

class State {
public:
    // A metered check with the given allowance of work units.
    explicit State(std::uint64_t allowance, bool metered = true) : work(allowance), metered_(metered) {}

    // Installs the validator of the web-source string. Without one, that
    // string is checked like any other.
    void set_web_source_validator(WebSourceValidator v) { validator_ = v; }

    // Public state of the check.
    std::uint64_t work;
    std::uint64_t depth = 0;
    ShapeContext context = ShapeContext::Root;
    KeyClass key_class = KeyClass::OtherKey;
    bool in_key = false;
    std::uint8_t web_flag = 0;

    bool metered() const { return metered_; }
    bool failed() const { return failed_; }
    const Error& error() const { return error_; }

    // Charges one value: refused when 65 or more containers are open or the
    // work is exhausted. Does nothing while a map key is visited or when
    // metering is off.
    bool charge();

    // Serializer events.
    void begin_object() { open(false); }
    void end_object() { close(); }
    void begin_map() { open(true); }
    void end_map() { close(); }
    void begin_array() { open(false, true); }
    void end_array() { close(); }
    void field(std::string_view key);
    void map_key(std::string_view key);
    void map_key_u64(std::uint64_t key);
    void begin_variant(std::string_view name);
    void end_variant() { close(); }
    void null() { value_scalar(); }
    void boolean(bool) { value_scalar(); }
    void u64(std::uint64_t) { value_scalar(); }
    void i64(std::int64_t) { value_scalar(); }
    void f64(double) { value_scalar(); }
    void string(std::string_view s);

private:
    struct Frame {
        ShapeContext context;
        bool array;
        bool map;
        std::uint64_t entries;
    };

    bool fail(std::string_view text);
    // Counts one more entry of the open map; refuses the 200,001st.
    bool count_entry();
    void value_scalar();
    void open(bool map, bool array = false);
    void close();
    // Sets `context` for the value about to be visited.
    void enter_value();
    static ShapeContext child_context(ShapeContext own, std::string_view key);
    static ShapeContext child_context(ShapeContext own, KeyClass key);

    bool metered_;
    bool failed_ = false;
    Error error_;
    WebSourceValidator validator_ = nullptr;
    // Context the next value takes, set by field() and map_key().
    ShapeContext pending_ = ShapeContext::Root;
    std::vector<Frame> frames_;
};

}  // namespace plinwark_support::json::shape
