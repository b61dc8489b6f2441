#pragma once
// A realtime database's REST interface on loopback, for tests of uploads: an HTTP server on
// 127.0.0.1 (a free port) that stores the body of each PUT under its decoded path without the
// ".json" suffix, answers 204 for "print=silent" and 200 with the body otherwise, refuses a body
// that is not JSON with 400, and records every request as received. It can also answer with a
// chosen status and body, or hold every answer until released (a server that hangs).
// Header-only; a test binary that includes it links cpp-httplib.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/Patience.h"

namespace vantelo::test {

class LoopbackDatabase {
public:
    struct Request {
        std::string method;
        std::string target;  // as sent: path and query, still percent-encoded
        std::string path;    // decoded
        std::string query;
        std::vector<std::pair<std::string, std::string>> headers;  // as sent, without the server's own
        std::string body;
    };

    LoopbackDatabase() {
        server_.Put(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        });
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        });
        // One request per connection: a client's idle keep-alive connection would otherwise hold
        // a server thread, and the server's stop, for its whole keep-alive time.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the accept loop runs, and a server stopped too early would
        // then listen for ever: wait (bounded) until it runs.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatienceSeconds));
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }

    ~LoopbackDatabase() {
        releaseAnswers();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    LoopbackDatabase(const LoopbackDatabase&) = delete;
    LoopbackDatabase& operator=(const LoopbackDatabase&) = delete;

    int port() const { return port_; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Waits (bounded, on a condition, never a sleep) until `count` requests have arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds = kPatienceSeconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return requests_.size() >= count; });
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    std::map<std::string, nlohmann::ordered_json> stored() const {
        std::lock_guard lock(mutex_);
        return stored_;
    }

    std::optional<nlohmann::ordered_json> stored(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = stored_.find(path);
        if (it == stored_.end()) return std::nullopt;
        return it->second;
    }

    // Every later answer has this status and body instead of the database's own.
    void answerWith(int status, std::string body) {
        std::lock_guard lock(mutex_);
        forced_ = std::make_pair(status, std::move(body));
    }

    void holdAnswers() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }

    void releaseAnswers() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        Request recorded{request.method, request.target, request.path, {}, {}, request.body};
        if (auto mark = request.target.find('?'); mark != std::string::npos) {
            recorded.query = request.target.substr(mark + 1);
        }
        for (const auto& [name, value] : request.headers) {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
            recorded.headers.emplace_back(name, value);
        }
        requests_.push_back(recorded);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
        if (forced_) {
            response.status = forced_->first;
            response.set_content(forced_->second, "text/plain");
            return;
        }
        if (request.method != "PUT") {
            response.status = 405;
            return;
        }
        auto key = recorded.path;
        if (key.size() >= 5 && key.compare(key.size() - 5, 5, ".json") == 0) key.resize(key.size() - 5);
        auto parsed = nlohmann::ordered_json::parse(request.body, nullptr, false);
        if (parsed.is_discarded()) {
            response.status = 400;
            response.set_content(R"({"error":"Invalid data; couldn't parse JSON object."})", "application/json");
            return;
        }
        stored_[key] = parsed;
        if (recorded.query.find("print=silent") != std::string::npos) {
            response.status = 204;
        } else {
            response.status = 200;
            response.set_content(request.body, "application/json");
        }
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::map<std::string, nlohmann::ordered_json> stored_;
    std::optional<std::pair<int, std::string>> forced_;
    bool holding_ = false;
};

}  // namespace vantelo::test
