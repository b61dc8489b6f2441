#pragma once
// An HTTP server on 127.0.0.1 (a free port) that answers every request in one hostile way, for
// tests of what a client keeps and says: a body that never ends, a redirect to where it already
// is, header fields that never end. It reads each request whole, then holds its first answer until
// the test releases it (so that the test sees the state before the answer), and counts the bytes
// it sends. What it sends is bounded by the test, should the client never stop reading; a client
// that gives up ends the connection, and with it the answer. Header-only; plain sockets.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/Patience.h"

namespace vantelo::test {

class HostileHttpServer {
public:
    enum class Answer { endlessBody, redirectToItself, endlessHeaders };

    // `bound`: the most it sends in one answer.
    explicit HostileHttpServer(Answer answer, std::size_t bound = 48 * 1024 * 1024) : answer_(answer), bound_(bound) {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listening_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~HostileHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            released_ = true;
            // Ends a blocked accept, read or write.
            ::shutdown(listening_, SHUT_RDWR);
            if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
        }
        changed_.notify_all();
        thread_.join();
        ::close(listening_);
    }

    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    int port() const { return port_; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setAnswer(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = answer;
        released_ = false;
        sent_ = 0;
        requests_ = 0;
    }
    // Waits (bounded, on a condition) until `count` requests have been read whole.
    bool waitForRequests(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return requests_ >= count; });
    }
    std::size_t requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    // Until the answers under way have ended (the client gone, or the bound reached).
    bool waitUntilAnswered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kPatienceSeconds), [&] { return connection_ < 0; });
    }
    // Bytes sent since the last setAnswer, over every answer.
    std::size_t bytesSent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    void serve() {
        for (;;) {
            const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    ::close(connection);
                    return;
                }
                connection_ = connection;
            }
            handle(connection);
            {
                std::lock_guard lock(mutex_);
                connection_ = -1;
                ::close(connection);
            }
            changed_.notify_all();
        }
    }

    // Reads one request (its header and the body its Content-Length declares), then answers it.
    void handle(int connection) {
        std::string request;
        char buffer[16 * 1024];
        std::size_t headerEnd = std::string::npos;
        while (headerEnd == std::string::npos && request.size() < 1024 * 1024) {
            const auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
            headerEnd = request.find("\r\n\r\n");
        }
        if (headerEnd == std::string::npos) return;
        std::size_t declared = 0;
        std::string lower = request.substr(0, headerEnd);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (const auto field = lower.find("\r\ncontent-length:"); field != std::string::npos) {
            declared = std::strtoull(lower.c_str() + field + 17, nullptr, 10);
        }
        while (request.size() < headerEnd + 4 + declared) {
            const auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        Answer answer;
        {
            std::unique_lock lock(mutex_);
            ++requests_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            if (stopping_) return;
            answer = answer_;
        }
        switch (answer) {
            case Answer::redirectToItself:
                sendAll(connection, "HTTP/1.1 307 Temporary Redirect\r\nLocation: /again.json\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n");
                return;
            case Answer::endlessBody: {
                if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n")) return;
                const std::string chunk(64 * 1024, ' ');
                while (sendAll(connection, chunk)) {
                }
                return;
            }
            case Answer::endlessHeaders: {
                if (!sendAll(connection, "HTTP/1.1 204 No Content\r\n")) return;
                std::string fields;
                for (int i = 0; i < 1024; ++i) fields += "X-More: " + std::to_string(i) + "\r\n";
                while (sendAll(connection, fields)) {
                }
                return;
            }
        }
    }

    // False once the client has gone or the bound is reached.
    bool sendAll(int connection, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || sent_ >= bound_) return false;
            }
            const auto wrote = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
            std::lock_guard lock(mutex_);
            sent_ += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    Answer answer_;
    std::size_t bound_;
    int listening_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int connection_ = -1;
    bool stopping_ = false;
    bool released_ = false;
    std::size_t requests_ = 0;
    std::size_t sent_ = 0;
};

}  // namespace vantelo::test
