#pragma once
// A web site on loopback for tests of the web layer: an HTTP server on 127.0.0.1 (a free port)
// that answers GET with the page set for the path (status, content type, body), 404 for others,
// records every path asked for, and can hold every answer until released (a server that hangs).
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantelo::test {

class LoopbackSite {
public:
    struct Page {
        int status = 200;
        std::string contentType = "text/html; charset=utf-8";
        std::string body;
        // More header fields, as a server that sends them sets them (a Content-Encoding).
        std::vector<std::pair<std::string, std::string>> headers = {};
    };

    LoopbackSite() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            requested_.push_back(request.path);
            changed_.notify_all();
            changed_.wait(lock, [this] { return !holding_; });
            auto it = pages_.find(request.path);
            if (it == pages_.end()) {
                response.status = 404;
                response.set_content("<html><title>Not found</title></html>", "text/html");
                return;
            }
            const std::shared_ptr<const Page> page = it->second;
            response.status = page->status;
            for (const auto& [name, value] : page->headers) response.set_header(name, value);
            // A redirect names its target in the body.
            if (page->status >= 300 && page->status < 400) {
                response.set_header("Location", page->body);
                return;
            }
            // Sent from the page kept here, without a copy per answer: a test that measures what
            // the client holds sees the client's memory, not the server's.
            response.set_content_provider(page->body.size(), page->contentType,
                                          [page](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              return sink.write(page->body.data() + offset,
                                                                std::min(length, page->body.size() - offset));
                                          });
        });
        // One request per connection: an idle keep-alive connection would hold the server's stop.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }

    ~LoopbackSite() {
        release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return root() + path; }

    void set(const std::string& path, Page page) {
        std::lock_guard lock(mutex_);
        pages_[path] = std::make_shared<const Page>(std::move(page));
    }
    void setHtml(const std::string& path, std::string html) { set(path, Page{200, "text/html; charset=utf-8", std::move(html)}); }

    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    // Waits (bounded, on a condition) until `count` requests have arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds = 10) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return requested_.size() >= count; });
    }

    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::shared_ptr<const Page>> pages_;
    std::vector<std::string> requested_;
    bool holding_ = false;
};

}  // namespace vantelo::test
