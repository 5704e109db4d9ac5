#pragma once
// The control channel's interface side: the request that a connection
// hands to the frame, the one-shot reply that travels back, the channel
// between them, and `handle`, which runs one method of the channel inside
// the frame. The sockets live in the executable; nothing here blocks the
// frame.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_support/json.hpp"

namespace plinwark_ui {
class CadApp;
}
namespace plinwark_engine {
class Session;
}

namespace plinwark_ui::control {

namespace json = plinwark_support::json;

// The request's shared state, changed only by compare-and-swap.
enum : std::uint8_t { WAITING = 0, TAKEN = 1, ABANDONED = 2 };

namespace detail {
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<json::Value> value;
    bool sender_gone = false;
};
}  // namespace detail

// The sending side of a one-shot reply. Dropping it unsent tells the
// waiting side that no reply will come.
class ReplySender {
public:
    ReplySender() = default;
    explicit ReplySender(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept;
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender();

    // Sends the reply; a second call, or a call after the waiting side has
    // gone, does nothing.
    void send(json::Value value);

private:
    void drop();
    std::shared_ptr<detail::ReplySlot> slot_;
};

struct PendingReply;

struct ControlRequest {
    std::string method;
    json::Value params;
    ReplySender reply;
    std::shared_ptr<std::atomic<std::uint8_t>> state;

    // A request and the half its connection waits on.
    static std::pair<ControlRequest, PendingReply> make(std::string method, json::Value params);
    // Moves the state from waiting to taken; false when the connection has
    // abandoned the request (it must then not run).
    bool claim();
};

struct PendingReply {
    std::shared_ptr<detail::ReplySlot> slot;
    std::shared_ptr<std::atomic<std::uint8_t>> state;

    // The reply as soon as it is sent. When the deadline passes or the
    // sender is dropped unanswered: "timeout" with state "not-run" if the
    // request could still be abandoned, else the reply that arrived
    // meanwhile or "timeout" with state "may-have-run".
    json::Value wait(std::chrono::milliseconds deadline) &&;
};

// An unbounded first-in first-out channel of requests, many senders and
// one receiver.
namespace detail {
struct Queue {
    std::mutex mutex;
    std::deque<ControlRequest> items;
    bool receiver_gone = false;
};
}  // namespace detail

class RequestSender {
public:
    explicit RequestSender(std::shared_ptr<detail::Queue> q) : q_(std::move(q)) {}
    // False when the receiving side is gone (the request is dropped).
    bool send(ControlRequest request) const;

private:
    std::shared_ptr<detail::Queue> q_;
};

class RequestReceiver {
public:
    RequestReceiver() = default;
    explicit RequestReceiver(std::shared_ptr<detail::Queue> q) : q_(std::move(q)) {}
    RequestReceiver(RequestReceiver&&) noexcept = default;
    RequestReceiver& operator=(RequestReceiver&&) noexcept = default;
    ~RequestReceiver();
    // The next waiting request, without waiting.
    std::optional<ControlRequest> try_recv();

private:
    std::shared_ptr<detail::Queue> q_;
};

[[nodiscard]] std::pair<RequestSender, RequestReceiver> channel();

// The answer of `handle`: a reply to send at once, or the wish for a
// screenshot of the window (stored at the path, or encoded into the reply).
struct Reply {
    json::Value value;
};
struct Screenshot {
    std::optional<std::string> path;
};
using Outcome = std::variant<Reply, Screenshot>;

// The reply objects {"ok":true,"result":R} and {"error":E,"ok":false}.
[[nodiscard]] json::Value ok(json::Value result);
[[nodiscard]] json::Value error(std::string_view text);

// The methods of the channel, in the order `control.methods` lists them.
struct MethodInfo {
    std::string_view name;
    std::string_view params;
    // A drawn or presented frame is needed for a useful answer.
    bool window;
};
[[nodiscard]] const std::vector<MethodInfo>& methods();

// Runs one method inside the frame.
[[nodiscard]] Outcome handle(CadApp& app, const std::string& method, const json::Value& params);
// Runs a method that answers at once and gives its reply ({"ok":...}); a
// screenshot, which waits for a frame, answers an error.
[[nodiscard]] json::Value reply_of(CadApp& app, const std::string& method, const json::Value& params);

// A screenshot of the window (8-bit RGBA, top row first) stored at the
// path or encoded into the reply; answers the reply object.
[[nodiscard]] json::Value save_screenshot(plinwark_engine::Session& session, const std::optional<std::string>& path,
                                          std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);

// The command line as the channel reports it: prompt, running, keywords,
// accepts, default, prompting, buffer and, when `history` > 0, the newest
// history lines.
[[nodiscard]] json::Value cmdline_state(CadApp& app, std::size_t history);

// A widget as the last frame laid it out (points, window coordinates).
struct Widget {
    std::string label;
    std::string role;
    float x = 0, y = 0, w = 0, h = 0;
    bool enabled = true;
    bool visible = true;
    std::optional<bool> selected;
    std::uint32_t id = 0;
};
// Labels are kept to this many characters.
inline constexpr std::size_t MAX_LABEL_CHARS = 512;

// Records a widget of the frame being drawn; a widget with an empty or
// non-finite rectangle is not recorded.
void record_widget(std::vector<Widget>& registry, std::string_view label, std::string_view role, float x, float y,
                   float w, float h, bool enabled, std::optional<bool> selected, std::uint32_t id);

// A recorded widget as the channel lists it.
[[nodiscard]] json::Value widget_json(const Widget& w, std::size_t index);

// One entry of the menu bar: an item runs a command; a submenu has
// children.
struct MenuEntry {
    std::string label;
    std::string command;
    std::string shortcut;
    std::vector<MenuEntry> children;
};
// The menu bar of the window, the same tree the frame draws.
[[nodiscard]] const std::vector<MenuEntry>& menu_tree();
[[nodiscard]] json::Value menu_json(const MenuEntry& entry, const CadApp& app);

// Input queued by the channel for later frames.
struct PointerMove {
    float x = 0, y = 0;
};
struct PointerButton {
    float x = 0, y = 0;
    int button = 0;  // 0 primary, 1 secondary, 2 middle
    bool pressed = true;
    bool shift = false, ctrl = false, alt = false, super = false;
};
struct KeyPress {
    std::string key;  // the channel's key name
    bool pressed = true;
    bool shift = false, ctrl = false, alt = false, super = false;
};
struct TextInput {
    std::string text;
};
struct Wheel {
    float dx = 0, dy = 0;
};
using Injected = std::variant<PointerMove, PointerButton, KeyPress, TextInput, Wheel>;

// At most this many injected events wait at once.
inline constexpr std::size_t MAX_QUEUED_INPUT = 10'000;

// The next frame's share of the queue: a pointer event alone, else every
// event up to and including the first key release.
[[nodiscard]] std::vector<Injected> take_batch(std::deque<Injected>& queue);

// Standard base64 of bytes.
[[nodiscard]] std::string base64(const std::vector<std::uint8_t>& bytes);

}  // namespace plinwark_ui::control
