/*
 * Holds the settings shared by all WebSocket clients, and counts the events that clients post. The
 * factory, the extra trust anchors and the keep-alive time share one mutex. `make` copies all
 * three under that mutex, then either calls the installed factory or builds the Beast client from
 * the copied settings. `countPostedEvent` raises a counter and wakes `waitForEventsPosted`.
 */
#include "platform/network/WebSocket.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/network/BeastWebSocket.h"

namespace network {
namespace {

// One mutex for all three settings, so `make` reads them as one consistent set.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

WebSocket::Factory& installedFactory() {
    static WebSocket::Factory factory;
    return factory;
}

std::string& trustAnchors() {
    static std::string pem;
    return pem;
}

double& keepAliveSeconds() {
    static double seconds = WebSocket::defaultKeepAliveSeconds;
    return seconds;
}

// The count only grows; `changed` is notified after each increment.
struct PostedEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t count = 0;
};

PostedEvents& postedEvents() {
    static PostedEvents events;
    return events;
}

}  // namespace

const char* kindName(WebSocketEvent::Kind kind) {
    using Kind = WebSocketEvent::Kind;
    switch (kind) {
        case Kind::connected: return "connected";
        case Kind::disconnected: return "disconnected";
        case Kind::text: return "text";
        case Kind::binary: return "binary";
        case Kind::pong: return "pong";
        case Kind::ping: return "ping";
        case Kind::error: return "error";
        case Kind::viabilityChanged: return "viabilityChanged";
        case Kind::reconnectSuggested: return "reconnectSuggested";
        case Kind::cancelled: return "cancelled";
        case Kind::peerClosed: return "peerClosed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

bool isFinal(WebSocketEvent::Kind kind) {
    using Kind = WebSocketEvent::Kind;
    return kind == Kind::error || kind == Kind::disconnected || kind == Kind::cancelled || kind == Kind::peerClosed;
}

std::shared_ptr<WebSocket> WebSocket::make(const foundation::URLRequest& request) {
    Factory factory;
    ClientSettings settings;
    {
        // The factory is copied so that it is called after the lock is released; a factory that
        // calls `make` or `setFactory` would deadlock on this non-recursive mutex otherwise.
        std::lock_guard lock(settingsMutex());
        factory = installedFactory();
        settings.trustAnchorsPem = trustAnchors();
        settings.keepAliveSeconds = keepAliveSeconds();
    }
    // An installed factory receives only the request: the trust anchors and keep-alive time are
    // not passed to it.
    if (factory) return factory(request);
    return makeBeastWebSocket(request, std::move(settings));
}

WebSocket::Factory WebSocket::setFactory(Factory factory) {
    std::lock_guard lock(settingsMutex());
    return std::exchange(installedFactory(), std::move(factory));
}

void WebSocket::setAdditionalTrustAnchors(std::string pem) {
    std::lock_guard lock(settingsMutex());
    trustAnchors() = std::move(pem);
}

double WebSocket::setKeepAliveSeconds(double seconds) {
    std::lock_guard lock(settingsMutex());
    // Returns the old value so a test can restore it: setting 1 while at the default returns 30.
    return std::exchange(keepAliveSeconds(), seconds);
}

std::uint64_t WebSocket::eventsPosted() {
    auto& events = postedEvents();
    std::lock_guard lock(events.mutex);
    return events.count;
}

bool WebSocket::waitForEventsPosted(std::uint64_t count, double timeoutSeconds) {
    auto& events = postedEvents();
    std::unique_lock lock(events.mutex);
    // The predicate is checked first, so a count already reached returns true at once; false means
    // the timeout passed with the count still below `count`.
    return events.changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return events.count >= count; });
}

void countPostedEvent() {
    auto& events = postedEvents();
    {
        std::lock_guard lock(events.mutex);
        ++events.count;
    }
    // Notified after the lock is released, so woken waiters can take it straight away.
    events.changed.notify_all();
}

}  // namespace network
