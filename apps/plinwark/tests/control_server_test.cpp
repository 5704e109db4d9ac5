// The control server over real loopback sockets, with a stand-in for the
// frame that answers every request with its method and params: framing
// (CR LF, blank lines, a last line without a line feed), ids, bad JSON,
// the line limit, the connection limit, the HTTP guard, and requests that
// time out before the frame takes them.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "control_server.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace cs = plinwark::control_server;
namespace ctl = plinwark_ui::control;
namespace json = plinwark_support::json;
using namespace std::chrono_literals;

// A frame stand-in: takes every waiting request, answers
// {"ok":true,"result":{"method":M,"params":P}} and counts what it ran.
struct Frame {
    ctl::RequestReceiver rx;
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<int> ran{0};
    std::thread thread;

    explicit Frame(ctl::RequestReceiver r) : rx(std::move(r)) {
        thread = std::thread([this] {
            while (!stop) {
                if (!paused) {
                    while (auto req = rx.try_recv()) {
                        if (!req->claim()) continue;
                        ++ran;
                        json::Value result = json::Value::object();
                        result.set("method", req->method);
                        result.set("params", req->params);
                        req->reply.send(ctl::ok(std::move(result)));
                    }
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~Frame() {
        stop = true;
        thread.join();
    }
};

struct Client {
    int fd = -1;
    std::string buffered;

    explicit Client(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Client() { ::close(fd); }
    void send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void shut_write() const { ::shutdown(fd, SHUT_WR); }
    // The next reply line; "<closed>" when the server closed the connection.
    std::string line() {
        char buf[4096];
        while (buffered.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return n == 0 && buffered.empty() ? "<closed>" : "<timeout>";
            buffered.append(buf, static_cast<std::size_t>(n));
        }
        const auto nl = buffered.find('\n');
        std::string out = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        return out;
    }
};

struct Server {
    cs::Started started;
    std::unique_ptr<Frame> frame;
    explicit Server(cs::Config config = {}) : started(cs::start(std::move(config))) {
        frame = std::make_unique<Frame>(std::move(started.requests));
    }
    std::uint16_t port() const { return *started.port; }
};

TEST(ControlServer, FramingIdsAndBadJson) {
    Server s;
    struct Case {
        std::string sent;
        std::vector<std::string> replies;
    };
    const Case cases[] = {
        {"{\"id\":1,\"method\":\"ping\"}\n", {R"({"id":1,"ok":true,"result":{"method":"ping","params":{}}})"}},
        // CR LF; keys come back sorted; a blank line gets no reply.
        {"\r\n  \n{\"params\":{\"b\":1,\"a\":2},\"method\":\"x\",\"id\":\"k\"}\r\n",
         {R"({"id":"k","ok":true,"result":{"method":"x","params":{"a":2,"b":1}}})"}},
        // No id, a method that is not a string, params that are not an object.
        {"{\"method\":5,\"params\":[1]}\n", {R"({"id":null,"ok":true,"result":{"method":"","params":[1]}})"}},
        {"true\n", {R"({"id":null,"ok":true,"result":{"method":"","params":{}}})"}},
        // Two objects on one line are bad JSON; the connection stays open.
        {"{} {}\n{\"id\":2,\"method\":\"ping\"}\n",
         {R"({"error":"bad JSON: trailing characters at line 1 column 4","ok":false})",
          R"({"id":2,"ok":true,"result":{"method":"ping","params":{}}})"}},
        // The id of an HTTP-looking string is served normally.
        {"  {\"id\":\"GET / HTTP/1.1\",\"method\":\"ping\"}\n",
         {R"({"id":"GET / HTTP/1.1","ok":true,"result":{"method":"ping","params":{}}})"}},
    };
    for (const Case& c : cases) {
        Client cl(s.port());
        cl.send(c.sent);
        for (const std::string& want : c.replies) EXPECT_EQ(cl.line(), want) << c.sent;
    }
    // A last line without a line feed is still served.
    Client last(s.port());
    last.send("{\"id\":3,\"method\":\"ping\"}");
    last.shut_write();
    EXPECT_EQ(last.line(), R"({"id":3,"ok":true,"result":{"method":"ping","params":{}}})");
    EXPECT_EQ(last.line(), "<closed>");
}

TEST(ControlServer, NestingBeyondTheLimitIsBadJson) {
    Server s;
    Client cl(s.port());
    cl.send(std::string(200, '[') + std::string(200, ']') + "\n");
    EXPECT_TRUE(cl.line().starts_with(R"({"error":"bad JSON: recursion limit exceeded)"));
    cl.send(std::string(100, '[') + std::string(100, ']') + "\n");
    EXPECT_EQ(cl.line(), R"({"id":null,"ok":true,"result":{"method":"","params":{}}})");
}

TEST(ControlServer, OverlongLineInvalidUtf8AndHttpCloseTheConnection) {
    cs::Config config;
    config.max_line_bytes = 64;
    Server s(std::move(config));
    {
        Client cl(s.port());
        cl.send(std::string(100, ' ') + "\n");
        EXPECT_EQ(cl.line(), R"({"error":"request line longer than 64 bytes; closing the connection","ok":false})");
        EXPECT_EQ(cl.line(), "<closed>");
    }
    const char* closing[] = {"\xff\xfe{}\n", "GET / HTTP/1.1\n", "POST /x HTTP/1.0\r\n",
                             "{\"id\":1,\"method\":\"ping\"}\nHost: 127.0.0.1\n{\"method\":\"ping\"}\n"};
    for (const char* sent : closing) {
        Client cl(s.port());
        cl.send(sent);
        std::string got = cl.line();
        if (got.starts_with(R"({"id":1,)")) got = cl.line();
        EXPECT_EQ(got, "<closed>") << sent;
    }
    EXPECT_EQ(s.frame->ran.load(), 1);
}

TEST(ControlServer, SeventeenthConnectionIsAnsweredAndClosed) {
    Server s;
    std::vector<std::unique_ptr<Client>> open;
    for (unsigned i = 0; i < cs::MAX_CONNECTIONS; ++i) {
        open.push_back(std::make_unique<Client>(s.port()));
        open.back()->send("{\"method\":\"ping\"}\n");
        ASSERT_TRUE(open.back()->line().starts_with(R"({"id":null,"ok":true)"));
    }
    {
        Client extra(s.port());
        EXPECT_EQ(extra.line(), R"({"error":"too many control connections","ok":false})");
        EXPECT_EQ(extra.line(), "<closed>");
    }
    open.pop_back();
    // The slot comes free once the server sees the close.
    for (int tries = 0; tries < 200; ++tries) {
        Client again(s.port());
        again.send("{\"id\":9,\"method\":\"ping\"}\n");
        if (again.line().starts_with(R"({"id":9,"ok":true)")) return;
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the freed slot was not reused";
}

TEST(ControlServer, RequestNotTakenInTimeAnswersNotRunAndNeverRuns) {
    cs::Config config;
    config.reply_deadline = 50ms;
    Server s(std::move(config));
    s.frame->paused = true;
    Client cl(s.port());
    cl.send("{\"id\":7,\"method\":\"app.quit\"}\n");
    EXPECT_EQ(cl.line(), R"({"error":"timeout","id":7,"ok":false,"state":"not-run"})");
    s.frame->paused = false;
    cl.send("{\"id\":8,\"method\":\"ping\"}\n");
    EXPECT_EQ(cl.line(), R"({"id":8,"ok":true,"result":{"method":"ping","params":{}}})");
    EXPECT_EQ(s.frame->ran.load(), 1);
}

TEST(ControlServer, BindFailureStillGivesAReceiver) {
    cs::Config config;
    // The port is taken by a listener that is not ours to share.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    config.port = ntohs(addr.sin_port);
    cs::Started second = cs::start(std::move(config));
    EXPECT_FALSE(second.port.has_value());
    EXPECT_FALSE(second.requests.try_recv().has_value());
    ::close(fd);
}

TEST(ControlServer, HttpLinesAreRecognisedAndJsonNever) {
    for (const char* line : {"GET / HTTP/1.1", "POST /api HTTP/1.0", "PRI * HTTP/2.0", "OPTIONS * HTTP/1.1", "Host: x",
                             "Content-Type: text/plain", "origin:\thttp://a"})
        EXPECT_TRUE(cs::looks_like_http(line)) << line;
    for (const char* line : {"true", "{\"method\":\"ping\"}", "  {\"id\":\"GET / HTTP/1.1\"}", "null", "GET /",
                             "get / HTTP/1.1", "Host:x", "\"Host: x\""})
        EXPECT_FALSE(cs::looks_like_http(line)) << line;
}

TEST(ControlServer, PeerOwnerIsTheRowOfTheClientsEnd) {
    // Server 127.0.0.1:8123, client 127.0.0.1:40000 owned by uid 1000; the
    // server's own row (local and remote swapped) belongs to uid 0, and a
    // second client 127.0.0.1:40001 to uid 1001.
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1FBB 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 100 1\n"
        "   1: 0100007F:1FBB 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0        0 101 1\n"
        "   2: 0100007F:9C40 0100007F:1FBB 01 00000000:00000000 00:00000000 00000000  1000        0 102 1\n"
        "   3: 0100007F:9C41 0100007F:1FBB 01 00000000:00000000 00:00000000 00000000  1001        0 103 1\n";
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(cs::peer_uid_from_table(table, loopback, htons(40000), loopback, htons(8123)), 1000u);
    EXPECT_EQ(cs::peer_uid_from_table(table, loopback, htons(40001), loopback, htons(8123)), 1001u);
    EXPECT_EQ(cs::peer_uid_from_table(table, loopback, htons(40002), loopback, htons(8123)), std::nullopt);
    EXPECT_EQ(cs::peer_uid_from_table("", loopback, htons(40000), loopback, htons(8123)), std::nullopt);
}

}  // namespace
