#pragma once
// The control server: TCP on 127.0.0.1 only, one JSON request per line,
// at most 16 connections. Each connection thread reads a line, hands the
// request to the frame over the request channel, waits for the reply and
// writes it back as one compact line with sorted keys. The server never
// touches the engine or the interface state.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_ui/control.hpp"

namespace plinwark::control_server {

// A request line may be this long (without its line feed).
inline constexpr std::size_t MAX_LINE_BYTES = 268'435'456;
// Connections served at once; the next one is answered and closed.
inline constexpr unsigned MAX_CONNECTIONS = 16;
// Requests are read through a buffer of this size.
inline constexpr std::size_t READ_BUFFER_BYTES = 8192;

struct Config {
    std::uint16_t port = 0;
    // How long a connection waits for the frame to answer.
    std::chrono::milliseconds reply_deadline{60'000};
    // The longest request line; tests lower it.
    std::size_t max_line_bytes = MAX_LINE_BYTES;
    // Asks the frame loop to run, from any thread.
    std::function<void()> wake;
};

struct Started {
    plinwark_ui::control::RequestReceiver requests;
    // The port actually bound (the system's choice for port 0); none when
    // binding failed, and then the receiver never yields a request.
    std::optional<std::uint16_t> port;
};

// Binds, logs the outcome and starts the accept thread.
[[nodiscard]] Started start(Config config);

// Waits until every request handed to the frame has had its reply written
// (or its connection closed), at most `limit`; true when none is left. The
// host calls it before the process ends, so that the reply to a quit
// request reaches its client.
bool wait_replies_written(std::chrono::milliseconds limit);

// A line that begins an HTTP request or is an HTTP header: a browser's
// request to the port, which must never run as a JSON request.
[[nodiscard]] bool looks_like_http(std::string_view line);

// The user owning the client end of a loopback connection, found in the
// kernel's table of TCP sockets (the text of /proc/net/tcp): the row whose
// local end is the client's address and port and whose remote end is ours.
// Addresses and ports are in network byte order, as a sockaddr_in holds
// them. None when no row matches.
[[nodiscard]] std::optional<std::uint32_t> peer_uid_from_table(std::string_view table, std::uint32_t peer_addr,
                                                               std::uint16_t peer_port, std::uint32_t local_addr,
                                                               std::uint16_t local_port);

// What the connection does with one complete request line.
struct LineOutcome {
    enum class Kind { Skip, Close, Reply, Request } kind = Kind::Skip;
    // For Reply: the server's own reply line; for Request: the parts.
    plinwark_support::json::Value reply;
    plinwark_support::json::Value id;
    std::string method;
    plinwark_support::json::Value params;
};
[[nodiscard]] LineOutcome read_line(std::string_view line);

}  // namespace plinwark::control_server
