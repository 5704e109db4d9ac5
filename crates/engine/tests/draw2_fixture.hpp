#pragma once
// Helpers of the further drawing command tests: a session with a drawing,
// JSON texts, the refusal text of an error and the entities of model space.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

namespace draw2_fixture {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
using plinwark_geom::Vec2;

inline json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value();
}

inline pe::Session drawing_session() {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    return s;
}

// "command: detail" for an invalid-parameters error, the text in angle
// brackets for any other.
inline std::string refusal(const pe::EngineError& e) {
    const auto* bad = e.get<pe::EngineError::InvalidParams>();
    return bad == nullptr ? "<" + e.message() + ">" : bad->command + ": " + bad->detail;
}

// The entity a JSON result names.
inline const pd::Entity* result_entity(const pe::Session& s, const json::Value& result) {
    const json::Value* hex = result.find("handle");
    if (hex == nullptr || !hex->is_string()) return nullptr;
    const auto h = pd::Handle::parse_hex(hex->as_string());
    if (!h) return nullptr;
    const auto* e = s.drawing()->model.get(*h);
    return e == nullptr ? nullptr : &**e;
}

// The newest entity of model space, or nullptr.
inline const pd::Entity* last_entity(const pe::Session& s) {
    const pd::Entity* out = nullptr;
    for (const auto& e : s.drawing()->model) out = &*e;
    return out;
}

inline std::size_t count(const pe::Session& s) { return s.drawing()->model.len(); }

// Types the lines one after another, each expected to be taken.
inline void type(pe::Session& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        auto r = s.cmdline(line);
        ASSERT_TRUE(r) << line << ": " << r.error().message();
    }
}

// The message of the prompt in force ("" when idle).
inline std::string message(pe::Session& s) {
    const auto p = s.current_prompt();
    return p ? p->message : std::string();
}

// The text with every "{H}" replaced by the handle in hexadecimal and every
// "{N}" by its decimal value.
inline std::string with_handle(std::string_view text, pd::Handle h) {
    std::string out(text);
    for (auto [key, value] : {std::pair<std::string, std::string>{"{H}", h.hex()},
                              std::pair<std::string, std::string>{"{N}", std::to_string(h.value)}}) {
        for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key)) out.replace(at, 3, value);
    }
    return out;
}

inline const std::string& last_said(const pe::Session& s) {
    static const std::string none;
    return s.history().empty() ? none : s.history().back();
}

}  // namespace draw2_fixture
