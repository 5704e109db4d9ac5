#include "control_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark::control_server {

namespace json = plinwark_support::json;
namespace lg = plinwark_support::log;
namespace ctl = plinwark_ui::control;

namespace {

constexpr std::string_view TARGET = "plinwark::control_server";

// Requests handed to the frame whose reply is not written yet.
struct InFlight {
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t count = 0;
};
InFlight& in_flight() {
    static InFlight* f = new InFlight;  // outlives the detached threads
    return *f;
}
struct InFlightGuard {
    InFlightGuard() {
        std::lock_guard lock(in_flight().mutex);
        ++in_flight().count;
    }
    ~InFlightGuard() {
        {
            std::lock_guard lock(in_flight().mutex);
            --in_flight().count;
        }
        in_flight().cv.notify_all();
    }
    InFlightGuard(const InFlightGuard&) = delete;
    InFlightGuard& operator=(const InFlightGuard&) = delete;
};

std::string system_error_text(int code) { return std::system_category().message(code); }

// Writes all of `text`; false when the peer has gone.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool write_reply(int fd, const json::Value& reply) { return write_all(fd, json::print(reply) + "\n"); }

// Holds one of the 16 slots while a connection lives.
class Slot {
public:
    explicit Slot(std::shared_ptr<std::atomic<unsigned>> count) : count_(std::move(count)) {}
    Slot(Slot&& o) noexcept : count_(std::move(o.count_)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
        if (count_) count_->fetch_sub(1);
    }

private:
    std::shared_ptr<std::atomic<unsigned>> count_;
};

struct Socket {
    int fd = -1;
    explicit Socket(int f) : fd(f) {}
    Socket(Socket&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

bool is_blank(std::string_view line) {
    return std::ranges::all_of(line, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void serve(Socket socket, const ctl::RequestSender& sender, const Config& config) {
    std::string pending;  // bytes read but not yet used
    char buffer[READ_BUFFER_BYTES];
    bool at_end = false;
    while (true) {
        // Read up to the next line feed, at most MAX_LINE_BYTES + 1 bytes.
        std::size_t scanned = 0;
        std::size_t nl = std::string::npos;
        while (true) {
            nl = pending.find('\n', scanned);
            if (nl != std::string::npos || at_end || pending.size() > config.max_line_bytes) break;
            scanned = pending.size();
            const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                (void)write_reply(socket.fd, ctl::error(system_error_text(errno)));
                return;
            }
            if (n == 0) {
                at_end = true;
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        std::string line;
        if (nl != std::string::npos && nl <= config.max_line_bytes) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line.ends_with('\r')) line.pop_back();
        } else if (pending.size() > config.max_line_bytes) {
            (void)write_reply(socket.fd,
                              ctl::error(fmt::format("request line longer than {} bytes; closing the connection",
                                                     config.max_line_bytes)));
            return;
        } else if (pending.empty()) {
            return;  // end of stream
        } else {
            line = std::move(pending);  // a last line without a line feed
            pending.clear();
        }

        LineOutcome out = read_line(line);
        switch (out.kind) {
            case LineOutcome::Kind::Skip:
                continue;
            case LineOutcome::Kind::Close:
                return;
            case LineOutcome::Kind::Reply:
                if (!write_reply(socket.fd, out.reply)) return;
                continue;
            case LineOutcome::Kind::Request:
                break;
        }
        InFlightGuard guard;
        auto [request, pending_reply] = ctl::ControlRequest::make(std::move(out.method), std::move(out.params));
        if (!sender.send(std::move(request))) return;
        if (config.wake) config.wake();
        json::Value reply = std::move(pending_reply).wait(config.reply_deadline);
        if (reply.is_object()) reply.set("id", std::move(out.id));
        if (!write_reply(socket.fd, reply)) return;
    }
}

// 127.0.0.1 is open to every account on the machine, and a client can make
// the program read and write files as its user: only clients of the same
// user are served. The owner is looked up in the kernel's socket table.
bool same_user_peer(int fd) {
    sockaddr_in peer{};
    sockaddr_in local{};
    socklen_t peer_len = sizeof peer;
    socklen_t local_len = sizeof local;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0 || peer.sin_family != AF_INET) return false;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) return false;
    std::ifstream file("/proc/net/tcp");
    if (!file) return false;
    std::stringstream table;
    table << file.rdbuf();
    const auto uid = peer_uid_from_table(table.str(), peer.sin_addr.s_addr, peer.sin_port, local.sin_addr.s_addr,
                                         local.sin_port);
    return uid && *uid == static_cast<std::uint32_t>(::geteuid());
}

void accept_loop(Socket listener, ctl::RequestSender sender, Config config) {
    auto count = std::make_shared<std::atomic<unsigned>>(0);
    while (true) {
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Socket socket(fd);
        if (!same_user_peer(socket.fd)) {
            lg::log(lg::Level::Warn, TARGET, "control connection closed: the client belongs to another user");
            continue;
        }
        const unsigned before = count->fetch_add(1);
        Slot slot(count);
        if (before >= MAX_CONNECTIONS) {
            (void)write_reply(socket.fd, ctl::error("too many control connections"));
            continue;
        }
        try {
            std::thread([socket = std::move(socket), slot = std::move(slot), sender, config]() mutable {
                serve(std::move(socket), sender, config);
            }).detach();
        } catch (const std::system_error&) {
            // The connection is dropped: its socket closes and its slot is
            // released.
        }
    }
}

}  // namespace

bool wait_replies_written(std::chrono::milliseconds limit) {
    std::unique_lock lock(in_flight().mutex);
    return in_flight().cv.wait_for(lock, limit, [] { return in_flight().count == 0; });
}

std::optional<std::uint32_t> peer_uid_from_table(std::string_view table, std::uint32_t peer_addr,
                                                 std::uint16_t peer_port, std::uint32_t local_addr,
                                                 std::uint16_t local_port) {
    // Each row: "sl local rem st queues timer retransmits uid ...", the
    // addresses as "AAAAAAAA:PPPP": the address's four bytes as the kernel
    // holds them printed as one hex number, the port in host order.
    const std::string peer_end = fmt::format("{:08X}:{:04X}", peer_addr, ntohs(peer_port));
    const std::string local_end = fmt::format("{:08X}:{:04X}", local_addr, ntohs(local_port));
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        std::istringstream row{std::string(table.substr(start, end - start))};
        start = end + 1;
        std::string slot, local, remote, state, queues, timer, retransmits, uid;
        if (!(row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        if (local != peer_end || remote != local_end) continue;
        std::uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(uid.data(), uid.data() + uid.size(), value);
        if (ec != std::errc{} || ptr != uid.data() + uid.size()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

bool looks_like_http(std::string_view line) {
    // A request line: METHOD SP target SP HTTP/d[.d]
    auto request_line = [&] {
        std::size_t i = 0;
        while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z') ++i;
        if (i < 3 || i > 10 || i >= line.size() || line[i] != ' ') return false;
        const std::size_t target = i + 1;
        const std::size_t sp = line.find(' ', target);
        if (sp == std::string_view::npos || sp == target) return false;
        for (std::size_t k = target; k < sp; ++k)
            if (line[k] == '\t') return false;
        const std::string_view version = line.substr(sp + 1);
        if (!version.starts_with("HTTP/")) return false;
        const std::string_view digits = version.substr(5);
        if (digits.size() == 1) return digits[0] >= '0' && digits[0] <= '9';
        return digits.size() == 3 && digits[0] >= '0' && digits[0] <= '9' && digits[1] == '.' && digits[2] >= '0' &&
               digits[2] <= '9';
    };
    // A header line: a name of letters, digits and dashes, then ": " or ":\t".
    auto header_line = [&] {
        if (line.empty() || !((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'))) return false;
        std::size_t i = 1;
        while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) != 0 || line[i] == '-')) ++i;
        return i + 1 < line.size() && line[i] == ':' && (line[i + 1] == ' ' || line[i + 1] == '\t');
    };
    return request_line() || header_line();
}

LineOutcome read_line(std::string_view line) {
    LineOutcome out;
    if (!plinwark_support::unicode::is_valid_utf8(line)) {
        out.kind = LineOutcome::Kind::Close;
        return out;
    }
    if (is_blank(line)) return out;
    if (looks_like_http(line)) {
        lg::log(lg::Level::Warn, TARGET, "control connection closed: HTTP request on the control port");
        out.kind = LineOutcome::Kind::Close;
        return out;
    }
    auto parsed = json::parse(line);
    if (!parsed) {
        out.kind = LineOutcome::Kind::Reply;
        out.reply = ctl::error(fmt::format("bad JSON: {}", parsed.error().message()));
        return out;
    }
    out.kind = LineOutcome::Kind::Request;
    out.id = nullptr;
    out.params = json::Value::object();
    if (parsed->is_object() && !parsed->as_object().empty()) {
        if (const json::Value* id = parsed->find("id")) out.id = *id;
        if (const json::Value* m = parsed->find("method"); m != nullptr && m->is_string()) out.method = m->as_string();
        if (const json::Value* p = parsed->find("params")) out.params = *p;
    }
    return out;
}

Started start(Config config) {
    auto [sender, receiver] = ctl::channel();
    Started started{std::move(receiver), std::nullopt};
    auto fail = [&](int code) {
        lg::log(lg::Level::Error, TARGET,
                fmt::format("control server failed to bind 127.0.0.1:{}: {}", config.port, system_error_text(code)));
        return std::move(started);
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(errno);
    Socket listener(fd);
    const int one = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(config.port);
    // Loopback only: the channel is for clients on this machine.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return fail(errno);
    if (::listen(fd, 128) != 0) return fail(errno);
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail(errno);
    const std::uint16_t bound = ntohs(addr.sin_port);
    // With port 0 the system chose the port; the log names the real one.
    lg::log(lg::Level::Info, TARGET, fmt::format("control server listening on 127.0.0.1:{}", bound));
    try {
        std::thread(accept_loop, std::move(listener), std::move(sender), std::move(config)).detach();
    } catch (const std::system_error& e) {
        return fail(e.code().value());
    }
    started.port = bound;
    return started;
}

}  // namespace plinwark::control_server
